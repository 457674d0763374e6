// The module entry, the one symbol the module exports, and the entries of the higher layers
// that it hands the platform layer before the host can attach the module. The entry lives
// here rather than in the platform library because the module hides every symbol that comes
// from a static library.
#include "module/QVBalEntry.h"

#include "control/WebControlModule.h"
#include "network/RequestMgr/QVBRm.h"
#include "network/URILoader/URILoaderEntries.h"
#include "platform/QVBalModule.h"

// Registers the request manager's start and stop, the loader entries and the browser control's
// entries.
void QVBalRegisterModuleEntries()
{
    QVBalModuleEntries entries = {};
    entries.RmInit = QVBRmInit;
    entries.RmFinal = QVBRmFinal;
    entries.CreateURI = CreateURI;
    entries.CreateLoadGroup = CreateLoadGroup;
    entries.DestroyLoadGroup = DestroyLoadGroup;
    entries.CreateCookieStorage = CreateCookieStorage;
    entries.CreateIControl = CreateIControl;
    entries.DestroyIControl = DestroyIControl;
    entries.CreateRmLoadGroup = CreateRmLoadGroup;
    entries.DestroyRmLoadGroup = DestroyRmLoadGroup;
    entries.ControlCount = WebkitControlCount;
    entries.SetFontLanguage = SetFontLanguage;
    QVBalModuleSetEntries(&entries);
}

extern "C" __attribute__((visibility("default"))) WebkitDispatchFunction DllBaseInit(
    const KrtServiceTable* serviceTable, int32_t moduleId)
{
    QVBalRegisterModuleEntries();
    return QVBalModuleEntry(serviceTable, moduleId);
}
