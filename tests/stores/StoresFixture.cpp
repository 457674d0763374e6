// The store tests' fixture.
#include "tests/stores/StoresFixture.h"

#include "network/Cache/QVBStoreFile.h"
#include "network/RequestMgr/QVBRmEntity.h"
#include "platform/QVBalMemory.h"
#include "sim/Platform.h"
#include "sim/SimHttpStack.h"

#include <cstdlib>
#include <strings.h>

namespace storestest {

const char kCacheDirectory[] = "/User/Br/QVB/TestData/Cache";
const char kCookieDirectory[] = "/User/Br/QVB/TestData/Cookie";

StoresTest* StoresTest::s_current = nullptr;

// Builds the environment first, because ASSERT_TRUE leaves this function at once when it is not
// ready, and then neither s_current nor the aliases are set.
void StoresTest::SetUp()
{
    m_env = std::make_unique<rmtest::Env>();
    ASSERT_TRUE(m_env->ready());
    s_current = this;
    // The aliases send every listed name to the local server while the request still carries its
    // own host name. Tests can so tell hosts apart, such as "example.test" from "badexample.test",
    // which merely ends in the same letters.
    if (krtsim::SimHttpStack* http = krtsim::SimHttpStack::current()) {
        for (const char* host : { "a.example.test", "a.example.test.", "b.example.test", "example.test", "badexample.test",
                 "other.test", "shop.example.co.uk",
                 "www.example.co.uk", "www.other.co.uk", "m.quintari.com", "m.quintari.com.evil.test", "mquintari.com" })
            http->addHostAlias(host, "127.0.0.1");
    }
}

// Both stores are closed before m_env goes, since closing them needs its client. s_current is
// cleared last, so an onAuth call during the environment's teardown would still find its fixture.
void StoresTest::TearDown()
{
    closeCache();
    closeCookies();
    m_env.reset();
    s_current = nullptr;
}

// The client gets the handle only after the cache is loaded. When QVBInitCache returns null, the
// client's handle stays as it was and the caller sees the null.
QVBCacheContext* StoresTest::openCache(const QVBCacheConfig* config)
{
    cache = QVBInitCache(kCacheDirectory, config);
    if (cache) {
        QVBLoadCache(cache);
        QVBRmSetCacheHandle(m_env->client(), cache);
    }
    return cache;
}

void StoresTest::closeCache()
{
    if (!cache)
        return;
    // The client must let go of the context before QVBExitCache ends it, or it would keep a stale
    // pointer. Clearing the member afterwards lets a test close the cache itself and TearDown()
    // call this again.
    QVBRmSetCacheHandle(m_env->client(), nullptr);
    QVBExitCache(cache);
    cache = nullptr;
}

QVBCookieContext* StoresTest::openCookies()
{
    cookies = QVBInitCookie(kCookieDirectory, nullptr);
    QVBRmSetCookieHandle(m_env->client(), cookies);
    return cookies;
}

void StoresTest::closeCookies()
{
    if (!cookies)
        return;
    QVBRmSetCookieHandle(m_env->client(), nullptr);
    QVBExitCookie(cookies);
    cookies = nullptr;
}

int StoresTest::port()
{
    std::string base = rmtest::Env::url("/");
    size_t colon = base.rfind(':');
    return std::atoi(base.c_str() + colon + 1);
}

std::string StoresTest::url(const std::string& path, const std::string& host)
{
    return "http://" + (host.empty() ? std::string("127.0.0.1") : host) + ":" + std::to_string(port()) + path;
}

// Only records the question, and fetch() answers it later from its wait loop. The callback is
// static, so it reaches the test through s_current. Each question goes into two lists: m_pending,
// which fetch() empties, and questions, which stays for the test's checks.
void StoresTest::onAuth(int32_t, int32_t reqId, void*, int32_t flags, int32_t, const char* userId,
    const char* password, const QVBAuthInfo* info, QVBRmPasswordContinuation)
{
    AuthQuestion q;
    q.reqId = reqId;
    q.flags = flags;
    q.userId = userId ? userId : "";
    // Kept apart from the text, because a null password and an empty one both become "" in the
    // copy.
    q.offeredPassword = password != nullptr;
    q.password = password ? password : "";
    q.digest = info && info->digest;
    q.key = info && info->key ? info->key : "";
    q.realm = info && info->realm ? info->realm : "";
    s_current->m_pending.push_back(q);
    s_current->questions.push_back(q);
}

rmtest::Received& StoresTest::fetch(
    const std::string& target, uint8_t cacheMode, const std::string& header, uint8_t method, const std::string& body)
{
    QVBRmRequestInfo info {};
    info.method = method;
    info.priority = -1;
    info.cacheMode = cacheMode;
    // The request info takes writable pointers, so header and body are copied. The copies live
    // until fetch() returns, which covers the whole wait below.
    std::string headerCopy = header;
    std::string bodyCopy = body;
    info.szHeader = headerCopy.empty() ? nullptr : headerCopy.data();
    if (method == QVB_RM_METHOD_POST) {
        info.pPostData = reinterpret_cast<unsigned char*>(bodyCopy.data());
        info.totalPostLength = static_cast<int32_t>(bodyCopy.size());
        // Equal to the total, which marks the whole body as present from the start.
        info.postDataReceivedLength = info.totalPostLength;
    }
    QVBRmCallbackSet callbacks = rmtest::Env::recordingCallbacks();
    callbacks.authCallback = onAuth;
    uint8_t result = 0;
    int32_t id = m_env->request(target, &info, &callbacks, &result);
    // Static because a reference to it is returned. The next refused fetch overwrites it.
    static rmtest::Received refused;
    if (id <= 0) {
        refused = rmtest::Received {};
        refused.errorCode = result;
        return refused;
    }
    m_env->runUntil(
        [&] {
            while (!m_pending.empty()) {
                AuthQuestion q = m_pending.front();
                // The question is copied and removed before it is answered, so the queue is
                // already consistent if the answer leads to another onAuth().
                m_pending.erase(m_pending.begin());
                AuthAnswer a = answerer ? answerer(q) : AuthAnswer { true, "", "" };
                QVBGetPasswdCallback(m_env->client(), q.reqId, a.cancel, a.cancel ? nullptr : a.userId.c_str(),
                    a.cancel ? nullptr : a.password.c_str());
            }
            // Waits for both the recorded end and the removal of the request's entity, so the next
            // step of a test does not meet a request still being wound up. If the limit passes
            // first, the record is returned as it stands.
            return m_env->received(id).done() && !QVBRmFindEntity(id);
        },
        20000);
    return m_env->received(id);
}

std::string StoresTest::loggedHeader(size_t index, const std::string& name)
{
    std::string headers = rmtest::Env::serverLogHeaders(index);
    size_t at = 0;
    while (at < headers.size()) {
        size_t end = headers.find("\r\n", at);
        if (end == std::string::npos)
            end = headers.size();
        std::string line = headers.substr(at, end - at);
        size_t colon = line.find(':');
        // The colon must sit right where the name ends, so "Cookie" (6) does not match "Cookie2:
        // x", whose colon is at 7.
        if (colon != std::string::npos && colon == name.size()
            && strncasecmp(line.c_str(), name.c_str(), name.size()) == 0) {
            size_t value = line.find_first_not_of(' ', colon + 1);
            return value == std::string::npos ? std::string() : line.substr(value);
        }
        // Skips the two characters of the line end. After a last line without one, this lands past
        // the end and stops the loop.
        at = end + 2;
    }
    return "";
}

bool StoresTest::tracesContain(const std::string& text)
{
    for (const krtsim::TraceLine& line : krtsim::Platform::current()->debug().traces()) {
        if (line.text.find(text) != std::string::npos)
            return true;
    }
    return false;
}

std::string StoresTest::readPlatformFile(const std::string& path)
{
    int32_t length = 0;
    char* data = QVBStoreReadFile(path.c_str(), &length);
    // The reported length is used, not a terminator, so zero bytes inside the file survive. A
    // missing file and an empty one both give "".
    std::string contents(data ? data : "", data ? length : 0);
    QVBalMemFree(data);
    return contents;
}

} // namespace storestest
