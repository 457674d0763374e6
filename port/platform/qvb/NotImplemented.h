#pragma once

namespace WebCore {

// The not-yet-implemented log: off unless switched on.
void setNotImplementedLogEnabled(bool);
bool notImplementedLogEnabled();
// Writes "UNIMPLEMENTED: " with the source, line and operation to the log once per operation.
void logNotImplemented(bool& once, const char* file, int line, const char* function);

} // namespace WebCore

// Each use has its own once-flag, so an operation is logged on its first call only.
#define notImplemented()                                                                \
    do {                                                                                \
        static bool s_notImplementedOnce = false;                                       \
        WebCore::logNotImplemented(s_notImplementedOnce, __FILE__, __LINE__, __func__); \
    } while (0)
