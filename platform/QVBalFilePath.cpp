/*
 * The module's path rules: every path handed to the platform file service is absolute UTF-8
 * with no empty, "." or ".." steps, at most 10 levels deep (the memory card's mount point not
 * counted), at most 255 bytes long, and with a last component of at most 235 bytes free of the
 * reserved characters.
 */
#include "platform/QVBalFile.h"

#include "platform/QVBalDebug.h"
#include "platform/QVBalString.h"

#include <stdint.h>
#include <string.h>

static const char kQVBalMountPoint[] = "/Mount/Mmc";

/* The first reserved character of an entry name (up to its end or a "/"), or 0 when none. */
static char qvbalFindReservedChar(const char* name, int* outLength)
{
    int length = 0;
    for (; name[length] && name[length] != '/'; length++) {
        char c = name[length];
        switch (c) {
        case '\n':
            QVBalDebug(QVBAL_TRACE_ERROR, "QVBalIsValidEntryName : Invalid char %c(0x0A) \n", c);
            return c;
        case '\r':
            QVBalDebug(QVBAL_TRACE_ERROR, "QVBalIsValidEntryName : Invalid char %c(0x0D) \n", c);
            return c;
        case '"':
        case '*':
        case ':':
        case '<':
        case '>':
        case '?':
        case '\\':
        case '|':
            QVBalDebug(QVBAL_TRACE_ERROR, "QVBalIsValidEntryName : Invalid char %c \n", c);
            return c;
        default:
            break;
        }
    }
    *outLength = length;
    return 0;
}

/* Returns the byte length of a name up to its end or "/", or -1 when it holds a reserved character. */
int QVBalIsValidEntryName(const char* name)
{
    int length = 0;
    if (!name)
        return -1;
    if (qvbalFindReservedChar(name, &length))
        return -1;
    return length;
}

/* Returns 1 when no step of the path is "." or ".." (such a step could leave the directory). */
static int qvbalHasNoDotSteps(const char* path)
{
    const char* step = path;
    while (*step) {
        const char* end;
        size_t length;
        if (*step == '/') {
            step++;
            continue;
        }
        end = strchr(step, '/');
        length = end ? (size_t)(end - step) : strlen(step);
        if ((length == 1 && step[0] == '.') || (length == 2 && step[0] == '.' && step[1] == '.'))
            return 0;
        step += length;
    }
    return 1;
}

/* Returns 1 when the path has no repeated slash, no "." or ".." step and a depth of at most 10;
 * stores the depth. */
int QVBalIsValidPathDepth(const char* path, int mode, int* outDepth)
{
    int depth = 0;
    size_t length;
    const char* p;

    (void)mode;
    if (!path)
        return 0;
    if (strstr(path, "//")) {
        QVBalDebug(QVBAL_TRACE_ERROR, "QVBalIsValidPathDepth : continuous '/' characters in path\"%s\"\n", path);
        return 0;
    }
    if (strstr(path, "/../")) {
        QVBalDebug(QVBAL_TRACE_ERROR,
            "QVBalIsValidPathDepth :  acceccing parent directory via '/../'is not allowed, in path(\"%s\")\n", path);
        return 0;
    }
    if (!qvbalHasNoDotSteps(path)) {
        QVBalDebug(QVBAL_TRACE_ERROR, "QVBalIsValidPathDepth : '.' or '..' step is not allowed, in path(\"%s\")\n", path);
        return 0;
    }
    for (p = path; *p; p++) {
        if (*p == '/')
            depth++;
    }
    length = strlen(path);
    if (length && path[length - 1] == '/')
        depth--;
    if (!strncmp(path, kQVBalMountPoint, sizeof(kQVBalMountPoint) - 1))
        depth--;
    if (outDepth)
        *outDepth = depth;
    if (depth > QVBAL_MAX_PATH_DEPTH) {
        QVBalDebug(QVBAL_TRACE_ERROR, "QVBalIsValidPathDepth: pathname max depth  is over. Depth counter is %d in %s : \n",
            depth, path);
        return 0;
    }
    return 1;
}

/* Returns 1 when the name survives a round trip UTF-8 -> UCS-2 -> UTF-8 unchanged. */
int QVBalIsUtf8Name(const char* name)
{
    uint16_t wide[256];
    char back[256];

    if (!name)
        return 0;
    memset(wide, 0, sizeof(wide));
    memset(back, 0, sizeof(back));
    if (QVBalUtf8ToUcs2(wide, sizeof(wide), name) < 0)
        return 0;
    if (QVBalUcs2ToUtf8(back, sizeof(back), wide) < 0)
        return 0;
    back[sizeof(back) - 1] = '\0';
    return !strcmp(back, name);
}

/* Returns 1 when the path passes every rule for its mode (1 a file, 2 a directory), else 0
 * after a trace naming the rule. */
int QVBalIsValidPathName(const char* path, int mode)
{
    size_t pathLength;
    const char* last;
    int entryLength = 0;
    char bad;

    if (!path || !*path)
        return 0;
    if (path[0] != '/') {
        QVBalDebug(QVBAL_TRACE_ERROR,
            "QVBalIsValidPathName: pathname should be started with character slash /, check path %s : \n", path);
        return 0;
    }
    if (!path[1]) {
        if (mode == QVBAL_PATH_DIR)
            return 1;
        QVBalDebug(QVBAL_TRACE_ERROR, "QVBalIsValidPathName: pathname does not contain file name %s : \n", path);
        return 0;
    }
    if (path[1] == '/') {
        QVBalDebug(QVBAL_TRACE_ERROR, "QVBalIsValidPathName: pathname contains invalid character %s : \n", path);
        return 0;
    }

    pathLength = strlen(path);
    if (path[pathLength - 1] == '/') {
        if (mode != QVBAL_PATH_DIR) {
            QVBalDebug(QVBAL_TRACE_ERROR, "QVBalIsValidPathName: pathname does not contain file name %s : \n", path);
            return 0;
        }
        /* The component before the final "/"; the path has at least two characters here. */
        last = path + pathLength - 2;
        while (last > path && *last != '/')
            last--;
        last++;
    } else
        last = strrchr(path, '/') + 1;

    bad = qvbalFindReservedChar(last, &entryLength);
    if (bad) {
        QVBalDebug(QVBAL_TRACE_ERROR, "QVBalIsValidPathName: pathname contains invalid character %c in %s : \n", bad, path);
        return 0;
    }
    if (entryLength > QVBAL_MAX_ENTRY_NAME_LENGTH) {
        QVBalDebug(QVBAL_TRACE_ERROR, "QVBalIsValidPathName : Too long(%d) file or Dir name \"%s\"\n", (int)pathLength, path);
        return 0;
    }
    if (pathLength > QVBAL_MAX_PATH_LENGTH) {
        QVBalDebug(QVBAL_TRACE_ERROR, "QVBalIsValidPathName : Too long(%d) Path Name \"%s\"\n", (int)pathLength, path);
        return 0;
    }
    if (!QVBalIsUtf8Name(path)) {
        QVBalDebug(QVBAL_TRACE_ERROR, "QVBalIsValidPathName: invalid Path \"%s\". This is not UTF8\n", path);
        return 0;
    }
    if (!QVBalIsValidPathDepth(path, mode, 0)) {
        QVBalDebug(QVBAL_TRACE_ERROR, "QVBalIsValidPathName: invalid Path Depth \"%s\".", path);
        return 0;
    }
    return 1;
}
