/*
 * Loader of WMLScript compilation units. Every count and length is checked against the bytes
 * that remain before anything is allocated or copied for it.
 */
#include "wap/wmlsip/QvbWmlsLoadWmlsc.h"

#include "platform/QVBalDebug.h"
#include "platform/QVBalMemory.h"
#include "wap/wmlsip/QvbWmlsConvert.h"
#include "wap/wmlsip/QvbWmlsUrl.h"
#include <ctype.h>
#include <string.h>

/* Reading position in the unit bytes. */
typedef struct WmlsReader {
    // Borrowed from the caller of the loader for the duration of the load.
    const uint8_t* bytes;
    // Zero when the caller passed no bytes or a length that is not positive, so reads then yield 0
    // instead of touching the pointer.
    int32_t length;
    // Stays between 0 and length: single reads stop at the end, and larger jumps are made only
    // after a check against remaining().
    int32_t position;
} WmlsReader;

/* Bytes left to read. */
static int32_t remaining(const WmlsReader* r)
{
    // Cannot be negative, which the callers rely on when they cast it to unsigned for comparison.
    return r->length - r->position;
}

/* One byte as a signed 8-bit value; 0 without advancing past the end. */
static int32_t readInt8(WmlsReader* r)
{
    if (r->position >= r->length)
        return 0;
    // The cast extends the sign, so 0xFF reads as -1. Callers that refuse negative counts and
    // indexes thereby refuse bytes from 128 up.
    return (int8_t)r->bytes[r->position++];
}

/* One byte as an unsigned value; 0 past the end. */
static uint32_t readUint8(WmlsReader* r)
{
    // Undoes the sign extension: 0xC8 comes back from readInt8 as -56 and leaves here as 200.
    return (uint8_t)readInt8(r);
}

/* A big-endian value of `count` bytes. */
static uint32_t readBigEndian(WmlsReader* r, int count)
{
    uint32_t value = 0;
    // The first byte ends up highest: 0x01 0x02 gives 258. Bytes past the end count as 0.
    for (int i = 0; i < count; ++i)
        value = (value << 8) | readUint8(r);
    return value;
}

/* A multi-byte integer of at most `limit` bytes. */
static uint32_t readMultiByte(WmlsReader* r, int limit)
{
    uint32_t value = 0;
    // Each byte gives seven bits, and its top bit says that another follows: 0x81 0x48 gives 1 *
    // 128 + 72 = 200. The limit also bounds the value, to 16383 for two bytes and 268435455 for
    // four, so casts to int32_t stay positive.
    for (int i = 0; i < limit; ++i) {
        uint32_t b = readUint8(r);
        value = (value << 7) | (b & 0x7F);
        if (!(b & 0x80))
            break;
    }
    return value;
}

/* Fails the load with a code and its trace text. */
static int fail(QvbWmlsEngine* engine, uint16_t code, const char* trace)
{
    // The constant 0 result lets a reader report and leave in one return statement.
    QvbWmlsSetError(engine, code, trace);
    return 0;
}

/* Header: version and code size. */
static int readHeader(QvbWmlsEngine* engine, WmlsReader* r, QvbWmlsUnit* unit)
{
    int32_t version = readInt8(r);
    // The high half holds the major version less one: 0x01 means 1.1, while 0x10 means 2.1 less
    // the minor part and is refused as major 2.
    unit->major = (version >> 4) + 1;
    unit->minor = version & 0x0F;
    if (unit->major != 1)
        return fail(engine, WMLS_ERR_MAJOR_VERSION, "The ByteCode version not match in InitHeaderInfo()\n");
    if (unit->minor > 1)
        return fail(engine, WMLS_ERR_MINOR_VERSION, "The ByteCode version not match in InitHeaderInfo()\n");
    unit->codeSize = readMultiByte(r, 4);
    // The size must match the remaining bytes exactly; both a truncated unit and one with trailing
    // bytes are refused.
    if (unit->codeSize != (uint32_t)remaining(r))
        return fail(engine, WMLS_ERR_CODE_SIZE, "The ByteCode size is invalid in InitHeaderInfo()\n");
    return 1;
}

/* A string constant of `size` bytes in an external character set. */
static QvbWmlsString* readExternalString(QvbWmlsEngine* engine, WmlsReader* r, uint32_t size, int32_t characterSet, int* failed)
{
    const uint8_t* bytes = r->bytes + r->position;
    // Advanced before decoding, so the reader stands behind the string in every branch. The caller
    // has already checked size against the remaining bytes.
    r->position += (int32_t)size;
    if (characterSet == 0 || characterSet == 106) {
        int invalid = 0;
        QvbWmlsString* s = QvbWmlsStrFromUtf8Strict(bytes, (int32_t)size, &invalid);
        // fail returns 0, so adding 1 turns the call into a set flag for the caller, which reads
        // `failed` and not the null result.
        if (invalid)
            *failed = fail(engine, WMLS_ERR_UTF8, NULL) + 1;
        return s;
    }
    // These character set numbers share one decoder.
    if (characterSet >= 3 && characterSet <= 12)
        return QvbWmlsStrFromLatin1(bytes, (int32_t)size);
    // Two-byte units with the low byte first, the opposite order to readWideString.
    if (characterSet == 1000) {
        int32_t units = (int32_t)size / 2;
        int32_t count = 0;
        // Ends at the first zero unit or the end of the data: 41 00 42 00 00 00 gives a count of
        // 2. An odd last byte is ignored.
        while (count < units && (bytes[2 * count] | bytes[2 * count + 1]))
            ++count;
        QvbWmlsString* s = QvbWmlsStrNew(NULL, count);
        // The test of s skips the copy when the allocation failed; the null result is then
        // reported by readConstant.
        for (int32_t i = 0; s && i < count; ++i)
            s->text[i] = (uint16_t)(bytes[2 * i] | (bytes[2 * i + 1] << 8));
        return s;
    }
    *failed = fail(engine, WMLS_ERR_CHARACTER_SET, "String with external character encoding not-supported in InitConstant()\n") + 1;
    return NULL;
}

/* A string of big-endian units of `width` bytes, each cut to 16 bits. */
static QvbWmlsString* readWideString(WmlsReader* r, uint32_t size, int width)
{
    // The size is in bytes; a remainder that does not fill a whole unit is skipped along with the
    // string.
    int32_t count = (int32_t)size / width;
    const uint8_t* bytes = r->bytes + r->position;
    r->position += (int32_t)size;
    QvbWmlsString* s = QvbWmlsStrNew(NULL, count);
    for (int32_t i = 0; s && i < count; ++i) {
        // Points at the low two bytes of the unit. With width 4, the bytes 00 00 20 AC give
        // 0x20AC; with width 2 the offset is 0.
        const uint8_t* u = bytes + (size_t)i * width + (width - 2);
        s->text[i] = (uint16_t)((u[0] << 8) | u[1]);
    }
    return s;
}

// The values 4 to 6 are the type bytes of version 1.1. The values 100 and 101 are internal names
// for the wide strings of version 1.0, whose type bytes 5 and 6 mean something else.
enum { CONSTANT_STRING_UTF8 = 4,
    CONSTANT_EMPTY = 5,
    CONSTANT_STRING_EXTERNAL = 6,
    CONSTANT_STRING_16 = 100,
    CONSTANT_STRING_32 = 101 };

/* One constant entry. */
static int readConstant(QvbWmlsEngine* engine, WmlsReader* r, QvbWmlsUnit* unit, QvbWmlsValue* value)
{
    int32_t type = readInt8(r);
    // Version 1.0 types are translated first so that one switch serves both versions. The else
    // chain matters: 7 becomes 5 and must not then be taken for a 1.0 type 5.
    if (unit->minor == 0) {
        if (type == 5)
            type = CONSTANT_STRING_16;
        else if (type == 6)
            type = CONSTANT_STRING_32;
        else if (type == 7)
            type = CONSTANT_EMPTY;
    }
    // The number cases are complete and return at once; the string cases break out to the shared
    // allocation check below.
    switch (type) {
    case 0:
        *value = QvbWmlsInteger(readInt8(r));
        return 1;
    // The cast to 16 bits restores the sign, so FF FE gives -2.
    case 1:
        *value = QvbWmlsInteger((int16_t)readBigEndian(r, 2));
        return 1;
    case 2:
        *value = QvbWmlsInteger((int32_t)readBigEndian(r, 4));
        return 1;
    case 3:
        value->type = WMLS_TYPE_FLOAT;
        // The four bytes are kept as a bit pattern, not converted to a number.
        value->v.f = readBigEndian(r, 4);
        return 1;
    case CONSTANT_EMPTY:
        *value = QvbWmlsStringValue(QvbWmlsStrNew(NULL, 0));
        break;
    case CONSTANT_STRING_UTF8:
    case CONSTANT_STRING_EXTERNAL:
    case CONSTANT_STRING_16:
    case CONSTANT_STRING_32: {
        uint32_t size = readMultiByte(r, 4);
        // Has to come before the decoders, which take size on trust and move the position by it.
        if (size > (uint32_t)remaining(r))
            return fail(engine, WMLS_ERR_COUNT, "The string constant is longer than the unit in InitConstant()\n");
        int failed = 0;
        QvbWmlsString* s;
        if (type == CONSTANT_STRING_UTF8) {
            int invalid = 0;
            s = QvbWmlsStrFromUtf8Strict(r->bytes + r->position, (int32_t)size, &invalid);
            // Moved whether or not the text was valid UTF-8, after the decoder has used the old
            // position.
            r->position += (int32_t)size;
            if (invalid)
                return fail(engine, WMLS_ERR_UTF8, NULL);
        } else if (type == CONSTANT_STRING_EXTERNAL)
            s = readExternalString(engine, r, size, unit->characterSet, &failed);
        else
            s = readWideString(r, size, type == CONSTANT_STRING_16 ? 2 : 4);
        // The error word is already set here, so it must not be overwritten by the memory error
        // below.
        if (failed)
            return 0;
        *value = QvbWmlsStringValue(s);
        break;
    }
    default:
        return fail(engine, WMLS_ERR_CONSTANT_TYPE, "NCSError in InitConstant() Reserved type\n");
    }
    // A string that could not be allocated shows up as a value without the string type.
    if (value->type != WMLS_TYPE_STRING)
        return fail(engine, WMLS_ERR_MEMORY, "InitConstant:  MemAlloc fail!\n");
    return 1;
}

/* Constant pool: count, character set (version 1.1) and the constants. */
static int readConstantPool(QvbWmlsEngine* engine, WmlsReader* r, QvbWmlsUnit* unit)
{
    int32_t count = (int32_t)readMultiByte(r, 2);
    // Version 1.0 units carry no character set field, so reading one would shift everything after
    // it.
    unit->characterSet = unit->minor >= 1 ? (int32_t)readMultiByte(r, 2) : 0;
    // A constant takes at least its type byte, so a count above the remaining bytes cannot be
    // right and is refused before the allocation.
    if (count > remaining(r))
        return fail(engine, WMLS_ERR_COUNT, "The number of constants is not correct in InitConstantPool()\n");
    if (!count)
        return 1;
    unit->constants = (QvbWmlsValue*)WmlsMemCalloc((uint32_t)count, sizeof(QvbWmlsValue));
    if (!unit->constants)
        return fail(engine, WMLS_ERR_MEMORY, NULL);
    for (int32_t i = 0; i < count; ++i) {
        unit->constants[i] = QvbWmlsInvalid();
        // Counted before it is read, with an invalid value in the slot, so QvbWmlsFreeUnit can
        // release the pool after a failure at any entry.
        unit->constantCount = i + 1;
        if (!readConstant(engine, r, unit, &unit->constants[i]))
            return 0;
    }
    return 1;
}

/* Whether a constant index names a string constant. */
static int isStringConstant(const QvbWmlsUnit* unit, int32_t index)
{
    // Relies on the constant pool having been loaded; an index equal to the count is already out
    // of range.
    return index >= 0 && index < unit->constantCount && unit->constants[index].type == WMLS_TYPE_STRING;
}

/* A new byte copy of a string constant (characters above 255 cannot match a URL). */
static char* constantBytes(const QvbWmlsUnit* unit, int32_t index)
{
    int tooWide = 0;
    // The caller owns the copy and must test it for null.
    return QvbWmlsStrToBytes(unit->constants[index].v.s, &tooWide);
}

/* Whether `host` matches an access domain: equal, or ending with "." and the domain. */
static int domainMatches(const char* host, const char* domain)
{
    size_t h = strlen(host);
    size_t d = strlen(domain);
    // Equal lengths need equal text; there is no room for a dot and a further label. The
    // comparison is case-sensitive.
    if (h == d)
        return !memcmp(host, domain, d);
    // Requires at least one character in front of the dot, and keeps the index below from going
    // under zero.
    if (h <= d + 1)
        return 0;
    // For host "a.shop" and domain "shop" the character at 6 - 4 - 1 = 1 must be the dot. Without
    // that test "bigshop" would match as well.
    return host[h - d - 1] == '.' && !memcmp(host + h - d, domain, d);
}

/* Whether an access path covers the current path. */
static int pathMatches(const char* accessPath, const char* currentPath)
{
    size_t n = strlen(accessPath);
    if (n == 1 && accessPath[0] == '/')
        return 1;
    // A trailing slash is dropped so that "/a/" and "/a" cover the same paths.
    if (n && accessPath[n - 1] == '/')
        --n;
    if (strncmp(currentPath, accessPath, n))
        return 0;
    // The match must end at a path segment: "/a" covers "/a" and "/a/b" but not "/ab".
    return currentPath[n] == 0 || currentPath[n] == '/';
}

/* A new copy of one component of a URL ("" when absent or the URL is null). */
static char* urlPart(const char* url, int which)
{
    QvbWmlsUrlParts parts;
    QvbWmlsUrlSplit(url ? url : "", &parts);
    // A nonzero `which` picks the path, zero the host. The result is a new string for the caller
    // to free.
    return QvbWmlsUrlComponent(url ? url : "", which ? &parts.path : &parts.host);
}

/* The access check of a unit with an AccessDomain or AccessPath pragma. */
static int checkAccess(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    // The card URL stays null without an engine or a callback, and its parts are then empty
    // strings.
    char* cardUrl = engine && engine->callbacks.currentCardURL ? engine->callbacks.currentCardURL(engine->callbacks.userData) : NULL;
    char* cardHost = urlPart(cardUrl, 0);
    char* cardPath = urlPart(cardUrl, 1);
    // When only a path is restricted, the domain defaults to the host the unit itself came from.
    char* domain = unit->accessDomain >= 0 ? constantBytes(unit, unit->accessDomain) : urlPart(unit->url, 0);
    char* path = NULL;
    char* resolved = NULL;
    // Two separate results: `ok` says that memory sufficed, `allowed` is the verdict. They lead to
    // different errors at the end.
    int ok = cardHost && cardPath && domain;
    int allowed = ok && domainMatches(cardHost, domain);
    if (allowed && unit->accessPath >= 0) {
        path = constantBytes(unit, unit->accessPath);
        // A path without a leading slash is relative and is resolved against the path of the
        // current card before the comparison.
        if (path && path[0] != '/') {
            resolved = QvbWmlsUrlResolve(cardPath, path);
            ok = resolved != NULL;
        }
        ok = ok && path;
        allowed = ok && pathMatches(resolved ? resolved : path, cardPath);
    }
    // This string came from the host's callback and goes back through the platform's free
    // function; the others below belong to the loader's own allocator.
    if (cardUrl)
        QVBalMemFree(cardUrl);
    WmlsMemFree(cardHost);
    WmlsMemFree(cardPath);
    WmlsMemFree(domain);
    WmlsMemFree(path);
    WmlsMemFree(resolved);
    // Tested first, because a failed allocation also leaves `allowed` at 0 and would otherwise be
    // reported as a refusal.
    if (!ok)
        return fail(engine, WMLS_ERR_MEMORY, NULL);
    if (!allowed)
        return fail(engine, WMLS_ERR_ACCESS_DENIED, "Access to the compilation unit is not allowed\n");
    return 1;
}

/* Pragma pool with the access check. */
static int readPragmaPool(QvbWmlsEngine* engine, WmlsReader* r, QvbWmlsUnit* unit)
{
    int32_t count = (int32_t)readMultiByte(r, 2);
    unit->accessDomain = unit->accessPath = -1;
    if (count > remaining(r))
        return fail(engine, WMLS_ERR_COUNT, "The number of pragmas is not correct in InitPragmaPool()\n");
    if (count) {
        unit->pragmas = (QvbWmlsPragma*)WmlsMemCalloc((uint32_t)count, sizeof(QvbWmlsPragma));
        if (!unit->pragmas)
            return fail(engine, WMLS_ERR_MEMORY, NULL);
    }
    for (int32_t i = 0; i < count; ++i) {
        QvbWmlsPragma* pragma = &unit->pragmas[i];
        int32_t type = readInt8(r);
        if (unit->minor == 0)
            --type;
        int operands;
        switch (type) {
        case 0:
        case 1:
            operands = 1;
            break;
        case 2:
            operands = 2;
            break;
        case 3:
            operands = 3;
            break;
        default:
            return fail(engine, WMLS_ERR_PRAGMA_TYPE, "Unknown Pragma Type in InitPragmaPool()\n");
        }
        pragma->type = (int8_t)type;
        // Operands a type does not use stay at -1, which is not a valid constant index.
        pragma->index[0] = pragma->index[1] = pragma->index[2] = -1;
        unit->pragmaCount = i + 1;
        for (int k = 0; k < operands; ++k) {
            pragma->index[k] = (int32_t)readMultiByte(r, 2);
            // Later code dereferences these constants as strings without checking again, so the
            // index is verified here.
            if (!isStringConstant(unit, pragma->index[k]))
                return fail(engine, WMLS_ERR_PRAGMA_CONSTANT, "The constant pool index used in pragmas must point to string constants in InitPragmaPool()\n");
        }
        if (type == 0) {
            if (unit->accessDomain >= 0)
                return fail(engine, WMLS_ERR_ACCESS_DOMAIN_TWICE, NULL);
            unit->accessDomain = pragma->index[0];
        } else if (type == 1) {
            if (unit->accessPath >= 0)
                return fail(engine, WMLS_ERR_ACCESS_PATH_TWICE, NULL);
            unit->accessPath = pragma->index[0];
        }
    }
    if (unit->accessDomain >= 0 || unit->accessPath >= 0)
        return checkAccess(engine, unit);
    return 1;
}

/* Whether `length` bytes form an identifier. */
static int isIdentifier(const uint8_t* name, int32_t length)
{
    // Also refuses an empty name. The bytes are unsigned, as the character class functions need
    // for values above 127.
    if (length <= 0 || !(isalpha(name[0]) || name[0] == '_'))
        return 0;
    for (int32_t i = 1; i < length; ++i) {
        if (!(isalnum(name[i]) || name[i] == '_'))
            return 0;
    }
    return 1;
}

/* Function pool: counts, the name table, then the functions. */
static int readFunctionPool(QvbWmlsEngine* engine, WmlsReader* r, QvbWmlsUnit* unit)
{
    // Read as signed, so counts run from 1 to 127; larger bytes turn negative and are refused with
    // zero.
    int32_t functions = readInt8(r);
    if (functions <= 0)
        return fail(engine, WMLS_ERR_COUNT, "The number of functions is not correct: in InitFunctionPool()\n");
    int32_t names = readInt8(r);
    if (names <= 0)
        return fail(engine, WMLS_ERR_COUNT, "The number of function names is not correct in InitFunctionPool()\n");
    unit->functions = (QvbWmlsFunction*)WmlsMemCalloc((uint32_t)functions, sizeof(QvbWmlsFunction));
    unit->names = (QvbWmlsFunctionName*)WmlsMemCalloc((uint32_t)names, sizeof(QvbWmlsFunctionName));
    if (!unit->functions || !unit->names)
        return fail(engine, WMLS_ERR_MEMORY, NULL);
    // The full count can be set at once, because the cleared entries have null code pointers until
    // their code is read.
    unit->functionCount = functions;
    for (int32_t i = 0; i < names; ++i) {
        QvbWmlsFunctionName* name = &unit->names[i];
        int32_t index = readInt8(r);
        // Only negative or too large indexes are refused; several names may point to the same
        // function.
        if (index < 0 || index >= functions)
            return fail(engine, WMLS_ERR_NAME_INDEX, "The function name index is not correct in InitFunctionName()\n");
        int32_t length = (int32_t)readUint8(r);
        // The length test must come first, since isIdentifier reads that many bytes from the unit.
        if (length > remaining(r) || !isIdentifier(r->bytes + r->position, length))
            return fail(engine, WMLS_ERR_NAME, "Invalid function name in InitFunctionName()\n");
        // The extra zero byte ends the name for the strcmp in QvbWmlsFindFunction.
        name->name = (char*)WmlsMemCalloc((uint32_t)length + 1, 1);
        if (!name->name)
            return fail(engine, WMLS_ERR_MEMORY, NULL);
        memcpy(name->name, r->bytes + r->position, (size_t)length);
        r->position += length;
        name->functionIndex = (uint8_t)index;
        name->length = (uint8_t)length;
        // Raised only once the entry holds its name, so cleanup covers exactly the filled entries.
        unit->nameCount = i + 1;
    }
    for (int32_t i = 0; i < functions; ++i) {
        QvbWmlsFunction* function = &unit->functions[i];
        function->argumentCount = (uint8_t)readUint8(r);
        function->localCount = (uint8_t)readUint8(r);
        // Arguments and locals together are capped at 256: 200 + 56 passes, 200 + 57 does not.
        if (function->argumentCount + function->localCount > 256)
            return fail(engine, WMLS_ERR_VARIABLE_COUNT, "The number of arguments and local variables is not correct in InitFunction()\n");
        function->codeSize = readMultiByte(r, 4);
        if (function->codeSize > (uint32_t)remaining(r))
            return fail(engine, WMLS_ERR_FUNCTION_SIZE, "The size of the function is not correct in InitFunction()\n");
        // One byte more than the code, left at zero, so even a function without code gets a real
        // buffer.
        function->code = (uint8_t*)WmlsMemCalloc(function->codeSize + 1, 1);
        if (!function->code)
            return fail(engine, WMLS_ERR_MEMORY, NULL);
        memcpy(function->code, r->bytes + r->position, function->codeSize);
        r->position += (int32_t)function->codeSize;
    }
    return 1;
}

/* The interpreter stacks of a fresh unit. */
static int createStacks(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    // Both start at -1, since 0 would be a valid position and a valid function index.
    unit->ip = -1;
    unit->function = -1;
    unit->operandCapacity = 10;
    unit->callCapacity = 10;
    unit->operands = (QvbWmlsValue*)WmlsMemCalloc((uint32_t)unit->operandCapacity, sizeof(QvbWmlsValue));
    unit->calls = (QvbWmlsCallEntry*)WmlsMemCalloc((uint32_t)unit->callCapacity, sizeof(QvbWmlsCallEntry));
    // Whichever array was obtained stays in the unit and is released by the loader's failure path.
    if (!unit->operands || !unit->calls)
        return fail(engine, WMLS_ERR_MEMORY, NULL);
    return 1;
}

/* Loads a unit from `length` bytes; null with the engine's error word set on failure. */
QvbWmlsUnit* QvbWmlsLoadWmlsc(QvbWmlsEngine* engine, const uint8_t* bytes, int32_t length, const char* url)
{
    // Zeroed memory gives null pointers and zero counts, which is what lets QvbWmlsFreeUnit handle
    // a unit that was only partly read.
    QvbWmlsUnit* unit = (QvbWmlsUnit*)WmlsMemCalloc(1, sizeof(QvbWmlsUnit));
    if (!unit) {
        fail(engine, WMLS_ERR_MEMORY, NULL);
        return NULL;
    }
    unit->accessDomain = unit->accessPath = -1;
    // Missing bytes become an empty input, which then fails in the header checks rather than here.
    WmlsReader reader = { bytes, bytes && length > 0 ? length : 0, 0 };
    int ok = 1;
    if (url) {
        unit->url = QvbWmlsStrDupBytes(url);
        ok = unit->url != NULL || fail(engine, WMLS_ERR_MEMORY, NULL);
    }
    ok = ok && readHeader(engine, &reader, unit) && readConstantPool(engine, &reader, unit)
        && readPragmaPool(engine, &reader, unit) && readFunctionPool(engine, &reader, unit) && createStacks(engine, unit);
    if (!ok) {
        QvbWmlsFreeUnit(unit);
        return NULL;
    }
    // The caller owns the unit and releases it with QvbWmlsFreeUnit.
    return unit;
}

/* Frees a unit and everything it holds. */
void QvbWmlsFreeUnit(QvbWmlsUnit* unit)
{
    if (!unit)
        return;
    // Contents go before the array that holds them, here and in the loops below, and the counts
    // limit each loop to entries that were filled.
    for (int32_t i = 0; i < unit->constantCount; ++i)
        QvbWmlsValueFree(&unit->constants[i]);
    WmlsMemFree(unit->constants);
    WmlsMemFree(unit->pragmas);
    for (int32_t i = 0; unit->functions && i < unit->functionCount; ++i)
        WmlsMemFree(unit->functions[i].code);
    WmlsMemFree(unit->functions);
    for (int32_t i = 0; i < unit->nameCount; ++i)
        WmlsMemFree(unit->names[i].name);
    WmlsMemFree(unit->names);
    for (int32_t i = 0; i < unit->variableCount; ++i)
        QvbWmlsValueFree(&unit->variables[i]);
    WmlsMemFree(unit->variables);
    // Values still on the operand stack are owned by the unit, so a run that ended early does not
    // leak them.
    for (int32_t i = 0; i < unit->operandCount; ++i)
        QvbWmlsValueFree(&unit->operands[i]);
    WmlsMemFree(unit->operands);
    WmlsMemFree(unit->calls);
    WmlsMemFree(unit->url);
    WmlsMemFree(unit);
}

/* The index of the function with that name, or -1. */
int32_t QvbWmlsFindFunction(const QvbWmlsUnit* unit, const char* name)
{
    // Searches in table order with an exact, case-sensitive comparison; if a name occurs twice,
    // the first entry wins.
    for (int32_t i = 0; i < unit->nameCount; ++i) {
        if (!strcmp(unit->names[i].name, name))
            return unit->names[i].functionIndex;
    }
    return -1;
}
