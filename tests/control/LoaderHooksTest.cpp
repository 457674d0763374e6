/*
 * Runs a browser control against the loopback server and checks what the loader requests, refuses
 * or passes to the host. Page tests load an address, let the event loop run, and then read the
 * server's request log and the lines recorded by the listening host. The filter list has to be on
 * disk before the control is made, so the fixture writes it in a hook and clears the log there.
 * The plugin request and MIME type checks call the engine directly and read the result on return.
 */
#include "tests/control/support/LoopbackFixture.h"

#include "engine/dom/Document.h"
#include "engine/loader/FrameLoader.h"
#include "engine/page/Frame.h"
#include "engine/page/FrameTree.h"
#include "engine/platform/MIMETypeRegistry.h"
#include "engine/platform/plugins/PluginRequestBlock.h"
#include "sim/Platform.h"

#include <filesystem>
#include <fstream>

using namespace WebControl;

namespace controltest {

// A browser control on the loopback server, made after a filter list that blocks "/ads/" was
// put in the platform's files (the ad blocker reads it when the engine starts).
class LoaderHooksTest : public LoopbackControlTest {
protected:
    void beforeControl() override
    {
        std::string folder = platform().root() + "/User/Br";
        // An output stream creates its file but no missing folders, so the folder has to come
        // first.
        std::filesystem::create_directories(folder);
        // The temporary stream closes at the end of this statement, so the whole list is on disk
        // before the control is created.
        std::ofstream(folder + "/EasyList.ini", std::ios::binary) << "[Adblock Plus 2.0]\n/ads/\n";
        server().clearLog();
    }

    WebCore::Frame* mainFrame() const { return impl(control)->mainFrame(); }
};

TEST_F(LoaderHooksTest, AdsInsideAPageAreNotRequestedAndThePageStillFinishes)
{
    struct Case {
        int32_t adBlock;
        bool adsRequested;
    };
    // The blocking pass runs first on purpose: the page's own image and sheet are then fetched
    // from the server and can be checked in its log.
    for (const Case& c : { Case { 1, false }, Case { 0, true } }) {
        SCOPED_TRACE(c.adBlock ? "ad blocking on" : "ad blocking off");
        ISetting* setting = nullptr;
        ASSERT_EQ(control->getSetting(&setting), 1);
        ASSERT_EQ(setting->setValue(SETTING_AD_BLOCK, &c.adBlock), 1);
        server().clearLog();
        // The query gives each pass its own address, "?1" and then "?0".
        ASSERT_TRUE(load(server().url("/site/ads.html?" + std::to_string(c.adBlock)))) << ::testing::PrintToString(host.lines);
        // The condition is never true, so the loop runs until its limit. A late ad request would
        // otherwise arrive after the log was checked.
        runUntil([] { return false; }, 300);
        // The page's own resources come (the second time from the memory cache).
        if (c.adBlock) {
            EXPECT_TRUE(requested("/site/dot.png"));
            EXPECT_TRUE(requested("/site/style.css"));
        }
        EXPECT_TRUE(requested("/site/side.html"));
        for (const char* ad : { "/site/ads/banner.png", "/site/ads/ad.css", "/site/ads/ad.js", "/site/ads/frame.html" })
            EXPECT_EQ(requested(ad), c.adsRequested) << ad << " " << ::testing::PrintToString(requestedTargets());
        // With blocking off both side.html and the ad's frame are in the tree; with it on the ad's
        // frame is not there at all, rather than left empty.
        EXPECT_EQ(mainFrame()->tree()->childCount(), c.adsRequested ? 2u : 1u);
        EXPECT_TRUE(host.linesOf("reportError").empty()) << ::testing::PrintToString(host.lines);
    }
}

TEST_F(LoaderHooksTest, AHandsetLinkWithAMissingTargetGoesToTheHostNotToANewWindow)
{
    ASSERT_TRUE(load(server().url("/site/index.html")));
    std::string page = mainFrame()->document()->url().string().utf8String();
    // The scheme is in capitals, yet the host hears "tel:" in lower case, so recognising it must
    // not depend on case.
    mainFrame()->loader()->load(WebCore::KURL("TEL:5551234"), page, WebCore::FrameLoadTypeStandard, "nowhere", nullptr);
    // Waiting for the host's line comes first, because the absence of a window means something
    // only once the link has been handled.
    ASSERT_TRUE(runUntil([&] { return host.saw("checkURL tel:5551234"); }, 5000)) << ::testing::PrintToString(host.lines);
    EXPECT_FALSE(host.saw("createWindow"));
    EXPECT_EQ(mainFrame()->document()->url().string().utf8String(), page);
    EXPECT_FALSE(requested("TEL:5551234"));

    // An ordinary address with the same target still asks for a window.
    mainFrame()->loader()->load(WebCore::KURL(server().url("/site/left.html")), page, WebCore::FrameLoadTypeStandard, "nowhere", nullptr);
    // The same target name does open a window here, which shows that the scheme made the
    // difference above.
    EXPECT_TRUE(runUntil([&] { return host.saw("createWindow"); }, 5000)) << ::testing::PrintToString(host.lines);
}

// One call of the plugin's notification. The address is copied, so it outlives the callback; the
// data pointer is kept only to be compared.
struct Notified {
    std::string url;
    NPReason reason;
    void* data;
};
// A plugin callback is a plain function pointer and its lambda can capture nothing, so the calls
// are collected here and cleared before each case.
static std::vector<Notified> s_notified;

TEST_F(LoaderHooksTest, ABlockedPluginRequestIsDoneAndItsNotificationCarriesAnError)
{
    ASSERT_TRUE(load(server().url("/site/index.html")));
    NPPluginFuncs functions {};
    functions.urlnotify = [](NPP, const char* url, NPReason reason, void* data) { s_notified.push_back({ url, reason, data }); };
    NPP_t instance {};
    struct Case {
        const char* path;
        bool notify;
        bool blocked;
    };
    const Case cases[] = { { "/site/ads/movie.swf", true, true }, { "/site/ads/movie.swf", false, true }, { "/site/movie.swf", true, false } };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + (c.notify ? " with notification" : ""));
        s_notified.clear();
        std::string url = server().url(c.path);
        int marker = 0;
        // The log is read straight after this call without running the loop, so the notification
        // has to be made before it returns.
        EXPECT_EQ(WebCore::blockPluginRequest(mainFrame(), WebCore::KURL(url), &instance, &functions, c.notify, &marker), c.blocked);
        // No callback is due when the request is let through or no notification was asked for.
        // Leaving here also keeps the code below from indexing an empty list.
        if (!c.blocked || !c.notify) {
            EXPECT_TRUE(s_notified.empty());
            continue;
        }
        ASSERT_EQ(s_notified.size(), 1u);
        EXPECT_EQ(s_notified[0].url, url);
        EXPECT_EQ(s_notified[0].reason, NPRES_NETWORK_ERR);
        EXPECT_EQ(s_notified[0].data, &marker);
    }
}

TEST_F(LoaderHooksTest, ARedirectedPageShowsTheAddressItCameFrom)
{
    ASSERT_TRUE(load(server().url("/redirect?code=302&to=/site/left.html")));
    EXPECT_EQ(documentURL(), server().url("/site/left.html"));
    EXPECT_TRUE(requested("/site/left.html"));
}

TEST_F(LoaderHooksTest, DownloadableTypes)
{
    struct Case {
        const char* type;
        bool downloadable;
    };
    // The entries in capitals check that the type is matched without regard to case.
    const Case cases[] = {
        { "application/zip", true },
        { "application/octet-stream", true },
        { "video/mp4", true },
        { "text/html", false },
        { "IMAGE/PNG", false },
        { "application/javascript", false },
        { "text/vnd.wap.wml", false },
        { "application/rss+xml", false },
        { "APPLICATION/VND.OMA.DD+XML", false },
        { "text/vnd.sun.j2me.app-descriptor", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(WebCore::MIMETypeRegistry::isDownloadableMIMEType(c.type), c.downloadable) << c.type;
}

TEST_F(LoaderHooksTest, DataThatWouldBeDownloadedFailsAfterItsHeaders)
{
    // The host agrees to the type, so the failure awaited below does not come from a refusal.
    host.mimeAnswer = qvbtest::RecordingListener::Use;
    control->loadURL("data:application/zip;base64,UEsFBgAAAAAAAAAAAAAAAAAAAAAAAA==");
    ASSERT_TRUE(runUntil([&] { return !host.linesOf("reportError").empty(); }, 5000)) << ::testing::PrintToString(host.lines);
    // The host is asked about the general binary type, not the application/zip that the address
    // declares.
    EXPECT_TRUE(host.saw("decideMimePolicy application/octet-stream 1")) << ::testing::PrintToString(host.lines);
    EXPECT_TRUE(host.linesOf("decideMimePolicy application/zip").empty());
}

} // namespace controltest
