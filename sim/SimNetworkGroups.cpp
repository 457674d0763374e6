// Installs the network groups: configuration files (17), power (23), media (65), connection
// manager (69), HTTP stack (73), WSP stack (77) and inflate (153). The HTTP and WSP stacks do
// their I/O in a poller of the window-manager loop.
#include "sim/SimNetworkGroups.h"
#include "sim/Platform.h"
#include "sim/SimConfigFiles.h"
#include "sim/SimConnections.h"
#include "sim/SimHttpStack.h"
#include "sim/SimWspStack.h"

#include "krt/KrtDebugService.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <set>

namespace krtsim {

namespace {

    // One delayed action, handed to its timer as the callback parameter. The record is listed in
    // `pending`, which points at `m_scheduled`, from its creation until just before it is freed,
    // so the owner can still find the ones that have not run.
    struct ScheduledAction {
        std::function<void()> action;
        WindowManager* windowManager;
        std::set<void*>* pending;
    };

    // Ends one scheduled action when its timer fires. The action is moved out and the record
    // unlisted and freed before the call, and the action comes last, so it may schedule another
    // one or tear things down without this function touching freed memory afterwards.
    void runScheduled(KrtHandle timer, void* param)
    {
        auto* scheduled = static_cast<ScheduledAction*>(param);
        WindowManager* windowManager = scheduled->windowManager;
        std::function<void()> action = std::move(scheduled->action);
        scheduled->pending->erase(scheduled);
        delete scheduled;
        windowManager->destroyTimer(timer);
        action();
    }

    // The debug group with the user-agent slot filled in: a copy of the core table.
    KrtDebugService s_debugWithUserAgent;

    // Writes the user agent as a terminated string, cut to fit: with size 4 the text "Mozilla"
    // gives "Moz". With no live Platform or no services installed the result is the empty string,
    // while a null buffer or a size below 1 leaves memory alone.
    void debugUserAgent(char* buffer, int32_t size)
    {
        if (!buffer || size <= 0)
            return;
        NetworkServices* services = Platform::current() ? NetworkServices::of(*Platform::current()) : nullptr;
        std::string text = services ? services->userAgent : std::string();
        size_t length = std::min(text.size(), static_cast<size_t>(size - 1));
        memcpy(buffer, text.data(), length);
        buffer[length] = 0;
    }

} // namespace

// Builds the objects in order of dependence: connections first, because the HTTP hook asks it for
// profiles, then HTTP, then WSP on top of HTTP. The poller is added last, when everything it calls
// exists.
NetworkServices::NetworkServices(Platform& platform)
    : m_platform(platform)
{
    DebugService& debug = platform.debug();
    WindowManager& windowManager = platform.windowManager();
    connections = std::make_unique<SimConnections>(SimConnections::Hooks {
        [&windowManager](const std::string& handler, uint16_t code, int32_t error, int32_t value, int32_t word) {
            // The connection's error travels in the `sender` field, its value in `param`. The
            // handler is looked up by name at each event, and the event is dropped when no handler
            // of that name exists.
            KrtWmEvent event {};
            event.code = code;
            event.receiver = windowManager.handlerByName(handler);
            event.sender = error;
            event.param = value;
            event.word = word;
            if (event.receiver != KRT_INVALID_HANDLE)
                windowManager.sendEvent(event);
        },
        [&debug](int32_t error) { debug.lastError = error; },
        [this, &windowManager](int32_t delayMs, std::function<void()> action) {
            // Delays run on a one-shot record per action, with negative delays treated as 0. If
            // the timer cannot be created or started, the action runs at once inside this call
            // instead of being lost, so the caller must be ready for that.
            KrtHandle timer = windowManager.createTimer("SimConnections");
            auto* scheduled = new ScheduledAction { std::move(action), &windowManager, &m_scheduled };
            m_scheduled.insert(scheduled);
            if (timer == KRT_INVALID_HANDLE
                || !windowManager.startTimer(timer, static_cast<uint32_t>(std::max(0, delayMs)), runScheduled, scheduled)) {
                // Same order as in runScheduled: take the action, drop the record and timer, then
                // call.
                std::function<void()> now = std::move(scheduled->action);
                m_scheduled.erase(scheduled);
                delete scheduled;
                if (timer != KRT_INVALID_HANDLE)
                    windowManager.destroyTimer(timer);
                now();
            }
        } });
    // The HTTP hook keeps this plain pointer, so the connections object has to outlive the HTTP
    // stack.
    SimConnections* manager = connections.get();
    http = std::make_unique<SimHttpStack>(SimHttpStack::Hooks {
        [manager](KrtHandle protocol, KrtConnectionProfile& profile) { return manager->profileOf(protocol, profile); },
        [&debug](int32_t error) { debug.lastError = error; } });
    wsp = std::make_unique<SimWspStack>(*http);
    std::string folder = platform.root() + "/System/Config";
    // The error code overload keeps a failed creation from throwing; construction carries on
    // either way.
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    config = std::make_unique<SimConfigFiles>(folder);

    SimConnections::setCurrent(connections.get());
    SimHttpStack::setCurrent(http.get());
    SimWspStack::setCurrent(wsp.get());
    SimConfigFiles::setCurrent(config.get());

    SimHttpStack* stack = http.get();
    SimWspStack* session = wsp.get();
    m_poller = windowManager.addPoller(
        [stack, session](int maxWaitMs) {
            // The session runs before the sockets are collected, so what it asks of the HTTP stack
            // counts in this round, and again after the stack has worked, so it sees the results
            // without waiting for the next one.
            session->process();
            std::vector<pollfd> fds;
            stack->collectPollFds(fds);
            // A negative timeout means no deadline and becomes the loop's limit. With a limit of
            // 20 ms, a stack timeout of 500 or -1 waits 20, one of 5 waits 5, and a session
            // timeout of 0 makes it 0 whatever the stack says.
            int wait = stack->timeoutMs();
            if (session->timeoutMs() == 0)
                wait = 0;
            if (wait < 0 || wait > maxWaitMs)
                wait = maxWaitMs;
            // With no socket to watch (a name being resolved) the wait is plain sleep.
            if (!fds.empty() || wait > 0)
                poll(fds.empty() ? nullptr : fds.data(), fds.size(), wait);
            stack->process(fds);
            session->process();
        },
        [stack, session] { return stack->busy() || session->busy(); });
}

NetworkServices::~NetworkServices()
{
    // The poller holds plain pointers to both stacks, so it must go before they do.
    m_platform.windowManager().removePoller(m_poller);
    for (void* scheduled : m_scheduled)
        delete static_cast<ScheduledAction*>(scheduled);
    for (int group : { KRT_GROUP_CONFIG, KRT_GROUP_POWER, KRT_GROUP_MEDIA, KRT_GROUP_PROTO, KRT_GROUP_HTTP, KRT_GROUP_WSP,
             KRT_GROUP_ZLIB })
        m_platform.setGroup(group, nullptr);
    // Users go before what they use: WSP refers to HTTP, and HTTP's hook to the connections.
    wsp.reset();
    http.reset();
    connections.reset();
    config.reset();
}

NetworkServices* NetworkServices::of(Platform& platform) { return platform.find<NetworkServices>(); }

void installNetworkGroups(Platform& platform)
{
    platform.emplace<NetworkServices>(platform);
    // The core table is only reachable as const, so the slot is set in a static copy, which stays
    // valid as long as the program runs. Without a debug group this step is skipped.
    if (auto* debug = static_cast<const KrtDebugService*>(platform.group(KRT_GROUP_DEBUG))) {
        s_debugWithUserAgent = *debug;
        s_debugWithUserAgent.GetUserAgent = debugUserAgent;
        platform.setGroup(KRT_GROUP_DEBUG, &s_debugWithUserAgent);
    }
    platform.setGroup(KRT_GROUP_CONFIG, SimConfigFiles::serviceTable());
    platform.setGroup(KRT_GROUP_ZLIB, SimConfigFiles::zlibTable());
    platform.setGroup(KRT_GROUP_POWER, SimConnections::powerTable());
    platform.setGroup(KRT_GROUP_MEDIA, SimConnections::mediaTable());
    platform.setGroup(KRT_GROUP_PROTO, SimConnections::protoTable());
    platform.setGroup(KRT_GROUP_HTTP, SimHttpStack::serviceTable());
    platform.setGroup(KRT_GROUP_WSP, SimWspStack::serviceTable());
}

} // namespace krtsim
