// The request-manager test environment over the simulated platform.
#include "tests/support/RmTestEnv.h"

#include "network/RequestMgr/QVBRmInternal.h"
#include "platform/QVBalEvent.h"
#include "platform/QVBalMemory.h"
#include "sim/Platform.h"
#include "sim/SimConnections.h"
#include "sim/SimNetworkGroups.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/PlatformFixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace rmtest {

namespace {

    // The constructor creates this account and ties the client to it, and dropConnection() cuts
    // it, so the three must use the same number.
    const int32_t kAccount = 1;

    qvbtest::LoopbackServer* server() { return qvbtest::sharedLoopbackServer(); }

    // The event is copied, so the list stays usable whatever becomes of the caller's object.
    void onClientEvent(int32_t, QVBRmClientEvent* event)
    {
        Env::current().clientEvents().push_back(*event);
    }

    void onHeaderCallback(int32_t, int32_t reqId, void*, int32_t status, int32_t, const char* header, int32_t length)
    {
        Env& env = Env::current();
        Received& r = env.received(reqId);
        r.order.push_back("header");
        r.status = status;
        // A null header is stored as empty text with length 0, whatever length came with it.
        r.header.assign(header ? header : "", header ? length : 0);
        ++r.headerCalls;
        // The hook runs last, so it sees the status and header of this call already recorded.
        if (env.onHeader)
            env.onHeader(reqId);
    }

    void onContentCallback(int32_t, int32_t reqId, void*, const unsigned char* data, int32_t length, int32_t last)
    {
        Env& env = Env::current();
        Received& r = env.received(reqId);
        r.order.push_back("content");
        // An empty piece adds nothing to the body, yet its length still goes into pieces and its
        // last flag still counts, so a stream may end with a piece of 0 bytes.
        if (data && length > 0)
            r.body.append(reinterpret_cast<const char*>(data), length);
        r.pieces.push_back(length);
        r.last = last != 0;
        if (env.onContent)
            env.onContent(reqId);
    }

    void onErrorCallback(int32_t, int32_t reqId, void*, uint8_t error)
    {
        Received& r = Env::current().received(reqId);
        r.order.push_back("error");
        // The byte is never negative, so even error 0 makes done() true; -1 remains the mark for
        // no error.
        r.errorCode = error;
    }

    void onPostProgress(int32_t, int32_t reqId, void*, int32_t posted, int32_t total)
    {
        Env::current().received(reqId).progress.emplace_back(posted, total);
    }

    int onPostDataCallback(void*, QVBRmRequestInfo* request, unsigned char** chunk, int32_t* length)
    {
        Env& env = Env::current();
        // Without a hook the answer is 0 and neither chunk nor length is touched.
        if (!env.onPostData)
            return 0;
        return env.onPostData(request, chunk, length);
    }

} // namespace

// Null when the platform carries no network services; the callers here test for that before using
// the result.
krtsim::SimConnections* connectionsOf(krtsim::Platform& platform)
{
    krtsim::NetworkServices* services = krtsim::NetworkServices::of(platform);
    return services ? services->connections.get() : nullptr;
}

struct Env::Impl {
    explicit Impl(const krtsim::PlatformSettings& settings)
        : session(settings, true)
        , platform(session.platform())
    {
    }
    // Must be declared before platform: members are initialised in this order, and the reference
    // is taken from the finished session.
    qvbtest::ModuleSession session;
    krtsim::Platform& platform;
};

Env* Env::s_current = nullptr;

Env::Env()
    : Env(Options {})
{
}

Env::Env(Options options)
{
    krtsim::PlatformSettings settings = qvbtest::testPlatformSettings();
    settings.virtualClock = !options.realClock;
    settings.traceEnabled = !options.quiet;
    // Only the presence of the variable is tested, so setting it to 0 turns the output on as well.
    if (std::getenv("QVB_RM_TRACE")) {
        settings.traceToStderr = true;
        settings.traceMask = 0xFFFFFFFFu;
    }
    m_impl = std::make_unique<Impl>(settings);
    // Set before the client is registered, because onClientEvent reaches the environment through
    // this pointer and would otherwise dereference null.
    s_current = this;
    QVBalEventCallbacks callbacks {};
    callbacks.rmEvent = QVBRmEventHandler;
    QVBalRegisterEventCallbacks(&callbacks);
    if (auto* connections = connectionsOf(m_impl->platform)) {
        connections->setAccount(kAccount, krtsim::SimConnections::httpProfile(0));
        connections->setConnectDelay(5);
    }
    m_client = QVBRmRegisterClient("Browser", onClientEvent);
    // A failed registration leaves m_client negative, which ready() reports to the test.
    if (m_client >= 0)
        QVBRmSetNetworkInfo(m_client, kAccount);
}

Env::~Env()
{
    // A test may have unregistered the client itself, so it is looked up first. This has to happen
    // while the session still exists.
    if (m_client >= 0 && QVBRmGetClient(m_client))
        QVBRmUnregisterClient(m_client);
    m_impl.reset();
    // Cleared last, so callbacks that arrive during the teardown above still find this object.
    s_current = nullptr;
}

Env& Env::current()
{
    return *s_current;
}

std::string Env::url(const std::string& path)
{
    qvbtest::LoopbackServer* s = server();
    return s ? s->url(path) : std::string();
}

namespace {

    qvbtest::LoggedRequest logged(size_t index)
    {
        auto requests = server()->requests();
        // An index past the end gives an empty record, so a test fails on its comparison instead
        // of reading outside the vector.
        return index < requests.size() ? requests[index] : qvbtest::LoggedRequest {};
    }

} // namespace

size_t Env::serverLogCount()
{
    return server()->requests().size();
}

std::string Env::serverLogHeaders(size_t index)
{
    return logged(index).headers;
}

std::string Env::serverLogMethod(size_t index)
{
    return logged(index).method;
}

std::string Env::serverLogBody(size_t index)
{
    return logged(index).body;
}

std::string Env::serverLogTarget(size_t index)
{
    return logged(index).target;
}

void Env::clearServerLog()
{
    server()->clearLog();
}

QVBRmCallbackSet Env::recordingCallbacks()
{
    QVBRmCallbackSet callbacks {};
    callbacks.headerCallback = onHeaderCallback;
    callbacks.contentCallback = onContentCallback;
    callbacks.errorCallback = onErrorCallback;
    callbacks.postProgressCallback = onPostProgress;
    callbacks.postDataCallback = onPostDataCallback;
    return callbacks;
}

// Works on a copy of info, so the caller's struct keeps its values. A missing method becomes GET,
// but priority -1 is set only when no info is given: a caller's own priority stands, 0 included.
int32_t Env::request(const std::string& url, QVBRmRequestInfo* info, QVBRmCallbackSet* callbacks, uint8_t* result)
{
    QVBRmRequestInfo request {};
    if (info)
        request = *info;
    else {
        request.method = QVB_RM_METHOD_GET;
        request.priority = -1;
    }
    if (!request.method)
        request.method = QVB_RM_METHOD_GET;
    request.reservedFlag = 1;
    request.szURL = const_cast<char*>(url.c_str());
    request.szMainDocURL = const_cast<char*>(url.c_str());
    QVBRmCallbackSet recording = recordingCallbacks();
    uint8_t out = 0;
    int32_t id = QVBRmRequestUrl(m_client, &request, this, callbacks ? callbacks : &recording, 0, &out);
    if (result)
        *result = out;
    // Creates the record of an accepted request even if no callback ever comes. An entry that a
    // callback already filled is left as it is.
    if (id > 0)
        m_received[id];
    return id;
}

Received& Env::fetch(const std::string& url, QVBRmRequestInfo* info)
{
    uint8_t result = 0;
    int32_t id = request(url, info, nullptr, &result);
    if (id <= 0) {
        // Static so that the returned reference outlives the call; the next refused fetch
        // overwrites it.
        static Received refused;
        refused = Received {};
        refused.errorCode = result;
        return refused;
    }
    // Waits for the entity to be gone as well as for the last callback, so the request manager has
    // let go of the request. A timeout is not reported, so callers check done() on the record.
    runUntil([&] { return m_received[id].done() && !QVBRmFindEntity(id); }, 20000);
    return m_received[id];
}

bool Env::runUntil(const std::function<bool()>& condition, int maxMilliseconds)
{
    return m_impl->platform.runUntil(condition, static_cast<uint64_t>(maxMilliseconds));
}

void Env::runFor(int milliseconds)
{
    m_impl->platform.windowManager().runFor(static_cast<uint64_t>(milliseconds));
}

bool Env::idle() const
{
    return gQVBRm.queuedCount == 0;
}

void Env::setConnectDelay(int32_t ms)
{
    if (auto* connections = connectionsOf(m_impl->platform))
        connections->setConnectDelay(ms);
}

krtsim::SimConnections* Env::connections()
{
    return connectionsOf(m_impl->platform);
}

void Env::dropConnection(int32_t platformError)
{
    if (auto* connections = connectionsOf(m_impl->platform))
        connections->dropConnection(kAccount, platformError);
}

void Env::writeFile(const std::string& path, const std::string& contents)
{
    // The leading slash is cut because joining an absolute path would discard the root:
    // "/User/a.txt" becomes "User/a.txt" below it. The path must not be empty, since substr(1)
    // would throw.
    std::filesystem::path file = std::filesystem::path(m_impl->platform.root()) / path.substr(1);
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out << contents;
}

} // namespace rmtest
