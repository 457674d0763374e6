/*
 * The Float library (library 1), with the WMLBrowser (4), Dialogs (5) and Crypto (6)
 * libraries beside it.
 */
#include "platform/QVBalDebug.h"
#include "platform/QVBalMemory.h"
#include "wap/wmlsip/QvbWmlsConvert.h"
#include "wap/wmlsip/QvbWmlsInterpret.h"
#include "wap/wmlsip/QvbWmlsLibrary.h"
#include "wap/wmlsip/QvbWmlsUrl.h"
#include <float.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

enum { ROUND_TRUNCATE,
    ROUND_FLOOR,
    ROUND_CEIL,
    ROUND_NEAREST };

/* Float.int, floor, ceil and round: a number to an integer; out of range gives invalid. */
static int toInteger(QvbWmlsEngine* engine, QvbWmlsUnit* unit, int mode)
{
    QvbWmlsValue v;
    if (!QvbWmlsPopArguments(engine, unit, &v, 1))
        return 0;
    if (v.type == WMLS_TYPE_INTEGER)
        return QvbWmlsPush(engine, unit, v);
    if (v.type != WMLS_TYPE_FLOAT) {
        QvbWmlsValueFree(&v);
        return QvbWmlsPush(engine, unit, QvbWmlsInvalid());
    }
    double d = QvbWmlsFloatOf(&v);
    if (mode == ROUND_FLOOR)
        d = floor(d);
    else if (mode == ROUND_CEIL)
        d = ceil(d);
    else if (mode == ROUND_NEAREST)
        d = floor(d + 0.5);
    int32_t i;
    return QvbWmlsPush(engine, unit, QvbWmlsIntFromFloat(d, &i) ? QvbWmlsInteger(i) : QvbWmlsInvalid());
}

/* Float.int; returns a handler result. */
int QvbWmlsFloatInt(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    return toInteger(engine, unit, ROUND_TRUNCATE);
}

/* Float.floor; returns a handler result. */
int QvbWmlsFloatFloor(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    return toInteger(engine, unit, ROUND_FLOOR);
}

/* Float.ceil; returns a handler result. */
int QvbWmlsFloatCeil(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    return toInteger(engine, unit, ROUND_CEIL);
}

/* Float.round; returns a handler result. */
int QvbWmlsFloatRound(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    return toInteger(engine, unit, ROUND_NEAREST);
}

/* A double result as a float, or invalid when it is NaN or out of range. */
static QvbWmlsValue floatOrInvalid(double d)
{
    float f;
    return QvbWmlsFloatFromDouble(d, &f) ? QvbWmlsFloat(f) : QvbWmlsInvalid();
}

/* Float.pow; returns a handler result. */
int QvbWmlsFloatPow(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    QvbWmlsValue args[2];
    if (!QvbWmlsPopArguments(engine, unit, args, 2))
        return 0;
    QvbWmlsValue result = QvbWmlsInvalid();
    if (args[0].type == WMLS_TYPE_FLOAT && args[1].type == WMLS_TYPE_FLOAT) {
        double base = QvbWmlsFloatOf(&args[0]);
        double exponent = QvbWmlsFloatOf(&args[1]);
        if (!(base == 0.0 && exponent < 0.0) && !(base < 0.0 && exponent != floor(exponent)))
            result = floatOrInvalid(pow(base, exponent));
    }
    QvbWmlsFreeArguments(args, 2);
    return QvbWmlsPush(engine, unit, result);
}

/* Float.sqrt; returns a handler result. */
int QvbWmlsFloatSqrt(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    QvbWmlsValue v;
    if (!QvbWmlsPopArguments(engine, unit, &v, 1))
        return 0;
    QvbWmlsValue result = QvbWmlsInvalid();
    if (v.type == WMLS_TYPE_FLOAT) {
        double d = QvbWmlsFloatOf(&v);
        if (d >= 0.0)
            result = floatOrInvalid(sqrt(d));
        else if (!(v.v.f & 0x7F800000u))
            result = QvbWmlsFloat(0.0f);
    }
    QvbWmlsValueFree(&v);
    return QvbWmlsPush(engine, unit, result);
}

/* Float.maxFloat; returns a handler result. */
int QvbWmlsFloatMaxFloat(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    return QvbWmlsPush(engine, unit, QvbWmlsFloat(FLT_MAX));
}

/* The smallest normal float, 1.17549435E-38. */
int QvbWmlsFloatMinFloat(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    return QvbWmlsPush(engine, unit, QvbWmlsFloat(FLT_MIN));
}

/* Words that cannot name a variable: the WMLScript keywords and reserved words. */
static const char* const s_reservedWords[] = {
    "access", "agent", "break", "continue", "div", "div=", "domain", "else", "equiv", "extern", "for", "function",
    "header", "http", "if", "isvalid", "meta", "name", "path", "return", "typeof", "url", "use", "user", "var",
    "while", "case", "catch", "class", "const", "debugger", "default", "delete", "do", "enum", "export", "extends",
    "finally", "import", "in", "lib", "new", "null", "private", "public", "sizeof", "struct", "super", "switch",
    "this", "throw", "try", "void", "with", NULL
};

/* Whether a string is a WML variable name and no reserved word. */
static int isVariableName(const QvbWmlsString* s)
{
    if (!s->length || s->length > 64)
        return 0;
    char name[65];
    for (int32_t i = 0; i < s->length; ++i) {
        uint16_t c = s->text[i];
        int letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
        if (!letter && !(i && c >= '0' && c <= '9'))
            return 0;
        name[i] = (char)c;
    }
    name[s->length] = 0;
    for (int i = 0; s_reservedWords[i]; ++i) {
        if (!strcmp(name, s_reservedWords[i]))
            return 0;
    }
    return 1;
}

/* Whether a value text holds only characters WML allows in a variable. */
static int isVariableValue(const QvbWmlsString* s)
{
    for (int32_t i = 0; i < s->length; ++i) {
        uint16_t c = s->text[i];
        if (!(c == 9 || c == 10 || c == 13 || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)))
            return 0;
    }
    return 1;
}

/* WMLBrowser.getVar; returns a handler result. */
int QvbWmlsBrowserGetVar(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    QvbWmlsValue v;
    if (!QvbWmlsPopArguments(engine, unit, &v, 1))
        return 0;
    if (v.type != WMLS_TYPE_STRING || !isVariableName(v.v.s)) {
        QvbWmlsValueFree(&v);
        return QvbWmlsPush(engine, unit, QvbWmlsInvalid());
    }
    char* name = QvbWmlsStrToUtf8(v.v.s);
    QvbWmlsValueFree(&v);
    if (!name) {
        QvbWmlsSetError(engine, WMLS_ERR_MEMORY, NULL);
        return 0;
    }
    char* text = engine->callbacks.getVar ? engine->callbacks.getVar(engine->callbacks.userData, name) : NULL;
    WmlsMemFree(name);
    if (!text)
        return QvbWmlsPushString(engine, unit, QvbWmlsStrNew(NULL, 0));
    QvbWmlsValue value = QvbWmlsHostText(engine, text);
    if (value.type != WMLS_TYPE_STRING)
        return 0;
    return QvbWmlsPush(engine, unit, value);
}

/* WMLBrowser.setVar; returns a handler result. */
int QvbWmlsBrowserSetVar(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    QvbWmlsValue args[2];
    if (!QvbWmlsPopArguments(engine, unit, args, 2))
        return 0;
    if (args[0].type != WMLS_TYPE_STRING || args[1].type != WMLS_TYPE_STRING || !isVariableName(args[0].v.s) || !isVariableValue(args[1].v.s)) {
        QvbWmlsFreeArguments(args, 2);
        return QvbWmlsPush(engine, unit, QvbWmlsInvalid());
    }
    char* name = QvbWmlsStrToUtf8(args[0].v.s);
    char* value = QvbWmlsStrToUtf8(args[1].v.s);
    QvbWmlsFreeArguments(args, 2);
    int set = 0;
    if (name && value && engine->callbacks.setVar)
        set = engine->callbacks.setVar(engine->callbacks.userData, name, value) != 0;
    int ok = name && value;
    WmlsMemFree(name);
    WmlsMemFree(value);
    if (!ok) {
        QvbWmlsSetError(engine, WMLS_ERR_MEMORY, NULL);
        return 0;
    }
    return QvbWmlsPush(engine, unit, QvbWmlsBoolean(set));
}

/* Replaces the pending navigation text (null clears it). */
static void setNavigation(QvbWmlsEngine* engine, char* text)
{
    WmlsMemFree(engine->pendingNavigation);
    engine->pendingNavigation = text;
}

/* Traces the variable list a version 1.0 go passes: name=value pairs joined by "&". */
static void traceGoVariables(const QvbWmlsValue* list)
{
    if (list->type != WMLS_TYPE_STRING)
        return;
    char* text = QvbWmlsStrToUtf8(list->v.s);
    if (!text)
        return;
    char* pair = text;
    while (pair && *pair) {
        char* next = strchr(pair, '&');
        if (next)
            *next++ = 0;
        char* equals = strchr(pair, '=');
        if (equals)
            *equals++ = 0;
        QVBalDebug(QVBAL_TRACE_DEBUG, "Go variable %s = %s\n", pair, equals ? equals : "");
        pair = next;
    }
    WmlsMemFree(text);
}

/* WMLBrowser.go; returns a handler result. */
int QvbWmlsBrowserGo(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    if (unit->minor == 0) {
        QvbWmlsValue list;
        if (!QvbWmlsPopArguments(engine, unit, &list, 1))
            return 0;
        traceGoVariables(&list);
        QvbWmlsValueFree(&list);
    }
    QvbWmlsValue url;
    if (!QvbWmlsPopArguments(engine, unit, &url, 1))
        return 0;
    if (!QvbWmlsToString(engine, &url))
        return 0;
    if (url.type != WMLS_TYPE_STRING)
        return QvbWmlsPush(engine, unit, QvbWmlsInvalid());
    char* text = NULL;
    if (url.v.s->length) {
        text = QvbWmlsStrToUtf8(url.v.s);
        if (!text) {
            QvbWmlsValueFree(&url);
            QvbWmlsSetError(engine, WMLS_ERR_MEMORY, NULL);
            return 0;
        }
    }
    QvbWmlsValueFree(&url);
    setNavigation(engine, text);
    return QvbWmlsPushString(engine, unit, QvbWmlsStrNew(NULL, 0));
}

/* WMLBrowser.prev; returns a handler result. */
int QvbWmlsBrowserPrev(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    if (unit->minor == 0) {
        QvbWmlsValue ignored;
        if (!QvbWmlsPopArguments(engine, unit, &ignored, 1))
            return 0;
        QvbWmlsValueFree(&ignored);
    }
    char* text = QvbWmlsStrDupBytes("[prev]");
    if (!text) {
        QvbWmlsSetError(engine, WMLS_ERR_MEMORY, NULL);
        return 0;
    }
    setNavigation(engine, text);
    return QvbWmlsPushString(engine, unit, QvbWmlsStrNew(NULL, 0));
}

/* WMLBrowser.newContext; returns a handler result. */
int QvbWmlsBrowserNewContext(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    if (engine->callbacks.newContext)
        engine->callbacks.newContext(engine->callbacks.userData);
    return QvbWmlsPushString(engine, unit, QvbWmlsStrNew(NULL, 0));
}

/* WMLBrowser.getCurrentCard; returns a handler result. */
int QvbWmlsBrowserGetCurrentCard(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    char* cardUrl = engine->callbacks.currentCardURL ? engine->callbacks.currentCardURL(engine->callbacks.userData) : NULL;
    if (!cardUrl)
        return QvbWmlsPush(engine, unit, QvbWmlsInvalid());
    char* cardName = engine->callbacks.currentCardName ? engine->callbacks.currentCardName(engine->callbacks.userData) : NULL;
    char* hash = strchr(cardUrl, '#');
    size_t base = hash ? (size_t)(hash - cardUrl) : strlen(cardUrl);
    const char* fragment = cardName && *cardName ? cardName : (hash ? hash + 1 : NULL);
    size_t fragmentLength = fragment ? strlen(fragment) : 0;
    char* full = (char*)WmlsMemCalloc((uint32_t)(base + fragmentLength + 2), 1);
    char* relative = NULL;
    if (full) {
        memcpy(full, cardUrl, base);
        if (fragment) {
            full[base] = '#';
            memcpy(full + base + 1, fragment, fragmentLength);
        }
        relative = QvbWmlsUrlRelativeToUnit(full, unit->url);
    }
    QVBalMemFree(cardUrl);
    if (cardName)
        QVBalMemFree(cardName);
    WmlsMemFree(full);
    if (!relative) {
        QvbWmlsSetError(engine, WMLS_ERR_MEMORY, NULL);
        return 0;
    }
    QvbWmlsString* s = QvbWmlsStrFromUtf8((const uint8_t*)relative, (int32_t)strlen(relative));
    WmlsMemFree(relative);
    return QvbWmlsPushString(engine, unit, s);
}

/* WMLBrowser.refresh; returns a handler result. */
int QvbWmlsBrowserRefresh(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    if (engine->callbacks.refresh)
        engine->callbacks.refresh(engine->callbacks.userData);
    return QvbWmlsPushString(engine, unit, QvbWmlsStrNew(NULL, 0));
}

/* Pops `count` dialog texts as UTF-8; returns 1 with texts, 2 when one was invalid, 0 on failure. */
static int dialogTexts(QvbWmlsEngine* engine, QvbWmlsUnit* unit, char** texts, int count)
{
    QvbWmlsValue args[3];
    if (!QvbWmlsPopArguments(engine, unit, args, count))
        return 0;
    int ok = 1;
    for (int i = 0; ok && i < count; ++i)
        ok = QvbWmlsToString(engine, &args[i]);
    if (!ok) {
        QvbWmlsFreeArguments(args, count);
        return 0;
    }
    if (QvbWmlsAnyInvalid(args, count)) {
        QvbWmlsFreeArguments(args, count);
        return 2;
    }
    for (int i = 0; i < count; ++i) {
        texts[i] = QvbWmlsStrToUtf8(args[i].v.s);
        ok = ok && texts[i];
    }
    QvbWmlsFreeArguments(args, count);
    if (!ok) {
        for (int i = 0; i < count; ++i)
            WmlsMemFree(texts[i]);
        QvbWmlsSetError(engine, WMLS_ERR_MEMORY, NULL);
        return 0;
    }
    return 1;
}

/* Runs one dialog: invalid for an invalid text, the exit state when the host started it. */
static int dialog(QvbWmlsEngine* engine, QvbWmlsUnit* unit, int count, int state)
{
    char* texts[3] = { NULL, NULL, NULL };
    int got = dialogTexts(engine, unit, texts, count);
    if (got != 1)
        return got == 2 ? QvbWmlsPush(engine, unit, QvbWmlsInvalid()) : 0;
    const WMLSE_CALLBACKS* host = &engine->callbacks;
    int started = 0;
    if (state == WMLS_ERR_IP_PROMPT_ENCOUNTERED && host->prompt)
        started = host->prompt(host->userData, texts[0], texts[1]);
    else if (state == WMLS_ERR_IP_CONFIRM_ENCOUNTERED && host->confirm)
        started = host->confirm(host->userData, texts[0], texts[1], texts[2]);
    else if (state == WMLS_ERR_IP_ALERT_ENCOUNTERED && host->alert)
        started = host->alert(host->userData, texts[0]);
    for (int i = 0; i < count; ++i)
        WmlsMemFree(texts[i]);
    if (!started) {
        QvbWmlsSetError(engine, WMLS_ERR_LIBRARY_FAILED, "The host refused the dialog\n");
        return 0;
    }
    return state;
}

/* Dialogs.prompt; returns a handler result. */
int QvbWmlsDialogsPrompt(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    return dialog(engine, unit, 2, WMLS_ERR_IP_PROMPT_ENCOUNTERED);
}

/* Dialogs.confirm; returns a handler result. */
int QvbWmlsDialogsConfirm(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    return dialog(engine, unit, 3, WMLS_ERR_IP_CONFIRM_ENCOUNTERED);
}

/* Dialogs.alert; returns a handler result. */
int QvbWmlsDialogsAlert(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    return dialog(engine, unit, 1, WMLS_ERR_IP_ALERT_ENCOUNTERED);
}

/* Crypto.signText: no signing keys exist, so valid arguments give the internal-error text. */
int QvbWmlsCryptoSignText(QvbWmlsEngine* engine, QvbWmlsUnit* unit)
{
    QvbWmlsValue args[4];
    if (!QvbWmlsPopArguments(engine, unit, args, 4))
        return 0;
    int valid = args[0].type == WMLS_TYPE_STRING && args[1].type == WMLS_TYPE_INTEGER && args[2].type == WMLS_TYPE_INTEGER
        && args[3].type == WMLS_TYPE_STRING;
    QvbWmlsFreeArguments(args, 4);
    if (!valid)
        return QvbWmlsPush(engine, unit, QvbWmlsInvalid());
    return QvbWmlsPushAsciiString(engine, unit, "error:internalError");
}
