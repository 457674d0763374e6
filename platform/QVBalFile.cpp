/*
 * File and directory wrappers over the platform file service (group 9). Paths are checked
 * against the module's path rules first; an invalid path never reaches the platform.
 */
#include "platform/QVBalFile.h"

#include "platform/QVBalDebug.h"
#include "platform/QVBalService.h"

#include <stdio.h>
#include <string.h>

/* Directories below which QVBalDirRemoveAll may remove a whole tree. */
static const char kQVBalProductDir[] = "/User/Br/";

/* Returns the file service, or null when the platform has none. */
static const KrtFileService* qvbalFileService(void)
{
    return (const KrtFileService*)QVBalGetGroup(KRT_GROUP_FILE);
}

/* Creates a file (emptying an existing one); returns its handle or -1. */
QVBalFileHandle QVBalFileCreate(const char* path, int mode)
{
    const KrtFileService* fs = qvbalFileService();
    if (!fs || !QVBalIsValidPathName(path, QVBAL_PATH_FILE))
        return QVBAL_INVALID_FILE_HANDLE;
    return fs->FileCreate(path, mode);
}

/* Opens a file; returns its handle or -1. */
QVBalFileHandle QVBalFileOpen(const char* path, int mode)
{
    const KrtFileService* fs = qvbalFileService();
    if (!fs || !QVBalIsValidPathName(path, QVBAL_PATH_FILE))
        return QVBAL_INVALID_FILE_HANDLE;
    return fs->FileOpen(path, mode);
}

/* Closes a file; returns the platform's answer. */
int QVBalFileClose(QVBalFileHandle file)
{
    const KrtFileService* fs = qvbalFileService();
    return fs ? fs->FileClose(file) : 0;
}

/* Reads up to count bytes; returns nonzero on success with the number read in readCount. */
int QVBalFileRead(QVBalFileHandle file, void* buffer, int count, int* readCount)
{
    const KrtFileService* fs = qvbalFileService();
    int32_t got = 0;
    int result;
    if (!fs)
        return 0;
    result = fs->FileRead(file, buffer, count, &got);
    if (readCount)
        *readCount = got;
    return result;
}

/* Writes count bytes; returns nonzero on success. */
int QVBalFileWrite(QVBalFileHandle file, const void* buffer, int count)
{
    const KrtFileService* fs = qvbalFileService();
    return fs ? fs->FileWrite(file, buffer, count) : 0;
}

/* Flushes a file to storage; returns the platform's answer. */
int QVBalFileFlush(QVBalFileHandle file)
{
    const KrtFileService* fs = qvbalFileService();
    return fs ? fs->FileFlush(file) : 0;
}

/* Removes a file; returns nonzero on success, 0 for an invalid path. */
int QVBalFileRemove(const char* path)
{
    const KrtFileService* fs = qvbalFileService();
    if (!fs || !QVBalIsValidPathName(path, QVBAL_PATH_FILE))
        return 0;
    return fs->FileRemove(path);
}

/* Renames a file; returns nonzero on success, 0 when either path is invalid. */
int QVBalFileRename(const char* oldPath, const char* newPath)
{
    const KrtFileService* fs = qvbalFileService();
    if (!fs || !QVBalIsValidPathName(oldPath, QVBAL_PATH_FILE) || !QVBalIsValidPathName(newPath, QVBAL_PATH_FILE))
        return 0;
    return fs->FileRename(oldPath, newPath);
}

/* Moves the file position (origin 0 start, 1 current, 2 end); returns the platform's answer. */
int QVBalFileSeek(QVBalFileHandle file, int origin, int offset)
{
    const KrtFileService* fs = qvbalFileService();
    return fs ? fs->FileSeek(file, origin, offset) : 0;
}

/* Returns the file position, or -1. */
int QVBalFileTell(QVBalFileHandle file)
{
    const KrtFileService* fs = qvbalFileService();
    return fs ? fs->FileTell(file) : -1;
}

/* Moves the file position to the start; returns the platform's answer. */
int QVBalFileRewind(QVBalFileHandle file)
{
    const KrtFileService* fs = qvbalFileService();
    return fs ? fs->FileRewind(file) : 0;
}

/* Returns 1 when the path is valid and the platform knows it. */
int QVBalFileExists(const char* path)
{
    const KrtFileService* fs = qvbalFileService();
    QVBalFileAttr attr;
    if (!fs || !QVBalIsValidPathName(path, QVBAL_PATH_FILE))
        return 0;
    return fs->FileGetAttr(path, &attr) ? 1 : 0;
}

/* Returns the size of a file, or -1 (also for an invalid path). */
int QVBalFileGetSize(const char* path)
{
    const KrtFileService* fs = qvbalFileService();
    QVBalFileAttr attr;
    if (!fs || !QVBalIsValidPathName(path, QVBAL_PATH_FILE))
        return -1;
    memset(&attr, 0, sizeof(attr));
    if (!fs->FileGetAttr(path, &attr))
        return -1;
    return attr.size;
}

/* Returns the size of an open file from its end position, leaving the position as it was; -1
 * when the position cannot be read. */
int QVBalFileGetSizeByHandle(QVBalFileHandle file)
{
    int position = QVBalFileTell(file);
    int size;
    if (position < 0)
        return -1;
    QVBalFileSeek(file, QVBAL_FILE_SEEK_END, 0);
    size = QVBalFileTell(file);
    QVBalFileSeek(file, QVBAL_FILE_SEEK_SET, position);
    return size;
}

/* Creates a directory; returns nonzero on success, 0 for an invalid path. */
int QVBalDirCreate(const char* path)
{
    const KrtFileService* fs = qvbalFileService();
    if (!fs || !QVBalIsValidPathName(path, QVBAL_PATH_DIR))
        return 0;
    return fs->DirCreate(path);
}

/* Opens a directory for reading its entries; returns its handle or -1. */
QVBalDirHandle QVBalDirOpen(const char* path)
{
    const KrtFileService* fs = qvbalFileService();
    if (!fs || !QVBalIsValidPathName(path, QVBAL_PATH_DIR))
        return QVBAL_INVALID_FILE_HANDLE;
    return fs->DirOpen(path);
}

/* Closes a directory handle; returns the platform's answer. */
int QVBalDirClose(QVBalDirHandle dir)
{
    const KrtFileService* fs = qvbalFileService();
    return fs ? fs->DirClose(dir) : 0;
}

/* Fills the next directory entry; returns 1 while there is one. */
int QVBalDirRead(QVBalDirHandle dir, QVBalDirEntry* entry)
{
    const KrtFileService* fs = qvbalFileService();
    if (!fs || !entry)
        return 0;
    return fs->DirReadNext(dir, entry) == 1;
}

/* Removes an empty directory; returns nonzero on success, 0 for an invalid path. */
int QVBalDirRemove(const char* path)
{
    const KrtFileService* fs = qvbalFileService();
    if (!fs || !QVBalIsValidPathName(path, QVBAL_PATH_DIR))
        return 0;
    return fs->DirRemove(path);
}

/* Returns 1 when the path is valid and names a directory that can be opened. */
int QVBalDirExists(const char* path)
{
    QVBalDirHandle dir;
    if (!path) {
        QVBalAssert(1, "ASSERTION_REQUIRE", "szDirName", __FILE__, __LINE__);
        return 0;
    }
    dir = QVBalDirOpen(path);
    if (dir == QVBAL_INVALID_FILE_HANDLE)
        return 0;
    QVBalDirClose(dir);
    return 1;
}

/* Removes a directory with everything in it; returns 1 when it is gone or was not there. */
int __QVBalDirRemoveTree(const char* dir)
{
    QVBalDirEntry entry;
    QVBalDirHandle handle;
    size_t dirLength;
    int ok = 1;

    if (!dir)
        return 0;
    handle = QVBalDirOpen(dir);
    if (handle == QVBAL_INVALID_FILE_HANDLE)
        return 1;
    dirLength = strlen(dir);
    while (ok && QVBalDirRead(handle, &entry)) {
        char child[QVBAL_MAX_PATH_LENGTH + 1];
        const char* name = entry.name;
        int written;
        if (!strcmp(name, ".") || !strcmp(name, ".."))
            continue;
        if (name[0] == '/' || (dirLength && dir[dirLength - 1] == '/'))
            written = snprintf(child, sizeof(child), "%s%s", dir, name);
        else
            written = snprintf(child, sizeof(child), "%s/%s", dir, name);
        /* A child path the rules would refuse cannot be removed: stop rather than skip it. */
        if (written < 0 || written >= (int)sizeof(child)) {
            ok = 0;
            break;
        }
        if (entry.type == KRT_DIR_ENTRY_FILE)
            QVBalFileRemove(child);
        else if (entry.type == KRT_DIR_ENTRY_DIR)
            ok = __QVBalDirRemoveTree(child);
    }
    QVBalDirClose(handle);
    if (!ok)
        return 0;
    return QVBalDirRemove(dir) ? 1 : 0;
}

/* Removes the directory that holds `path` (up to its last "/") with all its contents; only
 * directories below the product's directory are removed. Returns 1 on success, else 0. */
int QVBalDirRemoveAll(const char* path)
{
    char dir[QVBAL_MAX_PATH_LENGTH + 1];
    const char* slash;
    size_t length;

    if (!path || strlen(path) > QVBAL_MAX_PATH_LENGTH)
        return 0;
    slash = strrchr(path, '/');
    if (!slash)
        return 0;
    length = (size_t)(slash - path) + 1;
    memcpy(dir, path, length);
    dir[length] = '\0';
    /* "/" or "/User/Br/" itself would take every file of the handset or of the product with it. */
    if (length <= sizeof(kQVBalProductDir) - 1 || strncmp(dir, kQVBalProductDir, sizeof(kQVBalProductDir) - 1)
        || !QVBalIsValidPathName(dir, QVBAL_PATH_DIR)) {
        QVBalDebug(QVBAL_TRACE_ERROR, "QVBalDirRemoveAll: refused to remove \"%s\"\n", dir);
        return 0;
    }
    return __QVBalDirRemoveTree(dir);
}
