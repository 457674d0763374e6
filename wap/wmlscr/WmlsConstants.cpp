/*
 * Constant pool of a compilation: entering constants once each, and writing the pool.
 */
#include "wap/wmlscr/WmlsConstants.h"

#include "wap/wmlsec/WmlsWebCoreInterface.h"
#include <string.h>

/* Empties the pool, freeing its strings. */
void WmlsConstantsClear(WmlsConstants* pool)
{
    for (uint32_t i = 0; i < pool->count; ++i)
        WmlsMemFree(pool->entries[i].text);
    memset(pool, 0, sizeof *pool);
}

/* Takes the next free entry; null when the pool is full. */
static WmlsConstant* nextEntry(WmlsConstants* pool)
{
    if (pool->count >= WMLS_CONSTANTS_MAX)
        return NULL;
    WmlsConstant* entry = &pool->entries[pool->count];
    memset(entry, 0, sizeof *entry);
    return entry;
}

/* Enters a typed integer or float bit pattern; the index or -4. */
static int addNumber(WmlsConstants* pool, uint8_t type, int32_t value)
{
    for (uint32_t i = 0; i < pool->count; ++i) {
        if (pool->entries[i].type == type && pool->entries[i].integer == value)
            return (int)i;
    }
    WmlsConstant* entry = nextEntry(pool);
    if (!entry)
        return -4;
    entry->type = type;
    entry->integer = value;
    return (int)pool->count++;
}

/* Enters an integer, typed by its range; the index or -4. */
int WmlsConstantsAddInteger(WmlsConstants* pool, int32_t value)
{
    uint8_t type = WMLS_CONST_INT32;
    if (value >= -128 && value <= 127)
        type = WMLS_CONST_INT8;
    else if (value >= -32768 && value <= 32767)
        type = WMLS_CONST_INT16;
    return addNumber(pool, type, value);
}

/* Enters a float by its single-precision bits; the index or -4. */
int WmlsConstantsAddFloat(WmlsConstants* pool, float value)
{
    int32_t bits;
    memcpy(&bits, &value, sizeof bits);
    return addNumber(pool, WMLS_CONST_FLOAT32, bits);
}

/* Enters a string; the index, -4 or -1. */
int WmlsConstantsAddString(WmlsConstants* pool, const uint16_t* text, uint32_t length)
{
    uint8_t type = length ? WMLS_CONST_UTF8 : WMLS_CONST_EMPTY;
    for (uint32_t i = 0; i < pool->count; ++i) {
        const WmlsConstant* entry = &pool->entries[i];
        if (entry->type == type && entry->textLength == length && (!length || !memcmp(entry->text, text, length * 2)))
            return (int)i;
    }
    WmlsConstant* entry = nextEntry(pool);
    if (!entry)
        return -4;
    entry->type = type;
    if (length) {
        entry->text = (uint16_t*)WmlsMemCalloc(length, 2);
        if (!entry->text)
            return -1;
        memcpy(entry->text, text, length * 2);
        entry->textLength = length;
    }
    return (int)pool->count++;
}

/* Enters an ASCII text as a string; the index, -4 or -1. */
int WmlsConstantsAddAscii(WmlsConstants* pool, const char* text)
{
    uint16_t units[256];
    uint32_t length = 0;
    while (text[length] && length < 256) {
        units[length] = (uint8_t)text[length];
        ++length;
    }
    if (text[length])
        return -4;
    return WmlsConstantsAddString(pool, units, length);
}

/* Appends UTF-16 units as UTF-8 of one to three bytes a unit; 0 or -1. */
int WmlsAppendUtf8(WmlsBuf* out, const uint16_t* text, uint32_t length)
{
    for (uint32_t i = 0; i < length; ++i) {
        uint16_t c = text[i];
        int rc;
        if (c < 0x80)
            rc = WmlsBufByte(out, (uint8_t)c);
        else if (c < 0x800)
            rc = WmlsBufBytes2(out, (uint8_t)(0xC0 | (c >> 6)), (uint8_t)(0x80 | (c & 0x3F)));
        else
            rc = WmlsBufBytes3(out, (uint8_t)(0xE0 | (c >> 12)), (uint8_t)(0x80 | ((c >> 6) & 0x3F)), (uint8_t)(0x80 | (c & 0x3F)));
        if (rc)
            return -1;
    }
    return 0;
}

/* Appends a multi-byte unsigned integer; 0 or -1. */
int WmlsAppendMultiByte(WmlsBuf* out, uint32_t value)
{
    uint8_t chunks[5];
    int n = 0;
    do {
        chunks[n++] = value & 0x7F;
        value >>= 7;
    } while (value);
    while (n-- > 0) {
        if (WmlsBufByte(out, (uint8_t)(chunks[n] | (n ? 0x80 : 0))))
            return -1;
    }
    return 0;
}

/* Appends the low `count` bytes of a value, most significant first; 0 or -1. */
static int appendBigEndian(WmlsBuf* out, uint32_t value, int count)
{
    for (int shift = (count - 1) * 8; shift >= 0; shift -= 8) {
        if (WmlsBufByte(out, (uint8_t)(value >> shift)))
            return -1;
    }
    return 0;
}

/* Appends the pool; 0 or -1. */
int WmlsConstantsWrite(const WmlsConstants* pool, WmlsBuf* out)
{
    if (WmlsAppendMultiByte(out, pool->count) || WmlsAppendMultiByte(out, 106))
        return -1;
    WmlsBuf utf8 = {};
    int rc = 0;
    for (uint32_t i = 0; !rc && i < pool->count; ++i) {
        const WmlsConstant* entry = &pool->entries[i];
        rc = WmlsBufByte(out, entry->type);
        if (rc)
            break;
        switch (entry->type) {
        case WMLS_CONST_INT8:
            rc = appendBigEndian(out, (uint32_t)entry->integer, 1);
            break;
        case WMLS_CONST_INT16:
            rc = appendBigEndian(out, (uint32_t)entry->integer, 2);
            break;
        case WMLS_CONST_INT32:
        case WMLS_CONST_FLOAT32:
            rc = appendBigEndian(out, (uint32_t)entry->integer, 4);
            break;
        case WMLS_CONST_UTF8:
            utf8.length = 0;
            rc = WmlsAppendUtf8(&utf8, entry->text, entry->textLength);
            rc = rc || WmlsAppendMultiByte(out, utf8.length) || WmlsBufAppend(out, utf8.data, utf8.length);
            break;
        default:
            break;
        }
    }
    WmlsBufFree(&utf8);
    return rc ? -1 : 0;
}
