/*
 * Holds the log switch and writes the messages behind the notImplemented() macro.
 */
#include "port/platform/qvb/NotImplemented.h"

#include "platform/QVBalDebug.h"

namespace WebCore {

static bool s_notImplementedLogEnabled = false;

void setNotImplementedLogEnabled(bool enabled) { s_notImplementedLogEnabled = enabled; }

bool notImplementedLogEnabled() { return s_notImplementedLogEnabled; }

void logNotImplemented(bool& once, const char* file, int line, const char* function)
{
    if (once)
        return;
    // Set even while the log is off, so a call made before switching it on is not logged later.
    once = true;
    if (s_notImplementedLogEnabled)
        QVBalDebug(QVBAL_TRACE_DEBUG, "UNIMPLEMENTED: %s(%d) : %s\n", file, line, function);
}

} // namespace WebCore
