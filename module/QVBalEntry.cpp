// The module entry: the one symbol the module exports. It lives here rather than in the
// platform library because the module hides every symbol that comes from a static library.
#include "platform/QVBalModule.h"

extern "C" __attribute__((visibility("default"))) WebkitDispatchFunction DllBaseInit(
    const KrtServiceTable* serviceTable, int32_t moduleId)
{
    return QVBalModuleEntry(serviceTable, moduleId);
}
