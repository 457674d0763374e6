/*
 * Files of the module's own stores (cache index, cookie file, credential file): saved through a
 * temporary file and a rename so that a crash leaves either the old or the new file whole, read
 * back whole into a buffer one byte longer than the file, and split into bounded lines.
 */
#ifndef QVB_STORE_FILE_H
#define QVB_STORE_FILE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Makes sure every component of a directory path exists; 1 on success. */
int QVBStoreCheckDirectory(const char* directory);
/* Replaces the file at path by the bytes given (temporary file, then rename); 1 on success. */
int QVBStoreWriteFile(const char* path, const void* data, int32_t length);
/* The whole file as a new zero-terminated block (length in *length), or null when it is
   missing, empty or unreadable. */
char* QVBStoreReadFile(const char* path, int32_t* length);

/* What QVBStoreLoadFile found. */
enum { QVB_STORE_FILE_MISSING = 0,
    QVB_STORE_FILE_READ = 1,
    /* The file is there but could not be read whole (no memory, a read error). */
    QVB_STORE_FILE_UNREAD = 2 };
/* Reads the whole file like QVBStoreReadFile into *data; QVB_STORE_FILE_READ with the block,
   else *data is null and the result says whether there was a file to read. */
int QVBStoreLoadFile(const char* path, char** data, int32_t* length);

/* A cursor over CRLF-terminated lines of a text read with QVBStoreReadFile. */
typedef struct QVBStoreLines {
    const char* at;
    const char* end;
} QVBStoreLines;

/* Copies the next line (without its CR/LF) into token (size bytes with the terminator).
   Returns 1, 0 at the end of the text, -1 when the line does not fit (it is skipped). */
int QVBStoreNextLine(QVBStoreLines* lines, char* token, int32_t size);

/* Growing text buffer for writing store files; `failed` is set once memory ran out. */
typedef struct QVBStoreText {
    char* data;
    int32_t length;
    int32_t capacity;
    int failed;
} QVBStoreText;

/* Appends the text (nothing for null). */
void QVBStoreTextAppend(QVBStoreText* text, const char* part);
/* Appends the text and a CRLF ("" for null). */
void QVBStoreTextLine(QVBStoreText* text, const char* line);
/* Appends the number and a CRLF. */
void QVBStoreTextNumber(QVBStoreText* text, int64_t value);
void QVBStoreTextFree(QVBStoreText* text);

#ifdef __cplusplus
}
#endif

#endif
