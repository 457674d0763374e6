/*
 * File service (group 9): files and directories of the handset's file system. Paths are
 * absolute platform paths in UTF-8 ("/User/Br/QVB/..."); the platform applies no path rules
 * of the module's own.
 */
#ifndef KRT_FILE_SERVICE_H
#define KRT_FILE_SERVICE_H

#include "krt/KrtServiceTable.h"
#include "krt/KrtSlots.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Open-mode bits. A mode with neither read nor write opens for reading. */
enum {
    KRT_FILE_MODE_TRUNCATE = 1, /* with write: create the file or empty it (mode 5) */
    KRT_FILE_MODE_READ = 2,
    KRT_FILE_MODE_WRITE = 4,
    KRT_FILE_MODE_CREATE = 8, /* create the file when it is missing */
    KRT_FILE_MODE_APPEND = 16 /* every write goes to the end (mode 20) */
};

enum { KRT_FILE_SEEK_SET = 0,
    KRT_FILE_SEEK_CUR = 1,
    KRT_FILE_SEEK_END = 2 };

enum { KRT_DIR_ENTRY_FILE = 1,
    KRT_DIR_ENTRY_DIR = 2 };

/* Attribute record of a file or directory (96 bytes). */
typedef struct KrtFileAttr {
    int32_t type; /* byte 0: KRT_DIR_ENTRY_FILE or KRT_DIR_ENTRY_DIR */
    uint8_t reserved1[76];
    uint32_t modified; /* byte 80: seconds since 1 January 1970 */
    int32_t size; /* byte 84 */
    uint8_t reserved2[8];
} KrtFileAttr;

/* One directory entry (576 bytes). */
typedef struct KrtDirEntry {
    uint8_t type; /* byte 0: KRT_DIR_ENTRY_FILE or KRT_DIR_ENTRY_DIR */
    uint8_t reserved1[3];
    int32_t size; /* byte 4: file size */
    uint8_t reserved2[328];
    char name[240]; /* byte 336: NUL-terminated */
} KrtDirEntry;

typedef struct KrtFileService {
    KRT_RESERVED_SLOTS(0, 12);
    /* Creates (or empties) a file and opens it with the mode's access; a handle or -1. */
    KrtHandle (*FileCreate)(const char* path, int32_t mode); /* slot 12 */
    /* Opens an existing file (or creates it with KRT_FILE_MODE_CREATE); a handle or -1. */
    KrtHandle (*FileOpen)(const char* path, int32_t mode); /* slot 16 */
    int32_t (*FileClose)(KrtHandle file); /* slot 20 */
    /* Reads up to count bytes; 1 on success (also at the end of the file, with 0 read). */
    int32_t (*FileRead)(KrtHandle file, void* buffer, int32_t count, int32_t* readCount); /* slot 24 */
    /* Writes count bytes; 1 when all of them were written. */
    int32_t (*FileWrite)(KrtHandle file, const void* buffer, int32_t count); /* slot 28 */
    int32_t (*FileFlush)(KrtHandle file); /* slot 32 */
    int32_t (*FileRemove)(const char* path); /* slot 36 */
    int32_t (*FileRename)(const char* oldPath, const char* newPath); /* slot 40 */
    /* Moves the position; 1 on success. */
    int32_t (*FileSeek)(KrtHandle file, int32_t origin, int32_t offset); /* slot 44 */
    /* The position, or -1. */
    int32_t (*FileTell)(KrtHandle file); /* slot 48 */
    int32_t (*FileRewind)(KrtHandle file); /* slot 52 */
    /* Fills the attribute record; 1 when the path exists. */
    int32_t (*FileGetAttr)(const char* path, KrtFileAttr* attr); /* slot 56 */
    KRT_RESERVED_SLOTS(60, 80);
    int32_t (*DirCreate)(const char* path); /* slot 80 */
    /* A directory handle or -1. */
    KrtHandle (*DirOpen)(const char* path); /* slot 84 */
    int32_t (*DirClose)(KrtHandle dir); /* slot 88 */
    /* Removes an empty directory; 1 on success. */
    int32_t (*DirRemove)(const char* path); /* slot 92 */
    KRT_RESERVED_SLOTS(96, 100);
    /* Fills the next entry ("." and ".." included); 1 while there is one, else 0. */
    int32_t (*DirReadNext)(KrtHandle dir, KrtDirEntry* entry); /* slot 100 */
} KrtFileService;

#ifdef __cplusplus
}
static_assert(sizeof(KrtFileAttr) == 96, "KrtFileAttr is 96 bytes");
static_assert(offsetof(KrtFileAttr, size) == 84, "file size at byte 84");
static_assert(sizeof(KrtDirEntry) == 576, "KrtDirEntry is 576 bytes");
static_assert(offsetof(KrtDirEntry, name) == 336, "entry name at byte 336");
KRT_CHECK_SLOT(KrtFileService, FileCreate, 12);
KRT_CHECK_SLOT(KrtFileService, FileGetAttr, 56);
KRT_CHECK_SLOT(KrtFileService, DirCreate, 80);
KRT_CHECK_SLOT(KrtFileService, DirRemove, 92);
KRT_CHECK_SLOT(KrtFileService, DirReadNext, 100);
#endif

#endif
