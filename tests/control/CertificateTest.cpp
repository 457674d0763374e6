#include "tests/control/support/LoopbackFixture.h"

#include "krt/KrtHttpService.h"

#include <cstdio>
#include <cstring>

using namespace WebControl;

namespace controltest {

// A host that trusts the loopback server's self-signed certificate when asked.
class TrustingHost : public qvbtest::RecordingListener {
public:
    int32_t confirm(int32_t type, const char* title, const char* text, IContentsSender* sender, intptr_t extra) override
    {
        RecordingListener::confirm(type, title, text, sender, extra);
        if (type == CONFIRM_CERTIFICATE && sender)
            sender->confirm(CONFIRM_CERTIFICATE, 1);
        return 1;
    }
};

typedef int32_t (ICert::*Getter)(const char**);
static const Getter kGetters[] = { &ICert::getCertiSerialNumber, &ICert::getCertiSigAlgorithm, &ICert::getCertiValidityFrom,
    &ICert::getCertiValidityTo, &ICert::getCertiSubject, &ICert::getCertiIssuer, &ICert::getCertiPublicKey,
    &ICert::getCertiFingerPrint, &ICert::getCertiTitle };

// The field a getter gives; "<null>" with the answer 0.
static std::string read(ICert* certificate, Getter getter)
{
    const char* text = reinterpret_cast<const char*>(1);
    int32_t answer = (certificate->*getter)(&text);
    if (!answer) {
        EXPECT_EQ(text, nullptr);
        return "<null>";
    }
    EXPECT_EQ(answer, 1);
    return text ? text : "";
}

static bool answersNothing(ICert* certificate)
{
    for (Getter getter : kGetters) {
        if (read(certificate, getter) != "<null>")
            return false;
    }
    return true;
}

// What the openssl command says of a certificate file ("serial", "fingerprint -sha1"), with
// its label and colons removed.
static std::string opensslField(const std::string& file, const std::string& option)
{
    std::string command = "openssl x509 -noout -" + option + " -in '" + file + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return std::string();
    char line[512] = "";
    if (!fgets(line, sizeof line, pipe))
        line[0] = 0;
    pclose(pipe);
    std::string text(line);
    text = text.substr(text.find('=') + 1);
    std::string value;
    for (char c : text) {
        if (c != ':' && c != '\n')
            value += c;
    }
    return value;
}

// A control on the loopback server whose host trusts an HTTPS server of the suite's own.
class CertificateTest : public LoopbackControlTest {
protected:
    static void SetUpTestSuite()
    {
        s_server = new qvbtest::LoopbackServer(qvbtest::LoopbackServer::Options { true, false });
        if (!s_server->start()) {
            delete s_server;
            s_server = nullptr;
        }
    }

    static void TearDownTestSuite()
    {
        delete s_server;
        s_server = nullptr;
    }

    qvbtest::RecordingListener& hostListener() override { return trustingHost; }

    ICert* certificate()
    {
        ICert* out = nullptr;
        EXPECT_EQ(control->getICertificate(&out), 1);
        return out;
    }

    static qvbtest::LoopbackServer* s_server;
    TrustingHost trustingHost;
};

qvbtest::LoopbackServer* CertificateTest::s_server = nullptr;

TEST_F(CertificateTest, TheCertificateOfAnHttpsPageIsReadFieldByField)
{
    ASSERT_NE(s_server, nullptr);
    ICert* early = certificate();
    ASSERT_NE(early, nullptr);
    EXPECT_TRUE(answersNothing(early));
    ASSERT_TRUE(load(s_server->url("/text?size=50"))) << ::testing::PrintToString(trustingHost.lines);
    EXPECT_TRUE(trustingHost.linesOf("reportError").empty()) << ::testing::PrintToString(trustingHost.lines);
    // What the host read before stays as it was until it asks again.
    EXPECT_TRUE(answersNothing(early));

    ICert* shown = certificate();
    EXPECT_EQ(shown, early) << "one object per control";
    std::string file = s_server->certificateFile();
    EXPECT_EQ(read(shown, &ICert::getCertiSubject), "CN=127.0.0.1");
    EXPECT_EQ(read(shown, &ICert::getCertiIssuer), "CN=127.0.0.1");
    EXPECT_EQ(read(shown, &ICert::getCertiTitle), "127.0.0.1");
    EXPECT_EQ(read(shown, &ICert::getCertiSerialNumber), opensslField(file, "serial"));
    EXPECT_EQ(read(shown, &ICert::getCertiFingerPrint), opensslField(file, "fingerprint -sha1"));
    EXPECT_EQ(read(shown, &ICert::getCertiSigAlgorithm), "sha256WithRSAEncryption");
    for (Getter dates : { &ICert::getCertiValidityFrom, &ICert::getCertiValidityTo }) {
        std::string date = read(shown, dates);
        EXPECT_NE(date.find(" GMT"), std::string::npos) << date;
    }
    EXPECT_GT(read(shown, &ICert::getCertiPublicKey).size(), 500u);

    // A plain page next: the control forgot the record, and so does the object when asked again.
    ASSERT_TRUE(load(server().url("/text?size=50")));
    EXPECT_EQ(read(shown, &ICert::getCertiSubject), "CN=127.0.0.1");
    EXPECT_TRUE(answersNothing(certificate()));
}

TEST_F(CertificateTest, ARecordSetByTheHostIsCopiedAndEveryFieldEndsInItsRoom)
{
    ICert* object = certificate();
    ASSERT_NE(object, nullptr);
    // A record with no terminator anywhere.
    std::vector<char> record(KRT_CERTIFICATE_RECORD_SIZE, 'A');
    EXPECT_EQ(object->setCurrentCertiInfo(record.data()), 1);
    std::memset(record.data(), 'B', record.size());
    const size_t rooms[] = { 65, 65, 33, 33, 257, 257, 1201, 41, 260 };
    for (size_t i = 0; i < sizeof rooms / sizeof rooms[0]; ++i)
        EXPECT_EQ(read(object, kGetters[i]), std::string(rooms[i] - 1, 'A')) << i;
    EXPECT_EQ(object->setCurrentCertiInfo(nullptr), 1);
    EXPECT_TRUE(answersNothing(object));
}

} // namespace controltest
