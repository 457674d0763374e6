/* Store files written through a temporary file and a rename, and read back whole. */
#include "network/Cache/QVBStoreFile.h"

#include "platform/QVBalDebug.h"
#include "platform/QVBalFile.h"
#include "platform/QVBalMemory.h"
#include "platform/QVBalString.h"

#include <inttypes.h>
#include <stdio.h>
#include <string.h>

/* Makes sure every component of a directory path exists; 1 on success. */
int QVBStoreCheckDirectory(const char* directory)
{
    if (!directory || directory[0] != '/')
        return 0;
    QVBalDebug(QVBAL_TRACE_DEBUG, "__BROWSERCacheCheckDirectory: Start.\n");
    char path[QVBAL_MAX_PATH_LENGTH + 1];
    size_t length = strlen(directory);
    if (length > QVBAL_MAX_PATH_LENGTH)
        return 0;
    for (size_t i = 1; i <= length; ++i) {
        if (directory[i] != '/' && directory[i] != '\0')
            continue;
        memcpy(path, directory, i);
        path[i] = '\0';
        if (QVBalDirExists(path))
            continue;
        QVBalDebug(QVBAL_TRACE_DEBUG, "__BROWSERCheckDirectory: directory [%s] is invalid.\n", path);
        if (!QVBalDirCreate(path) && !QVBalDirExists(path)) {
            QVBalDebug(QVBAL_TRACE_DEBUG, "__BROWSERCheckDirectory: directory [%s] creation failed.\n", path);
            return 0;
        }
    }
    return 1;
}

/* Replaces the file at path by the bytes given (temporary file, then rename); 1 on success. */
int QVBStoreWriteFile(const char* path, const void* data, int32_t length)
{
    char temporary[QVBAL_MAX_PATH_LENGTH + 1];
    if (snprintf(temporary, sizeof(temporary), "%s.tmp", path) >= (int)sizeof(temporary))
        return 0;
    QVBalFileRemove(temporary);
    QVBalFileHandle file = QVBalFileCreate(temporary, QVBAL_FILE_MODE_WRITE | QVBAL_FILE_MODE_CREATE);
    if (file == QVBAL_INVALID_FILE_HANDLE)
        return 0;
    int written = length <= 0 || QVBalFileWrite(file, data, length) > 0;
    if (written)
        QVBalFileFlush(file);
    QVBalFileClose(file);
    if (!written || !QVBalFileRename(temporary, path)) {
        QVBalFileRemove(temporary);
        return 0;
    }
    return 1;
}

/* The whole file into *data; QVB_STORE_FILE_READ, _MISSING (or empty) or _UNREAD. */
int QVBStoreLoadFile(const char* path, char** data, int32_t* length)
{
    *data = 0;
    *length = 0;
    QVBalFileHandle file = QVBalFileOpen(path, QVBAL_FILE_MODE_READ);
    if (file == QVBAL_INVALID_FILE_HANDLE)
        return QVBalFileExists(path) ? QVB_STORE_FILE_UNREAD : QVB_STORE_FILE_MISSING;
    int size = QVBalFileGetSizeByHandle(file);
    if (size <= 0) {
        QVBalFileClose(file);
        return size < 0 ? QVB_STORE_FILE_UNREAD : QVB_STORE_FILE_MISSING;
    }
    char* block = (char*)QVBalMemAlloc((size_t)size + 1);
    if (!block) {
        QVBalFileClose(file);
        return QVB_STORE_FILE_UNREAD;
    }
    int got = 0;
    int total = 0;
    while (total < size && QVBalFileRead(file, block + total, size - total, &got) && got > 0)
        total += got;
    QVBalFileClose(file);
    if (total != size) {
        QVBalMemFree(block);
        return QVB_STORE_FILE_UNREAD;
    }
    block[size] = '\0';
    *data = block;
    *length = size;
    return QVB_STORE_FILE_READ;
}

/* The whole file as a new zero-terminated block, or null when missing, empty or unreadable. */
char* QVBStoreReadFile(const char* path, int32_t* length)
{
    char* data = 0;
    QVBStoreLoadFile(path, &data, length);
    return data;
}

/* Copies the next line into token; 1, 0 at the end, -1 when it does not fit (skipped). */
int QVBStoreNextLine(QVBStoreLines* lines, char* token, int32_t size)
{
    if (lines->at >= lines->end || !*lines->at)
        return 0;
    const char* start = lines->at;
    const char* stop = start;
    while (stop < lines->end && *stop && *stop != '\r' && *stop != '\n')
        ++stop;
    const char* next = stop;
    if (next < lines->end && *next == '\r')
        ++next;
    if (next < lines->end && *next == '\n')
        ++next;
    lines->at = next;
    int32_t length = (int32_t)(stop - start);
    if (length >= size) {
        token[0] = '\0';
        return -1;
    }
    memcpy(token, start, (size_t)length);
    token[length] = '\0';
    return 1;
}

/* Appends bytes, growing the buffer; sets failed when memory runs out. */
static void storeTextAppend(QVBStoreText* text, const char* bytes, int32_t count)
{
    if (text->failed)
        return;
    if (text->length + count + 1 > text->capacity) {
        int32_t capacity = text->capacity ? text->capacity : 1024;
        while (capacity < text->length + count + 1)
            capacity *= 2;
        char* grown = (char*)QVBalMemRealloc(text->data, (size_t)capacity);
        if (!grown) {
            text->failed = 1;
            return;
        }
        text->data = grown;
        text->capacity = capacity;
    }
    memcpy(text->data + text->length, bytes, (size_t)count);
    text->length += count;
    text->data[text->length] = '\0';
}

/* Appends the text (nothing for null). */
void QVBStoreTextAppend(QVBStoreText* text, const char* part)
{
    if (part)
        storeTextAppend(text, part, (int32_t)strlen(part));
}

/* Appends the text and a CRLF. */
void QVBStoreTextLine(QVBStoreText* text, const char* line)
{
    if (line)
        storeTextAppend(text, line, (int32_t)strlen(line));
    storeTextAppend(text, "\r\n", 2);
}

/* Appends the number and a CRLF. */
void QVBStoreTextNumber(QVBStoreText* text, int64_t value)
{
    char number[24];
    snprintf(number, sizeof(number), "%" PRId64, value);
    QVBStoreTextLine(text, number);
}

/* Frees the buffer. */
void QVBStoreTextFree(QVBStoreText* text)
{
    QVBalMemFree(text->data);
    text->data = 0;
    text->length = text->capacity = 0;
}
