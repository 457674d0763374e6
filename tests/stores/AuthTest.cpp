// HTTP authentication against the loopback server (Basic, Digest with nonce counts, a proxy)
// and against lighttpd's Digest when it is installed.
#include "tests/stores/StoresFixture.h"

#include "platform/QVBalFile.h"
#include "sim/SimConnections.h"

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

using storestest::AuthAnswer;
using storestest::AuthQuestion;
using storestest::StoresTest;

namespace {

// Drives the browser's HTTP authentication through whole requests and checks both sides of it.
// fetch() loads a URL; for each challenge without usable credentials the answerer is called, the
// question is kept in questions, and the answer is a cancel flag with user and password. What was
// really sent is read from the server's log: logCount() taken before a fetch is the index of that
// fetch's first request, and logCount() - 1 is the latest one. QVBAuthExit() stores the kept
// records and QVBAuthInit() loads them, so the pair acts as a restart.
class AuthTest : public StoresTest {
protected:
    // Answers every question with the same credentials.
    void answerWith(const std::string& user, const std::string& password)
    {
        answerer = [=](const AuthQuestion&) { return AuthAnswer { false, user, password }; };
    }
    // Gives the header of one logged request, or an empty string if it was sent without one.
    static std::string authorization(size_t index) { return loggedHeader(index, "Authorization"); }
};

} // namespace

TEST_F(AuthTest, BasicIsAnsweredAndAWrongPasswordIsAskedAgain)
{
    int asked = 0;
    // The first question comes without a flag and is answered wrongly. The second carries the
    // retry flag and the user name just tried, and is then answered correctly.
    answerer = [&](const AuthQuestion& q) {
        ++asked;
        if (asked == 1) {
            EXPECT_EQ(q.flags, 0);
            EXPECT_FALSE(q.digest);
            EXPECT_EQ(q.realm, "qvb");
            return AuthAnswer { false, "ann", "wrong" };
        }
        EXPECT_EQ(q.flags, QVB_AUTH_FLAG_RETRY);
        EXPECT_EQ(q.userId, "ann");
        return AuthAnswer { false, "ann", "secret" };
    };
    auto r = fetch(url("/basic?user=ann&pass=secret"));
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "welcome");
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(QVBAuthRecordCount(), 1) << "only the credentials that worked are kept";
    // The last request carries the corrected credentials, not the first attempt.
    EXPECT_EQ(authorization(logCount() - 1), "Basic YW5uOnNlY3JldA==");
}

TEST_F(AuthTest, CancelDeliversTheChallengePageAndKeepsNothing)
{
    // A wrong password first, then cancel: nothing that failed is kept.
    answerer = [](const AuthQuestion& q) {
        return q.flags ? AuthAnswer { true, "", "" } : AuthAnswer { false, "ann", "wrong" };
    };
    auto r = fetch(url("/basic"));
    // After a cancel the page of the 401 answer is shown, as its body text confirms.
    EXPECT_EQ(r.status, 401);
    EXPECT_NE(r.body.find("login needed"), std::string::npos);
    EXPECT_EQ(questions.size(), 2u);
    EXPECT_EQ(QVBAuthRecordCount(), 0);
    // The records are written on exit, so the file can be judged only after it. The module is
    // started again so that it is running when the test ends.
    QVBAuthExit();
    EXPECT_TRUE(readPlatformFile("/User/Br/QVB/Auth/Auth.dat").empty());
    QVBAuthInit();
}

TEST_F(AuthTest, CredentialsStayWithinTheirDirectory)
{
    answerWith("user", "pass");
    EXPECT_EQ(fetch(url("/basicdir/a/one")).status, 200);
    ASSERT_EQ(questions.size(), 1u);
    // The number of requests so far is also the index of the next one.
    size_t sent = logCount();
    EXPECT_EQ(fetch(url("/basicdir/a/two")).status, 200);
    EXPECT_EQ(questions.size(), 1u);
    // One request only: a challenge first would have made it two.
    EXPECT_EQ(logCount(), sent + 1) << "sent with credentials from the start";
    EXPECT_EQ(fetch(url("/basicdir/b/three")).status, 200);
    EXPECT_EQ(questions.size(), 2u) << "another directory asks";
    // The request at sent was the second page of directory a, so this one is the first to
    // directory b. It went out without credentials.
    EXPECT_EQ(authorization(sent + 1), "");
    // Not to the same path on another host either.
    sent = logCount();
    fetch(url("/basicdir/a/one", "a.example.test"));
    EXPECT_EQ(authorization(sent), "");
    EXPECT_TRUE(questions.back().userId.empty()) << "nothing carried to another host";
}

TEST_F(AuthTest, EnteredCredentialsAreNotOfferedToAnotherHostOrRealm)
{
    answerer = [](const AuthQuestion&) { return AuthAnswer { false, "user", "pass" }; };
    // Authenticated on one host, then sent on to a challenge of another host.
    std::string elsewhere = url("/basicdir/far/x", "a.example.test");
    // One fetch meets two challenges: the redirecting page asks and is answered, then the page on
    // the other host asks.
    fetch(url("/authredirect?to=" + elsewhere));
    ASSERT_EQ(questions.size(), 2u);
    // The flag is 0 although this fetch has already answered once, since for the second host it is
    // a first question and no retry.
    EXPECT_EQ(questions[1].flags, 0);
    EXPECT_TRUE(questions[1].userId.empty());
    EXPECT_FALSE(questions[1].offeredPassword);
    // The same host with another realm (the first directory's credentials go from the start).
    questions.clear();
    fetch(url("/authredirect?to=" + url("/basicdir/near/x?realm=two")));
    // The redirecting page is satisfied by the stored record, so the only question comes from the
    // new realm.
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].realm, "two");
    EXPECT_FALSE(questions[0].offeredPassword);
}

TEST_F(AuthTest, DigestCountsRiseAndVariantsWork)
{
    answerWith("dee", "pw");
    // The query makes the server issue one kind of challenge. hasQop tells whether that challenge
    // names a quality of protection, and with it whether a nonce count is expected.
    struct Case {
        const char* query;
        bool hasQop;
    } cases[] = {
        { "qop=auth", true },
        { "qop=auth-int&nonce=6e32", true },
        { "qop=auth,auth-int&nonce=6e33", true },
        { "qop=none&nonce=6e34", false },
        { "qop=auth&alg=MD5-sess&nonce=6e35", true },
        { "qop=auth&basic_too=1&nonce=6e36", true },
    };
    int dir = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        ++dir;
        QVBAuthExit();
        // The file must go after the exit, which writes it, and before the start, which reads it.
        // Otherwise the record of the previous case would be sent along and no challenge would be
        // answered.
        QVBalFileRemove("/User/Br/QVB/Auth/Auth.dat");
        QVBAuthInit();
        auto r = fetch(url(std::string("/digest2?user=dee&pass=pw&") + c.query));
        ASSERT_EQ(r.status, 200);
        std::string line = authorization(logCount() - 1);
        EXPECT_EQ(line.rfind("Digest ", 0), 0u);
        // The count nc belongs in the header only together with qop.
        EXPECT_EQ(line.find("nc=") != std::string::npos, c.hasQop);
        if (c.hasQop) {
            // The server puts the nonce count it received into the body, as eight hexadecimal
            // digits.
            EXPECT_EQ(r.body, "digest welcome 00000001");
        }
        // Preemptive use of the same record: the count rises, the server accepts it.
        auto again = fetch(url(std::string("/digest2?user=dee&pass=pw&") + c.query));
        EXPECT_EQ(again.status, 200);
        if (c.hasQop) {
            EXPECT_EQ(again.body, "digest welcome 00000002");
        }
    }
}

TEST_F(AuthTest, AStaleNonceIsAnsweredAgainWithoutAsking)
{
    answerWith("dee", "pw");
    // The server accepts this nonce twice. The third request is turned down as stale and repeated
    // with a new nonce, using the known password, so the count starts at 1 again and the user is
    // asked only once in all.
    std::string target = url("/digest2?user=dee&pass=pw&nonce=st1&expire=2");
    EXPECT_EQ(fetch(target).body, "digest welcome 00000001");
    EXPECT_EQ(fetch(target).body, "digest welcome 00000002");
    EXPECT_EQ(fetch(target).body, "digest welcome 00000001") << "new nonce, counted from 1";
    EXPECT_EQ(questions.size(), 1u);
}

TEST_F(AuthTest, DigestDomainOnAnotherHostGetsNothing)
{
    answerWith("dee", "pw");
    // The challenge claims a directory on another host as part of its protected area.
    std::string other = "http://other.test:" + std::to_string(port()) + "/";
    auto r = fetch(url("/digest2?user=dee&pass=pw&nonce=dd1&domain=" + other));
    ASSERT_EQ(r.status, 200);
    size_t sent = logCount();
    fetch(url("/digest2?user=dee&pass=pw&nonce=dd2", "other.test"));
    // The first request to that host must carry nothing, even though the challenge of the first
    // host named it.
    EXPECT_EQ(authorization(sent), "");
}

TEST_F(AuthTest, CredentialsSurviveARestartWithTheirPasswordSealed)
{
    answerWith("ann", "s3cret-pass");
    ASSERT_EQ(fetch(url("/basicdir/keep/x?user=ann&pass=s3cret-pass")).status, 200);
    QVBAuthExit();
    std::string file = readPlatformFile("/User/Br/QVB/Auth/Auth.dat");
    ASSERT_FALSE(file.empty());
    // The password must not stand in the file as plain text; the prefix checked next marks the
    // sealed form.
    EXPECT_EQ(file.find("s3cret-pass"), std::string::npos);
    EXPECT_NE(file.find("QVBP1:"), std::string::npos);
    EXPECT_EQ(readPlatformFile("/User/Br/QVB/Auth/Auth.key").size(), 32u);
    QVBAuthInit();
    questions.clear();
    // After the restart the first request already carries the header, which shows that the sealed
    // password was opened again.
    size_t sent = logCount();
    EXPECT_EQ(fetch(url("/basicdir/keep/y?user=ann&pass=s3cret-pass")).status, 200);
    EXPECT_TRUE(questions.empty());
    EXPECT_EQ(authorization(sent), "Basic YW5uOnMzY3JldC1wYXNz");
    // Another installation's key cannot open the password: it is asked for again.
    QVBAuthExit();
    // The key is exchanged while the module is stopped. On loading, a record whose password cannot
    // be opened is dropped as a whole, so none remains.
    env().writeFile("/User/Br/QVB/Auth/Auth.key", std::string(32, 'k'));
    QVBAuthInit();
    EXPECT_EQ(QVBAuthRecordCount(), 0);
}

TEST_F(AuthTest, ProxyCredentialsGoOnlyToTheProxy)
{
    // The loopback server plays both the proxy and the server behind it.
    std::string proxy = "127.0.0.1:" + std::to_string(port());
    krtsim::SimConnections::current()->setAccount(1, krtsim::SimConnections::httpProfile(0, proxy));
    answerer = [&](const AuthQuestion& q) {
        // The key of a proxy's question is the proxy's host and port, which tells it from the
        // question of the web server.
        if (q.key == proxy)
            return AuthAnswer { false, "proxyuser", "proxypass" };
        return AuthAnswer { false, "user", "pass" };
    };
    size_t first = logCount();
    auto r = fetch(url("/viaproxy/basic"));
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "welcome");
    // One page needs two answers, first for the proxy and then for the server behind it.
    ASSERT_EQ(questions.size(), 2u);
    EXPECT_EQ(questions[0].key, proxy);
    const std::string proxyLine = "Basic cHUawNw9e1XdRyHvo3x1pFFuwi==";
    bool proxySawIt = false;
    for (size_t i = first; i < logCount(); ++i) {
        // A request to a proxy names the full URL as its target, while one to the server itself
        // names only the path. The log holds both kinds because one process plays both parts.
        bool atProxy = rmtest::Env::serverLogTarget(i).rfind("http://", 0) == 0;
        // Collected over all requests, since the first one to the proxy goes out before any
        // credentials are known.
        if (atProxy)
            proxySawIt |= loggedHeader(i, "Proxy-Authorization") == proxyLine;
        else {
            EXPECT_EQ(loggedHeader(i, "Proxy-Authorization"), "");
            EXPECT_NE(authorization(i), proxyLine);
        }
    }
    EXPECT_TRUE(proxySawIt);
    // Both records are kept: the next request carries both lines from the start.
    size_t sent = logCount();
    EXPECT_EQ(fetch(url("/viaproxy/basic")).status, 200);
    EXPECT_EQ(questions.size(), 2u);
    EXPECT_EQ(loggedHeader(sent, "Proxy-Authorization"), proxyLine);
    // Neither the passwords, nor their encoded forms, nor the header name may show up in the trace
    // output.
    for (const char* secret : { "proxypass", "cHUawNw9e1XdRyHvo3x1pFFuwi", "dXNlcjpwYXNz", "Authorization:" })
        EXPECT_FALSE(tracesContain(secret)) << secret;
}

namespace {

// Binds to port 0 so that the system picks a port, reads the number back and closes the socket, so
// that the server started later can bind to it. The port is not held after the return.
int freePort()
{
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    socklen_t length = sizeof(address);
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    close(s);
    return ntohs(address.sin_port);
}

// Gives the 16 bytes as 32 lower-case digits. Each snprintf() writes two digits and a terminator
// that the next one overwrites; the last terminator fills the 33rd byte.
std::string md5Hex(const std::string& text)
{
    unsigned char digest[16];
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr);
    char hex[33];
    for (int i = 0; i < 16; ++i)
        snprintf(hex + 2 * i, 3, "%02x", digest[i]);
    return hex;
}

} // namespace

TEST_F(AuthTest, DigestWorksWithLighttpd)
{
    const char* binary = "/usr/sbin/lighttpd";
    if (access(binary, X_OK) != 0)
        GTEST_SKIP() << "lighttpd is not installed (scripts/install-deps.sh installs it)";
    std::string dir = std::filesystem::temp_directory_path() / ("qvb-lighttpd-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir + "/docs/private");
    std::ofstream(dir + "/docs/private/page.txt") << "lighttpd private page";
    // A line holds user, realm and the MD5 of user, realm and password. The realm is part of the
    // hash, so it has to match the one in the configuration below.
    std::ofstream(dir + "/htdigest") << "dee:qvb-lighttpd:" << md5Hex("dee:qvb-lighttpd:pw") << "\n";
    int lighttpdPort = freePort();
    std::ofstream(dir + "/lighttpd.conf")
        << "server.document-root = \"" << dir << "/docs\"\n"
        << "server.bind = \"127.0.0.1\"\nserver.port = " << lighttpdPort << "\n"
        << "server.modules = ( \"mod_auth\", \"mod_authn_file\" )\n"
        << "auth.backend = \"htdigest\"\nauth.backend.htdigest.userfile = \"" << dir << "/htdigest\"\n"
        << "auth.require = ( \"/private/\" => ( \"method\" => \"digest\", \"realm\" => \"qvb-lighttpd\", "
           "\"require\" => \"valid-user\" ) )\n"
        << "server.errorlog = \"" << dir << "/error.log\"\n";
    pid_t pid = fork();
    if (!pid) {
        // -D keeps the server in the foreground, so the process number from fork() stays that of
        // the server and can be used to stop it.
        execl(binary, binary, "-D", "-f", (dir + "/lighttpd.conf").c_str(), static_cast<char*>(nullptr));
        // Reached only if the program could not be started. _exit() ends the child at once, so
        // that it does not go on running the tests.
        _exit(127);
    }
    ASSERT_GT(pid, 0);
    std::string base = "http://127.0.0.1:" + std::to_string(lighttpdPort);
    answerWith("dee", "pw");
    rmtest::Received r;
    // The server needs a moment before it listens. Up to 50 attempts with 0.1 s between them give
    // it about 5 seconds; a negative errorCode ends the wait.
    for (int attempt = 0; attempt < 50; ++attempt) {
        r = fetch(base + "/private/page.txt");
        if (r.errorCode < 0)
            break;
        usleep(100000);
    }
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "lighttpd private page");
    ASSERT_FALSE(questions.empty());
    EXPECT_TRUE(questions[0].digest);
    // Taken before the second request, so that only questions added by that one would show.
    size_t asked = questions.size();
    auto again = fetch(base + "/private/page.txt");
    EXPECT_EQ(again.status, 200);
    EXPECT_EQ(questions.size(), asked) << "the second request reuses the record (nonce count 2)";
    kill(pid, SIGTERM);
    // Waits until the server has ended, so that its directory is removed only when it no longer
    // uses it.
    waitpid(pid, nullptr, 0);
    std::filesystem::remove_all(dir);
}
