/*
 * The Lang library (library 0).
 */
#include "wap/wmlsip/QvbWmlsConvert.h"
#include "wap/wmlsip/QvbWmlsInterpret.h"
#include "wap/wmlsip/QvbWmlsLibrary.h"
#include <stdlib.h>

/* Pops one argument, pushes `result` after freeing the argument. */
static int replaceOne(QvbWmlsEngine* engine, QvbWmlsUnit* unit, QvbWmlsValue* arg, QvbWmlsValue result)
{
    QvbWmlsValueFree(arg);
    return QvbWmlsPush(engine, unit, result);
}

/* Lang.abs; returns a handler result. */
int QvbWmlsLangAbs(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    QvbWmlsValue v;
    if (!QvbWmlsPopArguments(engine, unit, &v, 1))
        return 0;
    if (v.type == WMLS_TYPE_INTEGER && v.v.i < 0 && v.v.i != INT32_MIN)
        v.v.i = -v.v.i;
    else if (v.type == WMLS_TYPE_FLOAT)
        v.v.f &= 0x7FFFFFFFu;
    else if (v.type != WMLS_TYPE_INTEGER && v.type != WMLS_TYPE_FLOAT)
        return replaceOne(engine, unit, &v, QvbWmlsInvalid());
    return QvbWmlsPush(engine, unit, v);
}

/* Lang.min and Lang.max: the chosen argument keeps its type; a tie gives the first. */
static int minMax(QvbWmlsEngine* engine, QvbWmlsUnit* unit, int wantMax)
{
    QvbWmlsValue args[2];
    if (!QvbWmlsPopArguments(engine, unit, args, 2))
        return 0;
    int numbers = 1;
    for (int i = 0; i < 2; ++i)
        numbers = numbers && (args[i].type == WMLS_TYPE_INTEGER || args[i].type == WMLS_TYPE_FLOAT);
    if (!numbers) {
        QvbWmlsFreeArguments(args, 2);
        return QvbWmlsPush(engine, unit, QvbWmlsInvalid());
    }
    double a = args[0].type == WMLS_TYPE_FLOAT ? QvbWmlsFloatOf(&args[0]) : args[0].v.i;
    double b = args[1].type == WMLS_TYPE_FLOAT ? QvbWmlsFloatOf(&args[1]) : args[1].v.i;
    int second = wantMax ? b > a : b < a;
    return QvbWmlsPush(engine, unit, args[second ? 1 : 0]);
}

/* Lang.min; returns a handler result. */
int QvbWmlsLangMin(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    return minMax(engine, unit, 0);
}

/* Lang.max; returns a handler result. */
int QvbWmlsLangMax(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    return minMax(engine, unit, 1);
}

/* The leading integer of a string after blanks, or invalid. */
static QvbWmlsValue parseIntValue(const QvbWmlsValue* v)
{
    if (v->type != WMLS_TYPE_STRING)
        return QvbWmlsInvalid();
    int32_t start = 0;
    while (start < v->v.s->length && QvbWmlsIsBlank(v->v.s->text[start]))
        ++start;
    int32_t value;
    if (!QvbWmlsScanInteger(v->v.s->text + start, v->v.s->length - start, &value))
        return QvbWmlsInvalid();
    return QvbWmlsInteger(value);
}

/* The leading float literal of a string after blanks, or invalid. */
static QvbWmlsValue parseFloatValue(const QvbWmlsValue* v)
{
    if (v->type != WMLS_TYPE_STRING)
        return QvbWmlsInvalid();
    int32_t start = 0;
    while (start < v->v.s->length && QvbWmlsIsBlank(v->v.s->text[start]))
        ++start;
    double d;
    float f;
    if (!QvbWmlsScanFloat(v->v.s->text + start, v->v.s->length - start, &d) || !QvbWmlsFloatFromDouble(d, &f))
        return QvbWmlsInvalid();
    return QvbWmlsFloat(f);
}

/* Lang.parseInt; returns a handler result. */
int QvbWmlsLangParseInt(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    QvbWmlsValue v;
    if (!QvbWmlsPopArguments(engine, unit, &v, 1))
        return 0;
    return replaceOne(engine, unit, &v, parseIntValue(&v));
}

/* Lang.parseFloat; returns a handler result. */
int QvbWmlsLangParseFloat(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    QvbWmlsValue v;
    if (!QvbWmlsPopArguments(engine, unit, &v, 1))
        return 0;
    return replaceOne(engine, unit, &v, parseFloatValue(&v));
}

/* Lang.isInt; returns a handler result. */
int QvbWmlsLangIsInt(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    QvbWmlsValue v;
    if (!QvbWmlsPopArguments(engine, unit, &v, 1))
        return 0;
    if (v.type == WMLS_TYPE_INVALID)
        return replaceOne(engine, unit, &v, QvbWmlsInvalid());
    return replaceOne(engine, unit, &v, QvbWmlsBoolean(parseIntValue(&v).type == WMLS_TYPE_INTEGER));
}

/* Lang.isFloat; returns a handler result. */
int QvbWmlsLangIsFloat(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    QvbWmlsValue v;
    if (!QvbWmlsPopArguments(engine, unit, &v, 1))
        return 0;
    if (v.type == WMLS_TYPE_INVALID)
        return replaceOne(engine, unit, &v, QvbWmlsInvalid());
    return replaceOne(engine, unit, &v, QvbWmlsBoolean(parseFloatValue(&v).type == WMLS_TYPE_FLOAT));
}

/* Lang.maxInt; returns a handler result. */
int QvbWmlsLangMaxInt(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    return QvbWmlsPush(engine, unit, QvbWmlsInteger(INT32_MAX));
}

/* Lang.minInt; returns a handler result. */
int QvbWmlsLangMinInt(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    return QvbWmlsPush(engine, unit, QvbWmlsInteger(INT32_MIN));
}

/* Lang.float; returns a handler result. */
int QvbWmlsLangFloat(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    return QvbWmlsPush(engine, unit, QvbWmlsBoolean(1));
}

/* Lang.exit and Lang.abort: the argument is dropped and the run ends with `state`. */
static int endRun(QvbWmlsEngine* engine, QvbWmlsUnit* unit, int state)
{
    QvbWmlsValue v;
    if (!QvbWmlsPopArguments(engine, unit, &v, 1))
        return 0;
    QvbWmlsValueFree(&v);
    if (!QvbWmlsPushString(engine, unit, QvbWmlsStrNew(NULL, 0)))
        return 0;
    return state;
}

/* Lang.exit; returns a handler result. */
int QvbWmlsLangExit(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    return endRun(engine, unit, WMLS_EXIT_LANG_EXIT);
}

/* Lang.abort; returns a handler result. */
int QvbWmlsLangAbort(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    int state = endRun(engine, unit, WMLS_ERR_IP_ABORT_ENCOUNTERED);
    if (state)
        QvbWmlsSetError(engine, WMLS_ERR_ABORTED, "Lang.abort\n");
    return state;
}

/* A number argument as an integer, floats truncated; 0 when it is invalid or out of range. */
static int integerArgument(const QvbWmlsValue* v, int32_t* out)
{
    if (v->type == WMLS_TYPE_INTEGER) {
        *out = v->v.i;
        return 1;
    }
    if (v->type == WMLS_TYPE_FLOAT)
        return QvbWmlsIntFromFloat(QvbWmlsFloatOf(v), out);
    return 0;
}

/* Lang.random; returns a handler result. */
int QvbWmlsLangRandom(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    QvbWmlsValue v;
    int32_t n;
    if (!QvbWmlsPopArguments(engine, unit, &v, 1))
        return 0;
    if (!integerArgument(&v, &n) || n < 0)
        return replaceOne(engine, unit, &v, QvbWmlsInvalid());
    int32_t result = n ? (int32_t)((uint64_t)(unsigned)rand() % ((uint64_t)n + 1)) : 0;
    return replaceOne(engine, unit, &v, QvbWmlsInteger(result));
}

/* Lang.seed; returns a handler result. */
int QvbWmlsLangSeed(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    QvbWmlsValue v;
    int32_t n;
    if (!QvbWmlsPopArguments(engine, unit, &v, 1))
        return 0;
    if (!integerArgument(&v, &n))
        return replaceOne(engine, unit, &v, QvbWmlsInvalid());
    srand(n < 0 ? 0u : (unsigned)n);
    QvbWmlsValueFree(&v);
    return QvbWmlsPushString(engine, unit, QvbWmlsStrNew(NULL, 0));
}

/* Lang.characterSet; returns a handler result. */
int QvbWmlsLangCharacterSet(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    return QvbWmlsPush(engine, unit, QvbWmlsInteger(106));
}
