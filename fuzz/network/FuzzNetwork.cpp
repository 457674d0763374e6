// The network fuzz targets' session and its scripted HTTP stack.
#include "fuzz/network/FuzzNetwork.h"

#include "network/Authentication/QVBAuth.h"
#include "network/RequestMgr/QVBRmEntity.h"
#include "platform/QVBalEvent.h"
#include "sim/Platform.h"
#include "sim/SimConnections.h"
#include "sim/SimNetworkGroups.h"
#include "tests/support/PlatformFixture.h"

#include <filesystem>
#include <fstream>

namespace netfuzz {

namespace {

    const int32_t kDirectAccount = 1;
    const int32_t kProxiedAccount = 2;
    const char kAuthDirectory[] = "/User/Br/QVB/Auth";

    qvbtest::ModuleSession* s_module = nullptr;

    krtsim::Platform& platform()
    {
        return s_module->platform();
    }

    Transaction* findTransaction(int32_t id)
    {
        for (Transaction& t : Session::get().transactions()) {
            if (t.id == id)
                return &t;
        }
        return nullptr;
    }

    int32_t stackSend(const char* url, int32_t, const char* header, const uint8_t*, int32_t, KrtHandle, int32_t,
        const KrtHttpCallbacks* callbacks, void* user)
    {
        static int32_t next = 1;
        Transaction t;
        t.id = next++;
        t.url = url ? url : "";
        t.header = header ? header : "";
        t.callbacks = *callbacks;
        t.user = user;
        Session::get().transactions().push_back(t);
        return t.id;
    }

    int32_t stackAddChunk(int32_t transaction, const uint8_t*, int32_t)
    {
        Transaction* t = findTransaction(transaction);
        return t && !t->closed;
    }

    // An aborted transaction gets no indication but `closed`, made later from the loop.
    int32_t stackAbort(int32_t transaction)
    {
        Transaction* t = findTransaction(transaction);
        if (!t || t->closed)
            return 0;
        t->closed = true;
        return 1;
    }

    int32_t stackPause(int32_t transaction, int32_t)
    {
        return findTransaction(transaction) != nullptr;
    }

    int32_t stackCloseConnection(int32_t, KrtHandle)
    {
        return 1;
    }

    int32_t stackSetClientCertificate(int32_t transaction, int32_t)
    {
        return findTransaction(transaction) != nullptr;
    }

    const KrtHttpService s_scriptedStack
        = { stackSend, stackAddChunk, stackAbort, stackPause, stackPause, stackCloseConnection, stackSetClientCertificate };

    void pauseOnce(Outcome& o, int32_t hClient, int32_t reqId)
    {
        if (o.paused || !QVBRmPauseReq(hClient, reqId, 2))
            return;
        o.paused = reqId;
    }

    void onHeader(int32_t hClient, int32_t reqId, void*, int32_t, int32_t, const char* header, int32_t length)
    {
        Outcome& o = Session::get().outcome();
        ++o.headers;
        o.header.assign(header ? header : "", header && length > 0 ? static_cast<size_t>(length) : 0);
        if (o.pauseInHeader)
            pauseOnce(o, hClient, reqId);
    }

    void onContent(int32_t hClient, int32_t reqId, void*, const unsigned char* data, int32_t length, int32_t last)
    {
        Outcome& o = Session::get().outcome();
        if (data && length > 0)
            o.body.append(reinterpret_cast<const char*>(data), static_cast<size_t>(length));
        o.last = last != 0;
        if (o.pauseInContent && !last)
            pauseOnce(o, hClient, reqId);
    }

    void onError(int32_t, int32_t, void*, uint8_t error)
    {
        Session::get().outcome().error = error;
    }

    void onAuth(int32_t, int32_t, void*, int32_t, int32_t, const char*, const char*, const QVBAuthInfo* info,
        QVBRmPasswordContinuation answer)
    {
        // Reads what the challenge gave, so that a bad pointer shows.
        volatile size_t seen = (info && info->key ? std::char_traits<char>::length(info->key) : 0)
            + (info && info->realm ? std::char_traits<char>::length(info->realm) : 0);
        (void)seen;
        Session::get().outcome().answer = answer;
    }

    void onClientEvent(int32_t, QVBRmClientEvent*) { }

} // namespace

Session& Session::get()
{
    static Session* session = new Session();
    return *session;
}

Session::Session()
{
    krtsim::PlatformSettings settings = qvbtest::testPlatformSettings();
    settings.traceEnabled = false;
    settings.traceMask = 0;
    s_module = new qvbtest::ModuleSession(settings, true);
    QVBalEventCallbacks callbacks {};
    callbacks.rmEvent = QVBRmEventHandler;
    QVBalRegisterEventCallbacks(&callbacks);
    if (krtsim::NetworkServices* services = krtsim::NetworkServices::of(platform())) {
        services->connections->setAccount(kDirectAccount, krtsim::SimConnections::httpProfile(0));
        services->connections->setAccount(kProxiedAccount, krtsim::SimConnections::httpProfile(0, "proxy.test:8080"));
        services->connections->setConnectDelay(1);
    }
    platform().setGroup(KRT_GROUP_HTTP, &s_scriptedStack);
    m_direct = QVBRmRegisterClient("Browser", onClientEvent);
    QVBRmSetNetworkInfo(m_direct, kDirectAccount);
    m_proxied = QVBRmRegisterClient("Proxied", onClientEvent);
    QVBRmSetNetworkInfo(m_proxied, kProxiedAccount);
}

int32_t Session::request(int32_t client, const std::string& url, uint8_t cacheMode, const std::string& header)
{
    m_outcome = Outcome {};
    QVBRmRequestInfo info {};
    info.method = QVB_RM_METHOD_GET;
    info.priority = -1;
    info.reservedFlag = 1;
    info.cacheMode = cacheMode;
    info.szURL = const_cast<char*>(url.c_str());
    info.szMainDocURL = const_cast<char*>(url.c_str());
    if (!header.empty())
        info.szHeader = const_cast<char*>(header.c_str());
    QVBRmCallbackSet callbacks {};
    callbacks.headerCallback = onHeader;
    callbacks.contentCallback = onContent;
    callbacks.errorCallback = onError;
    callbacks.authCallback = onAuth;
    uint8_t result = 0;
    int32_t reqId = QVBRmRequestUrl(client, &info, nullptr, &callbacks, 0, &result);
    if (reqId <= 0)
        return -1;
    platform().runUntil([&] { return m_outcome.done() || open(); }, 5000);
    return reqId;
}

bool Session::answerChallenge(int32_t client, int32_t reqId, const char* userId, const char* password)
{
    QVBRmPasswordContinuation answer = m_outcome.answer;
    if (!answer)
        return false;
    m_outcome.answer = nullptr;
    answer(client, reqId, 0, userId, password);
    run(50);
    return true;
}

Transaction* Session::open()
{
    for (auto it = m_transactions.rbegin(); it != m_transactions.rend(); ++it) {
        if (!it->closed)
            return &*it;
    }
    return nullptr;
}

void Session::reportClosed()
{
    // `closed` may lead the module to start another transaction: index, never iterate.
    for (size_t i = 0; i < m_transactions.size(); ++i) {
        if (!m_transactions[i].closed || m_transactions[i].reported)
            continue;
        m_transactions[i].reported = true;
        Transaction t = m_transactions[i];
        if (t.callbacks.closed)
            t.callbacks.closed(t.id, t.user);
    }
    size_t kept = 0;
    for (size_t i = 0; i < m_transactions.size(); ++i) {
        if (!m_transactions[i].reported)
            m_transactions[kept++] = m_transactions[i];
    }
    m_transactions.resize(kept);
}

void Session::respond(int32_t id, int32_t httpStatus, const std::string& header, const std::string* body)
{
    Transaction* t = findTransaction(id);
    if (!t || t->closed)
        return;
    Transaction copy = *t;
    if (!body)
        copy.callbacks.response(copy.id, stackStatus(httpStatus), header.c_str(), nullptr, 0, copy.user);
    else {
        copy.callbacks.response(copy.id, stackStatus(httpStatus), header.c_str(),
            body->empty() ? nullptr : reinterpret_cast<const uint8_t*>(body->data()), static_cast<int32_t>(body->size()),
            copy.user);
        if (Transaction* still = findTransaction(copy.id))
            still->closed = true;
    }
    reportClosed();
    platform().runPending();
}

void Session::chunk(int32_t id, const std::string& data)
{
    Transaction* t = findTransaction(id);
    if (!t || t->closed || data.empty())
        return;
    Transaction copy = *t;
    copy.callbacks.chunk(copy.id, reinterpret_cast<const uint8_t*>(data.data()), static_cast<int32_t>(data.size()),
        copy.user);
    reportClosed();
    platform().runPending();
}

void Session::endChunks(int32_t id)
{
    Transaction* t = findTransaction(id);
    if (!t || t->closed)
        return;
    Transaction copy = *t;
    copy.callbacks.chunk(copy.id, nullptr, 0, copy.user);
    if (Transaction* still = findTransaction(copy.id))
        still->closed = true;
    reportClosed();
    platform().runPending();
}

void Session::abort(int32_t id, int32_t error)
{
    Transaction* t = findTransaction(id);
    if (!t || t->closed)
        return;
    Transaction copy = *t;
    copy.callbacks.abort(copy.id, error, copy.user);
    if (Transaction* still = findTransaction(copy.id))
        still->closed = true;
    reportClosed();
    platform().runPending();
}

void Session::resume(int32_t client)
{
    int32_t reqId = m_outcome.paused;
    if (!reqId)
        return;
    m_outcome.paused = 0;
    m_outcome.pauseInHeader = m_outcome.pauseInContent = false;
    if (QVBRmFindEntity(reqId))
        QVBRmResumeReq(client, reqId, 2);
    run(50);
}

void Session::run(int milliseconds)
{
    platform().runUntil(
        [&] {
            reportClosed();
            return false;
        },
        static_cast<uint64_t>(milliseconds));
}

void Session::settle(int32_t client, int32_t reqId)
{
    if (reqId > 0 && QVBRmFindEntity(reqId))
        QVBRmRequestStop(client, reqId);
    for (int round = 0; round < 8 && !m_transactions.empty(); ++round) {
        for (size_t i = 0; i < m_transactions.size(); ++i) {
            if (!m_transactions[i].closed)
                abort(m_transactions[i].id, KRT_HTTP_ERROR_CANCELLED);
        }
        reportClosed();
        run(100);
    }
    QVBRmRequestStopAll(client);
    run(100);
    reportClosed();
}

void Session::resetAuth()
{
    QVBAuthExit();
    removeTree(kAuthDirectory);
    QVBAuthInit();
}

void Session::writeFile(const std::string& path, const std::string& bytes)
{
    std::filesystem::path file = std::filesystem::path(platform().root()) / path.substr(1);
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void Session::removeTree(const std::string& path)
{
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::path(platform().root()) / path.substr(1), ignored);
}

std::vector<std::string> splitParts(const uint8_t* data, size_t size, size_t count)
{
    std::vector<std::string> parts(count);
    size_t part = 0;
    for (size_t i = 0; i < size; ++i) {
        if (!data[i] && part + 1 < count) {
            ++part;
            continue;
        }
        parts[part].push_back(static_cast<char>(data[i]));
    }
    return parts;
}

int32_t stackStatus(int32_t httpStatus)
{
    if (httpStatus >= 100 && httpStatus <= 115)
        return 0x10 + httpStatus - 100;
    if (httpStatus >= 200 && httpStatus <= 215)
        return 0x20 + httpStatus - 200;
    if (httpStatus >= 300 && httpStatus <= 315)
        return 0x30 + httpStatus - 300;
    if (httpStatus >= 400 && httpStatus <= 431)
        return 0x40 + httpStatus - 400;
    if (httpStatus >= 500 && httpStatus <= 515)
        return 0x60 + httpStatus - 500;
    if (httpStatus >= 300 && httpStatus < 400)
        return 0x30;
    if (httpStatus >= 400 && httpStatus < 500)
        return 0x40;
    if (httpStatus >= 500)
        return 0x60;
    return 0x20;
}

} // namespace netfuzz
