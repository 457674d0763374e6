/*
 * Files and directories through the platform file service, behind the module's path rules,
 * and the names the system derives from URLs and titles for saving.
 */
#ifndef QVBAL_FILE_H
#define QVBAL_FILE_H

#include "krt/KrtFileService.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef int32_t QVBalFileHandle;
typedef int32_t QVBalDirHandle;
typedef KrtFileAttr QVBalFileAttr;
typedef KrtDirEntry QVBalDirEntry;

/* Shared by file and directory handles; the create and open calls also return it when the file
   service is absent or the path is refused. */
#define QVBAL_INVALID_FILE_HANDLE (-1)

enum {
    QVBAL_FILE_MODE_READ = KRT_FILE_MODE_READ,
    QVBAL_FILE_MODE_WRITE = KRT_FILE_MODE_WRITE,
    QVBAL_FILE_MODE_CREATE = KRT_FILE_MODE_CREATE
};

/* Kinds of a directory entry (QVBalDirEntry.type). */
enum { QVBAL_DIR_ENTRY_FILE = KRT_DIR_ENTRY_FILE,
    QVBAL_DIR_ENTRY_DIR = KRT_DIR_ENTRY_DIR };

enum { QVBAL_FILE_SEEK_SET = 0,
    QVBAL_FILE_SEEK_CUR = 1,
    QVBAL_FILE_SEEK_END = 2 };

/* Path validation modes. */
enum { QVBAL_PATH_FILE = 1,
    QVBAL_PATH_DIR = 2 };

/* Lengths are in bytes without the terminator, so a path buffer needs one more. Depth counts
   slashes except a trailing one: "/a/b/" has depth 2. */
enum {
    QVBAL_MAX_PATH_LENGTH = 255,
    QVBAL_MAX_ENTRY_NAME_LENGTH = 235,
    QVBAL_MAX_PATH_DEPTH = 10
};

/* Path rules. */
int QVBalIsValidPathName(const char* path, int mode);
/* An empty name gives 0, so test for a negative result; "ab/c" gives 2 because the scan stops at
   the slash. */
int QVBalIsValidEntryName(const char* name);
/* The depth is stored even when it exceeds the limit, but not when an earlier rule fails. */
int QVBalIsValidPathDepth(const char* path, int mode, int* outDepth);
int QVBalIsUtf8Name(const char* name);

/* Files. */
QVBalFileHandle QVBalFileCreate(const char* path, int mode);
QVBalFileHandle QVBalFileOpen(const char* path, int mode);
int QVBalFileClose(QVBalFileHandle file);
/* Without a file service, readCount is left untouched. */
int QVBalFileRead(QVBalFileHandle file, void* buffer, int count, int* readCount);
int QVBalFileWrite(QVBalFileHandle file, const void* buffer, int count);
int QVBalFileFlush(QVBalFileHandle file);
int QVBalFileRemove(const char* path);
int QVBalFileRename(const char* oldPath, const char* newPath);
int QVBalFileSeek(QVBalFileHandle file, int origin, int offset);
int QVBalFileTell(QVBalFileHandle file);
int QVBalFileRewind(QVBalFileHandle file);
int QVBalFileExists(const char* path);
int QVBalFileGetSize(const char* path);
int QVBalFileGetSizeByHandle(QVBalFileHandle file);

/* Directories. */
int QVBalDirCreate(const char* path);
QVBalDirHandle QVBalDirOpen(const char* path);
int QVBalDirClose(QVBalDirHandle dir);
int QVBalDirRead(QVBalDirHandle dir, QVBalDirEntry* entry);
int QVBalDirRemove(const char* path);
int QVBalDirExists(const char* path);
/* "/User/Br/a/b" removes "/User/Br/a/", while "/User/Br/a" is refused because its holder is the
   product directory. */
int QVBalDirRemoveAll(const char* path);
/* Recurses without the product directory check, so callers must check first. A directory that
   cannot be opened counts as gone. */
int __QVBalDirRemoveTree(const char* dir);

/* Names for saving. */
int QVBalGetFileNameFromURL(const char* url, char* name, int nameSize);
/* dest must hold length + 1 bytes. */
int QVBalMakeValidFileName(char* dest, const char* src, int length);
int QVBalHexPairValue(const char* pair);

#ifdef __cplusplus
}
#endif

#endif
