#include "tests/control/support/ControlFixture.h"

#include "control/WebContentsSender.h"
#include "control/WebControlModule.h"
#include "control/WebFrame.h"
#include "engine/loader/FrameLoader.h"
#include "engine/page/Frame.h"
#include "engine/platform/network/FormData.h"
#include "engine/platform/network/ResourceRequest.h"
#include "network/Cookie/QVBCookie.h"
#include "sim/SimConnections.h"
#include "sim/SimNetworkGroups.h"
#include "tests/support/LoopbackServer.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace WebControl;

namespace controltest {

struct Answer {
    int32_t client;
    int32_t request;
    int32_t cancel;
    std::string user;
    std::string password;
};
static std::vector<Answer> s_answers;
static std::vector<std::pair<int32_t, int32_t>> s_certificateAnswers;

static int recordPassword(int32_t client, int32_t request, int32_t cancel, const char* user, const char* password)
{
    s_answers.push_back({ client, request, cancel, user ? user : "", password ? password : "" });
    return 1;
}

static int recordCertificate(int32_t request, int32_t accept)
{
    s_certificateAnswers.push_back({ request, accept });
    return 1;
}

class ContentsSenderTest : public ControlTest {
protected:
    void SetUp() override
    {
        ControlTest::SetUp();
        s_answers.clear();
        s_certificateAnswers.clear();
    }
};

TEST_F(ContentsSenderTest, OnlyTheFirstAnswerRunsTheContinuationAndNoCredentialIsTraced)
{
    int owner = 0;
    WebContentsSender* sender = WebContentsSender::create(&owner, 3, 17, 0);
    ASSERT_NE(sender, nullptr);
    sender->setAuthentication(recordPassword);
    EXPECT_EQ(sender->auth(0, "ann", "secret"), 1);
    EXPECT_EQ(sender->auth(1, nullptr, nullptr), 1);
    ASSERT_EQ(s_answers.size(), 1u);
    EXPECT_EQ(s_answers[0].client, 3);
    EXPECT_EQ(s_answers[0].request, 17);
    EXPECT_EQ(s_answers[0].cancel, 0);
    EXPECT_EQ(s_answers[0].user, "ann");
    EXPECT_EQ(s_answers[0].password, "secret");
    for (const auto& line : platform().debug().traces())
        EXPECT_EQ(line.text.find("secret"), std::string::npos) << line.text;
    EXPECT_TRUE(platform().debug().traced("WebContentsSender::auth Decision[0] \n"));
}

TEST_F(ContentsSenderTest, AnAbandonedLoginPassesNoCredentials)
{
    int owner = 0;
    WebContentsSender* sender = WebContentsSender::create(&owner, 1, 2, 0);
    sender->setAuthentication(recordPassword);
    sender->auth(5, "ann", "secret");
    ASSERT_EQ(s_answers.size(), 1u);
    EXPECT_EQ(s_answers[0].cancel, 5);
    EXPECT_EQ(s_answers[0].user, "");
    EXPECT_EQ(s_answers[0].password, "");
}

TEST_F(ContentsSenderTest, AnswersAfterTheOwnerWentRunNothing)
{
    int owner = 0;
    WebContentsSender* login = WebContentsSender::create(&owner, 1, 2, 0);
    WebContentsSender* certificate = WebContentsSender::create(&owner, 1, 3, 0);
    login->setAuthentication(recordPassword);
    certificate->setCertificate(recordCertificate);
    WebContentsSender::detachAll(&owner);
    // The open certificate question is refused as the owner goes, so that it holds no queue.
    std::vector<std::pair<int32_t, int32_t>> refused = { { 3, 0 } };
    EXPECT_EQ(s_certificateAnswers, refused);
    login->auth(0, "ann", "secret");
    certificate->confirm(CONFIRM_CERTIFICATE, 1);
    EXPECT_TRUE(s_answers.empty());
    EXPECT_EQ(s_certificateAnswers, refused);
}

TEST_F(ContentsSenderTest, CertificateAnswersAndUnexpectedTypes)
{
    int owner = 0;
    WebContentsSender* sender = WebContentsSender::create(&owner, 1, 9, 0);
    sender->setCertificate(recordCertificate);
    EXPECT_EQ(sender->confirm(CONFIRM_WLAN_FAILURE, 1), 1);
    EXPECT_TRUE(platform().debug().traced("WebContentsSender::Confirm Unknown Type(166) \n"));
    EXPECT_TRUE(s_certificateAnswers.empty()) << "an unexpected type runs no continuation";

    WebContentsSender* second = WebContentsSender::create(&owner, 1, 10, 0);
    second->setCertificate(recordCertificate);
    second->confirm(CONFIRM_CERTIFICATE, 7);
    ASSERT_EQ(s_certificateAnswers.size(), 1u);
    EXPECT_EQ(s_certificateAnswers[0], std::make_pair(10, 1));
    WebContentsSender::detachAll(&owner);
}

TEST_F(ContentsSenderTest, AControlWithoutListenerRefusesQuestionsAtOnce)
{
    IControl* control = create();
    ASSERT_NE(control, nullptr);
    EXPECT_FALSE(impl(control)->receivedAuthenticationChallenge(1, 2, "realm", "http://ann:secret@host/x", 0, recordPassword));
    EXPECT_FALSE(impl(control)->confirmCertificate(1, 2, "cert", 210, recordCertificate));

    qvbtest::RecordingListener host;
    control->setControlListener(&host);
    EXPECT_TRUE(impl(control)->receivedAuthenticationChallenge(1, 2, "realm", "http://ann:secret@host/x", 0, recordPassword));
    EXPECT_TRUE(platform().debug().traced("ReceivedAuthenticationChallenge:RequestedUrl [http://host/x] \n"));
    size_t open = WebContentsSender::liveCount();
    EXPECT_GE(open, 1u);
    destroy(control);
    EXPECT_EQ(WebContentsSender::liveCount(), open - 1) << "the control's senders are detached";
}

// A host that answers the cookie and redirect questions with one decision, or no control
// listener at all.
class QuestionHost : public qvbtest::RecordingListener {
public:
    int32_t confirmCookie(const char* domain, const char* url, IContentsSender* sender, intptr_t) override
    {
        lines.push_back(std::string("confirmCookie ") + domain + " " + url);
        sender->cookie(decision, nullptr);
        return 1;
    }
    int32_t confirmRedirect(const char* location, IContentsSender* sender) override
    {
        lines.push_back(std::string("confirmRedirect ") + location);
        followed = sender->redirect(decision);
        EXPECT_EQ(sender->redirect(1), 0) << "a second answer does nothing";
        return 1;
    }
    int32_t confirm(int32_t type, const char* title, const char* text, IContentsSender* sender, intptr_t extra) override
    {
        if (type != CONFIRM_PDP_OTHERUSE)
            return RecordingListener::confirm(type, title, text, sender, extra);
        lines.push_back("confirmDataConnection");
        sender->confirm(type, decision);
        return 1;
    }
    int32_t decision { 1 };
    int32_t followed { -1 };
};

static qvbtest::LoopbackServer& server() { return *qvbtest::sharedLoopbackServer(); }

enum class Asked { Accept,
    Refuse,
    NoListener };

class HostQuestionTest : public ContentsSenderTest, public ::testing::WithParamInterface<Asked> {
protected:
    void SetUp() override
    {
        ContentsSenderTest::SetUp();
        WebFrame::setBridgeFactory(nullptr);
        ASSERT_TRUE(server().running());
        if (auto* services = krtsim::NetworkServices::of(platform()))
            services->connections->setAccount(1, krtsim::SimConnections::httpProfile(0));
        control = create();
        ASSERT_NE(control, nullptr);
        group = CreateRmLoadGroup("Browser");
        cookies = QVBInitCookie("/User/Br/QVB/Questions", nullptr);
        QVBRmSetCookieHandle(group, cookies);
        control->setLoadGroup(group);
        control->setNetworkInfo(1);
        host.decision = GetParam() == Asked::Accept ? 1 : 0;
        if (GetParam() != Asked::NoListener)
            control->setControlListener(&host);
        control->setPolicyListener(&host);
        server().clearLog();
    }
    void TearDown() override
    {
        destroy(control);
        QVBRmSetCookieHandle(group, nullptr);
        QVBExitCookie(cookies);
        DestroyRmLoadGroup(group);
        ContentsSenderTest::TearDown();
    }
    // Runs until the server has logged count requests and the loop is quiet again.
    bool served(size_t count)
    {
        bool logged = runUntil([&] { return server().requests().size() >= count; }, 20000);
        runUntil([] { return false; }, 500);
        return logged;
    }
    // How many requests for target the server has logged.
    size_t served(const std::string& target)
    {
        auto requests = server().requests();
        return static_cast<size_t>(std::count_if(requests.begin(), requests.end(), [&](const qvbtest::LoggedRequest& request) { return request.target == target; }));
    }
    void load(const WebCore::ResourceRequest& request) { impl(control)->mainFrame()->loader()->load(request); }

    IControl* control { nullptr };
    int32_t group { -1 };
    QVBCookieContext* cookies { nullptr };
    QuestionHost host;
};

TEST_P(HostQuestionTest, ACookieOfAResponseOrAScriptIsStoredOnlyWhenTheHostAcceptsIt)
{
    bool asked = GetParam() != Asked::NoListener;
    std::string url = server().url("/cookie?name=asked&value=7");
    control->loadURL(url.c_str());
    ASSERT_TRUE(served(1));
    EXPECT_EQ(host.linesOf("confirmCookie").size(), asked ? 1u : 0u);
    if (asked) {
        EXPECT_TRUE(host.saw("confirmCookie 127.0.0.1 " + url));
    }
    std::string page = server().url("/site/cookie-script.html");
    control->loadURL(page.c_str());
    ASSERT_TRUE(runUntil([&] { return served("/site/cookie-script.html") > 0; }, 20000));
    runUntil([] { return false; }, 500);
    EXPECT_EQ(host.linesOf("confirmCookie").size(), asked ? 2u : 0u) << "the script's cookie is asked too";
    std::string next = server().url("/text");
    control->loadURL(next.c_str());
    ASSERT_TRUE(runUntil([&] { return served("/text") > 0; }, 20000));
    std::string sent;
    for (const auto& request : server().requests()) {
        if (request.target == "/text")
            sent = request.header("Cookie");
    }
    bool stored = GetParam() == Asked::Accept;
    EXPECT_EQ(sent.find("asked=7") != std::string::npos, stored) << sent;
    EXPECT_EQ(sent.find("scripted=1") != std::string::npos, stored) << sent;
    EXPECT_EQ(WebContentsSender::liveCount(), 0u) << "no cookie question is left open";
}

TEST_P(HostQuestionTest, ARedirectedPostIsFollowedOnlyWhenTheHostAcceptsIt)
{
    std::string to = server().url("/text");
    WebCore::ResourceRequest request(WebCore::KURL(WebCore::String(server().url("/redirect?code=302&to=" + to).c_str())));
    request.setHTTPMethod("POST");
    RefPtr<WebCore::FormData> body = WebCore::FormData::create();
    body->appendData("a=1", 3);
    request.setHTTPBody(body);
    request.setHTTPContentType("application/x-www-form-urlencoded");
    load(request);
    ASSERT_TRUE(served(1));
    runUntil([&] { return served("/text") > 0; }, 2000);
    auto requests = server().requests();
    ASSERT_GE(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    bool asked = GetParam() != Asked::NoListener;
    EXPECT_EQ(host.linesOf("confirmRedirect").size(), asked ? 1u : 0u);
    if (asked) {
        EXPECT_TRUE(host.saw("confirmRedirect " + to));
    }
    EXPECT_EQ(host.followed, asked ? host.decision : -1);
    bool follows = GetParam() == Asked::Accept;
    EXPECT_EQ(served("/text"), follows ? 1u : 0u);
}

TEST_P(HostQuestionTest, ADataConnectionHeldElsewhereIsTakenOnlyWhenTheHostAccepts)
{
    auto* services = krtsim::NetworkServices::of(platform());
    ASSERT_TRUE(services);
    services->connections->setAccount(2, krtsim::SimConnections::httpProfile(0));
    services->connections->setOtherApplicationConnection(2);
    std::string url = server().url("/text");
    control->loadURL(url.c_str());
    bool taken = GetParam() == Asked::Accept;
    runUntil([&] { return served("/text") > 0; }, taken ? 20000 : 2000);
    EXPECT_EQ(host.linesOf("confirmDataConnection").size(), GetParam() == Asked::NoListener ? 0u : 1u);
    EXPECT_EQ(served("/text"), taken ? 1u : 0u);
    if (!taken) {
        EXPECT_TRUE(runUntil([&] { return QVBRmGetRequestCount() == 0; }, 2000)) << "a refusal ends the requests instead of keeping them";
    }
    services->connections->setOtherApplicationConnection(-1);
}

INSTANTIATE_TEST_SUITE_P(Answers, HostQuestionTest, ::testing::Values(Asked::Accept, Asked::Refuse, Asked::NoListener));

} // namespace controltest
