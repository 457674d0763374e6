/*
 * Values, UTF-16 strings, conversions between the value types and the number formatting.
 */
#include "wap/wmlsip/QvbWmlsConvert.h"

#include "platform/QVBalDebug.h"
#include "platform/QVBalMemory.h"
#include <float.h>
#include <locale.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Stores the error word and traces its text (null for none). */
void QvbWmlsSetError(QvbWmlsEngine* engine, uint16_t code, const char* trace)
{
    if (engine)
        engine->error = code;
    if (trace)
        QVBalDebug(QVBAL_TRACE_DEBUG, "%s", trace);
}

/* As QvbWmlsSetError, but keeps an error word that is already set. */
void QvbWmlsSetErrorIfNone(QvbWmlsEngine* engine, uint16_t code, const char* trace)
{
    if (engine && engine->error)
        return;
    QvbWmlsSetError(engine, code, trace);
}

/* A new string of `length` units copied from `units` (or left zero); null when too long or short of memory. */
QvbWmlsString* QvbWmlsStrNew(const uint16_t* units, int32_t length)
{
    if (length < 0 || length > WMLS_MAX_STRING_LENGTH)
        return NULL;
    QvbWmlsString* s = (QvbWmlsString*)WmlsMemCalloc(1, (uint32_t)(sizeof(QvbWmlsString) + sizeof(uint16_t) * (size_t)length));
    if (!s)
        return NULL;
    s->length = length;
    if (units && length)
        memcpy(s->text, units, sizeof(uint16_t) * (size_t)length);
    s->text[length] = 0;
    return s;
}

/* A string of the bytes of an ASCII text. */
QvbWmlsString* QvbWmlsStrFromAscii(const char* text)
{
    return QvbWmlsStrFromLatin1((const uint8_t*)text, (int32_t)strlen(text));
}

/* A string with one character per byte. */
QvbWmlsString* QvbWmlsStrFromLatin1(const uint8_t* bytes, int32_t length)
{
    QvbWmlsString* s = QvbWmlsStrNew(NULL, length);
    if (!s)
        return NULL;
    for (int32_t i = 0; i < length; ++i)
        s->text[i] = bytes[i];
    return s;
}

/* Decodes UTF-8 into units (room for length units); returns the unit count or -1 when invalid. */
static int32_t decodeUtf8(const uint8_t* bytes, int32_t length, uint16_t* units, int allowFour)
{
    int32_t count = 0;
    int32_t i = 0;
    while (i < length) {
        uint32_t c = bytes[i];
        int extra;
        uint32_t minimum;
        if (c < 0x80) {
            extra = 0;
            minimum = 0;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            minimum = 0x80;
            c &= 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            minimum = 0x800;
            c &= 0x0F;
        } else if (allowFour && (c & 0xF8) == 0xF0) {
            extra = 3;
            minimum = 0x10000;
            c &= 0x07;
        } else
            return -1;
        if (length - i - 1 < extra)
            return -1;
        for (int k = 1; k <= extra; ++k) {
            uint8_t b = bytes[i + k];
            if ((b & 0xC0) != 0x80)
                return -1;
            c = (c << 6) | (b & 0x3F);
        }
        if (c < minimum || c > 0x10FFFF)
            return -1;
        i += 1 + extra;
        if (c >= 0x10000) {
            c -= 0x10000;
            units[count++] = (uint16_t)(0xD800 + (c >> 10));
            units[count++] = (uint16_t)(0xDC00 + (c & 0x3FF));
        } else
            units[count++] = (uint16_t)c;
    }
    return count;
}

/* A string decoded from UTF-8 into at most `length` units; null with *invalid on bad UTF-8. */
static QvbWmlsString* fromUtf8(const uint8_t* bytes, int32_t length, int allowFour, int* invalid)
{
    *invalid = 0;
    if (length < 0 || length > WMLS_MAX_STRING_LENGTH)
        return NULL;
    QvbWmlsString* s = QvbWmlsStrNew(NULL, length);
    if (!s)
        return NULL;
    int32_t count = decodeUtf8(bytes, length, s->text, allowFour);
    if (count < 0) {
        WmlsMemFree(s);
        *invalid = 1;
        return NULL;
    }
    s->length = count;
    s->text[count] = 0;
    return s;
}

/* Strict UTF-8 of compilation units: null with *invalid set when the bytes are not UTF-8. */
QvbWmlsString* QvbWmlsStrFromUtf8Strict(const uint8_t* bytes, int32_t length, int* invalid)
{
    return fromUtf8(bytes, length, 0, invalid);
}

/* A string from a host text: UTF-8, or one character per byte when it is not UTF-8. */
QvbWmlsString* QvbWmlsStrFromUtf8(const uint8_t* bytes, int32_t length)
{
    int invalid = 0;
    QvbWmlsString* s = fromUtf8(bytes, length, 1, &invalid);
    if (!s && invalid)
        return QvbWmlsStrFromLatin1(bytes, length);
    return s;
}

/* The concatenation of two strings, or null. */
QvbWmlsString* QvbWmlsStrConcat(const QvbWmlsString* a, const QvbWmlsString* b)
{
    if ((int64_t)a->length + b->length > WMLS_MAX_STRING_LENGTH)
        return NULL;
    QvbWmlsString* s = QvbWmlsStrNew(NULL, a->length + b->length);
    if (!s)
        return NULL;
    memcpy(s->text, a->text, sizeof(uint16_t) * (size_t)a->length);
    memcpy(s->text + a->length, b->text, sizeof(uint16_t) * (size_t)b->length);
    return s;
}

/* A new NUL-terminated UTF-8 copy of a string; unpaired surrogates are written as themselves. */
char* QvbWmlsStrToUtf8(const QvbWmlsString* s)
{
    char* out = (char*)WmlsMemCalloc((uint32_t)s->length * 3 + 1, 1);
    if (!out)
        return NULL;
    size_t n = 0;
    for (int32_t i = 0; i < s->length; ++i) {
        uint32_t c = s->text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < s->length && s->text[i + 1] >= 0xDC00 && s->text[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (s->text[i + 1] - 0xDC00u);
            ++i;
        }
        if (c < 0x80)
            out[n++] = (char)c;
        else if (c < 0x800) {
            out[n++] = (char)(0xC0 | (c >> 6));
            out[n++] = (char)(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out[n++] = (char)(0xE0 | (c >> 12));
            out[n++] = (char)(0x80 | ((c >> 6) & 0x3F));
            out[n++] = (char)(0x80 | (c & 0x3F));
        } else {
            out[n++] = (char)(0xF0 | (c >> 18));
            out[n++] = (char)(0x80 | ((c >> 12) & 0x3F));
            out[n++] = (char)(0x80 | ((c >> 6) & 0x3F));
            out[n++] = (char)(0x80 | (c & 0x3F));
        }
    }
    out[n] = 0;
    return out;
}

/* A new NUL-terminated byte copy; null with *tooWide set when a character is above 255. */
char* QvbWmlsStrToBytes(const QvbWmlsString* s, int* tooWide)
{
    *tooWide = 0;
    for (int32_t i = 0; i < s->length; ++i) {
        if (s->text[i] > 255) {
            *tooWide = 1;
            return NULL;
        }
    }
    char* out = (char*)WmlsMemCalloc((uint32_t)s->length + 1, 1);
    if (!out)
        return NULL;
    for (int32_t i = 0; i < s->length; ++i)
        out[i] = (char)s->text[i];
    return out;
}

/* -1, 0 or 1 comparing by UTF-16 code units. */
int QvbWmlsStrCompare(const QvbWmlsString* a, const QvbWmlsString* b)
{
    int32_t n = a->length < b->length ? a->length : b->length;
    for (int32_t i = 0; i < n; ++i) {
        if (a->text[i] != b->text[i])
            return a->text[i] < b->text[i] ? -1 : 1;
    }
    if (a->length == b->length)
        return 0;
    return a->length < b->length ? -1 : 1;
}

/* Whether a code unit is a blank of trim, squeeze and the number rules. */
int QvbWmlsIsBlank(uint16_t c)
{
    return c == 0 || (c >= 9 && c <= 13) || c == 32 || c == 0xA0 || (c >= 0x2000 && c <= 0x200B) || c == 0x200F
        || c == 0x2028 || c == 0x202E || (c >= 0x206A && c <= 0x206F) || c == 0x3000 || c == 0xFEFF;
}

/* A new engine-memory copy of a byte text, or null. */
char* QvbWmlsStrDupBytes(const char* text)
{
    if (!text)
        return NULL;
    size_t n = strlen(text);
    char* copy = (char*)WmlsMemCalloc((uint32_t)n + 1, 1);
    if (copy)
        memcpy(copy, text, n);
    return copy;
}

/* An integer value. */
QvbWmlsValue QvbWmlsInteger(int32_t i)
{
    QvbWmlsValue v;
    v.type = WMLS_TYPE_INTEGER;
    v.v.i = i;
    return v;
}

/* A float value. */
QvbWmlsValue QvbWmlsFloat(float f)
{
    QvbWmlsValue v;
    v.type = WMLS_TYPE_FLOAT;
    memcpy(&v.v.f, &f, sizeof f);
    return v;
}

/* A boolean value. */
QvbWmlsValue QvbWmlsBoolean(int b)
{
    QvbWmlsValue v;
    v.type = WMLS_TYPE_BOOLEAN;
    v.v.i = 0;
    v.v.b = b ? 1 : 0;
    return v;
}

/* The invalid value. */
QvbWmlsValue QvbWmlsInvalid(void)
{
    QvbWmlsValue v;
    v.type = WMLS_TYPE_INVALID;
    v.v.i = 0;
    return v;
}

/* A string value owning `s`; invalid when `s` is null. */
QvbWmlsValue QvbWmlsStringValue(QvbWmlsString* s)
{
    QvbWmlsValue v;
    if (!s)
        return QvbWmlsInvalid();
    v.type = WMLS_TYPE_STRING;
    v.v.s = s;
    return v;
}

/* The float of a float value. */
float QvbWmlsFloatOf(const QvbWmlsValue* v)
{
    float f;
    memcpy(&f, &v->v.f, sizeof f);
    return f;
}

/* Releases a value's string and marks the slot released. */
void QvbWmlsValueFree(QvbWmlsValue* v)
{
    if (v->type == WMLS_TYPE_STRING)
        WmlsMemFree(v->v.s);
    v->type = WMLS_TYPE_RELEASED;
    v->v.i = 0;
}

/* Copies a value, duplicating its string; 1, or 0 when memory is short. */
int QvbWmlsValueCopy(QvbWmlsValue* dest, const QvbWmlsValue* src)
{
    *dest = *src;
    if (src->type != WMLS_TYPE_STRING)
        return 1;
    dest->v.s = QvbWmlsStrNew(src->v.s->text, src->v.s->length);
    if (!dest->v.s) {
        *dest = QvbWmlsInvalid();
        return 0;
    }
    return 1;
}

/* A double as a float: 0 when it is NaN or beyond the float range. */
int QvbWmlsFloatFromDouble(double d, float* out)
{
    if (isnan(d) || d > FLT_MAX || d < -FLT_MAX)
        return 0;
    *out = (float)d;
    return 1;
}

/* Truncation toward zero into 32 bits: 0 when the value is NaN or does not fit. */
int QvbWmlsIntFromFloat(double d, int32_t* out)
{
    if (isnan(d))
        return 0;
    d = trunc(d);
    if (d < -2147483648.0 || d > 2147483647.0)
        return 0;
    *out = (int32_t)d;
    return 1;
}

/* A float bit pattern that is neither NaN nor infinite. */
int QvbWmlsFloatBitsFinite(uint32_t bits)
{
    return (bits & 0x7F800000u) != 0x7F800000u;
}

/* Reads an optional sign and decimal digits; returns units used (0 without a digit). */
int32_t QvbWmlsScanInteger(const uint16_t* text, int32_t length, int32_t* out)
{
    int32_t i = 0;
    int negative = 0;
    if (i < length && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    int32_t start = i;
    uint32_t value = 0;
    while (i < length && text[i] >= '0' && text[i] <= '9')
        value = value * 10u + (uint32_t)(text[i++] - '0');
    if (i == start)
        return 0;
    if (negative)
        value = 0u - value;
    *out = (int32_t)value;
    return i;
}

/* Reads the longest floating-point literal at the start; returns units used (0 for none). */
int32_t QvbWmlsScanFloat(const uint16_t* text, int32_t length, double* out)
{
    char buffer[400];
    int32_t i = 0;
    size_t n = 0;
    if (i < length && (text[i] == '+' || text[i] == '-'))
        buffer[n++] = (char)text[i++];
    int digits = 0;
    size_t integerStart = n;
    while (i < length && text[i] >= '0' && text[i] <= '9') {
        /* Leading zeros are dropped so that long texts keep their significant digits. */
        if (n < 300 && (n > integerStart || text[i] != '0'))
            buffer[n++] = (char)text[i];
        ++i;
        ++digits;
    }
    if (digits && n == integerStart)
        buffer[n++] = '0';
    if (i < length && text[i] == '.') {
        int32_t dot = i;
        size_t dotN = n;
        buffer[n++] = '.';
        ++i;
        int fraction = 0;
        while (i < length && text[i] >= '0' && text[i] <= '9') {
            if (n < 340)
                buffer[n++] = (char)text[i];
            ++i;
            ++fraction;
        }
        if (!digits && !fraction) {
            i = dot;
            n = dotN;
        }
        digits += fraction;
    }
    if (!digits)
        return 0;
    if (i < length && (text[i] == 'e' || text[i] == 'E')) {
        int32_t j = i + 1;
        char exponent[16];
        size_t e = 0;
        if (j < length && (text[j] == '+' || text[j] == '-'))
            exponent[e++] = (char)text[j++];
        int32_t first = j;
        int32_t value = 0;
        while (j < length && text[j] >= '0' && text[j] <= '9') {
            if (value < 100000)
                value = value * 10 + (text[j] - '0');
            ++j;
        }
        if (j > first) {
            i = j;
            buffer[n++] = 'e';
            memcpy(buffer + n, exponent, e);
            n += e;
            n += (size_t)snprintf(buffer + n, sizeof buffer - n, "%d", (int)value);
        }
    }
    buffer[n] = 0;
    /* The literal always uses ".", whatever numeric locale the host runs with. */
    static locale_t cLocale = newlocale(LC_NUMERIC_MASK, "C", (locale_t)0);
    *out = cLocale ? strtod_l(buffer, NULL, cLocale) : strtod(buffer, NULL);
    return i;
}

/* The bounds of a string without its leading and trailing blanks. */
static void trimmed(const QvbWmlsString* s, int32_t* start, int32_t* end)
{
    *start = 0;
    *end = s->length;
    while (*start < *end && QvbWmlsIsBlank(s->text[*start]))
        ++*start;
    while (*end > *start && QvbWmlsIsBlank(s->text[*end - 1]))
        --*end;
}

/* String to integer: the whole trimmed text must be a signed decimal; the value wraps. */
int QvbWmlsParseInteger(const QvbWmlsString* s, int32_t* out)
{
    int32_t start, end;
    trimmed(s, &start, &end);
    int32_t used = QvbWmlsScanInteger(s->text + start, end - start, out);
    return used > 0 && used == end - start;
}

/* String to float: the whole trimmed text must be a float literal within the float range. */
int QvbWmlsParseFloat(const QvbWmlsString* s, float* out, int* overflow)
{
    int32_t start, end;
    double d = 0;
    *overflow = 0;
    trimmed(s, &start, &end);
    int32_t used = QvbWmlsScanFloat(s->text + start, end - start, &d);
    if (used <= 0 || used != end - start)
        return 0;
    if (!QvbWmlsFloatFromDouble(d, out)) {
        *overflow = 1;
        return 0;
    }
    return 1;
}

/* Replaces a value by a string it owns; 0 when the string could not be made. */
static int setString(QvbWmlsEngine* engine, QvbWmlsValue* v, QvbWmlsString* s)
{
    QvbWmlsValueFree(v);
    if (!s) {
        *v = QvbWmlsInvalid();
        QvbWmlsSetError(engine, WMLS_ERR_MEMORY, NULL);
        return 0;
    }
    *v = QvbWmlsStringValue(s);
    return 1;
}

/* Converts a value to a boolean in place. */
int QvbWmlsToBoolean(QvbWmlsEngine* engine, QvbWmlsValue* v)
{
    (void)engine;
    int b;
    switch (v->type) {
    case WMLS_TYPE_INTEGER:
        b = v->v.i != 0;
        break;
    case WMLS_TYPE_FLOAT:
        b = (v->v.f & 0x7F800000u) != 0;
        break;
    case WMLS_TYPE_STRING:
        b = v->v.s->length != 0;
        break;
    default:
        return 1;
    }
    QvbWmlsValueFree(v);
    *v = QvbWmlsBoolean(b);
    return 1;
}

/* Converts a value to an integer in place; floats outside the integer range become invalid. */
int QvbWmlsToInteger(QvbWmlsEngine* engine, QvbWmlsValue* v)
{
    (void)engine;
    int32_t i = 0;
    int ok = 1;
    switch (v->type) {
    case WMLS_TYPE_FLOAT:
        ok = QvbWmlsIntFromFloat(QvbWmlsFloatOf(v), &i);
        break;
    case WMLS_TYPE_STRING:
        ok = QvbWmlsParseInteger(v->v.s, &i);
        break;
    case WMLS_TYPE_BOOLEAN:
        i = v->v.b;
        break;
    default:
        return 1;
    }
    QvbWmlsValueFree(v);
    *v = ok ? QvbWmlsInteger(i) : QvbWmlsInvalid();
    return 1;
}

/* String to float with the overflow error; the value becomes invalid when it is not a float. */
static void stringToFloat(QvbWmlsEngine* engine, QvbWmlsValue* v)
{
    float f = 0;
    int overflow = 0;
    int ok = QvbWmlsParseFloat(v->v.s, &f, &overflow);
    if (overflow)
        QvbWmlsSetError(engine, WMLS_ERR_STRING_FLOAT_OVERFLOW, "Floating-point overflow in ncs_convertString2Float()\n");
    QvbWmlsValueFree(v);
    *v = ok ? QvbWmlsFloat(f) : QvbWmlsInvalid();
}

/* Converts a value to a float in place. */
int QvbWmlsToFloat(QvbWmlsEngine* engine, QvbWmlsValue* v)
{
    switch (v->type) {
    case WMLS_TYPE_INTEGER:
        *v = QvbWmlsFloat((float)v->v.i);
        break;
    case WMLS_TYPE_BOOLEAN:
        *v = QvbWmlsFloat(v->v.b ? 1.0f : 0.0f);
        break;
    case WMLS_TYPE_STRING:
        stringToFloat(engine, v);
        break;
    default:
        break;
    }
    return 1;
}

/* Converts a value to a string in place. */
int QvbWmlsToString(QvbWmlsEngine* engine, QvbWmlsValue* v)
{
    char buffer[64];
    switch (v->type) {
    case WMLS_TYPE_INTEGER:
        snprintf(buffer, sizeof buffer, "%ld", (long)v->v.i);
        break;
    case WMLS_TYPE_FLOAT:
        QvbWmlsFormatFloat(QvbWmlsFloatOf(v), 6, buffer, sizeof buffer);
        break;
    case WMLS_TYPE_BOOLEAN:
        snprintf(buffer, sizeof buffer, "%s", v->v.b ? "true" : "false");
        break;
    default:
        return 1;
    }
    return setString(engine, v, QvbWmlsStrFromAscii(buffer));
}

/* Converts a value to a number in place: integers first, then floats. */
int QvbWmlsToNumber(QvbWmlsEngine* engine, QvbWmlsValue* v)
{
    switch (v->type) {
    case WMLS_TYPE_BOOLEAN:
        *v = QvbWmlsInteger(v->v.b);
        break;
    case WMLS_TYPE_STRING: {
        int32_t i;
        if (QvbWmlsParseInteger(v->v.s, &i)) {
            QvbWmlsValueFree(v);
            *v = QvbWmlsInteger(i);
        } else
            stringToFloat(engine, v);
        break;
    }
    default:
        break;
    }
    return 1;
}

/* The pair rule: a string on either side makes both strings, else a float makes both floats. */
int QvbWmlsToPair(QvbWmlsEngine* engine, QvbWmlsValue* a, QvbWmlsValue* b)
{
    if (a->type == WMLS_TYPE_INVALID || b->type == WMLS_TYPE_INVALID)
        return 1;
    if (a->type == WMLS_TYPE_STRING || b->type == WMLS_TYPE_STRING)
        return QvbWmlsToString(engine, a) && QvbWmlsToString(engine, b);
    if (a->type == WMLS_TYPE_FLOAT || b->type == WMLS_TYPE_FLOAT)
        return QvbWmlsToFloat(engine, a) && QvbWmlsToFloat(engine, b);
    return QvbWmlsToInteger(engine, a) && QvbWmlsToInteger(engine, b);
}

/* Applies a single-value conversion kind. */
int QvbWmlsConvertKind(QvbWmlsEngine* engine, QvbWmlsValue* v, int kind)
{
    switch (kind) {
    case WMLS_CONV_BOOLEAN:
        return QvbWmlsToBoolean(engine, v);
    case WMLS_CONV_INTEGER:
        return QvbWmlsToInteger(engine, v);
    case WMLS_CONV_FLOAT:
        return QvbWmlsToFloat(engine, v);
    case WMLS_CONV_STRING:
        return QvbWmlsToString(engine, v);
    case WMLS_CONV_NUMBER:
    case WMLS_CONV_NUMBER_BOTH:
        return QvbWmlsToNumber(engine, v);
    default:
        return 1;
    }
}

/* Writes a float with `digits` fraction digits, rounding on the next digit; returns the length. */
int QvbWmlsFormatFloat(float f, int digits, char* out, size_t size)
{
    uint32_t bits;
    memcpy(&bits, &f, sizeof bits);
    const char* sign = (bits & 0x80000000u) && f != 0.0f ? "-" : "";
    uint32_t magnitude = bits & 0x7FFFFFFFu;
    if (magnitude == 0x00800000u)
        return snprintf(out, size, "%s1.17549435E-38", sign);
    if (magnitude == 0x7F7FFFFFu)
        return snprintf(out, size, "%s3.40282347E+38", sign);
    double d = fabs((double)f);
    double whole = floor(d);
    double fraction = d - whole;
    char integer[48];
    int integerLength = snprintf(integer, sizeof integer, "%.0f", whole);
    if (digits < 0)
        digits = 0;
    int room = 48 - (int)strlen(sign) - integerLength - 1;
    if (digits > room)
        digits = room > 0 ? room : 0;
    char fractionText[48];
    for (int i = 0; i < digits; ++i) {
        fraction *= 10.0;
        int digit = (int)fraction;
        fraction -= digit;
        fractionText[i] = (char)('0' + digit);
    }
    if (fraction * 10.0 >= 5.0) {
        int i = digits - 1;
        while (i >= 0 && fractionText[i] == '9')
            fractionText[i--] = '0';
        if (i >= 0)
            ++fractionText[i];
        else {
            int j = integerLength - 1;
            while (j >= 0 && integer[j] == '9')
                integer[j--] = '0';
            if (j >= 0)
                ++integer[j];
            else {
                memmove(integer + 1, integer, (size_t)integerLength + 1);
                integer[0] = '1';
                ++integerLength;
            }
        }
    }
    fractionText[digits] = 0;
    if (!digits)
        return snprintf(out, size, "%s%s", sign, integer);
    return snprintf(out, size, "%s%s.%s", sign, integer, fractionText);
}
