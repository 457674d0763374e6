/*
 * The project's settings of the script engine, read after its packaged configuration: the
 * execution budget through the interrupt counter, and the date provider over the platform
 * clock and calendar. The functions are defined in engine/bindings.
 */
#ifndef QVB_DUKTAPE_CONFIG_H
#define QVB_DUKTAPE_CONFIG_H

#ifdef __cplusplus
extern "C" {
#endif

/* Whether the running script must stop: its budget is spent or scripts are out of memory. */
duk_bool_t qvbScriptShouldInterrupt(void* heapData);
/* Milliseconds since 1970-01-01 UTC from the platform clock. */
duk_double_t qvbScriptDateNow(void);
/* Seconds east of UTC of local time at `timeMs` (milliseconds since 1970-01-01 UTC). */
duk_int_t qvbScriptLocalOffset(duk_double_t timeMs);
/* Pushes the text of toLocaleString and its two siblings; 1 when it pushed one. */
duk_bool_t qvbScriptFormatLocaleDate(void* context, duk_int_t* parts, duk_int_t offset, duk_small_uint_t flags);

#ifdef __cplusplus
}
#endif

/* The engine is compiled as C++: script errors unwind native frames with exceptions, so the
 * destructors of binding code run, and a failed engine allocation (std::bad_alloc) inside a
 * binding becomes a script error instead of ending the process. */
#if defined(__cplusplus)
#include <exception>
#include <stdexcept>
#undef DUK_USE_CPP_EXCEPTIONS
#define DUK_USE_CPP_EXCEPTIONS
#endif

#define DUK_USE_INTERRUPT_COUNTER
#undef DUK_USE_EXEC_TIMEOUT_CHECK
#define DUK_USE_EXEC_TIMEOUT_CHECK(udata) qvbScriptShouldInterrupt(udata)
#undef DUK_USE_DATE_GET_NOW
#define DUK_USE_DATE_GET_NOW(ctx) qvbScriptDateNow()
#undef DUK_USE_DATE_GET_LOCAL_TZOFFSET
#define DUK_USE_DATE_GET_LOCAL_TZOFFSET(d) qvbScriptLocalOffset(d)
#undef DUK_USE_DATE_FORMAT_STRING
#define DUK_USE_DATE_FORMAT_STRING(ctx, parts, offset, flags) qvbScriptFormatLocaleDate((void*)(ctx), (parts), (offset), (flags))

#endif
