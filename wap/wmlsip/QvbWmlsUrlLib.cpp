/*
 * The URL library (library 3).
 */
#include "platform/QVBalDebug.h"
#include "platform/QVBalMemory.h"
#include "platform/QVBalString.h"
#include "wap/wmlsip/QvbWmlsConvert.h"
#include "wap/wmlsip/QvbWmlsInterpret.h"
#include "wap/wmlsip/QvbWmlsLibrary.h"
#include "wap/wmlsip/QvbWmlsUrl.h"
#include <ctype.h>
#include <stdio.h>
#include <string.h>

/* A value as a byte string (the value is freed): 1 with *out, 2 when it is invalid or has a
   character above 255, 0 when memory is short. */
static int valueBytes(QvbWmlsEngine* engine, QvbWmlsValue* v, char** out)
{
    *out = NULL;
    // The conversion works on v in place, so v has to be freed on every path from here on,
    // including this failure.
    if (!QvbWmlsToString(engine, v)) {
        QvbWmlsValueFree(v);
        return 0;
    }
    int tooWide = 0;
    if (v->type == WMLS_TYPE_STRING)
        *out = QvbWmlsStrToBytes(v->v.s, &tooWide);
    // Read the type before the free below, which ends the life of v. A conversion can succeed and
    // still leave a non-string, and that counts as an invalid argument rather than a failure.
    int invalid = v->type != WMLS_TYPE_STRING || tooWide;
    QvbWmlsValueFree(v);
    if (invalid)
        return 2;
    // The value was a proper string of byte characters, so a null copy can only mean that memory
    // ran out.
    if (!*out) {
        QvbWmlsSetError(engine, WMLS_ERR_MEMORY, NULL);
        return 0;
    }
    return 1;
}

/* Pops one argument as a byte string; returns it, or null with *state 2 (invalid pushed) or 0 (failure). */
static char* byteArgument(QvbWmlsEngine* engine, QvbWmlsUnit* unit, int* state)
{
    QvbWmlsValue v;
    char* text;
    *state = 0;
    // *state is already 0 here, so a failed pop is reported to the caller as a failure without
    // further work.
    if (!QvbWmlsPopArguments(engine, unit, &v, 1))
        return NULL;
    int got = valueBytes(engine, &v, &text);
    // Invalid is pushed here so that callers need not do it. When they get null they just return
    // *state, and pushing again would leave two results for one call. If the push itself fails,
    // the state drops to 0.
    if (got == 2)
        *state = QvbWmlsPush(engine, unit, QvbWmlsInvalid()) ? 2 : 0;
    return text;
}

/* Pushes a byte text (engine memory, released here) as a string. */
static int pushBytes(QvbWmlsEngine* engine, QvbWmlsUnit* unit, char* text, const char* failure)
{
    // Callers pass the result of their allocation unchecked, and a null text is turned into the
    // memory error here.
    if (!text) {
        QVBalDebug(QVBAL_TRACE_DEBUG, "%s", failure);
        QvbWmlsSetError(engine, WMLS_ERR_MEMORY, NULL);
        return 0;
    }
    // Each byte becomes one character, the reverse of the narrowing in valueBytes, so a URL comes
    // back with the characters it went in with. The text is released once the string has been
    // built from it.
    QvbWmlsString* s = QvbWmlsStrFromLatin1((const uint8_t*)text, (int32_t)strlen(text));
    WmlsMemFree(text);
    return QvbWmlsPushString(engine, unit, s);
}

// These values index both failures and all in component(), so the order here and in those two
// tables must stay the same. PART_PORT is 2, for example, and selects the "URLGetPort" message and
// parts.port.
enum { PART_SCHEME,
    PART_HOST,
    PART_PORT,
    PART_PATH,
    PART_PARAMETERS,
    PART_QUERY,
    PART_FRAGMENT };

/* URL.getScheme to URL.getFragment: one component of a valid URL, "" when absent. */
static int component(QvbWmlsEngine* engine, QvbWmlsUnit* unit, int which)
{
    static const char* const failures[] = { "URLGetScheme:  MemAlloc fail!\n", "URLGetHost:  MemAlloc fail!\n",
        "URLGetPort:  MemAlloc fail!\n", "URLGetPath:  MemAlloc fail!\n", "URLGetParam:  MemAlloc fail!\n",
        "URLGetParam:  MemAlloc fail!\n", "URLGetFragment:  MemAlloc fail!\n" };
    int state;
    char* url = byteArgument(engine, unit, &state);
    if (!url)
        return state;
    // A malformed URL gives the script an invalid value and lets it run on; it is not an engine
    // error.
    if (!QvbWmlsUrlIsValid(url)) {
        WmlsMemFree(url);
        return QvbWmlsPush(engine, unit, QvbWmlsInvalid());
    }
    QvbWmlsUrlParts parts;
    // The parts are only offsets and lengths into url, so url has to stay allocated until the
    // chosen component has been copied out.
    QvbWmlsUrlSplit(url, &parts);
    const QvbWmlsUrlPart* all[] = { &parts.scheme, &parts.host, &parts.port, &parts.path, &parts.parameters, &parts.query, &parts.fragment };
    char* text = QvbWmlsUrlComponent(url, all[which]);
    WmlsMemFree(url);
    return pushBytes(engine, unit, text, failures[which]);
}

/* URL.isValid; returns a handler result. */
int QvbWmlsUrlLibIsValid(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    int state;
    char* url = byteArgument(engine, unit, &state);
    if (!url)
        return state;
    // The script gets a boolean only for text that fits in bytes. An invalid argument or one with
    // a character above 255 has already been answered with invalid by byteArgument, not with
    // false.
    int valid = QvbWmlsUrlIsValid(url);
    WmlsMemFree(url);
    return QvbWmlsPush(engine, unit, QvbWmlsBoolean(valid));
}

/* URL.getScheme; returns a handler result. */
int QvbWmlsUrlLibGetScheme(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    return component(engine, unit, PART_SCHEME);
}

/* URL.getHost; returns a handler result. */
int QvbWmlsUrlLibGetHost(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    return component(engine, unit, PART_HOST);
}

/* URL.getPort; returns a handler result. */
int QvbWmlsUrlLibGetPort(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    return component(engine, unit, PART_PORT);
}

/* URL.getPath; returns a handler result. */
int QvbWmlsUrlLibGetPath(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    return component(engine, unit, PART_PATH);
}

/* URL.getParameters; returns a handler result. */
int QvbWmlsUrlLibGetParameters(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    return component(engine, unit, PART_PARAMETERS);
}

/* URL.getQuery; returns a handler result. */
int QvbWmlsUrlLibGetQuery(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    return component(engine, unit, PART_QUERY);
}

/* URL.getFragment; returns a handler result. */
int QvbWmlsUrlLibGetFragment(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    return component(engine, unit, PART_FRAGMENT);
}

/* Pushes a UTF-8 text (engine memory, released here) as a string. */
static int pushUtf8(QvbWmlsEngine* engine, QvbWmlsUnit* unit, char* text, const char* failure)
{
    if (!text) {
        QVBalDebug(QVBAL_TRACE_DEBUG, "%s", failure);
        QvbWmlsSetError(engine, WMLS_ERR_MEMORY, NULL);
        return 0;
    }
    QvbWmlsString* s = QvbWmlsStrFromUtf8((const uint8_t*)text, (int32_t)strlen(text));
    WmlsMemFree(text);
    return QvbWmlsPushString(engine, unit, s);
}

/* URL.getBase; returns a handler result. */
int QvbWmlsUrlLibGetBase(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    // A unit without a URL yields an empty base.
    const char* url = unit->url ? unit->url : "";
    const char* hash = strchr(url, '#');
    size_t n = hash ? (size_t)(hash - url) : strlen(url);
    char* base = (char*)WmlsMemCalloc((uint32_t)n + 1, 1);
    if (base)
        memcpy(base, url, n);
    return pushUtf8(engine, unit, base, "ncs_libURLGetBase:  MemAlloc fail!\n");
}

/* URL.getReferer; returns a handler result. */
int QvbWmlsUrlLibGetReferer(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    char* cardUrl = engine->callbacks.currentCardURL ? engine->callbacks.currentCardURL(engine->callbacks.userData) : NULL;
    // With no callback, or no card URL from it, the referer is an empty string rather than
    // invalid.
    if (!cardUrl)
        return QvbWmlsPushString(engine, unit, QvbWmlsStrNew(NULL, 0));
    char* relative = QvbWmlsUrlRelativeToUnit(cardUrl, unit->url);
    // The callback hands over ownership of the card URL, which is released with the platform's
    // free and not with WmlsMemFree, used for engine memory.
    QVBalMemFree(cardUrl);
    return pushUtf8(engine, unit, relative, "ncs_libURLGetBase:  MemAlloc fail!\n");
}

/* URL.resolve; returns a handler result. */
int QvbWmlsUrlLibResolve(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    QvbWmlsValue args[2];
    char* base;
    char* embedded;
    if (!QvbWmlsPopArguments(engine, unit, args, 2))
        return 0;
    int gotBase = valueBytes(engine, &args[0], &base);
    // Both arguments are converted even if the first one fails, because valueBytes is also what
    // frees each value.
    int gotEmbedded = valueBytes(engine, &args[1], &embedded);
    int valid = gotBase == 1 && gotEmbedded == 1 && QvbWmlsUrlIsValid(base) && QvbWmlsUrlIsValid(embedded);
    char* result = NULL;
    // An absolute embedded URL is copied as it stands, without the simplification that
    // QvbWmlsUrlResolve applies, and the base then plays no part beyond having to be valid.
    if (valid)
        result = QvbWmlsUrlIsAbsolute(embedded) ? QvbWmlsStrDupBytes(embedded) : QvbWmlsUrlResolve(base, embedded);
    WmlsMemFree(base);
    WmlsMemFree(embedded);
    // Failure is tested before validity, so running out of memory on one argument is not hidden by
    // the other being invalid.
    if (!gotBase || !gotEmbedded)
        return 0;
    if (!valid)
        return QvbWmlsPush(engine, unit, QvbWmlsInvalid());
    return pushBytes(engine, unit, result, "URLIsValid:  MemAlloc fail!\n");
}

/* Pops a string argument whose characters are all bytes; 1 with *out, 2 when it is invalid
   (invalid pushed), 0 on failure. */
static int latin1Argument(QvbWmlsEngine* engine, QvbWmlsUnit* unit, QvbWmlsValue* out)
{
    if (!QvbWmlsPopArguments(engine, unit, out, 1))
        return 0;
    if (!QvbWmlsToString(engine, out)) {
        QvbWmlsValueFree(out);
        return 0;
    }
    int valid = out->type == WMLS_TYPE_STRING;
    // The valid test comes first in the condition because out->v.s may be read only when the value
    // is a string. It also stops the scan at the first character above 255.
    for (int32_t i = 0; valid && i < out->v.s->length; ++i)
        valid = out->v.s->text[i] <= 255;
    // On this path the caller takes over the value and must free it; on the other paths it is
    // already freed.
    if (valid)
        return 1;
    QvbWmlsValueFree(out);
    return QvbWmlsPush(engine, unit, QvbWmlsInvalid()) ? 2 : 0;
}

/* URL.escapeString: bytes other than letters, digits and !'()*-._~ become "%" and two digits. */
int QvbWmlsUrlLibEscapeString(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    static const char digits[] = "0123456789abcdef";
    QvbWmlsValue v;
    int got = latin1Argument(engine, unit, &v);
    if (got != 1)
        return got;
    const QvbWmlsString* s = v.v.s;
    int32_t length = 0;
    // The first pass only measures: 1 for a character kept, 3 for one escaped. "a b" needs 1 + 3 +
    // 1 = 5 characters for "a%20b". The test must stay identical to the one in the second pass, or
    // the output would not fit its buffer.
    for (int32_t i = 0; i < s->length; ++i) {
        uint16_t c = s->text[i];
        // Zero is excluded before strchr because strchr also finds the terminator, which would let
        // a zero character through unescaped. The limit of 128 keeps characters such as 0xE9
        // escaped whatever isalnum says of them in the current locale.
        length += c < 128 && (isalnum(c) || (c && strchr("!'()*-._~", c))) ? 1 : 3;
    }
    QvbWmlsString* out = length <= WMLS_MAX_STRING_LENGTH ? QvbWmlsStrNew(NULL, length) : NULL;
    if (out) {
        int32_t k = 0;
        for (int32_t i = 0; i < s->length; ++i) {
            uint16_t c = s->text[i];
            if (c < 128 && (isalnum(c) || (c && strchr("!'()*-._~", c)))) {
                out->text[k++] = c;
                continue;
            }
            out->text[k++] = '%';
            // latin1Argument has ensured that c is at most 255, so c >> 4 stays within the 16
            // digits. A character of 200 gives digits[12] and digits[8], that is "%c8".
            out->text[k++] = (uint16_t)digits[c >> 4];
            out->text[k++] = (uint16_t)digits[c & 15];
        }
    } else if (length > WMLS_MAX_STRING_LENGTH) {
        QvbWmlsValueFree(&v);
        QvbWmlsSetError(engine, WMLS_ERR_STRING_LENGTH, "String too long\n");
        return 0;
    }
    QvbWmlsValueFree(&v);
    return QvbWmlsPushString(engine, unit, out);
}

/* URL.unescapeString: every "%" must be followed by two hexadecimal digits, else invalid. */
int QvbWmlsUrlLibUnescapeString(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    QvbWmlsValue v;
    int got = latin1Argument(engine, unit, &v);
    if (got != 1)
        return got;
    const QvbWmlsString* s = v.v.s;
    // The result can't be longer than the input, since each escape shrinks from three characters
    // to one. The buffer is therefore sized by the input and the length corrected after the loop:
    // "a%20b" starts at 5 and ends at 3.
    QvbWmlsString* out = QvbWmlsStrNew(NULL, s->length);
    int valid = 1;
    if (out) {
        int32_t k = 0;
        for (int32_t i = 0; i < s->length && valid; ++i) {
            if (s->text[i] != '%') {
                out->text[k++] = s->text[i];
                continue;
            }
            // Both digits must lie inside the string, so "%4" at the end fails here. The second
            // digit is read only after the first was accepted, which also covers its bounds.
            int high = i + 2 < s->length ? QVBalHexDigitValue(s->text[i + 1]) : -1;
            int low = high >= 0 ? QVBalHexDigitValue(s->text[i + 2]) : -1;
            valid = high >= 0 && low >= 0;
            // With a bad digit this stores a meaningless character, but valid is then 0, the loop
            // ends and the whole output is discarded below.
            out->text[k++] = (uint16_t)(high * 16 + low);
            i += 2;
        }
        out->length = k;
        out->text[k] = 0;
    }
    QvbWmlsValueFree(&v);
    if (!valid) {
        WmlsMemFree(out);
        return QvbWmlsPush(engine, unit, QvbWmlsInvalid());
    }
    return QvbWmlsPushString(engine, unit, out);
}

/* Whether a content type is one "text/" type without a trailing blank or a list. */
static int contentTypeAllowed(const char* type)
{
    // The comparison is case-sensitive, and something must follow the slash: "text/plain" passes,
    // while "text/", "Text/plain", "text/plain " and "text/plain,text/html" do not.
    size_t n = strlen(type);
    return !strncmp(type, "text/", 5) && n > 5 && type[n - 1] != ' ' && !strchr(type, ',');
}

/* URL.loadString; returns a handler result. */
int QvbWmlsUrlLibLoadString(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    QvbWmlsValue args[2];
    if (!QvbWmlsPopArguments(engine, unit, args, 2))
        return 0;
    int ok = QvbWmlsToString(engine, &args[0]) && QvbWmlsToString(engine, &args[1]);
    if (!ok) {
        QvbWmlsFreeArguments(args, 2);
        return 0;
    }
    char* url = NULL;
    char* type = NULL;
    if (!QvbWmlsAnyInvalid(args, 2)) {
        // The URL is converted to UTF-8 here, so unlike in the other functions characters above
        // 255 are accepted.
        url = QvbWmlsStrToUtf8(args[0].v.s);
        type = QvbWmlsStrToUtf8(args[1].v.s);
    }
    // This has to be worked out before the arguments are freed. It also tells apart the two
    // reasons for a null url or type below: an invalid argument, or lack of memory.
    int invalid = QvbWmlsAnyInvalid(args, 2);
    QvbWmlsFreeArguments(args, 2);
    if (!invalid && (!url || !type)) {
        WmlsMemFree(url);
        WmlsMemFree(type);
        QvbWmlsSetError(engine, WMLS_ERR_MEMORY, NULL);
        return 0;
    }
    // A refused content type or a host without a loadString callback gives the script invalid, and
    // no load is started.
    if (invalid || !contentTypeAllowed(type) || !engine->callbacks.loadString) {
        WmlsMemFree(url);
        WmlsMemFree(type);
        return QvbWmlsPush(engine, unit, QvbWmlsInvalid());
    }
    // A relative URL is resolved against the URL of the running unit; if the unit has none, it is
    // passed on unchanged.
    char* absolute = QvbWmlsUrlIsAbsolute(url) || !unit->url ? QvbWmlsStrDupBytes(url) : QvbWmlsUrlResolve(unit->url, url);
    WmlsMemFree(url);
    if (!absolute) {
        WmlsMemFree(type);
        QvbWmlsSetError(engine, WMLS_ERR_MEMORY, NULL);
        return 0;
    }
    // Both strings are released right after this call, so the callback must copy whatever it needs
    // for longer.
    engine->callbacks.loadString(engine->callbacks.userData, absolute, type);
    WmlsMemFree(absolute);
    WmlsMemFree(type);
    // Nothing has been pushed on this path; the exit code is returned in place of a push result.
    return WMLS_EXIT_WAIT_STRING;
}
