// The loader interface as another module sees it: the exported table of the attached module,
// load groups, HTTP channels against the loopback server, authentication through the sender,
// suspend, resume and cancel, cookie storage and the data-connection question.
#include "qvb/URILoader.h"
#include "krt/KrtDebugService.h"
#include "network/Cookie/QVBCookie.h"
#include "network/RequestMgr/QVBRm.h"
#include "network/RequestMgr/QVBRmEntity.h"
#include "network/URILoader/HttpChannel.h"
#include "network/URILoader/URILoaderStatus.h"
#include "platform/QVBalMemory.h"
#include "qvb/WebkitModuleInterface.h"
#include "sim/Platform.h"
#include "sim/SimConnections.h"
#include "sim/SimNetworkGroups.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/PlatformFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

using namespace URILoader;

namespace {

// The account the fixture's group uses; tests that need a second one take kAccount + 1.
const int32_t kAccount = 1;

qvbtest::LoopbackServer* server() { return qvbtest::sharedLoopbackServer(); }

// Takes a platform-heap text handed out by the loader.
std::string take(char* text)
{
    // The text must be copied before the buffer is freed. Null becomes an empty string.
    std::string copy = text ? text : "";
    QVBalMemFree(text);
    return copy;
}

// What a channel reported to its listener.
struct Listener : IChannelListener {
    int headers = 0;
    int ends = 0;
    int32_t endCode = 0;
    std::string body;
    std::string offeredCounts; // the accepted-so-far count of every offer
    // What OnData returns. Any value but 1 also keeps the piece out of body, so body holds
    // accepted data only.
    int32_t accept = 1;
    // Both hooks run inside the callback, which lets a test suspend or cancel the channel while
    // the loader is still delivering.
    std::function<void(IHttpChannel*)> onHeaders;
    std::function<void(IHttpChannel*)> onData;

    int32_t OnHeaders(IHttpChannel* channel, void*) override
    {
        ++headers;
        if (onHeaders)
            onHeaders(channel);
        return 1;
    }
    int32_t OnEnd(IHttpChannel*, void*, int32_t code) override
    {
        ++ends;
        endCode = code;
        return 1;
    }
    int32_t OnData(IHttpChannel* channel, void*, const unsigned char* data, int32_t accepted, int32_t length) override
    {
        offeredCounts += std::to_string(accepted) + " ";
        if (accept == 1)
            body.append(reinterpret_cast<const char*>(data), length);
        // Called after the append, so the hook sees body with the current piece included.
        if (onData)
            onData(channel);
        return accept;
    }
};

// Answers challenges with a user name and password, or cancels them.
struct Credentials : IChannelEventListener {
    // Replies to the challenge before OnAuthentication returns; asked counts the challenges, which
    // shows which of several listeners was consulted.
    std::string user;
    std::string password;
    bool cancel = false;
    int asked = 0;
    int32_t OnAuthentication(IAuthInformation* info, IChannelEventSender* sender) override
    {
        ++asked;
        // An answer without auth information is refused and the sender stays for the real one.
        EXPECT_EQ(sender->OnContinueAuthentication(0, nullptr), URILOADER_BAD_ARGUMENT);
        // A redirect reply does not fit a challenge and must be refused too, without using up the
        // sender that the last line needs.
        EXPECT_EQ(sender->OnContinueRedirect(1), URILOADER_BAD_ARGUMENT);
        info->SetUserName(user.c_str());
        info->SetPassword(password.c_str());
        // The first argument is 1 to cancel and 0 to go on. The name and password are filled in
        // either way.
        return sender->OnContinueAuthentication(cancel ? 1 : 0, info);
    }
};

// Replies to each question on the spot and gathers the notice codes as text, each followed by a
// space, so codes 3 and 5 read "3 5 ".
struct DataConnection : IPDPListener {
    int questions = 0;
    std::string notices;
    int32_t OnNotify(int32_t code, int32_t, int32_t, int32_t) override
    {
        notices += std::to_string(code) + " ";
        return 1;
    }
    int32_t OnQuestion(IPDPContextSender* sender) override
    {
        ++questions;
        return sender->DeactivateOtherPDPContext(1);
    }
};

// Gives each test its own module session, with one load group on kAccount. Channels are locals of
// the test body, so they are gone before TearDown destroys the group, and the group goes before
// the session. The loopback server is shared by the whole program and keeps its log between tests.
class URILoaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Checked first because url() and lastRequest() use the server pointer without a test of
        // their own.
        ASSERT_TRUE(server()) << "loopback server";
        krtsim::PlatformSettings settings = qvbtest::testPlatformSettings();
        if (std::getenv("QVB_RM_TRACE")) {
            settings.traceToStderr = true;
            settings.traceMask = 0xFFFFFFFFu;
        }
        m_session = std::make_unique<qvbtest::ModuleSession>(settings, true);
        connections()->setAccount(kAccount, krtsim::SimConnections::httpProfile(0));
        connections()->setConnectDelay(5);
        // The function table is obtained by asking the platform's debug service for the module's
        // interface id, not by linking to the functions directly.
        auto* debug = static_cast<const KrtDebugService*>(platform().group(KRT_GROUP_DEBUG));
        auto* object = static_cast<WebkitModuleObject*>(debug->QueryInterface(WEBKIT_MODULE_INTERFACE_ID, nullptr));
        ASSERT_TRUE(object);
        table = object->table;
        void* made = nullptr;
        ASSERT_EQ(table->CreateLoadGroup("LoaderTest", &made), 1);
        group = static_cast<ILoadGroup*>(made);
        ASSERT_EQ(group->SetAccessPoint(kAccount), 1);
    }
    void TearDown() override
    {
        // TearDown also runs when an ASSERT in SetUp failed, and then there may be no group to
        // destroy.
        if (group) {
            EXPECT_EQ(table->DestroyLoadGroup(group), 1);
        }
        m_session.reset();
    }

    krtsim::Platform& platform() { return m_session->platform(); }
    krtsim::SimConnections* connections() { return krtsim::NetworkServices::of(platform())->connections.get(); }
    bool runUntil(const std::function<bool()>& condition) { return platform().runUntil(condition, 20000); }
    void runFor(int ms) { platform().windowManager().runFor(static_cast<uint64_t>(ms)); }
    static std::string url(const std::string& path) { return server()->url(path); }

    // The caller owns the channel. A failed creation is reported but does not stop the test, and
    // the pointer returned is then null.
    std::unique_ptr<IHttpChannel> channel(const std::string& path)
    {
        IHttpChannel* made = nullptr;
        EXPECT_EQ(group->NewChannel(url(path).c_str(), &made), 1);
        return std::unique_ptr<IHttpChannel>(made);
    }
    // Opens the channel and runs the loop until its stream ends.
    bool load(IHttpChannel* channel, Listener& listener)
    {
        // The listener is passed as the context as well; its callbacks ignore that argument.
        if (channel->AsyncOpen(&listener, &listener) != 1)
            return false;
        // True means only that OnEnd came within the time limit. A failed transfer ends that way
        // too, so tests check endCode themselves.
        return runUntil([&] { return listener.ends > 0; });
    }
    // Looks for the text anywhere inside any trace line the platform holds, so it serves to prove
    // both that a path was taken and that something was never written.
    bool traced(const std::string& text)
    {
        for (const auto& line : platform().debug().traces()) {
            if (line.text.find(text) != std::string::npos)
                return true;
        }
        return false;
    }
    // The newest entry of the shared log, so call it straight after the load it belongs to and
    // before another request is made.
    qvbtest::LoggedRequest lastRequest() { return server()->requests().back(); }

    const WebkitModuleInterface* table = nullptr;
    ILoadGroup* group = nullptr;

private:
    std::unique_ptr<qvbtest::ModuleSession> m_session;
};

TEST_F(URILoaderTest, GetDeliversHeadersBodyAndEnd)
{
    auto get = channel("/text?size=70000");
    // Given in lower case on purpose: the server must log "GET" below.
    ASSERT_EQ(get->SetRequestMethod("get"), 1);
    ASSERT_EQ(get->SetRequestHeader("X-Loader", "one"), 1);
    // A line break in a value would start a second header line. The value is refused, and the
    // server log further down confirms that no Injected header arrived.
    EXPECT_EQ(get->SetRequestHeader("X-Bad", "a\r\nInjected: yes"), URILOADER_BAD_ARGUMENT);
    Listener listener;
    ASSERT_TRUE(load(get.get(), listener));

    EXPECT_EQ(listener.headers, 1);
    EXPECT_EQ(listener.endCode, URILOADER_END_FINISHED);
    // Compared inside EXPECT_TRUE so that a failure prints the size received instead of 70000
    // bytes of text.
    EXPECT_TRUE(listener.body == qvbtest::serverPattern(70000)) << listener.body.size();
    int32_t status = 0;
    EXPECT_EQ(get->GetResponseStatus(&status), 1);
    EXPECT_EQ(status, 200);
    char* value = nullptr;
    ASSERT_EQ(get->GetResponseHeader("content-type", &value), 1);
    EXPECT_EQ(take(value), "text/plain");
    EXPECT_EQ(get->GetResponseHeader("X-Absent", &value), URILOADER_BAD_ARGUMENT);
    char* text = nullptr;
    ASSERT_EQ(get->GetResponseHeaderString(&text), 1);
    std::string headerText = take(text);
    EXPECT_NE(headerText.find("Content-Length: 70000"), std::string::npos);
    int32_t property = 0;
    get->GetIntegerProperty(&property);
    // Before any other use, the integer property equals the length of the whole response header
    // text.
    EXPECT_EQ(property, static_cast<int32_t>(headerText.size()));
    HeaderMap headers;
    ASSERT_EQ(get->VisitResponseHeaders(&headers), 1);
    EXPECT_EQ(headers["Content-Length"], "70000");

    auto logged = lastRequest();
    EXPECT_EQ(logged.method, "GET");
    EXPECT_EQ(logged.header("X-Loader"), "one");
    EXPECT_EQ(logged.header("Injected"), "");
    EXPECT_EQ(get->Reserved2(), URILOADER_NOT_SUPPORTED);
}

TEST_F(URILoaderTest, PostSendsTheBodyWithItsContentType)
{
    auto post = channel("/echo");
    const std::string body = "name=value&x=1";
    const auto* bytes = reinterpret_cast<const unsigned char*>(body.data());
    // A body of length 0 is refused and must leave the request unchanged, which the method query
    // below confirms by still answering GET.
    EXPECT_EQ(post->SetPostData(bytes, 0, "text/plain"), URILOADER_BAD_ARGUMENT);
    char* method = nullptr;
    post->GetRequestMethod(&method);
    EXPECT_EQ(take(method), "GET");
    // Setting a real body is enough to turn the request into a POST; the test never sets the
    // method.
    ASSERT_EQ(post->SetPostData(bytes, static_cast<int32_t>(body.size()), "application/x-www-form-urlencoded"), 1);
    Listener listener;
    ASSERT_TRUE(load(post.get(), listener));
    auto logged = lastRequest();
    EXPECT_EQ(logged.method, "POST");
    EXPECT_EQ(logged.body, body);
    EXPECT_EQ(logged.header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(listener.endCode, URILOADER_END_FINISHED);
}

TEST_F(URILoaderTest, StatusesAndErrorsBecomeLoaderCodes)
{
    // Each pair is the HTTP status sent by the server and the number GetResponseStatus must give
    // for it: a 404 is read back as 55. The 200 in the first test comes through unchanged.
    const struct {
        int httpStatus;
        int32_t loaderStatus;
    } statuses[] = { { 404, 55 }, { 409, 50 }, { 410, 61 }, { 415, 66 }, { 503, 70 } };
    for (const auto& c : statuses) {
        auto get = channel("/status?code=" + std::to_string(c.httpStatus) + "&body=x");
        Listener listener;
        ASSERT_TRUE(load(get.get(), listener)) << c.httpStatus;
        int32_t status = 0;
        get->GetResponseStatus(&status);
        EXPECT_EQ(status, c.loaderStatus) << c.httpStatus;
    }
    const struct {
        int32_t code;
        int32_t error;
    } errors[] = { { 17, 41 }, { 18, -3 }, { 19, 2 }, { 32, 11 }, { 55, 21 }, { 74, 40 }, { 75, -3 } };
    // These pairs go straight to the conversion function without a request. Several codes may
    // share one result, as 18 and 75 both give -3.
    for (const auto& c : errors)
        EXPECT_EQ(__ConvertToURILoaderError(c.code), c.error) << c.code;
}

TEST_F(URILoaderTest, ConnectionFailureEndsWithTheLoaderError)
{
    auto get = channel("/text");
    connections()->setAccount(kAccount + 1, krtsim::SimConnections::httpProfile(0));
    group->SetAccessPoint(99); // no such account: the data connection cannot be set up (32)
    Listener listener;
    // The load succeeds as far as load() is concerned, because a connection failure is also
    // delivered through OnEnd.
    ASSERT_TRUE(load(get.get(), listener));
    // Error 32 converts to 11, the same pair as in the errors table of the test above.
    EXPECT_EQ(listener.endCode, 11);
    EXPECT_EQ(listener.headers, 0);
}

TEST_F(URILoaderTest, BasicChallengeIsAnsweredThroughTheSender)
{
    Credentials credentials;
    credentials.user = "ann";
    credentials.password = "s3cret";
    // Set on the group, so a channel without a listener of its own falls back to it.
    group->SetChannelEventListener(&credentials);
    auto get = channel("/basic?user=ann&pass=s3cret");
    Listener listener;
    ASSERT_TRUE(load(get.get(), listener));
    // Exactly one question: the first reply has to be enough to get the page.
    EXPECT_EQ(credentials.asked, 1);
    EXPECT_EQ(listener.body, "welcome");
    int32_t status = 0;
    get->GetResponseStatus(&status);
    EXPECT_EQ(status, 200);
    // Neither the encoded name nor the password may show up in the trace log.
    EXPECT_FALSE(traced("YW5uOnMzY3JldA==")); // the Authorization value of ann:s3cret

    // The channel's own listener is asked before the group's; cancelling delivers the 401 page.
    Credentials refuse;
    refuse.cancel = true;
    auto other = channel("/basic?user=bob&pass=other");
    other->SetEventListener(&refuse);
    Listener refused;
    ASSERT_TRUE(load(other.get(), refused));
    EXPECT_EQ(refuse.asked, 1);
    // Still 1 from the first load, so the group's listener was passed over for the channel that
    // has its own.
    EXPECT_EQ(credentials.asked, 1);
    other->GetResponseStatus(&status);
    // 52 is how a 401 is read back through the loader.
    EXPECT_EQ(status, 52);
    EXPECT_EQ(refused.body, "<html>login needed</html>");
}

TEST_F(URILoaderTest, ChallengeWithoutAnyoneToAskEndsWithTheServersAnswer)
{
    auto get = channel("/basic");
    Listener listener;
    ASSERT_TRUE(load(get.get(), listener));
    // With no listener on the channel or the group the request is not left hanging: the challenge
    // is traced and the server's own answer is delivered as the result.
    EXPECT_TRUE(traced("OnRmHandleAuthentication : No ChannelEventListener"));
    int32_t status = 0;
    get->GetResponseStatus(&status);
    EXPECT_EQ(status, 52);
}

TEST_F(URILoaderTest, SuspendHoldsTheBodyUntilResume)
{
    auto get = channel("/chunked?size=300000&chunks=10&gap=10");
    Listener listener;
    int suspended = 0;
    // Suspended from inside OnHeaders, before any of the body has been handed over.
    listener.onHeaders = [&](IHttpChannel* c) { suspended = c->Suspend(); };
    ASSERT_EQ(get->AsyncOpen(&listener, nullptr), 1);
    ASSERT_TRUE(runUntil([&] { return listener.headers > 0; }));
    EXPECT_EQ(suspended, 1);
    // The loop keeps turning while the server sends, so data that slipped past the suspension
    // would show in body.
    runFor(300);
    EXPECT_TRUE(listener.body.empty());
    EXPECT_EQ(get->Resume(), 1);
    ASSERT_TRUE(runUntil([&] { return listener.ends > 0; }));
    // The full pattern shows that nothing was lost, repeated or reordered while the body was held
    // back.
    EXPECT_TRUE(listener.body == qvbtest::serverPattern(300000)) << listener.body.size();
    EXPECT_EQ(listener.endCode, URILOADER_END_FINISHED);
}

TEST_F(URILoaderTest, CancelStopsTheRequestWithoutAnEnd)
{
    auto get = channel("/chunked?size=300000&chunks=10&gap=20");
    Listener listener;
    listener.onData = [&](IHttpChannel* c) {
        // The hook cancels on the first piece, unless that piece already completed the 300000
        // bytes.
        if (listener.body.size() < 300000)
            c->Cancel();
    };
    ASSERT_EQ(get->AsyncOpen(&listener, nullptr), 1);
    // Noted before the cancel, so the request can be looked up by its id afterwards. The cast
    // reaches the concrete class, since the test needs more than the interface offers.
    int32_t reqId = static_cast<HttpChannel*>(get.get())->requestId();
    ASSERT_TRUE(runUntil([&] { return !listener.body.empty(); }));
    // Leaves time for a stray OnEnd or further data to turn up before the checks.
    runFor(500);
    EXPECT_EQ(listener.ends, 0);
    EXPECT_LT(listener.body.size(), 300000u);
    EXPECT_FALSE(QVBRmFindEntity(reqId));
}

TEST_F(URILoaderTest, RefusedOpenAnswersRequestManagerFailure)
{
    auto get = channel("/text");
    int32_t client = -1;
    group->GetClientID(&client);
    // Done behind the group's back. TearDown still expects DestroyLoadGroup to answer 1 for this
    // group.
    QVBRmUnregisterClient(client); // the request manager now refuses the group's requests
    Listener listener;
    EXPECT_EQ(get->AsyncOpen(&listener, nullptr), URILOADER_RM_FAILURE);
    EXPECT_EQ(static_cast<HttpChannel*>(get.get())->requestId(), -1);
    // A missing listener gets its own answer, even on a channel whose open has just failed.
    EXPECT_EQ(get->AsyncOpen(nullptr, nullptr), URILOADER_BAD_ARGUMENT);
}

TEST_F(URILoaderTest, DeletingAChannelStopsItsRequestAndDropsLateCallbacks)
{
    auto keep = channel("/text"); // keeps the channel list alive
    // Held as a raw pointer because the test deletes the channel in the middle of its transfer.
    IHttpChannel* doomed = nullptr;
    ASSERT_EQ(group->NewChannel(url("/chunked?size=300000&chunks=10&gap=20").c_str(), &doomed), 1);
    Listener listener;
    ASSERT_EQ(doomed->AsyncOpen(&listener, nullptr), 1);
    ASSERT_TRUE(runUntil([&] { return !listener.body.empty(); }));
    int32_t reqId = static_cast<HttpChannel*>(doomed)->requestId();
    int32_t client = -1;
    group->GetClientID(&client);
    // Kept as a bare address to play the part of a callback argument that outlived its channel;
    // the test itself never reads through it.
    void* stale = static_cast<HttpChannel*>(doomed);
    delete doomed;
    // Checked without running the loop: the request must be gone by the time the delete returns.
    EXPECT_FALSE(QVBRmFindEntity(reqId));
    size_t received = listener.body.size();
    runFor(500);

    const unsigned char late[] = "late";
    // Delivers four bytes flagged as the last piece, which on a live channel would add to the
    // body. The address must be recognised as stale and the call dropped.
    HttpChannel::OnRmData(client, reqId, stale, late, 4, 1);
    EXPECT_TRUE(traced("OnRmData : pHttpChannel is INVALID"));
    // Covers both the 500 ms after the delete and the late call made by hand.
    EXPECT_EQ(listener.body.size(), received);
    EXPECT_EQ(listener.ends, 0);
}

TEST_F(URILoaderTest, RefusedLastChunkStillEndsTheStream)
{
    auto get = channel("/text?size=500");
    Listener listener;
    // The listener now answers 0 to every offer, so nothing is ever accepted.
    listener.accept = 0;
    ASSERT_TRUE(load(get.get(), listener));
    EXPECT_EQ(listener.ends, 1);
    EXPECT_EQ(listener.endCode, URILOADER_END_FINISHED);
    // One entry with a count of 0: the piece was offered once, with nothing accepted before it,
    // and was not offered again before the end.
    EXPECT_EQ(listener.offeredCounts, "0 ");
}

TEST_F(URILoaderTest, CookieStorageReadsAndSetsCookiesThatChannelsSend)
{
    void* uriObject = nullptr;
    ASSERT_EQ(table->CreateURI(url("/echo").c_str(), &uriObject), 1);
    std::unique_ptr<IURI> uri(static_cast<IURI*>(uriObject));
    const char* spec = nullptr;
    ASSERT_EQ(uri->GetSpec(&spec), 1);
    EXPECT_EQ(std::string(spec), url("/echo"));

    std::unique_ptr<ICookieStorage> storage(static_cast<ICookieStorage*>(table->CreateCookieStorage("/User/Br/QVB/Loader")));
    ASSERT_TRUE(storage);
    char* cookie = nullptr;
    // An empty store answers 0 and leaves the out pointer null, so there is nothing to free.
    EXPECT_EQ(storage->GetCookie(uri.get(), &cookie), 0);
    EXPECT_FALSE(cookie);
    ASSERT_EQ(storage->SetCookie(uri.get(), "sid=42; Path=/"), 1);
    ASSERT_EQ(storage->GetCookie(uri.get(), &cookie), 1);
    // The storage hands out a complete header line, name included, while the server log below
    // holds the value alone.
    EXPECT_EQ(take(cookie), "Cookie: sid=42");

    // A channel sends the cookies of the client it is given.
    int32_t client = -1;
    group->GetClientID(&client);
    // Opened on the same path as the storage object, which is how the cookie set there comes to be
    // sent by the channel.
    QVBCookieContext* handle = QVBInitCookie("/User/Br/QVB/Loader", nullptr);
    QVBRmSetCookieHandle(client, handle);
    auto get = channel("/echo");
    Listener listener;
    ASSERT_TRUE(load(get.get(), listener));
    EXPECT_EQ(lastRequest().header("Cookie"), "sid=42");
    // The client is detached before the context is closed, so it is not left holding a handle that
    // has ended.
    QVBRmSetCookieHandle(client, nullptr);
    QVBExitCookie(handle);

    // A null path still yields an object, but one that neither finds nor stores a cookie and
    // answers 0 to both calls.
    std::unique_ptr<ICookieStorage> none(static_cast<ICookieStorage*>(table->CreateCookieStorage(nullptr)));
    ASSERT_TRUE(none);
    EXPECT_EQ(none->GetCookie(uri.get(), &cookie), 0);
    EXPECT_EQ(none->SetCookie(uri.get(), "a=b"), 0);
}

TEST_F(URILoaderTest, DataConnectionHeldElsewhereIsAskedForThroughThePDPListener)
{
    DataConnection pdp;
    group->SetPDPListener(&pdp);
    connections()->setAccount(kAccount + 1, krtsim::SimConnections::httpProfile(0));
    // The other application's connection is on a different account from the group's, so the load
    // can go ahead only after the listener has replied to the question.
    connections()->setOtherApplicationConnection(kAccount + 1);
    auto get = channel("/text?size=10");
    Listener listener;
    ASSERT_TRUE(load(get.get(), listener));
    EXPECT_EQ(pdp.questions, 1);
    EXPECT_EQ(listener.endCode, URILOADER_END_FINISHED);
    EXPECT_EQ(listener.body, qvbtest::serverPattern(10));
    EXPECT_NE(pdp.notices.find("5 "), std::string::npos);
}

TEST_F(URILoaderTest, LoadGroupsAreCheckedBeforeUse)
{
    EXPECT_EQ(table->DestroyLoadGroup(nullptr), URILOADER_BAD_ARGUMENT);
    int groupsMade = 0;
    void* more[5] = {};
    // The bound is tested first, so the index never leaves the five-element array even if every
    // creation succeeded.
    while (groupsMade < 5 && table->CreateLoadGroup("More", &more[groupsMade]) == 1)
        ++groupsMade;
    // The fixture's own group already takes one slot: 5 - 1 = 4.
    EXPECT_EQ(groupsMade, 4); // the request manager has five client slots
    // Starts as a non-null value so that the check below proves a failed creation clears the out
    // pointer.
    void* full = reinterpret_cast<void*>(1);
    EXPECT_EQ(table->CreateLoadGroup("Full", &full), URILOADER_RM_FAILURE);
    EXPECT_FALSE(full);
    for (int i = 0; i < groupsMade; ++i)
        EXPECT_EQ(table->DestroyLoadGroup(more[i]), 1);
    // The address of a group that is already destroyed must be refused like any other unknown
    // pointer.
    EXPECT_EQ(table->DestroyLoadGroup(more[0]), URILOADER_BAD_ARGUMENT);
}

} // namespace
