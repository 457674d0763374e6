#include "memory/WMMAssert.h"

#include "memory/WMMPlatform.h"

namespace WMM {

// Forwards a failed check to the platform's assertion report.
void reportAssertion(const char* expression, const char* file, int line)
{
    QVBalAssert(1, "ASSERTION_ASSERT", expression, file, line);
}

} // namespace WMM
