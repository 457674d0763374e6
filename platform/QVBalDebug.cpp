/*
 * Trace output on numbered channels and assertion reports.
 */
#include "platform/QVBalDebug.h"

#include "krt/KrtDebugService.h"
#include "platform/QVBalService.h"

#include <stdarg.h>
#include <stddef.h>
#include <stdio.h>
#include <string.h>
#include <wchar.h>

/* The module-wide trace buffer. */
static char g_qvbalTraceBuffer[QVBAL_TRACE_BUFFER_SIZE];

static const char kQVBalRule[] = "==============================================================\n";

/* The debug service, or null. */
static const KrtDebugService* QVBalDebugService(void)
{
    return QVBAL_GROUP(KrtDebugService, KRT_GROUP_DEBUG);
}

/* The channel a line of `channel` is printed on, or 0 when it is dropped. */
static int QVBalTraceOutputChannel(const KrtDebugService* debug, int channel)
{
    if (channel == QVBAL_TRACE_ERROR)
        return QVBAL_TRACE_ERROR;
    KrtDebugConfig config;
    memset(&config, 0, sizeof(config));
    if (!debug->GetDebugConfig || debug->GetDebugConfig(KRT_DEBUG_CONFIG_TRACE, &config) != 1)
        return 0;
    uint32_t mask = config.channelMask;
    if (mask == 0 || channel <= 0)
        return 0;
    return ((uint32_t)channel & mask) == (uint32_t)channel ? QVBAL_TRACE_DEBUG : 0;
}

/* Steps over every conversion of the format with the argument type it really takes; returns
 * the 1-based number of the first "%s" (or "%ls") argument that is a null pointer, else 0. */
static int QVBalFindNullStringArg(const char* format, va_list args)
{
    int argNumber = 0;
    for (const char* p = format; *p; ++p) {
        if (*p != '%')
            continue;
        ++p;
        if (*p == '%')
            continue;
        while (*p && strchr("-+ #0'", *p))
            ++p;
        if (*p == '*') {
            ++argNumber;
            (void)va_arg(args, int);
            ++p;
        } else {
            while (*p >= '0' && *p <= '9')
                ++p;
        }
        if (*p == '.') {
            ++p;
            if (*p == '*') {
                ++argNumber;
                (void)va_arg(args, int);
                ++p;
            } else {
                while (*p >= '0' && *p <= '9')
                    ++p;
            }
        }
        /* Length modifiers. */
        enum { LEN_NONE,
            LEN_HH,
            LEN_H,
            LEN_L,
            LEN_LL,
            LEN_LONG_DOUBLE,
            LEN_Z,
            LEN_J,
            LEN_T } len
            = LEN_NONE;
        if (*p == 'h') {
            len = p[1] == 'h' ? LEN_HH : LEN_H;
            p += len == LEN_HH ? 2 : 1;
        } else if (*p == 'l') {
            len = p[1] == 'l' ? LEN_LL : LEN_L;
            p += len == LEN_LL ? 2 : 1;
        } else if (*p == 'q') {
            len = LEN_LL;
            ++p;
        } else if (*p == 'L') {
            len = LEN_LONG_DOUBLE;
            ++p;
        } else if (*p == 'z') {
            len = LEN_Z;
            ++p;
        } else if (*p == 'j') {
            len = LEN_J;
            ++p;
        } else if (*p == 't') {
            len = LEN_T;
            ++p;
        }
        if (!*p)
            break;
        ++argNumber;
        switch (*p) {
        case 'd':
        case 'i':
        case 'u':
        case 'o':
        case 'x':
        case 'X':
            if (len == LEN_LL)
                (void)va_arg(args, long long);
            else if (len == LEN_L)
                (void)va_arg(args, long);
            else if (len == LEN_Z)
                (void)va_arg(args, size_t);
            else if (len == LEN_J)
                (void)va_arg(args, intmax_t);
            else if (len == LEN_T)
                (void)va_arg(args, ptrdiff_t);
            else
                (void)va_arg(args, int);
            break;
        case 'c':
            if (len == LEN_L)
                (void)va_arg(args, wint_t);
            else
                (void)va_arg(args, int);
            break;
        case 'e':
        case 'E':
        case 'f':
        case 'F':
        case 'g':
        case 'G':
        case 'a':
        case 'A':
            if (len == LEN_LONG_DOUBLE)
                (void)va_arg(args, long double);
            else
                (void)va_arg(args, double);
            break;
        case 's':
            if (!va_arg(args, const void*))
                return argNumber;
            break;
        case 'p':
        case 'n':
            (void)va_arg(args, void*);
            break;
        default:
            /* An unknown conversion: the rest cannot be matched to arguments safely. */
            return 0;
        }
    }
    return 0;
}

/* Prints one trace line on a channel; see the header. */
void QVBalDebug(int channel, const char* format, ...)
{
    const KrtDebugService* debug = QVBalDebugService();
    if (!debug || !format || !debug->Trace || !debug->IsTraceEnabled || debug->IsTraceEnabled() <= 0)
        return;
    int out = QVBalTraceOutputChannel(debug, channel);
    if (!out)
        return;

    va_list args;
    va_start(args, format);
    va_list check;
    va_copy(check, args);
    int nullArg = QVBalFindNullStringArg(format, check);
    va_end(check);
    if (nullArg) {
        va_end(args);
        debug->Trace(QVBAL_TRACE_ERROR, "%s", kQVBalRule);
        debug->Trace(QVBAL_TRACE_ERROR, "Exist \"Null\" string!!!!!!. Str Arg[%d] in %s\n", nullArg, format);
        debug->Trace(QVBAL_TRACE_ERROR, "%s", kQVBalRule);
        return;
    }
    int length = vsnprintf(g_qvbalTraceBuffer, sizeof(g_qvbalTraceBuffer), format, args);
    va_end(args);
    if (length < 0)
        return;
    if (length > QVBAL_TRACE_BUFFER_SIZE - 1)
        debug->Trace(out, "QVBalDebug: Buffer Size Over Flow[%d]. So, reduce size to [%d]\n", length,
            QVBAL_TRACE_BUFFER_SIZE - 1);
    debug->Trace(out, "%s", g_qvbalTraceBuffer);
}

/* Prints nothing; returns the format. */
const char* QVBalDebugNoop(const char* format, ...)
{
    return format;
}

/* Forwards an assertion report to the debug service. */
void QVBalAssert(int level, const char* kind, const char* expression, const char* path, int line)
{
    const KrtDebugService* debug = QVBalDebugService();
    if (debug && debug->Assert)
        debug->Assert(level, kind, expression, path, line);
}

/* Reports that code that must not run did. */
void QVBalDebugNeverGetHere(void)
{
    QVBalAssert(QVBAL_ASSERT_LEVEL_NEVER, "ASSERTION_NEVER_GET_HERE", "NEVER_GET_HERE", __FILE__, __LINE__);
}

/* The platform's last error code, 0 without a debug service. */
int32_t QVBalGetLastError(void)
{
    const KrtDebugService* debug = QVBalDebugService();
    return debug && debug->GetLastError ? debug->GetLastError() : 0;
}

/* Sets the platform's last error code. */
void QVBalSetLastError(int32_t code)
{
    const KrtDebugService* debug = QVBalDebugService();
    if (debug && debug->SetLastError)
        debug->SetLastError(code);
}
