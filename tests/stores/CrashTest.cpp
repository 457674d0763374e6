// A child process saves the cache, cookies and credentials over and over and is killed at
// random moments; every time, what was saved before it started still loads.
#include "tests/stores/StoresFixture.h"

#include "network/Multipart/QVBMp.h"
#include "platform/QVBalMemory.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

using storestest::AuthAnswer;
using storestest::AuthQuestion;
using storestest::StoresTest;

namespace {

// The parent first saves one known item in each store: a cached response, a cookie and a
// credential. In each of eight rounds a forked child then rewrites the stores in a loop until it
// is killed, and the parent reopens them and looks for its items. The two processes share only the
// files, so the parent closes every store before it forks, both to get its items written and to
// leave the child with no open handles.
class CrashTest : public StoresTest { };

// Runs in the child: every step rewrites one of the three files.
[[noreturn]] void saveForever(int32_t client)
{
    std::string header = "Content-Type: text/plain\r\nETag: \"c\"\r\nCache-Control: max-age=100000\r\n";
    std::string body(3000, 'b');
    // The parent has released the credentials before the fork, so the child loads its own.
    QVBAuthInit();
    for (int i = 0;; ++i) {
        QVBCacheContext* cache = QVBInitCache(storestest::kCacheDirectory, nullptr);
        QVBLoadCache(cache);
        // The URLs repeat after 40 steps and the cookie names after 50, so the stores stop growing
        // while the saving goes on. With base, that makes at most 51 cookies, well under the 256
        // at which the oldest would be dropped.
        std::string url = "http://crash.test/" + std::to_string(i % 40);
        QVBMpPart part { url.c_str(), header.c_str(), static_cast<int32_t>(header.size()),
            reinterpret_cast<const unsigned char*>(body.data()), static_cast<int32_t>(body.size()) };
        // Puts the entry in directly, so the child needs no answer from the server.
        QVBCacheAddMultipartCache(cache, &part);
        // The child is the only user of the handle, so each exit writes the files.
        QVBExitCache(cache);
        QVBCookieContext* cookies = QVBInitCookie(storestest::kCookieDirectory, nullptr);
        std::string cookie = "n" + std::to_string(i % 50) + "=" + std::string(200, 'x') + "; max-age=100000";
        QVBSetJavaScriptCookie(nullptr, 0, client, nullptr, cookies, "http://crash.test/", cookie.c_str());
        QVBExitCookie(cookies);
        // Releasing and loading again makes the credentials be saved in every step too.
        QVBAuthExit();
        QVBAuthInit();
    }
}

} // namespace

TEST_F(CrashTest, SavedStoresSurviveAKillAtAnyMoment)
{
    std::string base = url("/static/base/1000/500");
    ASSERT_TRUE(openCache());
    auto first = fetch(base);
    ASSERT_EQ(first.status, 200);
    closeCache();
    ASSERT_TRUE(openCookies());
    QVBSetJavaScriptCookie(nullptr, 0, env().client(), nullptr, cookies, "http://crash.test/", "base=1; max-age=100000");
    closeCookies();
    answerer = [](const AuthQuestion&) { return AuthAnswer { false, "user", "pass" }; };
    ASSERT_EQ(fetch(url("/basicdir/crash/x")).status, 200);
    QVBAuthExit();

    int32_t mostCookies = 0;
    // QVB_CRASH_SEED=N replays the kill moments of a failed run.
    const char* given = std::getenv("QVB_CRASH_SEED");
    // The same seed gives the same series of delays; text without digits counts as seed 0.
    unsigned seed = given ? static_cast<unsigned>(std::strtoul(given, nullptr, 10))
                          : static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count());
    std::printf("crash test seed %u (QVB_CRASH_SEED=%u replays it)\n", seed, seed);
    std::mt19937 random(seed);
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(::testing::Message() << "round " << round << ", QVB_CRASH_SEED=" << seed);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        // The child never returns from this call, so it cannot run on into the parent's checks.
        if (!child)
            saveForever(env().client());
        // Waits from 5 ms to just under 155 ms, in microseconds: a random value of 160000 leaves
        // 10000, so 15 ms.
        usleep(5000 + random() % 150000);
        kill(child, SIGKILL);
        // Waits until the child is really gone; otherwise it could still be writing while the
        // parent opens the files.
        waitpid(child, nullptr, 0);

        ASSERT_TRUE(openCache());
        size_t sent = logCount();
        auto cached = fetch(base);
        EXPECT_EQ(cached.body, first.body);
        EXPECT_EQ(logCount(), sent) << "the saved entry is still served from the cache";
        closeCache();
        ASSERT_TRUE(openCookies());
        char* line = QVBGetCookie(cookies, "http://crash.test/");
        ASSERT_NE(line, nullptr);
        EXPECT_NE(std::string(line).find("base=1"), std::string::npos);
        // The caller owns the line returned by QVBGetCookie and must free it; the check above
        // works on a copy.
        QVBalMemFree(line);
        // The most over all rounds, because a child killed early may have saved nothing. More than
        // the one base cookie proves that some child's save reached the file.
        mostCookies = std::max(mostCookies, QVBCookieCount(cookies));
        closeCookies();
        QVBAuthInit();
        EXPECT_GE(QVBAuthRecordCount(), 1);
        QVBAuthExit();
    }
    EXPECT_GT(mostCookies, 1) << "the child got to save before it was killed";
    // The test began with the credentials loaded, and each round ends with them released, so they
    // are loaded again here.
    QVBAuthInit();
}
