#include "tests/control/support/ControlFixture.h"

#include "control/WebContentsSender.h"
#include "control/WebControlModule.h"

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
    login->auth(0, "ann", "secret");
    certificate->confirm(CONFIRM_CERTIFICATE, 1);
    EXPECT_TRUE(s_answers.empty());
    EXPECT_TRUE(s_certificateAnswers.empty());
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

} // namespace controltest
