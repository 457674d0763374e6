/*
 * Builds a page whose main frame loads through real network code against a loopback server, and
 * takes it apart again. The constructor brings up the platform session first, then timers,
 * allocator, account, request-manager client and cookies, and creates the bridge and frame last
 * because they draw on these. After load() hands a request to the frame's loader, runUntil()
 * drives the platform loop that carries it. The server is shared by all environments in the
 * process, and fetchCount() searches its request log.
 */
#include "tests/bridge/BridgeTestEnv.h"

#include "engine/dom/Document.h"
#include "engine/loader/Cache.h"
#include "engine/loader/FrameLoader.h"
#include "engine/page/Frame.h"
#include "engine/page/Page.h"
#include "memory/Allocator.h"
#include "network/Bridge/ResourceLoader/TransactionManager.h"
#include "network/Cookie/QVBCookie.h"
#include "network/RequestMgr/QVBRm.h"
#include "platform/QVBalEvent.h"
#include "port/platform/qvb/SharedTimerQvb.h"
#include "sim/SimConnections.h"
#include "sim/SimNetworkGroups.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace WebCore;

namespace bridgetest {

static const int32_t kAccount = 1;

qvbtest::LoopbackServer& BridgeEnv::server()
{
    // The lambda runs once, on first use, and the object is never deleted; the exit handler only
    // stops it. By then the pointer is set, so the handler's own call to server() just reads it.
    static qvbtest::LoopbackServer* s = [] {
        auto* started = new qvbtest::LoopbackServer();
        started->start();
        std::atexit([] { server().stop(); });
        return started;
    }();
    return *s;
}

size_t BridgeEnv::fetchCount(const std::string& target)
{
    size_t count = 0;
    for (const auto& request : server().requests())
        count += request.target == target;
    return count;
}

BridgeEnv::BridgeEnv()
    : mainClient(log, unused)
{
    krtsim::PlatformSettings settings = qvbtest::testPlatformSettings();
    session = std::make_unique<qvbtest::ModuleSession>(settings, true);
    // Engine timers run on the port's shared timer inside the platform loop.
    WebCore::SharedTimerQvb::install();
    // The bridge's records come from the memory manager's instances.
    WMM::IWMMNotifier* notifiers[WMM::WMM_NOTIFIER_COUNT] = {};
    WMM::Allocator::create(nullptr, notifiers, 0);
    QVBalEventCallbacks callbacks {};
    callbacks.rmEvent = QVBRmEventHandler;
    QVBalRegisterEventCallbacks(&callbacks);
    if (auto* services = krtsim::NetworkServices::of(session->platform())) {
        services->connections->setAccount(kAccount, krtsim::SimConnections::httpProfile(0));
        services->connections->setConnectDelay(5);
    }
    control.client = QVBRmRegisterClient("Browser", nullptr);
    // A failed registration leaves the client negative: network info and cookies are skipped, the
    // page is still built, and ready() returns false.
    if (control.client >= 0) {
        QVBRmSetNetworkInfo(control.client, kAccount);
        cookies = QVBInitCookie("/User/Br/QVB/Bridge", nullptr);
        QVBRmSetCookieHandle(control.client, cookies);
    }
    // Each round fetches afresh rather than from the engine's memory cache.
    cache()->evictAllUnused();
    // The vector owns the child bridges. The raw pointer stays good when the vector grows, because
    // only the unique_ptr moves.
    mainClient.makeChildBridge = [this] {
        bridges.push_back(std::make_unique<WebKitBridge>(&control));
        return bridges.back().get();
    };
    bridges.push_back(std::make_unique<WebKitBridge>(&control));
    page = new Page(&clients, &clients, &clients, &clients, &clients);
    RefPtr<Frame> frame = Frame::create(page, nullptr, &mainClient, bridges.back().get());
    mainFrame = frame.get();
    mainClient.frame = mainFrame;
}

BridgeEnv::~BridgeEnv()
{
    delete page;
    // The bridges go after their frames; whatever still runs is cancelled with them.
    bridges.clear();
    cache()->evictAllUnused();
    TransactionManager::releaseInstance();
    // The client goes before the cookie store it was given, and the session last, after everything
    // that runs on its platform.
    if (control.client >= 0)
        QVBRmUnregisterClient(control.client);
    if (cookies)
        QVBExitCookie(cookies);
    if (WMM::Allocator::exists())
        WMM::Allocator::destroy();
    WebCore::SharedTimerQvb::uninstall();
    session.reset();
}

void BridgeEnv::load(const std::string& url) { load(ResourceRequest(KURL(String::fromUTF8(url.c_str())))); }

void BridgeEnv::load(const ResourceRequest& request) { mainFrame->loader()->load(request); }

bool BridgeEnv::runUntil(const std::function<bool()>& condition, int maxMilliseconds)
{
    // Each round runs 1 ms, checks, then runs 4 ms more, so checks fall at 1, 6, 11 ms and so on.
    // A limit of 12 takes three rounds, 15 ms in all, before the final check.
    for (int elapsed = 0; elapsed < maxMilliseconds; elapsed += 5) {
        session->platform().windowManager().runFor(1);
        if (condition())
            return true;
        session->platform().windowManager().runFor(4);
    }
    return condition();
}

bool BridgeEnv::runUntilLoaded(int maxMilliseconds)
{
    return runUntil([this] { return mainFrame->loader()->isComplete() && !mainFrame->loader()->isLoading(); }, maxMilliseconds);
}

void BridgeEnv::runFor(int milliseconds)
{
    runUntil([] { return false; }, milliseconds);
}

Document* BridgeEnv::document() const { return mainFrame->document(); }

void BridgeEnv::writeFile(const std::string& path, const std::string& contents)
{
    // The leading slash is dropped because joining an absolute path would discard the sandbox
    // root. An empty path makes substr(1) throw.
    std::filesystem::path file = std::filesystem::path(session->platform().root()) / path.substr(1);
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out << contents;
}

} // namespace bridgetest
