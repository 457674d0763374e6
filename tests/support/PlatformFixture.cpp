#include "tests/support/PlatformFixture.h"

#include "module/QVBalEntry.h"
#include "platform/QVBalEvent.h"
#include "platform/QVBalModule.h"
#include "platform/QVBalService.h"
#include "qvb/WebkitModuleInterface.h"

namespace qvbtest {

namespace {

    constexpr int32_t kTestModuleId = 7;

} // namespace

krtsim::PlatformSettings testPlatformSettings()
{
    krtsim::PlatformSettings settings;
    settings.virtualClock = true;
    settings.startSeconds = 3976214400u; // 2026-01-01 00:00:00 UTC
    settings.traceMask = 0xFFFFFFFFu;
    settings.traceToStderr = false;
    return settings;
}

static ModuleSession* s_currentSession = nullptr;

ModuleSession* ModuleSession::current() { return s_currentSession; }

ModuleSession::ModuleSession(krtsim::PlatformSettings settings, bool attach)
    : m_platform(std::make_unique<krtsim::Platform>(std::move(settings)))
    , m_previous(s_currentSession)
{
    s_currentSession = this;
    // The same entries as the module's own entry registers, so that attach starts the same layers.
    QVBalRegisterModuleEntries();
    QVBalModuleEntry(m_platform->table(), kTestModuleId);
    if (attach)
        this->attach();
}

ModuleSession::~ModuleSession()
{
    // Nothing of this platform may stay behind in the platform layer's module-wide state.
    if (m_attached)
        detach();
    else
        QVBalFlushEventQueue();
    QVBalSetServiceTable(nullptr, 0);
    QVBalModuleSetEntries(nullptr);
    s_currentSession = m_previous;
}

int32_t ModuleSession::attach()
{
    m_attached = true;
    return WebkitDispatchInternal(WEBKIT_DISPATCH_ATTACH);
}

int32_t ModuleSession::detach()
{
    m_attached = false;
    return WebkitDispatchInternal(WEBKIT_DISPATCH_DETACH);
}

} // namespace qvbtest
