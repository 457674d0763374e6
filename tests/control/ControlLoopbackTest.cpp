#include "tests/control/support/LoopbackFixture.h"

#include "control/WebFrame.h"
#include "engine/dom/Document.h"
#include "engine/page/Frame.h"

#include <algorithm>
#include <cctype>

using namespace WebControl;

namespace controltest {

// Accepts the certificate question once the loop runs again, as a host asking its user does, or
// with atOnce from inside the question, as qvb does.
class CertificateAcceptingHost : public qvbtest::RecordingListener {
public:
    int32_t confirm(int32_t type, const char* title, const char* body, IContentsSender* sender, intptr_t extra) override
    {
        RecordingListener::confirm(type, title, body, sender, extra);
        if (type == CONFIRM_CERTIFICATE && atOnce && sender)
            sender->confirm(CONFIRM_CERTIFICATE, 1);
        else if (type == CONFIRM_CERTIFICATE)
            pending.push_back(sender);
        return 1;
    }
    // Accepts the questions asked so far. An answer may ask the next question at once: it
    // waits for the next call.
    void acceptPending()
    {
        std::vector<IContentsSender*> answering;
        answering.swap(pending);
        for (IContentsSender* sender : answering)
            sender->confirm(CONFIRM_CERTIFICATE, 1);
    }
    std::vector<IContentsSender*> pending;
    bool atOnce = false;
};

// Gives the control its fixture's listener back however the test ends.
struct ListenerRestorer {
    IControl* control;
    IControlListener* listener;
    ~ListenerRestorer() { control->setControlListener(listener); }
};

// A browser control whose frames load through the network stack's bridge, the request manager
// and the loopback server.
class ControlLoopbackTest : public LoopbackControlTest {
protected:
    bool loaded(const std::string& path, size_t before)
    {
        return runUntil([&] { return host.linesOf("notify 4").size() > before; }, 20000) && documentURL() == server().url(path);
    }
    // Loads url with tlsHost accepting its certificate questions on each turn of the loop; true
    // once the load finished.
    bool loadAccepting(CertificateAcceptingHost& tlsHost, const std::string& url)
    {
        tlsHost.lines.clear();
        control->loadURL(url.c_str());
        return runUntil(
            [&] {
                tlsHost.acceptPending();
                return !tlsHost.linesOf("notify 4").empty();
            },
            20000);
    }
};

TEST_F(ControlLoopbackTest, APageFromTheServerInTheOrderTheHostHearsIt)
{
    std::string url = server().url("/site/index.html");
    control->loadURL(url.c_str());
    ASSERT_TRUE(loaded("/site/index.html", 0));
    std::vector<std::string> expectedOrder = { "decideNavigationPolicy " + url + " 5", "notify 1 0", "decideMimePolicy text/html 1",
        "reportString Site", "notify 2 100", "notify 4 0" };
    int previous = -1;
    for (const std::string& line : expectedOrder) {
        int at = host.indexOf(line);
        EXPECT_GT(at, previous) << line;
        previous = at;
    }
    EXPECT_FALSE(host.saw("decideNavigationPolicy " + server().url("/site/side.html") + " 5")) << "a subframe's http load is not asked";
    EXPECT_TRUE(host.saw("decideMimePolicy text/html 0")) << "the subframe's MIME question carries no download hint";
    EXPECT_GE(host.linesOf("requestStarted").size(), 4u);
    // The site icon is fetched after the page and may still be on its way when the page ends.
    EXPECT_TRUE(runUntil([&] { return host.linesOf("requestStarted").size() == host.linesOf("requestFinished").size(); }, 5000));
    EXPECT_NE(host.lastHeaders.find("Content-Type: "), std::string::npos);
    EXPECT_TRUE(host.linesOf("reportError").empty());
    // The iframe is a frame of the control with a record of its own.
    WebCore::Frame* child = impl(control)->mainFrame()->tree()->firstChild();
    ASSERT_NE(child, nullptr);
    WebFrame* record = WebFrame::fromCoreFrame(child);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->control(), impl(control));
    EXPECT_FALSE(record->isMainFrame());
    EXPECT_EQ(child->tree()->name().string().utf8String(), "side");
}

TEST_F(ControlLoopbackTest, HistoryAndReloadThroughTheServer)
{
    control->loadURL(server().url("/site/index.html").c_str());
    ASSERT_TRUE(loaded("/site/index.html", 0));
    control->loadURL(server().url("/site/left.html").c_str());
    ASSERT_TRUE(loaded("/site/left.html", 1));
    ASSERT_EQ(impl(control)->goBack(), 1);
    ASSERT_TRUE(loaded("/site/index.html", 2));
    ASSERT_EQ(impl(control)->goForward(), 1);
    ASSERT_TRUE(loaded("/site/left.html", 3));
    size_t fetches = server().requests().size();
    ASSERT_EQ(control->reload(), 1);
    ASSERT_TRUE(loaded("/site/left.html", 4));
    EXPECT_GT(server().requests().size(), fetches);
}

TEST_F(ControlLoopbackTest, AFailedLoadIsReportedToTheHostWithItsAddress)
{
    std::string url = "http://127.0.0.1:1/closed.html";
    control->loadURL(url.c_str());
    ASSERT_TRUE(runUntil([&] { return !host.linesOf("reportError").empty(); }, 20000)) << ::testing::PrintToString(host.lines);
    std::string line = host.linesOf("reportError").front();
    EXPECT_NE(line.find(" " + url), std::string::npos) << line;
}

TEST_F(ControlLoopbackTest, PageInformationOfAnHttpAndAnHttpsPage)
{
    qvbtest::LoopbackServer tlsServer { qvbtest::LoopbackServer::Options { true, false } };
    ASSERT_TRUE(tlsServer.start()) << tlsServer.error();
    CertificateAcceptingHost tlsHost;
    ListenerRestorer restorer { control, &host };
    control->setControlListener(&tlsHost);
    const struct {
        std::string url;
        bool secure;
    } cases[] = { { server().url("/fixture?name=control/info.html&type=text/html"), false },
        { tlsServer.url("/fixture?name=control/info.html&type=text/html"), true } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        ASSERT_TRUE(loadAccepting(tlsHost, c.url)) << ::testing::PrintToString(tlsHost.lines);
        IPageInfo* info = nullptr;
        ASSERT_EQ(WEBCONTROL_OK, control->getPageInfo(&info));
        char buffer[256];
        EXPECT_EQ(WEBCONTROL_OK, info->getURL(buffer, sizeof buffer));
        EXPECT_EQ(c.url, buffer);
        EXPECT_EQ(WEBCONTROL_OK, info->getTitle(buffer, sizeof buffer));
        EXPECT_STREQ("Secure page", buffer);
        EXPECT_EQ(WEBCONTROL_OK, info->getMimeType(buffer, sizeof buffer));
        EXPECT_STREQ("text/html", buffer);
        info->release();
        EXPECT_EQ(c.secure, !tlsHost.linesOf("confirm 301").empty()) << "the self-signed certificate is asked about";
    }
}

// The address of an HTML page with the text html, served by the status route of on.
static std::string pageURL(const qvbtest::LoopbackServer& on, const std::string& html)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string query;
    for (unsigned char c : html) {
        if (isalnum(c)) {
            query += static_cast<char>(c);
            continue;
        }
        query += '%';
        query += hex[c >> 4];
        query += hex[c & 15];
    }
    return on.url("/status?type=text/html&body=" + query);
}

TEST_F(ControlLoopbackTest, HttpsPagesWithSubresourcesFinishAndTellTheirSecurity)
{
    qvbtest::LoopbackServer tlsServer { qvbtest::LoopbackServer::Options { true, false } };
    ASSERT_TRUE(tlsServer.start()) << tlsServer.error();
    CertificateAcceptingHost tlsHost;
    ListenerRestorer restorer { control, &host };
    control->setControlListener(&tlsHost);
    // A host that answers later and one that answers from inside the question (as qvb does);
    // each round has parts of its own, so that none comes from the memory cache.
    for (int round = 0; round < 2; ++round) {
        tlsHost.atOnce = round == 1;
        std::string tag = "&amp;round=" + std::to_string(round);
        auto image = [&](const std::string& base, int n) {
            return "<img src='" + base + "/fixture?name=images/still.png&amp;type=image/png&amp;n=" + std::to_string(n) + tag + "'>";
        };
        std::string parts = "<link rel=stylesheet href='/site/style.css?round=" + std::to_string(round) + "'>" + image("", 1)
            + image("", 2) + image("", 3);
        std::string plainImage = image(server().url(""), 4);
        const struct {
            std::string url;
            std::vector<std::string> states;
        } cases[] = {
            { pageURL(tlsServer, parts), { "notify 5 1" } },
            { pageURL(tlsServer, parts + plainImage), { "notify 6 1" } }, // a plain image makes it mixed
            { pageURL(server(), parts), { "notify 6 0" } },
            { pageURL(tlsServer, parts), { "notify 5 1" } },
            { pageURL(server(), parts), { "notify 5 0" } },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.url);
            tlsServer.clearLog();
            ASSERT_TRUE(loadAccepting(tlsHost, c.url)) << ::testing::PrintToString(tlsHost.lines);
            EXPECT_TRUE(tlsHost.linesOf("reportError").empty()) << ::testing::PrintToString(tlsHost.lines);
            std::vector<std::string> states = tlsHost.linesOf("notify 5");
            for (const std::string& line : tlsHost.linesOf("notify 6"))
                states.push_back(line);
            EXPECT_EQ(states, c.states);
            if (&c != &cases[0])
                continue;
            // Every part came over the secure connection, after the host answered for it (the
            // later pages find them in the memory cache).
            std::vector<std::string> targets;
            for (const qvbtest::LoggedRequest& request : tlsServer.requests())
                targets.push_back(request.target);
            for (int n = 1; n <= 3; ++n) {
                std::string target = "/fixture?name=images/still.png&type=image/png&n=" + std::to_string(n) + "&round=" + std::to_string(round);
                EXPECT_NE(std::find(targets.begin(), targets.end(), target), targets.end()) << target;
            }
            std::string sheet = "/site/style.css?round=" + std::to_string(round);
            EXPECT_NE(std::find(targets.begin(), targets.end(), sheet), targets.end());
        }
    }
}

} // namespace controltest
