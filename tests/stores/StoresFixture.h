// Fixture of the store tests: the request manager's test environment with a cache handle, a
// cookie handle, host aliases for dotted names, and credentials questions answered by the test.
#pragma once

#include "network/Authentication/QVBAuth.h"
#include "network/Cache/QVBCache.h"
#include "network/Cookie/QVBCookie.h"
#include "tests/support/RmTestEnv.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace storestest {

extern const char kCacheDirectory[];
extern const char kCookieDirectory[];

// One authCallback question.
struct AuthQuestion {
    int32_t reqId = 0;
    int32_t flags = 0;
    std::string userId; // "" when none was offered
    std::string password;
    bool offeredPassword = false;
    bool digest = false;
    std::string key;
    std::string realm;
};

// What a question is answered with.
struct AuthAnswer {
    bool cancel = false;
    std::string userId;
    std::string password;
};

class StoresTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    rmtest::Env& env() { return *m_env; }
    QVBCacheContext* openCache(const QVBCacheConfig* config = nullptr);
    void closeCache();
    QVBCookieContext* openCookies();
    void closeCookies();

    // "http://127.0.0.1:<port><path>", or the same on another host name (mapped to 127.0.0.1).
    static std::string url(const std::string& path, const std::string& host = "");
    static int port();

    // Fetches url with the cache mode and extra request header lines; questions for
    // credentials are answered by `answerer` (cancelled when it is not set).
    rmtest::Received& fetch(const std::string& url, uint8_t cacheMode = QVB_RM_CACHE_NORMAL,
        const std::string& header = "", uint8_t method = QVB_RM_METHOD_GET, const std::string& body = "");

    // The server log from index `from` on.
    size_t logCount() const { return rmtest::Env::serverLogCount(); }
    static std::string loggedHeader(size_t index, const std::string& name);
    // True when some trace line of the platform contains text.
    static bool tracesContain(const std::string& text);
    // The contents of a file at a platform path ("" when missing).
    static std::string readPlatformFile(const std::string& path);

    std::function<AuthAnswer(const AuthQuestion&)> answerer;
    std::vector<AuthQuestion> questions;
    QVBCacheContext* cache = nullptr;
    QVBCookieContext* cookies = nullptr;

private:
    static void onAuth(int32_t hClient, int32_t reqId, void* appData, int32_t flags, int32_t reserved,
        const char* userId, const char* password, const QVBAuthInfo* info, QVBRmPasswordContinuation answer);
    std::unique_ptr<rmtest::Env> m_env;
    std::vector<AuthQuestion> m_pending;
    static StoresTest* s_current;
};

} // namespace storestest
