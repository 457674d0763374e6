/*
 * The String library (library 2). Indexes count UTF-16 code units.
 */
#include "platform/QVBalDebug.h"
#include "platform/QVBalMemory.h"
#include "wap/wmlsip/QvbWmlsConvert.h"
#include "wap/wmlsip/QvbWmlsInterpret.h"
#include "wap/wmlsip/QvbWmlsLibrary.h"
#include <stdio.h>
#include <string.h>

/* A growing UTF-16 text with the string length cap. */
typedef struct UniBuffer {
    // Stays null until the first successful append, so a null here means nothing has been added
    // yet.
    QvbWmlsString* s;
    // Counted in UTF-16 units, not bytes, and not including the string header.
    int32_t capacity;
    int failed; /* 0, or the error word that stopped it */
} UniBuffer;

/* Appends units, recording a length-cap or memory failure. */
static void uniAppend(UniBuffer* b, const uint16_t* units, int32_t n)
{
    // A recorded failure is sticky: later appends do nothing, so callers can chain several appends
    // and check once in uniPush.
    if (b->failed || n <= 0)
        return;
    int32_t length = b->s ? b->s->length : 0;
    // The sum is widened to 64 bits so that it cannot wrap before the comparison. Reaching the cap
    // exactly is allowed; one unit more fails and leaves the text built so far unchanged.
    if ((int64_t)length + n > WMLS_MAX_STRING_LENGTH) {
        b->failed = WMLS_ERR_STRING_LENGTH;
        return;
    }
    if (!b->s || length + n > b->capacity) {
        // Doubling keeps repeated one-unit appends, as in format, from reallocating each time. A
        // first append of 3 units reserves 3 * 2 + 8 = 14.
        int32_t capacity = (length + n) * 2 + 8;
        // Clamping still leaves room for this append, because the check above has already shown
        // that length + n is within the cap.
        if (capacity > WMLS_MAX_STRING_LENGTH)
            capacity = WMLS_MAX_STRING_LENGTH;
        // The result goes into a separate variable so that on failure b->s still holds the old
        // block, which uniPush or the caller then frees.
        QvbWmlsString* grown = (QvbWmlsString*)WmlsMemRealloc(b->s, (uint32_t)(sizeof(QvbWmlsString) + sizeof(uint16_t) * (size_t)capacity));
        if (!grown) {
            b->failed = WMLS_ERR_MEMORY;
            return;
        }
        // A block allocated for the first time has no length yet, and the copy below uses it as
        // the write offset.
        if (!b->s)
            grown->length = 0;
        b->s = grown;
        b->capacity = capacity;
    }
    memcpy(b->s->text + b->s->length, units, sizeof(uint16_t) * (size_t)n);
    b->s->length += n;
    b->s->text[b->s->length] = 0;
}

/* Pushes the built text (an empty string when nothing was added), or fails with its error. */
static int uniPush(QvbWmlsEngine* engine, QvbWmlsUnit* unit, UniBuffer* b)
{
    // The partly built text is dropped, so a script gets either the whole result or an error. Only
    // the length and memory codes are ever stored in failed, hence the two messages.
    if (b->failed) {
        WmlsMemFree(b->s);
        QvbWmlsSetError(engine, (uint16_t)b->failed, b->failed == WMLS_ERR_STRING_LENGTH ? "String too long\n" : "MakeSpecString:  MemAlloc fail!\n");
        return 0;
    }
    // Nothing may have been appended, for instance when replace removes the whole text, so an
    // empty string is made in place of the null.
    return QvbWmlsPushString(engine, unit, b->s ? b->s : QvbWmlsStrNew(NULL, 0));
}

/* Converts an argument to a string; 1 when it is one, 0 when it is invalid; -1 on failure. */
static int stringArgument(QvbWmlsEngine* engine, QvbWmlsValue* v)
{
    // The value is converted in place, so the caller's array afterwards holds the string and
    // remains responsible for freeing it.
    if (!QvbWmlsToString(engine, v))
        return -1;
    // A conversion can succeed and still leave a value that is not a string; that is the invalid
    // case, reported as 0 and kept apart from the -1 of a real failure.
    return v->type == WMLS_TYPE_STRING;
}

/* Converts an argument to an integer index, floats truncated; 0 when invalid. */
static int indexArgument(QvbWmlsEngine* engine, QvbWmlsValue* v, int32_t* out)
{
    // Also converts in place; the type left behind then decides between using the integer directly
    // and truncating a float.
    QvbWmlsToNumber(engine, v);
    if (v->type == WMLS_TYPE_INTEGER) {
        *out = v->v.i;
        return 1;
    }
    // A float that QvbWmlsIntFromFloat turns down is treated like an argument that is not a
    // number: the result is 0 and the handler answers invalid.
    return v->type == WMLS_TYPE_FLOAT && QvbWmlsIntFromFloat(QvbWmlsFloatOf(v), out);
}

/* Pops `count` arguments and converts those marked 's' (string) or 'i' (index) in `pattern`.
   Returns 1, 2 when one is invalid (invalid already pushed), 0 on failure. */
static int takeArguments(QvbWmlsEngine* engine, QvbWmlsUnit* unit, QvbWmlsValue* args, int32_t* indexes, const char* pattern)
{
    // The pattern's length is the argument count, so args needs at least that many entries.
    // Indexes are stored at the argument's own position: "sis" fills only indexes[1]. A null
    // indexes array is therefore fine only for patterns without 'i'.
    int count = (int)strlen(pattern);
    if (!QvbWmlsPopArguments(engine, unit, args, count))
        return 0;
    int valid = 1;
    for (int i = 0; i < count; ++i) {
        if (pattern[i] == 's') {
            int got = stringArgument(engine, &args[i]);
            if (got < 0) {
                QvbWmlsFreeArguments(args, count);
                return 0;
            }
            // One invalid argument does not stop the loop. Later strings are still converted,
            // while later indexes are skipped by the short circuit, so their entries in indexes
            // may stay unset.
            valid = valid && got;
        } else
            valid = valid && indexArgument(engine, &args[i], &indexes[i]);
    }
    // From here the arguments are already freed, so a caller that gets anything but 1 must return
    // at once without touching them. The 2 passes straight through as a nonzero handler result,
    // since invalid is already on the stack.
    if (!valid) {
        QvbWmlsFreeArguments(args, count);
        return QvbWmlsPush(engine, unit, QvbWmlsInvalid()) ? 2 : 0;
    }
    return 1;
}

/* Pushes `result` after freeing the arguments. */
static int finish(QvbWmlsEngine* engine, QvbWmlsUnit* unit, QvbWmlsValue* args, int count, QvbWmlsValue result)
{
    // The result is passed by value and worked out before the call, so it must not point into the
    // arguments released here.
    QvbWmlsFreeArguments(args, count);
    return QvbWmlsPush(engine, unit, result);
}

/* String.length; returns a handler result. */
int QvbWmlsStringLength(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    QvbWmlsValue args[1];
    int got = takeArguments(engine, unit, args, NULL, "s");
    if (got != 1)
        return got;
    return finish(engine, unit, args, 1, QvbWmlsInteger(args[0].v.s->length));
}

/* String.isEmpty; returns a handler result. */
int QvbWmlsStringIsEmpty(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    QvbWmlsValue args[1];
    int got = takeArguments(engine, unit, args, NULL, "s");
    if (got != 1)
        return got;
    return finish(engine, unit, args, 1, QvbWmlsBoolean(args[0].v.s->length == 0));
}

/* String.charAt; returns a handler result. */
int QvbWmlsStringCharAt(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    QvbWmlsValue args[2];
    int32_t indexes[2];
    int got = takeArguments(engine, unit, args, indexes, "si");
    if (got != 1)
        return got;
    const QvbWmlsString* s = args[0].v.s;
    int32_t i = indexes[1];
    // An index outside the text, negative ones included, gives an empty string and not invalid.
    // The copy is made before the arguments are freed because s points into args[0].
    QvbWmlsString* result = i >= 0 && i < s->length ? QvbWmlsStrNew(s->text + i, 1) : QvbWmlsStrNew(NULL, 0);
    QvbWmlsFreeArguments(args, 2);
    if (!result)
        QVBalDebug(QVBAL_TRACE_DEBUG, "ncs_libStringCharAt:  MemAlloc fail!\n");
    return QvbWmlsPushString(engine, unit, result);
}

/* String.subString; returns a handler result. */
int QvbWmlsStringSubString(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    QvbWmlsValue args[3];
    int32_t indexes[3];
    int got = takeArguments(engine, unit, args, indexes, "sii");
    if (got != 1)
        return got;
    const QvbWmlsString* s = args[0].v.s;
    // A negative start moves to 0 without shortening the requested length: start -2 with length 3
    // still yields the first three units.
    int32_t start = indexes[1] < 0 ? 0 : indexes[1];
    int32_t length = indexes[2];
    QvbWmlsString* result;
    // This test comes first so that the subtraction below is known to be positive. For "hello",
    // start 3 and length 10, 5 - 3 = 2 units remain and the result is "lo". Comparing with the
    // remainder also avoids adding start and length, which could overflow.
    if (start >= s->length || length <= 0)
        result = QvbWmlsStrNew(NULL, 0);
    else
        result = QvbWmlsStrNew(s->text + start, length < s->length - start ? length : s->length - start);
    QvbWmlsFreeArguments(args, 3);
    return QvbWmlsPushString(engine, unit, result);
}

/* The index of the first occurrence of `part` in `s` at or after `from`, or -1. */
static int32_t findUnits(const QvbWmlsString* s, const QvbWmlsString* part, int32_t from)
{
    // The bound keeps each comparison inside s, and a part longer than s ends the loop at once
    // with -1. An empty part would match at `from` immediately, so the callers reject it
    // beforehand.
    for (int32_t i = from; i + part->length <= s->length; ++i) {
        if (!memcmp(s->text + i, part->text, sizeof(uint16_t) * (size_t)part->length))
            return i;
    }
    return -1;
}

/* String.find; returns a handler result. */
int QvbWmlsStringFind(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    QvbWmlsValue args[2];
    int got = takeArguments(engine, unit, args, NULL, "ss");
    if (got != 1)
        return got;
    // An empty search text gives invalid, which a script can tell apart from the -1 of a text that
    // was not found.
    if (!args[1].v.s->length)
        return finish(engine, unit, args, 2, QvbWmlsInvalid());
    return finish(engine, unit, args, 2, QvbWmlsInteger(findUnits(args[0].v.s, args[1].v.s, 0)));
}

/* String.replace; returns a handler result. */
int QvbWmlsStringReplace(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    QvbWmlsValue args[3];
    int got = takeArguments(engine, unit, args, NULL, "sss");
    if (got != 1)
        return got;
    const QvbWmlsString* s = args[0].v.s;
    const QvbWmlsString* old = args[1].v.s;
    const QvbWmlsString* replacement = args[2].v.s;
    // This check is also what lets the loop below end: an empty match would never move position
    // forward.
    if (!old->length)
        return finish(engine, unit, args, 3, QvbWmlsInvalid());
    UniBuffer b = { NULL, 0, 0 };
    int32_t position = 0;
    for (;;) {
        int32_t found = findUnits(s, old, position);
        if (found < 0)
            break;
        uniAppend(&b, s->text + position, found - position);
        uniAppend(&b, replacement->text, replacement->length);
        // The search resumes after the matched text in the source, so matches do not overlap and
        // inserted text is not searched again. Replacing "aa" with "b" in "aaa" matches at 0,
        // continues at 2, finds no more and gives "ba".
        position = found + old->length;
    }
    // Copies what follows the last match, or the whole text when there was none. It has to run
    // before the arguments are freed, since s, old and replacement all point into them.
    uniAppend(&b, s->text + position, s->length - position);
    QvbWmlsFreeArguments(args, 3);
    if (b.failed == WMLS_ERR_MEMORY)
        QVBalDebug(QVBAL_TRACE_DEBUG, "ncs_libStringReplace:  MemAlloc fail!\n");
    return uniPush(engine, unit, &b);
}

/* Number of elements of `s` separated by `separator`. */
static int32_t elementCount(const QvbWmlsString* s, uint16_t separator)
{
    // There is one element more than there are separators, so an empty text counts as one element
    // and "a;b;" as three, the last one empty.
    int32_t count = 1;
    for (int32_t i = 0; i < s->length; ++i)
        count += s->text[i] == separator;
    return count;
}

/* Bounds of element `index` (clamped to the first and last). */
static void elementBounds(const QvbWmlsString* s, uint16_t separator, int32_t index, int32_t* start, int32_t* end)
{
    int32_t count = elementCount(s, separator);
    if (index < 0)
        index = 0;
    // The count is at least 1, so the clamped index always names an existing element.
    if (index >= count)
        index = count - 1;
    int32_t i = 0;
    *start = 0;
    for (int32_t k = 0; k < index; ++k) {
        // No length check is needed, because the clamp guarantees a separator still lies ahead for
        // each step. For "a;b;c" and index 1, i stops at 1 and start becomes 2; the end scan then
        // stops at 3.
        while (s->text[i] != separator)
            ++i;
        *start = ++i;
    }
    *end = *start;
    // The end is exclusive and stops on the separator or at the end of the text. An empty element
    // has start equal to end.
    while (*end < s->length && s->text[*end] != separator)
        ++*end;
}

/* String.elements; returns a handler result. */
int QvbWmlsStringElements(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    QvbWmlsValue args[2];
    int got = takeArguments(engine, unit, args, NULL, "ss");
    if (got != 1)
        return got;
    if (!args[1].v.s->length)
        return finish(engine, unit, args, 2, QvbWmlsInvalid());
    // Only the first unit of the separator argument is used, so ", " separates at commas alone.
    // The other element functions do the same.
    return finish(engine, unit, args, 2, QvbWmlsInteger(elementCount(args[0].v.s, args[1].v.s->text[0])));
}

/* String.elementAt; returns a handler result. */
int QvbWmlsStringElementAt(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    QvbWmlsValue args[3];
    int32_t indexes[3];
    int got = takeArguments(engine, unit, args, indexes, "sis");
    if (got != 1)
        return got;
    // This must come before text[0] is read as the separator.
    if (!args[2].v.s->length)
        return finish(engine, unit, args, 3, QvbWmlsInvalid());
    int32_t start, end;
    elementBounds(args[0].v.s, args[2].v.s->text[0], indexes[1], &start, &end);
    QvbWmlsString* result = QvbWmlsStrNew(args[0].v.s->text + start, end - start);
    QvbWmlsFreeArguments(args, 3);
    if (!result)
        QVBalDebug(QVBAL_TRACE_DEBUG, "UniGetElementAt:  MemAlloc fail!\n");
    return QvbWmlsPushString(engine, unit, result);
}

/* String.removeAt; returns a handler result. */
int QvbWmlsStringRemoveAt(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    QvbWmlsValue args[3];
    int32_t indexes[3];
    int got = takeArguments(engine, unit, args, indexes, "sis");
    if (got != 1)
        return got;
    if (!args[2].v.s->length)
        return finish(engine, unit, args, 3, QvbWmlsInvalid());
    const QvbWmlsString* s = args[0].v.s;
    uint16_t separator = args[2].v.s->text[0];
    int32_t start, end;
    elementBounds(s, separator, indexes[1], &start, &end);
    // One separator goes with the element, so no empty element is left behind. In "a;b;c",
    // removing index 1 widens 2..3 to 2..4 and gives "a;c"; removing index 2 has no separator
    // after it, so start drops from 4 to 3 and gives "a;b". A lone element has neither, and the
    // result is empty.
    if (end < s->length)
        ++end;
    else if (start > 0)
        --start;
    UniBuffer b = { NULL, 0, 0 };
    uniAppend(&b, s->text, start);
    uniAppend(&b, s->text + end, s->length - end);
    QvbWmlsFreeArguments(args, 3);
    return uniPush(engine, unit, &b);
}

/* String.replaceAt; returns a handler result. */
int QvbWmlsStringReplaceAt(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    QvbWmlsValue args[4];
    int32_t indexes[4];
    int got = takeArguments(engine, unit, args, indexes, "ssis");
    if (got != 1)
        return got;
    if (!args[3].v.s->length)
        return finish(engine, unit, args, 4, QvbWmlsInvalid());
    const QvbWmlsString* s = args[0].v.s;
    int32_t start, end;
    elementBounds(s, args[3].v.s->text[0], indexes[2], &start, &end);
    UniBuffer b = { NULL, 0, 0 };
    // The separators on both sides lie outside start..end and are kept, so the replacement takes
    // the element's exact place. An index out of range replaces the first or last element, through
    // the clamp in elementBounds.
    uniAppend(&b, s->text, start);
    uniAppend(&b, args[1].v.s->text, args[1].v.s->length);
    uniAppend(&b, s->text + end, s->length - end);
    QvbWmlsFreeArguments(args, 4);
    return uniPush(engine, unit, &b);
}

/* String.insertAt; returns a handler result. */
int QvbWmlsStringInsertAt(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    QvbWmlsValue args[4];
    int32_t indexes[4];
    int got = takeArguments(engine, unit, args, indexes, "ssis");
    if (got != 1)
        return got;
    if (!args[3].v.s->length)
        return finish(engine, unit, args, 4, QvbWmlsInvalid());
    const QvbWmlsString* s = args[0].v.s;
    const QvbWmlsString* element = args[1].v.s;
    uint16_t separator = args[3].v.s->text[0];
    int32_t index = indexes[2] < 0 ? 0 : indexes[2];
    UniBuffer b = { NULL, 0, 0 };
    // An empty text counts as one empty element, but here it is treated as having none, so the new
    // element stands alone without a separator.
    if (!s->length)
        uniAppend(&b, element->text, element->length);
    else if (index >= elementCount(s, separator)) {
        // An index at or past the count appends, with the separator placed before the new element.
        // This has to be decided before elementBounds, which would clamp the index to the last
        // element and insert ahead of it.
        uniAppend(&b, s->text, s->length);
        uniAppend(&b, &separator, 1);
        uniAppend(&b, element->text, element->length);
    } else {
        int32_t start, end;
        elementBounds(s, separator, index, &start, &end);
        // The new element and a separator go in front of the element now at this index. Inserting
        // "b" at 1 in "a;c" has start 2 and builds "a;" + "b" + ";" + "c".
        uniAppend(&b, s->text, start);
        uniAppend(&b, element->text, element->length);
        uniAppend(&b, &separator, 1);
        uniAppend(&b, s->text + start, s->length - start);
    }
    QvbWmlsFreeArguments(args, 4);
    if (b.failed == WMLS_ERR_MEMORY)
        QVBalDebug(QVBAL_TRACE_DEBUG, "UniInsertElementAt:  MemAlloc fail!\n");
    return uniPush(engine, unit, &b);
}

/* String.squeeze; returns a handler result. */
int QvbWmlsStringSqueeze(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    QvbWmlsValue args[1];
    int got = takeArguments(engine, unit, args, NULL, "s");
    if (got != 1)
        return got;
    const QvbWmlsString* s = args[0].v.s;
    // Squeezing can only shorten the text, so the source length is enough room; the real length is
    // set once the copy is done.
    QvbWmlsString* result = QvbWmlsStrNew(NULL, s->length);
    if (result) {
        int32_t n = 0;
        for (int32_t i = 0; i < s->length; ++i) {
            // The check looks at the source and not at the output, so the first blank of a run is
            // kept as it is and the rest are dropped. A leading or trailing run shrinks to one
            // blank but does not disappear.
            if (i && QvbWmlsIsBlank(s->text[i]) && QvbWmlsIsBlank(s->text[i - 1]))
                continue;
            result->text[n++] = s->text[i];
        }
        result->length = n;
        result->text[n] = 0;
    }
    QvbWmlsFreeArguments(args, 1);
    return QvbWmlsPushString(engine, unit, result);
}

/* String.trim; returns a handler result. */
int QvbWmlsStringTrim(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    QvbWmlsValue args[1];
    int got = takeArguments(engine, unit, args, NULL, "s");
    if (got != 1)
        return got;
    const QvbWmlsString* s = args[0].v.s;
    int32_t start = 0, end = s->length;
    while (start < end && QvbWmlsIsBlank(s->text[start]))
        ++start;
    // For a text of blanks only, the first loop has already brought start up to end, so this one
    // does not run and the result is empty.
    while (end > start && QvbWmlsIsBlank(s->text[end - 1]))
        --end;
    QvbWmlsString* result = QvbWmlsStrNew(s->text + start, end - start);
    QvbWmlsFreeArguments(args, 1);
    return QvbWmlsPushString(engine, unit, result);
}

/* String.compare; returns a handler result. */
int QvbWmlsStringCompare(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    QvbWmlsValue args[2];
    int got = takeArguments(engine, unit, args, NULL, "ss");
    if (got != 1)
        return got;
    return finish(engine, unit, args, 2, QvbWmlsInteger(QvbWmlsStrCompare(args[0].v.s, args[1].v.s)));
}

/* String.toString; returns a handler result. */
int QvbWmlsStringToString(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    QvbWmlsValue v;
    // The argument is popped directly and not through takeArguments, which would push invalid for
    // an invalid argument; this function turns it into the text "invalid".
    if (!QvbWmlsPopArguments(engine, unit, &v, 1))
        return 0;
    if (!QvbWmlsToString(engine, &v))
        return 0;
    if (v.type == WMLS_TYPE_INVALID)
        return QvbWmlsPushAsciiString(engine, unit, "invalid");
    // The converted value itself goes back on the stack, so it is not freed here as arguments are
    // elsewhere.
    return QvbWmlsPush(engine, unit, v);
}

/* The text of one format directive ("%d", "%f" or "%s") applied to `value`; 0 when the value does
   not fit it. */
static int formatDirective(QvbWmlsEngine* engine, UniBuffer* out, QvbWmlsValue* value, char type, int32_t width, int32_t precision)
{
    char number[80];
    QvbWmlsString* text = NULL;
    const uint16_t* units = NULL;
    int32_t length = 0;
    if (type == 'd') {
        QvbWmlsToInteger(engine, value);
        if (value->type != WMLS_TYPE_INTEGER)
            return 0;
        // Without a precision at least one digit is printed. The upper limit of 40 keeps the sign,
        // the zeros and the terminator within number[80].
        int32_t minimum = precision < 0 ? 1 : (precision > 40 ? 40 : precision);
        // Widened before negating, because the magnitude of the smallest 32-bit integer,
        // 2147483648, does not fit in 32 bits.
        int64_t magnitude = value->v.i < 0 ? -(int64_t)value->v.i : value->v.i;
        char digits[24];
        // Zero with an explicit precision of 0 prints no digits at all, as in C's printf.
        int n = magnitude == 0 && minimum == 0 ? 0 : snprintf(digits, sizeof digits, "%lld", (long long)magnitude);
        int k = 0;
        if (value->v.i < 0)
            number[k++] = '-';
        // The zeros go between sign and digits and are not counted with the sign: -5 with
        // precision 3 has n = 1, gets two zeros and becomes "-005".
        for (int pad = n; pad < minimum; ++pad)
            number[k++] = '0';
        memcpy(number + k, digits, (size_t)n);
        number[k + n] = 0;
        text = QvbWmlsStrFromAscii(number);
    } else if (type == 'f') {
        QvbWmlsToFloat(engine, value);
        if (value->type != WMLS_TYPE_FLOAT)
            return 0;
        QvbWmlsFormatFloat(QvbWmlsFloatOf(value), precision < 0 ? 6 : precision, number, sizeof number);
        text = QvbWmlsStrFromAscii(number);
    } else {
        if (!QvbWmlsToString(engine, value) || value->type != WMLS_TYPE_STRING)
            return 0;
        // These units belong to the argument and are not copied, so the argument must stay alive
        // until they have been appended below.
        units = value->v.s->text;
        length = value->v.s->length;
        // For strings the precision is a maximum length: "%.2s" applied to "hello" gives "he".
        if (precision >= 0 && precision < length)
            length = precision;
    }
    if (text) {
        units = text->text;
        length = text->length;
    } else if (!units) {
        // Reached when the text for a number could not be allocated. It returns 1 because the
        // value did fit the directive; the failure stored in out makes uniPush report a memory
        // error and not push invalid.
        out->failed = WMLS_ERR_MEMORY;
        return 1;
    }
    static const uint16_t blank = ' ';
    // Padding goes on the left, so "%5d" with 42 gives three blanks and then 42. A missing width
    // arrives as -1 and adds none. Testing failed ends the loop early when a huge width runs into
    // the length cap.
    for (int32_t pad = length; pad < width && !out->failed; ++pad)
        uniAppend(out, &blank, 1);
    uniAppend(out, units, length);
    WmlsMemFree(text);
    return 1;
}

/* Reads decimal digits at s[*i], capped; -1 when there are none. */
static int32_t readDigits(const QvbWmlsString* s, int32_t* i)
{
    int32_t value = -1;
    while (*i < s->length && s->text[*i] >= '0' && s->text[*i] <= '9') {
        int32_t digit = s->text[(*i)++] - '0';
        // Once the value reaches 100000 further digits are still consumed but no longer change it,
        // so it stays at 999999 or below and cannot overflow.
        value = value < 0 ? digit : (value < 100000 ? value * 10 + digit : value);
    }
    return value;
}

/* String.format; returns a handler result. */
int QvbWmlsStringFormat(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    QvbWmlsValue args[2];
    // The arguments are popped directly because the second one must keep its own type until the
    // directive says how to convert it.
    if (!QvbWmlsPopArguments(engine, unit, args, 2))
        return 0;
    int got = stringArgument(engine, &args[0]);
    // A format that is not a string, or an invalid value, makes the result invalid; only a failed
    // conversion, -1, makes the handler itself fail.
    if (got <= 0 || args[1].type == WMLS_TYPE_INVALID) {
        QvbWmlsFreeArguments(args, 2);
        return got < 0 ? 0 : QvbWmlsPush(engine, unit, QvbWmlsInvalid());
    }
    const QvbWmlsString* format = args[0].v.s;
    UniBuffer b = { NULL, 0, 0 };
    int32_t i = 0;
    int done = 0;
    int valid = 1;
    while (i < format->length && valid) {
        uint16_t c = format->text[i];
        if (c != '%' || done) {
            uniAppend(&b, &c, 1);
            ++i;
            continue;
        }
        // Ahead of the directive, a doubled percent sign yields a single one and does not use up
        // the value.
        if (i + 1 < format->length && format->text[i + 1] == '%') {
            uniAppend(&b, &c, 1);
            i += 2;
            continue;
        }
        int32_t j = i + 1;
        int32_t width = readDigits(format, &j);
        // -1 tells formatDirective that no precision was given, so each type uses its default. A
        // point without digits, as in "%.f", means precision 0.
        int32_t precision = -1;
        if (j < format->length && format->text[j] == '.') {
            ++j;
            precision = readDigits(format, &j);
            if (precision < 0)
                precision = 0;
        }
        // A format that ends within a directive gives type 0, which the next test rejects. That
        // test compares the full 16-bit unit, so the later cast to char loses nothing.
        uint16_t type = j < format->length ? format->text[j] : 0;
        if (type != 'd' && type != 'f' && type != 's') {
            valid = 0;
            break;
        }
        valid = formatDirective(engine, &b, &args[1], (char)type, width, precision);
        // j stands on the type letter, so copying resumes just after it. In "%5.2f" j passes the
        // 5, the point and the 2 before reaching the f.
        i = j + 1;
        done = 1;
    }
    QvbWmlsFreeArguments(args, 2);
    // This path does not go through uniPush, so the partly built text has to be freed here.
    // Invalid also takes precedence over a failure recorded in the buffer.
    if (!valid) {
        WmlsMemFree(b.s);
        return QvbWmlsPush(engine, unit, QvbWmlsInvalid());
    }
    if (b.failed == WMLS_ERR_MEMORY)
        QVBalDebug(QVBAL_TRACE_DEBUG, "ProcSpecifier:  MemAlloc fail!\n");
    return uniPush(engine, unit, &b);
}
