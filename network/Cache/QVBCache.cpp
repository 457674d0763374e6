/* Response cache: stores, lookups, freshness, storing, eviction, index and body files. */
#include "network/Cache/QVBCache.h"

#include "network/Cache/QVBStoreFile.h"
#include "network/Cache/QVBStoreRegistry.h"
#include "network/Cookie/QVBCookie.h"
#include "network/Multipart/QVBMp.h"
#include "network/RequestMgr/QVBRmEntity.h"
#include "network/RequestMgr/QVBRmUtil.h"
#include "platform/QVBalClock.h"
#include "platform/QVBalDebug.h"
#include "platform/QVBalFile.h"
#include "platform/QVBalMemory.h"
#include "platform/QVBalString.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define QVB_CACHE_MAX_CONTEXTS 8
#define QVB_CACHE_BUCKETS 5
#define QVB_CACHE_URL_LIMIT 255
#define QVB_CACHE_NAME_LIMIT 255
#define QVB_CACHE_VALIDATOR_LIMIT 127
#define QVB_CACHE_BUFFER 131072
#define QVB_CACHE_MEMORY_LIMIT 1048576
#define QVB_CACHE_INDEX_LIMIT 262144
#define QVB_CACHE_INDEX "Cache.dat"

enum { STORE_NORMAL = 0,
    STORE_HISTORY = 1,
    STORE_OPERATOR = 2,
    STORE_COUNT = 3 };
enum { ENTRY_NEW = 1,
    ENTRY_READING = 2,
    ENTRY_WRITING = 3,
    ENTRY_STORED = 4 };
enum { OP_READ = 1,
    OP_WRITE = 2,
    OP_REVALIDATE = 3 };

typedef struct QVBCacheEntry {
    char* url;
    char* fileName;
    int32_t hits;
    int32_t readers;
    uint32_t expiry;
    uint32_t lastAccess;
    int32_t state;
    char* lastModified;
    char* etag;
    int32_t headerLength;
    int32_t size;
    int32_t inMemory;
    int32_t expiresSeen;
    int32_t cacheControlSeen;
    int32_t maxAgeSeen;
    uint32_t storedTime;
    int32_t multipart;
    int32_t bucket; /* -1 while in no bucket */
    int32_t heldBytes;
    unsigned char* memory;
    char* indexText;
    /* The body file is listed in the index on disk, so it may only go after the next save. */
    int32_t saved;
    uint32_t serial;
    struct QVBCacheEntry* bucketPrev;
    struct QVBCacheEntry* bucketNext;
} QVBCacheEntry;

typedef struct QVBCacheStore {
    QVBCacheEntry** index; /* sorted by URL */
    int32_t entryCount;
    int32_t indexCapacity;
    QVBCacheEntry* bucketHead[QVB_CACHE_BUCKETS];
    QVBCacheEntry* bucketTail[QVB_CACHE_BUCKETS];
    char* directory;
    int32_t fileCounter;
    int32_t memoryBytes;
    int32_t fileBytes;
    int32_t byteLimit;
    int32_t entryLimit;
    /* Body files of removed entries that the saved index still lists. */
    char** doomed;
    int32_t doomedCount;
    /* The index was there but not read whole (no memory, a read error): neither it nor the
       body files it lists are touched until the store is read whole again. */
    int32_t loadIncomplete;
    /* The index held entries that could not be read (cut or damaged). */
    int32_t loadDamaged;
} QVBCacheStore;

struct QVBCacheContext {
    QVBCacheStore* stores[STORE_COUNT];
    int32_t enabled[STORE_COUNT];
    int32_t reserved;
    int32_t entryLimit;
    int32_t byteLimit;
    int32_t largestCacheable;
    int32_t readPiece;
    char* directory;
};

/* A request's cache operation. */
typedef struct QVBCacheOp {
    struct QVBCacheContext* context;
    int32_t store;
    QVBCacheEntry* entry;
    uint32_t serial;
    int32_t kind;
    int32_t readOffset;
} QVBCacheOp;

/* Module state: the current handle (the open handles are in the store registry). */
static struct {
    struct QVBCacheContext* current;
    uint32_t serial;
} gQVBCache;

/* Domain suffixes of the operator's portal hosts. */
static const char* const kOperatorDomains[] = { ".quintari.com", ".quintari.net", ".quintari-portal.com",
    ".portal.quintari.com", ".wap.quintari.com", ".mobile.quintari.com", ".m.quintari.com", ".live.quintari.com",
    ".quintarilive.com", ".quintari.co.uk", ".quintari.de", ".quintari.fr", ".quintari.it", ".quintari.es",
    ".quintari.nl", ".quintari.se", ".quintari.no", ".quintari.dk", ".quintari.fi", ".quintari.pl", ".quintari.cz",
    ".quintari.at", ".quintari.ch", ".quintari.be", ".quintari.pt", ".quintari.ie", ".quintari.gr", ".quintari.hu",
    ".quintari.ro", ".quintari.tr", ".quintari.ru", ".quintari.com.au", ".quintari.co.nz", ".quintari.co.jp",
    ".quintari.co.kr", ".quintari.com.br", ".quintari.com.mx", ".quintari.in" };

/* The first occurrence of needle in text, case ignored, or null. */
static const char* cacheFindNoCase(const char* text, const char* needle)
{
    for (; text && *text; ++text) {
        if (QVBRmStartsWithNoCase(text, needle))
            return text;
    }
    return 0;
}

/* The value of header field `name` (with its colon) at a line start, case ignored: a new copy
   of the text after the colon and blanks up to the line end, or null. */
static char* cacheFieldValue(const char* header, const char* name)
{
    size_t nameLength = strlen(name);
    for (const char* line = header; line && *line;) {
        if (QVBRmStartsWithNoCase(line, name)) {
            const char* value = line + nameLength;
            while (*value == ' ' || *value == '\t')
                ++value;
            size_t length = strcspn(value, "\r\n");
            while (length && (value[length - 1] == ' ' || value[length - 1] == '\t'))
                --length;
            char* copy = (char*)QVBalMemAlloc(length + 1);
            if (!copy)
                return 0;
            memcpy(copy, value, length);
            copy[length] = '\0';
            return copy;
        }
        const char* next = strchr(line, '\n');
        line = next ? next + 1 : 0;
    }
    return 0;
}

/* The number after "name=" inside a field value (case ignored); -1 when absent. */
static long cacheDirective(const char* value, const char* name)
{
    const char* at = cacheFindNoCase(value, name);
    if (!at)
        return -1;
    at += strlen(name);
    while (*at == ' ' || *at == '"')
        ++at;
    if (*at < '0' || *at > '9')
        return -1;
    long number = strtol(at, 0, 10);
    return number < 0 ? -1 : number;
}

/* A handle that is still open, or null. */
static struct QVBCacheContext* cacheLiveContext(struct QVBCacheContext* ctx)
{
    return QVBStoreRegistryUses(ctx) > 0 ? ctx : 0;
}

/* The request client's handle made current, or null. */
static struct QVBCacheContext* cacheContextOf(QVBRmEntity* entity)
{
    struct QVBCacheContext* ctx = cacheLiveContext(QVBRmGetCacheHandle(entity->hClient));
    if (ctx)
        gQVBCache.current = ctx;
    return ctx;
}

/* Bucket of an entry from its size per hit. */
static int cacheBucketOf(const QVBCacheEntry* entry)
{
    int32_t hits = entry->hits > 0 ? entry->hits : 1;
    uint32_t quotient = (uint32_t)(entry->size / hits);
    int c = 0;
    while (c < 32 && ((uint64_t)1 << c) < quotient)
        ++c;
    if (c == 1)
        return 0;
    if (c <= 3)
        return 1;
    if (c <= 7)
        return 2;
    if (c <= 15)
        return 3;
    return 4;
}

/* Takes an entry out of its eviction bucket. */
static void cacheBucketLeave(QVBCacheStore* store, QVBCacheEntry* entry)
{
    if (entry->bucket < 0)
        return;
    int b = entry->bucket;
    if (entry->bucketPrev)
        entry->bucketPrev->bucketNext = entry->bucketNext;
    else
        store->bucketHead[b] = entry->bucketNext;
    if (entry->bucketNext)
        entry->bucketNext->bucketPrev = entry->bucketPrev;
    else
        store->bucketTail[b] = entry->bucketPrev;
    entry->bucketPrev = entry->bucketNext = 0;
    entry->bucket = -1;
}

/* Puts an entry at the tail of the bucket of its class. */
static void cacheBucketEnter(QVBCacheStore* store, QVBCacheEntry* entry)
{
    cacheBucketLeave(store, entry);
    int b = cacheBucketOf(entry);
    entry->bucket = b;
    entry->bucketPrev = store->bucketTail[b];
    entry->bucketNext = 0;
    if (store->bucketTail[b])
        store->bucketTail[b]->bucketNext = entry;
    else
        store->bucketHead[b] = entry;
    store->bucketTail[b] = entry;
}

/* Position of url in the store's index (found or where it would go). */
static int32_t cacheIndexPosition(const QVBCacheStore* store, const char* url, int* found)
{
    int32_t low = 0;
    int32_t high = store->entryCount;
    *found = 0;
    while (low < high) {
        int32_t mid = (low + high) / 2;
        int order = strcmp(store->index[mid]->url, url);
        if (!order) {
            *found = 1;
            return mid;
        }
        if (order < 0)
            low = mid + 1;
        else
            high = mid;
    }
    return low;
}

/* The entry of url in the store, or null. */
static QVBCacheEntry* cacheFind(const QVBCacheStore* store, const char* url)
{
    if (!store || !url)
        return 0;
    int found;
    int32_t at = cacheIndexPosition(store, url, &found);
    return found ? store->index[at] : 0;
}

/* Adds an entry to the index (its URL is not there yet); 1 on success. */
static int cacheIndexInsert(QVBCacheStore* store, QVBCacheEntry* entry)
{
    if (store->entryCount == store->indexCapacity) {
        int32_t capacity = store->indexCapacity ? store->indexCapacity * 2 : 32;
        QVBCacheEntry** grown
            = (QVBCacheEntry**)QVBalMemRealloc(store->index, (size_t)capacity * sizeof(QVBCacheEntry*));
        if (!grown)
            return 0;
        store->index = grown;
        store->indexCapacity = capacity;
    }
    int found;
    int32_t at = cacheIndexPosition(store, entry->url, &found);
    if (found)
        return 0;
    memmove(store->index + at + 1, store->index + at, (size_t)(store->entryCount - at) * sizeof(QVBCacheEntry*));
    store->index[at] = entry;
    ++store->entryCount;
    return 1;
}

/* Takes an entry out of the index; 1 when it was there. */
static int cacheIndexRemove(QVBCacheStore* store, QVBCacheEntry* entry)
{
    int found;
    int32_t at = cacheIndexPosition(store, entry->url, &found);
    if (!found || store->index[at] != entry)
        return 0;
    memmove(store->index + at, store->index + at + 1, (size_t)(store->entryCount - at - 1) * sizeof(QVBCacheEntry*));
    --store->entryCount;
    return 1;
}

/* Frees an entry's memory. */
static void cacheEntryFree(QVBCacheEntry* entry)
{
    if (!entry)
        return;
    QVBalMemFree(entry->url);
    QVBalMemFree(entry->fileName);
    QVBalMemFree(entry->lastModified);
    QVBalMemFree(entry->etag);
    QVBalMemFree(entry->memory);
    QVBalMemFree(entry->indexText);
    QVBalMemFree(entry);
}

/* Deletes a body file now, or after the next index save when the saved index lists it. */
static void cacheDropBodyFile(QVBCacheStore* store, QVBCacheEntry* entry)
{
    if (!entry->fileName)
        return;
    if (!entry->saved) {
        QVBalFileRemove(entry->fileName);
        return;
    }
    char** grown = (char**)QVBalMemRealloc(store->doomed, (size_t)(store->doomedCount + 1) * sizeof(char*));
    if (!grown)
        return;
    store->doomed = grown;
    store->doomed[store->doomedCount++] = entry->fileName;
    entry->fileName = 0;
}

/* Removes an entry: bucket, index, byte counts, body file, memory. */
static void cacheRemoveEntry(QVBCacheStore* store, QVBCacheEntry* entry)
{
    cacheBucketLeave(store, entry);
    if (cacheIndexRemove(store, entry)) {
        if (entry->inMemory) {
            if (entry->state == ENTRY_STORED || entry->state == ENTRY_READING)
                store->memoryBytes -= entry->size;
        } else
            store->fileBytes -= entry->size;
        if (store->memoryBytes < 0)
            store->memoryBytes = 0;
        if (store->fileBytes < 0)
            store->fileBytes = 0;
    }
    cacheDropBodyFile(store, entry);
    cacheEntryFree(entry);
}

/* Builds an entry's 10-line index block; 1 on success. */
static int cacheBuildIndexText(QVBCacheEntry* entry)
{
    QVBStoreText text = { 0, 0, 0, 0 };
    QVBStoreTextLine(&text, entry->url);
    QVBStoreTextLine(&text, entry->fileName);
    QVBStoreTextLine(&text, entry->lastModified);
    QVBStoreTextLine(&text, entry->etag);
    QVBStoreTextNumber(&text, entry->hits);
    QVBStoreTextNumber(&text, entry->expiry);
    QVBStoreTextNumber(&text, entry->storedTime);
    QVBStoreTextNumber(&text, entry->lastAccess);
    QVBStoreTextNumber(&text, entry->headerLength);
    QVBStoreTextNumber(&text, entry->size);
    if (text.failed) {
        QVBStoreTextFree(&text);
        return 0;
    }
    QVBalMemFree(entry->indexText);
    entry->indexText = text.data;
    return 1;
}

/* Picks victims among the bucket heads until `bytes` are freed (or `entries` entries are
   removed); states 4, and 3 when asked. Returns the number removed. */
static int cacheRemoveVictims(QVBCacheStore* store, int64_t bytes, int32_t entries, int includeWriting)
{
    uint32_t now = QVBalGetCurrentTime();
    int removed = 0;
    while (bytes > 0 || entries > 0) {
        QVBCacheEntry* victim = 0;
        double best = -1;
        for (int b = 0; b < QVB_CACHE_BUCKETS; ++b) {
            for (QVBCacheEntry* e = store->bucketHead[b]; e; e = e->bucketNext) {
                if (e->state != ENTRY_STORED && !(includeWriting && e->state == ENTRY_WRITING))
                    continue;
                double score = (double)e->size * (double)(now - e->lastAccess + 1) / (double)(e->hits > 0 ? e->hits : 1);
                if (score > best) {
                    best = score;
                    victim = e;
                }
                break;
            }
        }
        if (!victim)
            break;
        bytes -= victim->size;
        --entries;
        cacheRemoveEntry(store, victim);
        ++removed;
    }
    return removed;
}

/* Frees 30 % of the store's byte limit. */
static void QVBCacheUtilsMakeSpace(QVBCacheStore* store, int includeWriting)
{
    QVBalDebug(QVBAL_TRACE_PERF, "QVBCacheUtilsMakeSpace: Enter\n");
    cacheRemoveVictims(store, (int64_t)store->byteLimit * 3 / 10, 0, includeWriting);
    QVBalDebug(QVBAL_TRACE_PERF, "QVBCacheUtilsMakeSpace: Exit\n");
}

/* Removes every entry of a store and recreates its empty directory. */
static void cacheRemoveAll(QVBCacheStore* store)
{
    while (store->entryCount) {
        QVBCacheEntry* entry = store->index[store->entryCount - 1];
        entry->saved = 0;
        cacheRemoveEntry(store, entry);
    }
    char path[QVBAL_MAX_PATH_LENGTH + 1];
    snprintf(path, sizeof(path), "%s/", store->directory);
    QVBalDirRemoveAll(path);
    QVBStoreCheckDirectory(store->directory);
    for (int32_t i = 0; i < store->doomedCount; ++i)
        QVBalMemFree(store->doomed[i]);
    QVBalMemFree(store->doomed);
    store->doomed = 0;
    store->doomedCount = 0;
    store->fileCounter = 0;
    store->memoryBytes = 0;
    store->fileBytes = 0;
    store->loadIncomplete = 0;
    store->loadDamaged = 0;
}

/* Writes an entry's held bytes to its body file; 1 on success. */
static int cacheWriteBody(const QVBCacheEntry* entry)
{
    QVBalFileHandle file = QVBalFileCreate(entry->fileName, QVBAL_FILE_MODE_WRITE | QVBAL_FILE_MODE_CREATE);
    if (file == QVBAL_INVALID_FILE_HANDLE)
        return 0;
    int ok = QVBalFileWrite(file, entry->memory, entry->size) > 0;
    if (ok)
        QVBalFileFlush(file);
    QVBalFileClose(file);
    if (!ok)
        QVBalFileRemove(entry->fileName);
    return ok;
}

/* Moves the memory-held bodies of a store to files, then keeps the byte limit. */
static void QVBCacheEvictMemoryToFiles(QVBCacheStore* store)
{
    QVBalDebug(QVBAL_TRACE_PERF, "QVBCacheEvictMemoryToFiles: Enter\n");
    for (int32_t i = 0; i < store->entryCount;) {
        QVBCacheEntry* entry = store->index[i];
        if (entry->state != ENTRY_STORED || !entry->inMemory || !entry->memory) {
            ++i;
            continue;
        }
        if (!cacheWriteBody(entry)) {
            QVBalDebug(QVBAL_TRACE_PERF, "Cannot create file  %s. \n", entry->fileName);
            cacheRemoveEntry(store, entry);
            continue;
        }
        store->fileBytes += entry->size;
        store->memoryBytes -= entry->size;
        entry->inMemory = 0;
        QVBalMemFree(entry->memory);
        entry->memory = 0;
        entry->heldBytes = 0;
        ++i;
    }
    if (store->fileBytes > store->byteLimit)
        QVBCacheUtilsMakeSpace(store, 0);
    if (store->fileBytes > store->byteLimit)
        QVBCacheUtilsMakeSpace(store, 1);
    if (store->fileBytes > store->byteLimit)
        cacheRemoveAll(store);
    store->memoryBytes = 0;
    for (int32_t i = 0; i < store->entryCount; ++i) {
        if (store->index[i]->inMemory && store->index[i]->state != ENTRY_WRITING)
            store->memoryBytes += store->index[i]->size;
    }
    QVBalDebug(QVBAL_TRACE_PERF, "QVBCacheEvictMemoryToFiles: Exit\n");
}

/* The index file path of a store into path; 1 when it fits. */
static int cacheIndexPath(const QVBCacheStore* store, char* path, size_t size)
{
    return snprintf(path, size, "%s/%s", store->directory, QVB_CACHE_INDEX) < (int)size;
}

/* Writes a store's index (replacing the file whole) and then deletes the body files only the
   old index listed; 1 when written. Entries on file in state 4 are listed. */
static int QVBFSWriteCache(QVBCacheStore* store)
{
    QVBalDebug(QVBAL_TRACE_NET, "QVBFSWriteCache: Start \n");
    char path[QVBAL_MAX_PATH_LENGTH + 1];
    if (!cacheIndexPath(store, path, sizeof(path)))
        return 0;
    int listed = 0;
    int32_t bytes = 64;
    for (int32_t i = 0; i < store->entryCount; ++i) {
        QVBCacheEntry* e = store->index[i];
        if ((e->state == ENTRY_STORED || e->state == ENTRY_READING) && !e->inMemory && e->indexText) {
            int32_t length = (int32_t)strlen(e->indexText);
            if (bytes + length > QVB_CACHE_INDEX_LIMIT)
                continue;
            bytes += length;
            ++listed;
        }
    }
    int ok;
    if (!listed) {
        /* A damaged index is left for a later save to replace; nothing in it could be read. */
        ok = store->loadDamaged || !QVBalFileExists(path) || QVBalFileRemove(path);
    } else {
        QVBStoreText text = { 0, 0, 0, 0 };
        QVBStoreTextNumber(&text, listed);
        QVBStoreTextNumber(&text, store->fileBytes);
        QVBStoreTextNumber(&text, store->fileCounter);
        bytes = 64;
        for (int32_t i = 0; i < store->entryCount; ++i) {
            QVBCacheEntry* e = store->index[i];
            if ((e->state == ENTRY_STORED || e->state == ENTRY_READING) && !e->inMemory && e->indexText) {
                int32_t length = (int32_t)strlen(e->indexText);
                if (bytes + length > QVB_CACHE_INDEX_LIMIT)
                    continue;
                bytes += length;
                QVBStoreTextAppend(&text, e->indexText);
            }
        }
        ok = !text.failed && QVBStoreWriteFile(path, text.data, text.length + 1);
        QVBStoreTextFree(&text);
        if (!ok)
            QVBalDebug(QVBAL_TRACE_ERROR, "QVBFSWriteCache: Cannot Create Normal Cache file %s. \n", path);
    }
    if (!ok)
        return 0;
    for (int32_t i = 0; i < store->entryCount; ++i) {
        QVBCacheEntry* e = store->index[i];
        e->saved = (e->state == ENTRY_STORED || e->state == ENTRY_READING) && !e->inMemory;
    }
    for (int32_t i = 0; i < store->doomedCount; ++i) {
        QVBalFileRemove(store->doomed[i]);
        QVBalMemFree(store->doomed[i]);
    }
    store->doomedCount = 0;
    return 1;
}

/* 1 when name is "<store directory>/<digits>N.dat". */
static int cacheIsBodyFileName(const QVBCacheStore* store, const char* name)
{
    size_t length = strlen(store->directory);
    if (strncmp(name, store->directory, length) || name[length] != '/')
        return 0;
    const char* p = name + length + 1;
    const char* digits = p;
    while (*p >= '0' && *p <= '9')
        ++p;
    return p > digits && p - digits <= 9 && !strcmp(p, "N.dat");
}

/* Number of a body file name, or -1. */
static int32_t cacheBodyFileNumber(const char* entryName)
{
    const char* p = entryName;
    while (*p >= '0' && *p <= '9')
        ++p;
    if (p == entryName || p - entryName > 9 || strcmp(p, "N.dat"))
        return -1;
    return (int32_t)atol(entryName);
}

/* Deletes the body files of a store that no entry lists (left by a crash; only when asked)
   and keeps the file counter above every number in use. */
static void cacheSweepOrphans(QVBCacheStore* store, int removeOrphans)
{
    QVBalDirHandle dir = QVBalDirOpen(store->directory);
    if (dir < 0)
        return;
    char path[QVBAL_MAX_PATH_LENGTH + 1];
    QVBalDirEntry item;
    char** orphans = 0;
    int32_t orphanCount = 0;
    while (QVBalDirRead(dir, &item) > 0) {
        item.name[sizeof(item.name) - 1] = '\0';
        int32_t number = cacheBodyFileNumber(item.name);
        int temporary = !strcmp(item.name, QVB_CACHE_INDEX ".tmp");
        if (number < 0 && !temporary)
            continue;
        snprintf(path, sizeof(path), "%s/%s", store->directory, item.name);
        int listed = 0;
        for (int32_t i = 0; i < store->entryCount && !listed; ++i)
            listed = store->index[i]->fileName && !strcmp(store->index[i]->fileName, path);
        if (number >= store->fileCounter)
            store->fileCounter = number + 1;
        if (listed || !removeOrphans)
            continue;
        /* Short of memory an orphan stays for a later start; the scan goes on for the counter. */
        char** grown = (char**)QVBalMemRealloc(orphans, (size_t)(orphanCount + 1) * sizeof(char*));
        if (!grown)
            continue;
        orphans = grown;
        orphans[orphanCount] = QVBalStrDup(path);
        if (orphans[orphanCount])
            ++orphanCount;
    }
    QVBalDirClose(dir);
    for (int32_t i = 0; i < orphanCount; ++i) {
        QVBalFileRemove(orphans[i]);
        QVBalMemFree(orphans[i]);
    }
    QVBalMemFree(orphans);
}

/* One entry of the index from its ten lines (the texts are taken over), or null with *failed
   set when memory ran out; null alone for lines that do not describe an entry. */
static QVBCacheEntry* cacheEntryFromLines(QVBCacheStore* store, char* fields[10], uint32_t now, int* failed)
{
    long hits = strtol(fields[4], 0, 10);
    long headerLength = strtol(fields[8], 0, 10);
    long size = strtol(fields[9], 0, 10);
    if (strlen(fields[0]) > QVB_CACHE_URL_LIMIT || !fields[0][0] || strlen(fields[1]) > QVB_CACHE_NAME_LIMIT
        || strlen(fields[2]) > QVB_CACHE_VALIDATOR_LIMIT || strlen(fields[3]) > QVB_CACHE_VALIDATOR_LIMIT || hits <= 0
        || headerLength <= 0 || size <= 0 || headerLength > size || size >= QVB_CACHE_BUFFER
        || !cacheIsBodyFileName(store, fields[1]))
        return 0;
    QVBCacheEntry* entry = (QVBCacheEntry*)QVBalMemCalloc(1, sizeof(QVBCacheEntry));
    if (!entry) {
        *failed = 1;
        return 0;
    }
    entry->url = fields[0];
    entry->fileName = fields[1];
    fields[0] = fields[1] = 0;
    if (fields[2][0]) {
        entry->lastModified = fields[2];
        fields[2] = 0;
    }
    if (fields[3][0]) {
        entry->etag = fields[3];
        fields[3] = 0;
    }
    entry->hits = (int32_t)hits;
    entry->expiry = (uint32_t)strtoul(fields[5], 0, 10);
    entry->storedTime = (uint32_t)strtoul(fields[6], 0, 10);
    entry->lastAccess = (uint32_t)strtoul(fields[7], 0, 10);
    if (entry->lastAccess > now)
        entry->lastAccess = now;
    entry->headerLength = (int32_t)headerLength;
    entry->size = (int32_t)size;
    entry->state = ENTRY_STORED;
    entry->bucket = -1;
    entry->saved = 1;
    entry->serial = ++gQVBCache.serial;
    return entry;
}

/* Reads a store's index back; the file stays until the next save replaces it. 1 when it was
   read whole. An index cut or damaged keeps the entries before the damage (the body files
   of the rest go); one that cannot be read whole for want of memory or a read error keeps
   what was read and marks the load incomplete, which leaves the index and every body file
   on disk as they are. */
static int QVBFSReadCache(QVBCacheStore* store)
{
    QVBalDebug(QVBAL_TRACE_NET, "QVBFSReadCache: Start \n");
    char path[QVBAL_MAX_PATH_LENGTH + 1];
    store->loadIncomplete = 0;
    store->loadDamaged = 0;
    if (!QVBStoreCheckDirectory(store->directory) || !cacheIndexPath(store, path, sizeof(path)))
        return 0;
    int32_t length = 0;
    char* data = 0;
    int found = QVBStoreLoadFile(path, &data, &length);
    if (found != QVB_STORE_FILE_READ) {
        QVBalDebug(QVBAL_TRACE_NET, "QVBFSReadcache: Can not find cache file. \n");
        store->loadIncomplete = found == QVB_STORE_FILE_UNREAD;
        cacheSweepOrphans(store, !store->loadIncomplete);
        return 0;
    }
    char* token = (char*)QVBalMemAlloc(2048);
    if (!token) {
        QVBalMemFree(data);
        store->loadIncomplete = 1;
        cacheSweepOrphans(store, 0);
        return 0;
    }
    QVBStoreLines lines = { data, data + length };
    int damaged = 0;
    int failed = 0;
    long count = QVBStoreNextLine(&lines, token, 2048) == 1 ? strtol(token, 0, 10) : -1;
    if (count < 0 || QVBStoreNextLine(&lines, token, 2048) != 1)
        damaged = 1;
    if (!damaged && QVBStoreNextLine(&lines, token, 2048) == 1) {
        long counter = strtol(token, 0, 10);
        store->fileCounter = counter > 0 && counter < 1000000000 ? (int32_t)counter : 0;
    }
    if (count >= store->entryLimit)
        count = 0;
    uint32_t now = QVBalGetCurrentTime();
    for (long n = 0; n < count && !damaged && !failed; ++n) {
        char* fields[10] = { 0 };
        for (int i = 0; i < 10 && !damaged && !failed; ++i) {
            int got = QVBStoreNextLine(&lines, token, 2048);
            if (got != 1)
                damaged = 1;
            else if (!(fields[i] = QVBalStrDup(token)))
                failed = 1;
        }
        QVBCacheEntry* entry = 0;
        if (!damaged && !failed) {
            entry = cacheEntryFromLines(store, fields, now, &failed);
            damaged = !entry && !failed;
        }
        for (int i = 0; i < 10; ++i)
            QVBalMemFree(fields[i]);
        if (!entry)
            break;
        /* A body file that is missing or of another size than listed costs only its entry. */
        int kept = QVBalFileGetSize(entry->fileName) == entry->size && !cacheFind(store, entry->url)
            && store->entryCount < store->entryLimit;
        if (kept && (!cacheBuildIndexText(entry) || !cacheIndexInsert(store, entry))) {
            failed = 1;
            kept = 0;
        }
        if (!kept) {
            /* Its body file goes as an orphan below, unless the load is incomplete. */
            cacheEntryFree(entry);
            continue;
        }
        store->fileBytes += entry->size;
        cacheBucketEnter(store, entry);
    }
    QVBalMemFree(token);
    QVBalMemFree(data);
    store->loadIncomplete = failed;
    store->loadDamaged = damaged;
    cacheSweepOrphans(store, !failed);
    if (failed || damaged)
        QVBalDebug(QVBAL_TRACE_ERROR, "QVBFSReadCache: %s read %s, %d entries kept\n", path,
            failed ? "incompletely (no memory)" : "up to a damaged entry", (int)store->entryCount);
    return !failed && !damaged;
}

/* A new store on its directory, or null. */
static QVBCacheStore* cacheCreateStore(struct QVBCacheContext* ctx, const char* name)
{
    QVBCacheStore* store = (QVBCacheStore*)QVBalMemCalloc(1, sizeof(QVBCacheStore));
    if (!store)
        return 0;
    size_t length = strlen(ctx->directory) + strlen(name) + 1;
    store->directory = (char*)QVBalMemAlloc(length);
    if (!store->directory) {
        QVBalMemFree(store);
        return 0;
    }
    snprintf(store->directory, length, "%s%s", ctx->directory, name);
    store->byteLimit = ctx->byteLimit;
    store->entryLimit = ctx->entryLimit;
    return store;
}

/* Frees a store's entries and the store (files stay as they are). */
static void cacheFreeStore(QVBCacheStore* store)
{
    if (!store)
        return;
    for (int32_t i = 0; i < store->entryCount; ++i)
        cacheEntryFree(store->index[i]);
    for (int32_t i = 0; i < store->doomedCount; ++i)
        QVBalMemFree(store->doomed[i]);
    QVBalMemFree(store->doomed);
    QVBalMemFree(store->index);
    QVBalMemFree(store->directory);
    QVBalMemFree(store);
}

/* The handle of a cache directory (created with its stores on first use), or null. */
struct QVBCacheContext* QVBInitCache(const char* directory, const QVBCacheConfig* config)
{
    char folder[QVBAL_MAX_PATH_LENGTH + 1];
    if (!QVBStoreNormaliseFolder(directory, folder, sizeof(folder)) || strlen(folder) > QVBAL_MAX_PATH_LENGTH - 24)
        return 0;
    struct QVBCacheContext* open = (struct QVBCacheContext*)QVBStoreRegistryUse(QVB_STORE_KIND_CACHE, folder);
    if (open)
        return open;
    QVBalDebug(QVBAL_TRACE_NET, "__QVBInitContext: start\n");
    struct QVBCacheContext* ctx = (struct QVBCacheContext*)QVBalMemCalloc(1, sizeof(struct QVBCacheContext));
    if (!ctx)
        return 0;
    ctx->directory = QVBalStrDup(folder);
    if (!ctx->directory) {
        QVBalMemFree(ctx);
        return 0;
    }
    uint8_t flags = config ? config->flags : (QVB_CACHE_STORE_NORMAL | QVB_CACHE_STORE_HISTORY | QVB_CACHE_STORE_OPERATOR);
    ctx->enabled[STORE_NORMAL] = (flags & QVB_CACHE_STORE_NORMAL) != 0;
    ctx->enabled[STORE_HISTORY] = (flags & QVB_CACHE_STORE_HISTORY) != 0;
    ctx->enabled[STORE_OPERATOR] = (flags & QVB_CACHE_STORE_OPERATOR) != 0;
    ctx->reserved = 1;
    ctx->entryLimit = config && config->entryLimit > 0 ? config->entryLimit : 512;
    ctx->byteLimit = config && config->byteLimit > 0 ? config->byteLimit : 1048576;
    ctx->largestCacheable = config && config->largestCacheable > 0 ? config->largestCacheable : 131072;
    ctx->readPiece = config && config->readPiece > 0 ? config->readPiece : 131072;
    static const char* const names[STORE_COUNT] = { "/Cache", "/History", "/Operator" };
    for (int s = 0; s < STORE_COUNT; ++s) {
        if (!ctx->enabled[s])
            continue;
        ctx->stores[s] = cacheCreateStore(ctx, names[s]);
        if (!ctx->stores[s]) {
            for (int k = 0; k < s; ++k)
                cacheFreeStore(ctx->stores[k]);
            QVBalMemFree(ctx->directory);
            QVBalMemFree(ctx);
            return 0;
        }
    }
    if (!QVBStoreRegistryAdd(QVB_STORE_KIND_CACHE, folder, ctx, QVB_CACHE_MAX_CONTEXTS)) {
        for (int s = 0; s < STORE_COUNT; ++s)
            cacheFreeStore(ctx->stores[s]);
        QVBalMemFree(ctx->directory);
        QVBalMemFree(ctx);
        return 0;
    }
    return ctx;
}

/* Makes the handle current; its single user reads the stores' indexes. 1 on success. An
   index that could not be read whole is traced and reported by QVBCacheLoadComplete. */
int QVBLoadCache(struct QVBCacheContext* handle)
{
    if (!cacheLiveContext(handle))
        return 0;
    gQVBCache.current = handle;
    if (QVBStoreRegistryUses(handle) != 1)
        return 1;
    if (handle->stores[STORE_NORMAL] && !handle->stores[STORE_NORMAL]->entryCount)
        QVBFSReadCache(handle->stores[STORE_NORMAL]);
    /* History copies never outlive the handle that made them. */
    if (handle->stores[STORE_HISTORY] && !handle->stores[STORE_HISTORY]->entryCount)
        cacheRemoveAll(handle->stores[STORE_HISTORY]);
    if (handle->stores[STORE_OPERATOR] && !handle->stores[STORE_OPERATOR]->entryCount)
        QVBFSReadCache(handle->stores[STORE_OPERATOR]);
    if (!QVBCacheLoadComplete(handle))
        QVBalDebug(QVBAL_TRACE_ERROR, "QVBLoadCache: %s not read whole, its files stay as they are\n", handle->directory);
    return 1;
}

/* Moves a store's memory to files and saves its index; 1 when saved. A store whose index was
   not read whole is not saved (its index and body files stay as they are). */
static int cacheSaveStore(QVBCacheStore* store)
{
    if (store->loadIncomplete) {
        QVBalDebug(QVBAL_TRACE_ERROR, "QVBFSWriteCache: %s not read whole at start, not saved\n", store->directory);
        return 0;
    }
    QVBCacheEvictMemoryToFiles(store);
    QVBStoreCheckDirectory(store->directory);
    return QVBFSWriteCache(store);
}

/* Moves the memory-held bodies of the handle's stores to files and saves their indexes; 1
   when every index was saved (a failed save keeps the previous index). */
int QVBCacheMemoryToDIsk(struct QVBCacheContext* handle)
{
    if (!cacheLiveContext(handle))
        return 0;
    int saved = 1;
    if (handle->stores[STORE_NORMAL] && !cacheSaveStore(handle->stores[STORE_NORMAL]))
        saved = 0;
    if (handle->stores[STORE_HISTORY])
        QVBCacheEvictMemoryToFiles(handle->stores[STORE_HISTORY]);
    if (handle->stores[STORE_OPERATOR] && !cacheSaveStore(handle->stores[STORE_OPERATOR]))
        saved = 0;
    return saved;
}

/* 1 when the indexes of the handle's stores were read whole (or there were none). */
int QVBCacheLoadComplete(struct QVBCacheContext* handle)
{
    if (!cacheLiveContext(handle))
        return 0;
    for (int s = 0; s < STORE_COUNT; ++s) {
        if (handle->stores[s] && handle->stores[s]->loadIncomplete)
            return 0;
    }
    return 1;
}

/* Releases the handle; the last user saves and frees the stores. 1, or 0 when a store of
   the last user was not saved (its previous index stays). */
int QVBExitCache(struct QVBCacheContext* handle)
{
    QVBalDebug(QVBAL_TRACE_PERF, "QVBExitCache:: START");
    int uses = QVBStoreRegistryRelease(handle);
    if (uses != 0) {
        QVBalDebug(QVBAL_TRACE_PERF, "QVBExitCache:: END");
        return uses > 0;
    }
    int saved = 1;
    static const char* const names[STORE_COUNT] = { "Normal", "History", "Operator" };
    static const int order[STORE_COUNT] = { STORE_OPERATOR, STORE_HISTORY, STORE_NORMAL };
    for (int k = 0; k < STORE_COUNT; ++k) {
        QVBCacheStore* store = handle->stores[order[k]];
        if (!store)
            continue;
        QVBalDebug(QVBAL_TRACE_PERF, "QVBExitCache:: %s store start", names[order[k]]);
        QVBalDebug(QVBAL_TRACE_PERF, "QVBExitCache:: Number Of %s Cache Entries: %d", names[order[k]],
            (int)store->entryCount);
        QVBalDebug(QVBAL_TRACE_PERF, "QVBExitCache:: FS Write Start");
        if (order[k] == STORE_HISTORY) {
            cacheRemoveAll(store);
            char path[QVBAL_MAX_PATH_LENGTH + 1];
            snprintf(path, sizeof(path), "%s/", store->directory);
            QVBalDirRemoveAll(path);
        } else if (!cacheSaveStore(store))
            saved = 0;
        QVBalDebug(QVBAL_TRACE_PERF, "QVBExitCache:: FS Write End");
        cacheFreeStore(store);
        handle->stores[order[k]] = 0;
        QVBalDebug(QVBAL_TRACE_PERF, "QVBExitCache:: %s store end", names[order[k]]);
    }
    if (gQVBCache.current == handle)
        gQVBCache.current = 0;
    QVBalMemFree(handle->directory);
    QVBalMemFree(handle);
    QVBalDebug(QVBAL_TRACE_PERF, "QVBExitCache:: END");
    return saved;
}

/* Sets the normal-enabled flag of the current handle; 1 on success. */
int QVBSetCacheEnable(int32_t enable)
{
    QVBalDebug(QVBAL_TRACE_NET, "QVBSetCacheEnable: %d\n", (int)enable);
    struct QVBCacheContext* ctx = cacheLiveContext(gQVBCache.current);
    if (!ctx)
        return 0;
    ctx->enabled[STORE_NORMAL] = enable && ctx->stores[STORE_NORMAL];
    return 1;
}

/* The normal-enabled flag of the current handle; 0 without one. */
int32_t QVBGetCacheEnable(void)
{
    struct QVBCacheContext* ctx = cacheLiveContext(gQVBCache.current);
    int32_t enabled = ctx ? ctx->enabled[STORE_NORMAL] : 0;
    QVBalDebug(QVBAL_TRACE_NET, "QVBGetCacheEnable: %d\n", (int)enabled);
    return enabled;
}

/* Removes the normal store's entry of the URL (not while it is being read or written). */
void QVBClearCache(const char* url)
{
    struct QVBCacheContext* ctx = cacheLiveContext(gQVBCache.current);
    if (!ctx || !ctx->enabled[STORE_NORMAL])
        return;
    QVBalDebug(QVBAL_TRACE_NET, "QVBClearCache: Cache Clear one\n");
    QVBCacheEntry* entry = cacheFind(ctx->stores[STORE_NORMAL], url);
    if (entry && entry->state == ENTRY_STORED)
        cacheRemoveEntry(ctx->stores[STORE_NORMAL], entry);
}

/* Removes every entry of the handle's normal store with its files. */
void QVBClearAllCache(struct QVBCacheContext* handle)
{
    if (!cacheLiveContext(handle) || !handle->enabled[STORE_NORMAL])
        return;
    QVBalDebug(QVBAL_TRACE_NET, "QVBClearAllCache: Cache Clear all\n");
    QVBCacheStore* store = handle->stores[STORE_NORMAL];
    cacheRemoveAll(store);
    char path[QVBAL_MAX_PATH_LENGTH + 1];
    if (cacheIndexPath(store, path, sizeof(path)))
        QVBalFileRemove(path);
}

/* Entries of a store, -1 without a handle. */
int32_t QVBCacheEntryCount(struct QVBCacheContext* handle, int store)
{
    if (!cacheLiveContext(handle) || store < 0 || store >= STORE_COUNT)
        return -1;
    return handle->stores[store] ? handle->stores[store]->entryCount : 0;
}

/* Bytes in a store's body files, -1 without a handle. */
int32_t QVBCacheFileBytes(struct QVBCacheContext* handle, int store)
{
    if (!cacheLiveContext(handle) || store < 0 || store >= STORE_COUNT)
        return -1;
    return handle->stores[store] ? handle->stores[store]->fileBytes : 0;
}

/* The request's cache operation, freed. */
static void cacheOpFree(QVBRmEntity* entity)
{
    QVBalMemFree(entity->cacheOperation);
    entity->cacheOperation = 0;
}

/* The entry of the request's operation when it still exists, or null. */
static QVBCacheEntry* cacheOpEntry(QVBCacheOp* op, QVBCacheStore** storeOut)
{
    if (!op || !cacheLiveContext(op->context))
        return 0;
    QVBCacheStore* store = op->context->stores[op->store];
    if (!store)
        return 0;
    for (int32_t i = 0; i < store->entryCount; ++i) {
        if (store->index[i] == op->entry && op->entry->serial == op->serial) {
            *storeOut = store;
            return op->entry;
        }
    }
    return 0;
}

/* Gives the request a new cache operation on the entry; 1 on success. */
static int cacheOpSet(QVBRmEntity* entity, struct QVBCacheContext* ctx, int store, QVBCacheEntry* entry, int kind)
{
    QVBCacheOp* op = (QVBCacheOp*)entity->cacheOperation;
    if (!op) {
        op = (QVBCacheOp*)QVBalMemCalloc(1, sizeof(QVBCacheOp));
        if (!op)
            return 0;
        entity->cacheOperation = op;
    }
    op->context = ctx;
    op->store = store;
    op->entry = entry;
    op->serial = entry->serial;
    op->kind = kind;
    op->readOffset = entry->headerLength;
    return 1;
}

/* Ends whatever the request's old operation held (a read is given back, a write dropped). */
static void cacheOpRelease(QVBRmEntity* entity)
{
    QVBCacheOp* op = (QVBCacheOp*)entity->cacheOperation;
    QVBCacheStore* store = 0;
    QVBCacheEntry* entry = cacheOpEntry(op, &store);
    if (entry && op->kind == OP_READ && entry->state == ENTRY_READING) {
        if (--entry->readers <= 0) {
            entry->readers = 0;
            entry->state = ENTRY_STORED;
        }
    } else if (entry && op->kind == OP_WRITE && (entry->state == ENTRY_WRITING || entry->state == ENTRY_NEW))
        cacheRemoveEntry(store, entry);
    cacheOpFree(entity);
}

/* The stored header text of an entry as a new text, or null when it cannot be read. */
static char* cacheReadHeader(const QVBCacheEntry* entry)
{
    char* header = (char*)QVBalMemAlloc((size_t)entry->headerLength + 1);
    if (!header)
        return 0;
    if (entry->inMemory && entry->memory) {
        memcpy(header, entry->memory, (size_t)entry->headerLength);
    } else {
        QVBalFileHandle file = QVBalFileOpen(entry->fileName, QVBAL_FILE_MODE_READ);
        int got = 0;
        int ok = file != QVBAL_INVALID_FILE_HANDLE && QVBalFileRead(file, header, entry->headerLength, &got)
            && got == entry->headerLength;
        if (file != QVBAL_INVALID_FILE_HANDLE)
            QVBalFileClose(file);
        if (!ok) {
            QVBalMemFree(header);
            return 0;
        }
    }
    header[entry->headerLength] = '\0';
    return header;
}

/* Appends a CRLF-ended line "name: value" to the request's header text; 1 on success. */
static int cacheAppendRequestLine(QVBRmRequestInfo* request, const char* name, const char* value)
{
    size_t old = request->szHeader ? strlen(request->szHeader) : 0;
    size_t add = strlen(name) + 2 + strlen(value) + 2;
    char* grown = (char*)QVBalMemRealloc(request->szHeader, old + add + 1);
    if (!grown)
        return 0;
    snprintf(grown + old, add + 1, "%s: %s\r\n", name, value);
    request->szHeader = grown;
    return 1;
}

/* Adds the entry's validators to the request (replacing any given before). */
static void cacheAddConditionalHeaders(QVBRmRequestInfo* request, const QVBCacheEntry* entry)
{
    if (request->szHeader) {
        QVBRmRemoveHeaderLines(request->szHeader, "If-Modified-Since:");
        QVBRmRemoveHeaderLines(request->szHeader, "If-None-Match:");
    }
    if (entry->lastModified)
        cacheAppendRequestLine(request, "If-Modified-Since", entry->lastModified);
    if (entry->etag)
        cacheAppendRequestLine(request, "If-None-Match", entry->etag);
}

/* 1 when the entry, with its stored header text, is fresh for the request. */
static int cacheIsFresh(const QVBCacheEntry* entry, const char* storedHeader, const QVBRmRequestInfo* request)
{
    uint32_t now = QVBalGetCurrentTime();
    int64_t lifetime = 0;
    if (entry->expiry > entry->storedTime)
        lifetime = (int64_t)entry->expiry - entry->storedTime;
    else if (entry->lastModified) {
        /* Without explicit freshness a tenth of the time since the last change (HTTP caching's
           heuristic); a response without validators or dates gets none. */
        uint32_t modified = RmLTimeStringToTime(entry->lastModified);
        if (modified && modified < entry->storedTime)
            lifetime = ((int64_t)entry->storedTime - modified) / 10;
    }
    int64_t age = (int64_t)now - entry->storedTime;
    if (age < 0)
        age = 0;
    char* ageValue = cacheFieldValue(storedHeader, "Age:");
    if (ageValue) {
        long stored = strtol(ageValue, 0, 10);
        if (stored > 0)
            age += stored;
        QVBalMemFree(ageValue);
    }
    const char* own = request ? request->szHeader : 0;
    if (own) {
        long minFresh = cacheDirective(own, "min-fresh=");
        if (minFresh < 0)
            minFresh = cacheDirective(own, "min-fresh:");
        long maxStale = cacheDirective(own, "max-stale=");
        if (maxStale < 0)
            maxStale = cacheDirective(own, "max-stale:");
        if (maxStale > 0)
            lifetime += maxStale;
        if (minFresh > 0 && lifetime < age + minFresh)
            return 0;
    }
    return age < lifetime;
}

/* Validates an entry for a lookup: the response record gets the stored header; 1 valid,
   0 not valid (conditional headers added), -1 unreadable (the entry is removed). */
static int cacheValidate(QVBRmEntity* entity, QVBCacheStore* store, QVBCacheEntry* entry, int mode)
{
    char* header = cacheReadHeader(entry);
    if (!header) {
        if (entry->state == ENTRY_STORED)
            cacheRemoveEntry(store, entry);
        return -1;
    }
    /* Multipart parts carry their response's caching lines and are judged like any entry; a
       "cid:" part exists only inside its message and cannot be fetched again. */
    if (mode == QVB_RM_CACHE_HISTORY || mode == QVB_RM_CACHE_ANY
        || (entry->multipart && !strncmp(entry->url, "cid:", 4)) || cacheIsFresh(entry, header, entity->request)) {
        if (!QVBRmEnsureResponse(entity)) {
            QVBalMemFree(header);
            return -1;
        }
        QVBalMemFree(entity->response->szHeader);
        entity->response->szHeader = header;
        entity->response->status = 200;
        return 1;
    }
    QVBalMemFree(header);
    cacheAddConditionalHeaders(entity->request, entry);
    return 0;
}

/* Starts a cached read of the entry for the request; answers 2, or 1 when that fails. */
static int cacheStartRead(QVBRmEntity* entity, struct QVBCacheContext* ctx, int store, QVBCacheEntry* entry)
{
    if (!cacheOpSet(entity, ctx, store, entry, OP_READ))
        return QVB_CACHE_NOT_USABLE;
    entry->state = ENTRY_READING;
    ++entry->readers;
    return QVB_CACHE_VALID;
}

/* Looks the request's URL up for its cache mode: 1 not usable, 2 valid, 3 revalidate. */
int QVBFindCacheRequest(struct QVBRmEntity* entity, uint8_t cacheMode)
{
    if (!entity || !entity->request || !entity->request->szURL)
        return QVB_CACHE_NOT_USABLE;
    struct QVBCacheContext* ctx = cacheContextOf(entity);
    if (!ctx)
        return QVB_CACHE_NOT_USABLE;
    QVBalDebug(QVBAL_TRACE_NET, "QVBFindCacheRequest: Find and Request Cache\n");
    if (entity->cacheOperation)
        cacheOpRelease(entity);
    const char* url = entity->request->szURL;
    int get = entity->request->method == QVB_RM_METHOD_GET;
    int normalOrOperator = ctx->enabled[STORE_NORMAL] || ctx->enabled[STORE_OPERATOR];
    if ((cacheMode == QVB_RM_CACHE_NORMAL || cacheMode == QVB_RM_CACHE_ANY || cacheMode == QVB_RM_CACHE_RELOAD)
        && get && normalOrOperator) {
        int store = STORE_NORMAL;
        QVBCacheEntry* entry = ctx->enabled[STORE_NORMAL] ? cacheFind(ctx->stores[STORE_NORMAL], url) : 0;
        if (!entry && ctx->enabled[STORE_OPERATOR]) {
            store = STORE_OPERATOR;
            entry = cacheFind(ctx->stores[STORE_OPERATOR], url);
        }
        if (!entry || (entry->state != ENTRY_READING && entry->state != ENTRY_STORED))
            return QVB_CACHE_NOT_USABLE;
        if (cacheMode == QVB_RM_CACHE_RELOAD) {
            if (entry->multipart && cacheValidate(entity, ctx->stores[store], entry, cacheMode) == 1)
                return cacheStartRead(entity, ctx, store, entry);
            cacheAddConditionalHeaders(entity->request, entry);
            if (cacheOpSet(entity, ctx, store, entry, OP_REVALIDATE))
                return QVB_CACHE_NOT_USABLE;
            return QVB_CACHE_NOT_USABLE;
        }
        int valid = cacheValidate(entity, ctx->stores[store], entry, cacheMode);
        if (valid < 0)
            return QVB_CACHE_NOT_USABLE;
        if (valid)
            return cacheStartRead(entity, ctx, store, entry);
        cacheOpSet(entity, ctx, store, entry, OP_REVALIDATE);
        return QVB_CACHE_REVALIDATE;
    }
    if (cacheMode == QVB_RM_CACHE_HISTORY && ctx->enabled[STORE_HISTORY]) {
        static const int order[STORE_COUNT] = { STORE_HISTORY, STORE_NORMAL, STORE_OPERATOR };
        for (int k = 0; k < STORE_COUNT; ++k) {
            if (!ctx->enabled[order[k]])
                continue;
            QVBCacheEntry* entry = cacheFind(ctx->stores[order[k]], url);
            if (!entry || (entry->state != ENTRY_READING && entry->state != ENTRY_STORED))
                continue;
            if (cacheValidate(entity, ctx->stores[order[k]], entry, cacheMode) == 1)
                return cacheStartRead(entity, ctx, order[k], entry);
            return QVB_CACHE_NOT_USABLE;
        }
    }
    return QVB_CACHE_NOT_USABLE;
}

/* Loads an entry's body file into memory; 1 on success. */
static int cacheLoadBody(QVBCacheEntry* entry)
{
    if (entry->memory)
        return 1;
    int32_t length = 0;
    char* data = QVBStoreReadFile(entry->fileName, &length);
    if (!data)
        return 0;
    if (length != entry->size) {
        QVBalMemFree(data);
        return 0;
    }
    entry->memory = (unsigned char*)data;
    entry->heldBytes = length;
    return 1;
}

/* Next piece of the cached body into the request's response record; 0 on failure. */
int QVBRequestNextChunk(struct QVBRmEntity* entity, int32_t* lastChunk)
{
    if (lastChunk)
        *lastChunk = 1;
    if (!entity || !cacheContextOf(entity))
        return 0;
    QVBalDebug(QVBAL_TRACE_NET, "QVBRequestNextChunk: Request next chunk\n");
    QVBCacheOp* op = (QVBCacheOp*)entity->cacheOperation;
    QVBCacheStore* store = 0;
    QVBCacheEntry* entry = cacheOpEntry(op, &store);
    if (!entry || op->kind != OP_READ || entry->state != ENTRY_READING || !cacheLoadBody(entry))
        return 0;
    if (!QVBRmEnsureResponse(entity))
        return 0;
    int32_t remaining = entry->size - op->readOffset;
    int32_t piece = remaining < op->context->readPiece ? remaining : op->context->readPiece;
    unsigned char* copy = 0;
    if (piece > 0) {
        copy = (unsigned char*)QVBalMemAlloc((size_t)piece);
        if (!copy)
            return 0;
        memcpy(copy, entry->memory + op->readOffset, (size_t)piece);
    }
    QVBalMemFree(entity->response->responseBody);
    entity->response->responseBody = copy;
    entity->response->bodyLength = piece;
    op->readOffset += piece;
    int last = op->readOffset >= entry->size;
    entity->response->lastChunk = last;
    if (lastChunk)
        *lastChunk = last;
    if (last && !entry->inMemory && entry->readers <= 1) {
        QVBalMemFree(entry->memory);
        entry->memory = 0;
        entry->heldBytes = 0;
    }
    return 1;
}

/* Ends a cached read. */
void QVBCacheRequestClosed(struct QVBRmEntity* entity)
{
    if (!entity || !entity->cacheOperation)
        return;
    QVBalDebug(QVBAL_TRACE_NET, "QVBCacheRequestClosed: Close Cache Request\n");
    QVBCacheOp* op = (QVBCacheOp*)entity->cacheOperation;
    QVBCacheStore* store = 0;
    QVBCacheEntry* entry = cacheOpEntry(op, &store);
    if (entry && op->kind == OP_READ && entry->state == ENTRY_READING) {
        entry->lastAccess = QVBalGetCurrentTime();
        ++entry->hits;
        if (--entry->readers <= 0) {
            entry->readers = 0;
            entry->state = ENTRY_STORED;
        }
        cacheBucketEnter(store, entry);
        cacheBuildIndexText(entry);
    } else if (entry && entry->state == ENTRY_WRITING)
        cacheRemoveEntry(store, entry);
    cacheOpFree(entity);
}

/* The value of a field of the header, as a new text, or null. */
static char* cacheHeaderValue(const char* header, const char* name)
{
    return header ? cacheFieldValue(header, name) : 0;
}

/* 1 when the Content-Type is one of the download and rights types that are never cached. */
static int cacheIsExcludedType(const char* header)
{
    static const char* const excluded[] = { "ApplicationVndOmaDrm", "application/vnd.oma.dd+xml",
        "text/vnd.sun.j2me.app-descriptor", "application/vnd.oma.drm.message", "application/vnd.oma.drm.content" };
    char* type = cacheHeaderValue(header, "Content-Type:");
    if (!type)
        return 0;
    type[strcspn(type, "; ")] = '\0';
    int found = 0;
    for (size_t i = 0; i < sizeof(excluded) / sizeof(excluded[0]) && !found; ++i)
        found = !QVBalStrICmp(type, excluded[i]);
    QVBalMemFree(type);
    return found;
}

/* 1 when the Content-Length is absent, 0, or small enough to cache. */
static int cacheLengthFits(const char* header, int32_t largest)
{
    char* length = cacheHeaderValue(header, "Content-Length:");
    if (!length)
        return 1;
    long value = strtol(length, 0, 10);
    QVBalMemFree(length);
    return value >= 0 && value <= largest;
}

/* 1 when the URL uses https or file (never in the normal store). */
static int cacheIsPrivateScheme(const char* url)
{
    return QVBRmStartsWithNoCase(url, "https://") || QVBRmStartsWithNoCase(url, "file://") || strstr(url, "https://")
        || strstr(url, "file://");
}

/* 1 when a response may go to the normal or operator store. */
static int cacheIsNormalCacheable(struct QVBCacheContext* ctx, QVBRmEntity* entity, const char* header)
{
    const char* url = entity->request->szURL;
    int32_t status = entity->response->status;
    if (entity->request->method != QVB_RM_METHOD_GET || strchr(url, '?') || status != 200 || !header
        || strlen(url) > QVB_CACHE_URL_LIMIT || cacheIsPrivateScheme(url) || cacheIsExcludedType(header)
        || !cacheLengthFits(header, ctx->largestCacheable))
        return 0;
    char* vary = cacheHeaderValue(header, "Vary:");
    if (vary) {
        QVBalMemFree(vary);
        return 0;
    }
    int ok = 1;
    char* control = cacheHeaderValue(header, "Cache-Control:");
    long maxAge = control ? cacheDirective(control, "max-age=") : -1;
    if (control
        && (cacheFindNoCase(control, "no-cache") || cacheFindNoCase(control, "no-store")
            || (cacheFindNoCase(control, "must-revalidate") && maxAge < 0)))
        ok = 0;
    QVBalMemFree(control);
    char* pragma = cacheHeaderValue(header, "Pragma:");
    if (pragma && cacheFindNoCase(pragma, "no-cache"))
        ok = 0;
    QVBalMemFree(pragma);
    if (!ok)
        return 0;
    if (maxAge >= 0)
        return maxAge != 0;
    char* expires = cacheHeaderValue(header, "Expires:");
    if (!expires)
        return 1;
    uint32_t now = QVBalGetCurrentTime();
    uint32_t expiresTime = strcmp(expires, "0") ? RmLTimeStringToTime(expires) : 0;
    QVBalMemFree(expires);
    char* date = cacheHeaderValue(header, "Date:");
    uint32_t dateTime = date ? RmLTimeStringToTime(date) : 0;
    QVBalMemFree(date);
    if (!dateTime)
        dateTime = now;
    int64_t moved = (int64_t)expiresTime - dateTime + now;
    QVBalDebug(QVBAL_TRACE_ERROR, "Cache Debug, expires now: expire:%u devicetime:%u\n", (unsigned)moved, (unsigned)now);
    return expiresTime && moved > now;
}

/* 1 when a response of the URL with this header may be kept in the history store. */
int QVBCacheIsHistoryCacheable(const char* url, const char* header)
{
    if (!url || !header || strlen(url) > QVB_CACHE_URL_LIMIT || cacheIsExcludedType(header)
        || !cacheLengthFits(header, QVB_CACHE_BUFFER))
        return 0;
    char* control = cacheHeaderValue(header, "Cache-Control:");
    int ok = !control || (!cacheFindNoCase(control, "no-store") && !cacheFindNoCase(control, "must-revalidate"));
    QVBalMemFree(control);
    return ok;
}

/* 1 when the URL's host lies in one of the operator's portal domains (whole labels). */
static int cacheIsOperatorHost(const char* url)
{
    const char* start = strstr(url, "//");
    if (!start)
        return 0;
    QVBRmUrlAuthority authority = QVBRmSplitUrlAuthority(start + 2);
    start = authority.host;
    size_t length = (size_t)(authority.end - authority.host);
    const char* colon = (const char*)memchr(start, ':', length);
    if (colon)
        length = (size_t)(colon - start);
    char host[260];
    if (!length || length >= sizeof(host) - 1)
        return 0;
    host[0] = '.';
    for (size_t i = 0; i < length; ++i)
        host[i + 1] = QVBRmLowerAscii(start[i]);
    host[length + 1] = '\0';
    size_t hostLength = length + 1;
    for (size_t i = 0; i < sizeof(kOperatorDomains) / sizeof(kOperatorDomains[0]); ++i) {
        size_t suffix = strlen(kOperatorDomains[i]);
        if (hostLength >= suffix && !strcmp(host + hostLength - suffix, kOperatorDomains[i]))
            return 1;
    }
    return 0;
}

/* 1 for an operator portal page. */
static int cacheIsOperatorPage(const char* url, const char* header)
{
    char* value = cacheHeaderValue(header, "X-Quintari-Content:");
    int portal = value && !QVBalStrICmp(value, "Portal");
    QVBalMemFree(value);
    return portal && cacheIsOperatorHost(url);
}

/* The header text to store: the response's, without Set-Cookie fields (a later cached copy
   must not set cookies again). A new text or null. */
static char* cacheStoredHeader(const char* header)
{
    char* copy = QVBalStrDup(header);
    if (!copy)
        return 0;
    QVBRmRemoveHeaderLines(copy, "Set-Cookie:");
    QVBRmRemoveHeaderLines(copy, "Set-Cookie2:");
    return copy;
}

/* Sets the entry's expiry and freshness flags from a header. */
static void cacheSetExpiry(QVBCacheEntry* entry, const char* header, uint32_t now)
{
    char* control = cacheHeaderValue(header, "Cache-Control:");
    long maxAge = control ? cacheDirective(control, "max-age=") : -1;
    if (control)
        entry->cacheControlSeen = 1;
    QVBalMemFree(control);
    if (maxAge >= 0) {
        entry->maxAgeSeen = 1;
        entry->expiry = maxAge ? now + (uint32_t)maxAge : 0;
        return;
    }
    char* expires = cacheHeaderValue(header, "Expires:");
    if (expires) {
        uint32_t expiresTime = RmLTimeStringToTime(expires);
        char* date = cacheHeaderValue(header, "Date:");
        uint32_t dateTime = date ? RmLTimeStringToTime(date) : 0;
        QVBalMemFree(date);
        if (!dateTime)
            dateTime = now;
        int64_t expiry = expiresTime ? (int64_t)now + ((int64_t)expiresTime - dateTime) : 0;
        entry->expiry = expiry > now ? (uint32_t)(expiry > 0xFFFFFFFFll ? 0xFFFFFFFFu : expiry) : 0;
        entry->expiresSeen = 1;
        QVBalMemFree(expires);
        return;
    }
    entry->expiry = 0;
}

/* Makes room for one more entry: bodies to files when memory is full, victims when the entry
   limit is reached. */
static void cacheMakeRoomForEntry(QVBCacheStore* store)
{
    if (store->memoryBytes > QVB_CACHE_MEMORY_LIMIT || store->entryCount >= store->entryLimit)
        QVBCacheEvictMemoryToFiles(store);
    if (store->entryCount >= store->entryLimit)
        cacheRemoveVictims(store, 0, store->entryCount - store->entryLimit + 1, 0);
}

/* Creates the entry of a response in state 3 with its header in the memory buffer; the entry
   or null when nothing is stored. */
static QVBCacheEntry* cacheBeginEntry(struct QVBCacheContext* ctx, int storeKind, const char* url, const char* header,
    int multipart)
{
    QVBCacheStore* store = ctx->stores[storeKind];
    if (!store)
        return 0;
    QVBCacheEntry* old = cacheFind(store, url);
    if (old && old->state != ENTRY_STORED)
        return 0;
    char* stored = cacheStoredHeader(header);
    if (!stored)
        return 0;
    int32_t headerLength = (int32_t)strlen(stored);
    if (!headerLength || headerLength >= QVB_CACHE_BUFFER || QVBalMemGetLargestFreeBlock() <= QVB_CACHE_BUFFER - 1) {
        QVBalMemFree(stored);
        return 0;
    }
    uint32_t now = QVBalGetCurrentTime();
    QVBCacheEntry* entry = (QVBCacheEntry*)QVBalMemCalloc(1, sizeof(QVBCacheEntry));
    char fileName[QVBAL_MAX_PATH_LENGTH + 1];
    snprintf(fileName, sizeof(fileName), "%s/%dN.dat", store->directory, (int)store->fileCounter);
    if (entry) {
        entry->url = QVBalStrDup(url);
        entry->fileName = QVBalStrDup(fileName);
        entry->memory = (unsigned char*)QVBalMemAlloc(QVB_CACHE_BUFFER);
    }
    if (!entry || !entry->url || !entry->fileName || !entry->memory) {
        QVBalMemFree(stored);
        cacheEntryFree(entry);
        return 0;
    }
    /* A new body file for every entry: the saved index may still list the old one. */
    ++store->fileCounter;
    if (store->fileCounter >= 1000000000)
        store->fileCounter = 0;
    cacheSetExpiry(entry, stored, now);
    entry->storedTime = now;
    entry->lastAccess = now;
    entry->lastModified = cacheHeaderValue(stored, "Last-Modified:");
    entry->etag = cacheHeaderValue(stored, "ETag:");
    if (entry->lastModified && strlen(entry->lastModified) > QVB_CACHE_VALIDATOR_LIMIT) {
        QVBalMemFree(entry->lastModified);
        entry->lastModified = 0;
    }
    if (entry->etag && strlen(entry->etag) > QVB_CACHE_VALIDATOR_LIMIT) {
        QVBalMemFree(entry->etag);
        entry->etag = 0;
    }
    entry->headerLength = headerLength;
    entry->hits = 1;
    entry->inMemory = 1;
    entry->bucket = -1;
    entry->multipart = multipart;
    entry->serial = ++gQVBCache.serial;
    memcpy(entry->memory, stored, (size_t)headerLength);
    entry->heldBytes = headerLength;
    QVBalMemFree(stored);
    if (old) {
        entry->hits = old->hits + 1;
        cacheRemoveEntry(store, old);
    } else
        cacheMakeRoomForEntry(store);
    if (QVBalFileExists(entry->fileName))
        QVBalFileRemove(entry->fileName);
    else
        QVBalDebug(QVBAL_TRACE_NET, "No cache file exist for this entry. Creating New File \n");
    if (!cacheIndexInsert(store, entry)) {
        cacheEntryFree(entry);
        return 0;
    }
    entry->state = ENTRY_WRITING;
    return entry;
}

/* Appends body bytes to an entry being written; 0 when the entry had to be removed. */
static int cacheAppendBody(QVBCacheStore* store, QVBCacheEntry* entry, const unsigned char* data, int32_t length,
    int last)
{
    if (length <= 0 && !last) {
        cacheRemoveEntry(store, entry);
        return 0;
    }
    if (length > 0) {
        if ((int64_t)entry->heldBytes + length > QVB_CACHE_BUFFER - 1) {
            cacheRemoveEntry(store, entry);
            return 0;
        }
        memcpy(entry->memory + entry->heldBytes, data, (size_t)length);
        entry->heldBytes += length;
    }
    if (last) {
        entry->size = entry->heldBytes;
        unsigned char* shrunk = (unsigned char*)QVBalMemRealloc(entry->memory, (size_t)entry->size);
        if (shrunk)
            entry->memory = shrunk;
    }
    return 1;
}

/* Makes an entry being written a stored one. */
static void cacheFinishEntry(QVBCacheStore* store, QVBCacheEntry* entry)
{
    if (!entry->size) {
        cacheRemoveEntry(store, entry);
        return;
    }
    entry->state = ENTRY_STORED;
    store->memoryBytes += entry->size;
    cacheBucketEnter(store, entry);
    if (!cacheBuildIndexText(entry))
        cacheRemoveEntry(store, entry);
}

/* Starts storing a response. */
void QVBReceivedResponseHeaders(struct QVBRmEntity* entity)
{
    if (!entity || !entity->request || !entity->response || !entity->request->szURL)
        return;
    struct QVBCacheContext* ctx = cacheContextOf(entity);
    if (!ctx)
        return;
    QVBalDebug(QVBAL_TRACE_NET, "QVBReceivedResponseHeaders: Response headers received\n");
    if (entity->cacheOperation)
        cacheOpRelease(entity);
    const char* url = entity->request->szURL;
    const char* header = entity->response->szHeader;
    if (!header)
        return;
    int storeKind = -1;
    if ((ctx->enabled[STORE_NORMAL] || ctx->enabled[STORE_OPERATOR]) && cacheIsNormalCacheable(ctx, entity, header)) {
        storeKind = cacheIsOperatorPage(url, header) && ctx->enabled[STORE_OPERATOR] ? STORE_OPERATOR : STORE_NORMAL;
        if (!ctx->enabled[storeKind])
            storeKind = -1;
    }
    int32_t status = entity->response->status;
    if (storeKind < 0 && ctx->enabled[STORE_HISTORY] && (status == 200 || status == 203)
        && QVBCacheIsHistoryCacheable(url, header))
        storeKind = STORE_HISTORY;
    if (storeKind < 0)
        return;
    int multipart = 0;
    char* marker = cacheHeaderValue(header, "X-QVB-Multi:");
    if (marker) {
        multipart = !strcmp(marker, "YES");
        QVBalMemFree(marker);
        if (!multipart)
            return;
    }
    QVBCacheEntry* entry = cacheBeginEntry(ctx, storeKind, url, header, multipart);
    if (entry && !cacheOpSet(entity, ctx, storeKind, entry, OP_WRITE))
        cacheRemoveEntry(ctx->stores[storeKind], entry);
}

/* Stores the response record's body bytes. */
void QVBReceivedResponseBodyData(struct QVBRmEntity* entity, int32_t lastChunk)
{
    if (!entity || !entity->cacheOperation || !entity->response || !cacheContextOf(entity))
        return;
    QVBalDebug(QVBAL_TRACE_NET, "QVBReceivedResponseBodyData: Response body received\n");
    QVBCacheOp* op = (QVBCacheOp*)entity->cacheOperation;
    QVBCacheStore* store = 0;
    QVBCacheEntry* entry = cacheOpEntry(op, &store);
    if (!entry || op->kind != OP_WRITE || entry->state != ENTRY_WRITING)
        return;
    if (!cacheAppendBody(store, entry, entity->response->responseBody, entity->response->bodyLength, lastChunk))
        cacheOpFree(entity);
}

/* Finishes storing a response. */
void QVBResponseComplete(struct QVBRmEntity* entity)
{
    if (!entity || !entity->cacheOperation || !cacheContextOf(entity))
        return;
    QVBalDebug(QVBAL_TRACE_NET, "QVBResponseComplete: Response Complete\n");
    QVBCacheOp* op = (QVBCacheOp*)entity->cacheOperation;
    QVBCacheStore* store = 0;
    QVBCacheEntry* entry = cacheOpEntry(op, &store);
    if (entry && op->kind == OP_WRITE && entry->state == ENTRY_WRITING) {
        if (!entry->size)
            cacheAppendBody(store, entry, 0, 0, 1);
        cacheFinishEntry(store, entry);
        cacheOpFree(entity);
        return;
    }
    if (op->kind == OP_WRITE)
        cacheOpFree(entity);
}

/* Answers a 304: 2 serve the stored entry, 1 not usable (the request goes out again). */
int QVBProcessNotModified(struct QVBRmEntity* entity)
{
    if (!entity || !entity->request || !entity->response)
        return QVB_CACHE_NOT_FOUND;
    struct QVBCacheContext* ctx = cacheContextOf(entity);
    if (!ctx || (!ctx->enabled[STORE_NORMAL] && !ctx->enabled[STORE_OPERATOR]))
        return QVB_CACHE_NOT_FOUND;
    QVBalDebug(QVBAL_TRACE_NET, "QVBProcess not modified: Handling Process not modified\n");
    const char* url = entity->request->szURL;
    int storeKind = STORE_NORMAL;
    QVBCacheEntry* entry = ctx->enabled[STORE_NORMAL] ? cacheFind(ctx->stores[STORE_NORMAL], url) : 0;
    if (!entry && ctx->enabled[STORE_OPERATOR]) {
        storeKind = STORE_OPERATOR;
        entry = cacheFind(ctx->stores[STORE_OPERATOR], url);
    }
    if (!entry || (entry->state != ENTRY_STORED && entry->state != ENTRY_READING))
        return QVB_CACHE_NOT_FOUND;
    char* date = cacheHeaderValue(entity->response->szHeader, "Date:");
    uint32_t dateTime = date ? RmLTimeStringToTime(date) : 0;
    QVBalMemFree(date);
    if (!dateTime)
        return QVB_CACHE_NOT_FOUND;
    if (dateTime < entry->storedTime) {
        cacheAppendRequestLine(entity->request, "Cache-Control", "max-age=0");
        return QVB_CACHE_NOT_FOUND;
    }
    char* header = cacheReadHeader(entry);
    if (!header) {
        if (entry->state == ENTRY_STORED)
            cacheRemoveEntry(ctx->stores[storeKind], entry);
        return QVB_CACHE_NOT_FOUND;
    }
    /* The 304 renews the stored copy's freshness. */
    uint32_t now = QVBalGetCurrentTime();
    const char* fresh = entity->response->szHeader;
    if (cacheFindNoCase(fresh, "max-age=") || cacheFindNoCase(fresh, "\nExpires:")) {
        entry->cacheControlSeen = entry->maxAgeSeen = entry->expiresSeen = 0;
        cacheSetExpiry(entry, fresh, now);
    } else if (entry->expiry > entry->storedTime)
        entry->expiry = now + (entry->expiry - entry->storedTime);
    entry->storedTime = now;
    cacheBuildIndexText(entry);
    QVBalMemFree(entity->response->szHeader);
    entity->response->szHeader = header;
    return cacheStartRead(entity, ctx, storeKind, entry);
}

/* Drops the entry a removed request was still storing, or ends its read. */
void QVBCacheCancelResponseOperation(struct QVBRmEntity* entity)
{
    if (!entity || !entity->cacheOperation)
        return;
    cacheOpRelease(entity);
}

/* Drops the entry the request is storing (a download took the request over). */
void QVBStopCacheOperation(struct QVBCacheContext* handle, int32_t reqId)
{
    QVBRmEntity* entity = QVBRmFindEntity(reqId);
    if (!entity || !cacheLiveContext(handle))
        return;
    QVBCacheOp* op = (QVBCacheOp*)entity->cacheOperation;
    if (op && op->kind == OP_WRITE)
        cacheOpRelease(entity);
}

/* Applies a page's meta http-equiv Cache-Control, Expires or Pragma to its entry. */
void QVBUpdateCacheMetaData(struct QVBCacheContext* handle, const char* url, const char* name, const char* content)
{
    if (!cacheLiveContext(handle) || !url || !name || !content)
        return;
    if (!handle->enabled[STORE_NORMAL] && !handle->enabled[STORE_OPERATOR])
        return;
    QVBalDebug(QVBAL_TRACE_NET, "QVBUpdateCacheMetaData: Updating Cache from Meta Data\n");
    QVBCacheStore* store = handle->enabled[STORE_NORMAL] ? handle->stores[STORE_NORMAL] : 0;
    QVBCacheEntry* entry = cacheFind(store, url);
    if (!entry && handle->enabled[STORE_OPERATOR]) {
        store = handle->stores[STORE_OPERATOR];
        entry = cacheFind(store, url);
    }
    if (!entry || entry->expiresSeen || entry->cacheControlSeen || entry->maxAgeSeen || entry->state != ENTRY_STORED)
        return;
    uint32_t now = QVBalGetCurrentTime();
    int remove = 0;
    if (!QVBalStrICmp(name, "Cache-Control")) {
        if (cacheFindNoCase(content, "no-cache") || cacheFindNoCase(content, "no-store"))
            remove = 1;
        else {
            entry->cacheControlSeen = 1;
            long maxAge = cacheDirective(content, "max-age=");
            if (maxAge >= 0) {
                entry->maxAgeSeen = 1;
                if (!maxAge)
                    remove = 1;
                else
                    entry->expiry = now + (uint32_t)maxAge;
            } else if (cacheFindNoCase(content, "must-revalidate"))
                remove = 1;
        }
    } else if (!QVBalStrICmp(name, "Expires")) {
        uint32_t date = RmLTimeStringToTime(content);
        entry->expiresSeen = 1;
        if (!date || date <= now)
            remove = 1;
        else
            entry->expiry = now + (date - entry->storedTime);
    } else if (!QVBalStrICmp(name, "Pragma")) {
        remove = cacheFindNoCase(content, "no-cache") != 0;
    }
    if (remove)
        cacheRemoveEntry(store, entry);
    else
        cacheBuildIndexText(entry);
}

/* Stores one part of a multipart response as its own entry; 1 when stored. */
int QVBCacheAddMultipartCache(struct QVBCacheContext* handle, struct QVBMpPart* part)
{
    if (!cacheLiveContext(handle) || !part || !part->szURL || !part->szHeader || part->headerLength <= 0)
        return 0;
    if (strlen(part->szURL) > QVB_CACHE_URL_LIMIT || part->bodyLength < 0)
        return 0;
    int storeKind = handle->enabled[STORE_NORMAL] ? STORE_NORMAL : handle->enabled[STORE_HISTORY] ? STORE_HISTORY
                                                                                                  : -1;
    if (storeKind < 0 || (storeKind == STORE_NORMAL && cacheIsPrivateScheme(part->szURL)))
        return 0;
    char* header = (char*)QVBalMemAlloc((size_t)part->headerLength + 1);
    if (!header)
        return 0;
    memcpy(header, part->szHeader, (size_t)part->headerLength);
    header[part->headerLength] = '\0';
    QVBCacheEntry* entry = cacheBeginEntry(handle, storeKind, part->szURL, header, 1);
    QVBalMemFree(header);
    if (!entry)
        return 0;
    QVBCacheStore* store = handle->stores[storeKind];
    if (!cacheAppendBody(store, entry, part->body, part->bodyLength, 1))
        return 0;
    cacheFinishEntry(store, entry);
    return cacheFind(store, part->szURL) == entry;
}
