// Plug-ins on a page loaded through the frame bridge and the loopback server: the element's URL
// streamed to the plug-in, URLs it asks for with notification and the reason each ended with,
// the pattern it draws from its data in the painted page, and fallback content.
#include "engine/bindings/ScriptController.h"
#include "engine/dom/Document.h"
#include "engine/html/HTMLPlugInElement.h"
#include "engine/page/Frame.h"
#include "engine/page/FrameView.h"
#include "engine/platform/FileSystem.h"
#include "engine/platform/graphics/GraphicsContext.h"
#include "engine/platform/graphics/ImageBuffer.h"
#include "engine/platform/graphics/ImageData.h"
#include "engine/platform/plugins/PluginDatabase.h"
#include "engine/platform/plugins/PluginView.h"
#include "engine/rendering/RenderObject.h"
#include "memory/MemoryState.h"
#include "sim/SimPluginRegistry.h"
#include "tests/bridge/BridgeTestEnv.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <string>

using namespace WebCore;

namespace {

// Loads pages with plug-ins from the loopback server and follows each plug-in through the log that
// the test library writes. loadPage() lays the page out, which starts the plug-ins; the first
// paint gives them their windows, and then they ask for further URLs. A test therefore loads,
// paints where it needs those requests, and runs the event loop until the awaited line is in the
// log. A notify line ends with the reason: 0 for done, 1 for a network error, 2 for a user break.
// The environment, the database's packages and the library handle depend on one another and are
// released in that order.
class PluginStreamTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_env = std::make_unique<bridgetest::BridgeEnv>();
        ASSERT_TRUE(m_env->ready());
        // Adding the library loads it, which the RTLD_NOLOAD open below relies on.
        ASSERT_TRUE(m_env->session->platform().find<krtsim::SimPluginRegistry>()->addLibrary(QVB_TEST_PLUGIN));
        m_library = dlopen(QVB_TEST_PLUGIN, RTLD_NOW | RTLD_NOLOAD);
        ASSERT_TRUE(m_library);
        m_log = reinterpret_cast<const char* (*)()>(dlsym(m_library, "TestPlugin_Log"));
        reinterpret_cast<void (*)(int)>(dlsym(m_library, "TestPlugin_Reset"))(0);
        PluginDatabase::installedPlugins()->refresh();
    }
    void TearDown() override
    {
        // The page goes first, so its plug-ins are destroyed while their code is still loaded. The
        // refresh then drops the packages that point into the library, and the handle is closed
        // last.
        m_env = nullptr;
        PluginDatabase::installedPlugins()->refresh();
        if (m_library)
            dlclose(m_library);
    }
    std::string log() { return m_log(); }
    // The added line break pins the end of the line, so a reason or address that merely begins
    // alike does not match. The start is not pinned.
    bool logged(const std::string& line) { return log().find(line + "\n") != std::string::npos; }
    // Loads the page and lays it out, which starts its plug-ins.
    void loadPage(const std::string& fixture = "plugins/page.html")
    {
        m_env->load(bridgetest::BridgeEnv::url("/fixture?name=" + fixture + "&type=text/html"));
        // A failed ASSERT leaves this helper only; the calling test goes on.
        ASSERT_TRUE(m_env->runUntilLoaded());
        FrameView* view = m_env->mainFrame->view();
        ASSERT_TRUE(view);
        // The view gets the same 120 by 160 as the image buffers the tests paint into.
        view->resize(120, 160);
        m_env->document()->updateRendering();
    }
    // The cast is unchecked, so the id must belong to a plug-in element.
    HTMLPlugInElement* element(const char* id) { return static_cast<HTMLPlugInElement*>(m_env->document()->getElementById(id)); }

    std::unique_ptr<bridgetest::BridgeEnv> m_env;
    void* m_library { nullptr };
    const char* (*m_log)() { nullptr };
    ExceptionCode m_ec { 0 };
};

TEST_F(PluginStreamTest, TheElementsURLIsStreamedAndDrawnAsThePattern)
{
    loadPage();
    ASSERT_TRUE(element("movie")->pluginView());
    ASSERT_TRUE(m_env->runUntil([&] { return logged("stream end 0"); })) << log();
    std::string url = bridgetest::BridgeEnv::url("/fixture?name=plugins/pattern.qvbt&type=application/x-qvb-test");
    EXPECT_TRUE(logged("stream application/x-qvb-test " + url)) << log();
    EXPECT_TRUE(logged("write 6")) << log();

    bool success = false;
    std::unique_ptr<ImageBuffer> page = ImageBuffer::create(IntSize(120, 160), success);
    ASSERT_TRUE(page);
    m_env->mainFrame->view()->paint(page->context(), IntRect(0, 0, 120, 160));
    // The first paint gives the plug-ins their windows; their notified URLs then end.
    ASSERT_TRUE(m_env->runUntil([&] { return logged("notify " + bridgetest::BridgeEnv::url("/text?size=10") + " 0"); })) << log();
    // Nothing is expected to listen on port 1, so the connection is refused and the reason is 1, a
    // network error.
    ASSERT_TRUE(m_env->runUntil([&] { return logged("notify http://127.0.0.1:1/refused 1"); })) << log();
    // This 0 is the answer to the request itself; how the stream ended comes separately in the
    // notify line.
    EXPECT_TRUE(logged("geturlnotify 0")) << log();
    // The pixels examined below come from this second paint, made after the plug-in's data has
    // arrived.
    m_env->mainFrame->view()->paint(page->context(), IntRect(0, 0, 120, 160));

    IntRect box = element("movie")->renderer()->absoluteBoundingBoxRect();
    ASSERT_EQ(IntSize(30, 20), box.size());
    GraphicsRef<ImageData> pixels = page->getImageData(IntRect(0, 0, 120, 160));
    auto rgb = [&](int x, int y) {
        // Four bytes a pixel, 120 pixels a row: the pixel at (5, 1) starts at byte (1 * 120 + 5) *
        // 4 = 500.
        const uint8_t* p = pixels->data() + (static_cast<size_t>(y) * 120 + x) * 4;
        return (p[0] << 16) | (p[1] << 8) | p[2];
    };
    // Rows alternate between the stream's two colours.
    EXPECT_EQ(0xFF0000, rgb(box.x() + 5, box.y())) << std::hex << rgb(box.x() + 5, box.y());
    EXPECT_EQ(0x0000FF, rgb(box.x() + 5, box.y() + 1)) << std::hex << rgb(box.x() + 5, box.y() + 1);
    // Row 18 is even and so has the first colour; column 29 is the last of the 30, so the pattern
    // fills the full width.
    EXPECT_EQ(0xFF0000, rgb(box.x() + 29, box.y() + 18));
}

TEST_F(PluginStreamTest, StreamsTakenAsFilesEachHaveTheirOwnFile)
{
    loadPage();
    ASSERT_TRUE(element("file1")->pluginView() && element("file2")->pluginView());
    // The first and last match differ once two streams have reported a file. With no match both
    // are npos, and with one they are the same position, so the loop keeps running.
    ASSERT_TRUE(m_env->runUntil([&] { return log().find("asfile ") != log().rfind("asfile "); })) << log();
    std::vector<std::string> paths;
    // The path starts after the 7 characters of "asfile " and runs to the end of the line.
    for (size_t at = log().find("asfile "); at != std::string::npos; at = log().find("asfile ", at + 1))
        paths.push_back(log().substr(at + 7, log().find('\n', at) - at - 7));
    ASSERT_EQ(2u, paths.size());
    EXPECT_NE(paths[0], paths[1]);
    for (const std::string& path : paths) {
        EXPECT_EQ(0u, path.find("/User/Br/Plugin/Play")) << path;
        long long size = 0;
        EXPECT_TRUE(getFileSize(String(path.c_str()), size)) << path;
        // The file holds the whole stream, the same 6 bytes that the first test sees written.
        EXPECT_EQ(6, size) << path;
    }
    // The files go with their streams.
    m_env->document()->getElementById("file1")->parentNode()->removeChild(m_env->document()->getElementById("file1"), m_ec);
    // The two answers may come in either order: exactly one file is gone.
    EXPECT_NE(fileExists(String(paths[0].c_str())), fileExists(String(paths[1].c_str())));
}

TEST_F(PluginStreamTest, AnObjectWithoutAPlugInShowsItsContent)
{
    loadPage();
    EXPECT_FALSE(element("fallback")->pluginView());
    Node* text = m_env->document()->getElementById("fallback")->firstChild();
    // Without a plug-in the element's children are rendered, so the text node gets a renderer and
    // a box with some area.
    ASSERT_TRUE(text && text->renderer());
    EXPECT_FALSE(text->renderer()->absoluteBoundingBoxRect().isEmpty());
}

TEST_F(PluginStreamTest, PlugInsStartWithTheirAttributesAndPendingURLsEndWithUserBreak)
{
    loadPage();
    ASSERT_TRUE(element("waiting")->pluginView());
    // The attributes arrive as the element has them, with the address still relative, and mode 1
    // is NP_EMBED.
    EXPECT_TRUE(logged("new application/x-qvb-test mode 1 id=movie src=/fixture?name=plugins/pattern.qvbt&type=application/x-qvb-test "
                       "type=application/x-qvb-test width=30 height=20 notify=/text?size=10"))
        << log();
    bool success = false;
    std::unique_ptr<ImageBuffer> page = ImageBuffer::create(IntSize(120, 160), success);
    m_env->mainFrame->view()->paint(page->context(), IntRect(0, 0, 120, 160));
    ASSERT_TRUE(logged("geturlnotify 0")) << log();
    // The page goes while the slow answer is still out.
    m_env = nullptr;
    // The log can still be read with the environment gone, because the test's own handle keeps the
    // library loaded until tear-down.
    EXPECT_TRUE(logged("notify " + bridgetest::BridgeEnv::url("/slow?delay=1500") + " 2")) << log();
    EXPECT_TRUE(logged("destroy")) << log();
    EXPECT_TRUE(logged("shutdown")) << log();
}

TEST_F(PluginStreamTest, PlugInsPostTheirBodyAndRedirectedStreamsNameTheirNewAddress)
{
    loadPage();
    ASSERT_TRUE(element("poster")->pluginView() && element("moved")->pluginView() && element("filepost")->pluginView());
    bool success = false;
    std::unique_ptr<ImageBuffer> page = ImageBuffer::create(IntSize(120, 160), success);
    m_env->mainFrame->view()->paint(page->context(), IntRect(0, 0, 120, 160));
    ASSERT_TRUE(logged("posturlnotify 0")) << log();
    ASSERT_TRUE(m_env->runUntil([&] { return logged("notify " + bridgetest::BridgeEnv::url("/echo") + " 0"); })) << log();
    EXPECT_NE(log().find("reply POST /echo|"), std::string::npos) << log();
    // The echoed body follows the two bars, and the notify line comes straight after it. In the
    // file post below nothing stands between the bars and the line end, so that body was empty.
    EXPECT_NE(log().find("||a=1&b=2\nnotify"), std::string::npos) << log();
    // A file to post is not read: that post goes without a body.
    ASSERT_TRUE(m_env->runUntil([&] { return logged("notify " + bridgetest::BridgeEnv::url("/echo?file") + " 0"); })) << log();
    EXPECT_TRUE(logged("postfile 0")) << log();
    EXPECT_NE(log().find("||\nnotify " + bridgetest::BridgeEnv::url("/echo?file") + " 0"), std::string::npos) << log();
    std::string moved = "stream text/plain " + bridgetest::BridgeEnv::url("/text?size=9");
    std::string original = "stream text/plain " + bridgetest::BridgeEnv::url("/redirect");
    // Waits for either address, so a stream that names the old one fails at the check below with
    // the log shown, and not by running out of time.
    ASSERT_TRUE(m_env->runUntil([&] { return log().find(moved) != std::string::npos || log().find(original) != std::string::npos; })) << log();
    EXPECT_TRUE(logged(moved)) << log();

    // The variable serves only for its address, which the plug-in must get back as the control
    // handle. It is taken off the frame again before it goes out of scope.
    int control = 0;
    m_env->mainFrame->setOwnerControl(&control);
    void* handle = nullptr;
    EXPECT_EQ(NPERR_NO_ERROR, element("moved")->pluginView()->getValue(NPNVControlHandle, &handle));
    EXPECT_EQ(&control, handle);
    m_env->mainFrame->setOwnerControl(nullptr);
}

TEST_F(PluginStreamTest, StreamsAnsweredUnderMemoryShortageEndWithUserBreak)
{
    loadPage();
    // The movie's own stream has to finish first; the shortage is meant for the answers that come
    // after the paint.
    ASSERT_TRUE(m_env->runUntil([&] { return logged("stream end 0"); })) << log();
    WMM::MemoryState::instance()->enterOOMState();
    bool success = false;
    std::unique_ptr<ImageBuffer> page = ImageBuffer::create(IntSize(120, 160), success);
    m_env->mainFrame->view()->paint(page->context(), IntRect(0, 0, 120, 160));
    std::string text = "notify " + bridgetest::BridgeEnv::url("/text?size=10");
    std::string echo = "notify " + bridgetest::BridgeEnv::url("/echo");
    // Waits for both notifications whatever their reason, so that a wrong reason shows up in the
    // checks that follow.
    ASSERT_TRUE(m_env->runUntil([&] { return log().find(text) != std::string::npos && log().find(echo) != std::string::npos; })) << log();
    EXPECT_TRUE(logged(text + " 2")) << log();
    EXPECT_TRUE(logged(echo + " 2")) << log();
    // The refused answer never became a stream: the plug-in hears of its end without having seen
    // it open.
    EXPECT_EQ(log().find("stream text/plain " + bridgetest::BridgeEnv::url("/text?size=10")), std::string::npos) << log();
}

TEST_F(PluginStreamTest, AThrottledPlugInsInvalidationsAreRepaintedTogetherLater)
{
    loadPage();
    PluginView* view = element("movie")->pluginView();
    ASSERT_TRUE(view);
    PluginPackage* package = PluginDatabase::installedPlugins()->pluginForMIMEType("application/x-qvb-test");
    ASSERT_TRUE(package);
    FrameView* frameView = m_env->mainFrame->view();
    // NPRect lists top, left, bottom and right, so this area is 6 wide and 4 high.
    NPRect rect { 1, 2, 5, 8 };

    package->setQuirks(PluginQuirkThrottleInvalidate);
    unsigned before = frameView->repaintCount();
    package->browserFuncs()->invalidaterect(view->instance(), &rect);
    package->browserFuncs()->invalidaterect(view->instance(), &rect);
    // With the quirk set, nothing is repainted during the calls. Both requests are kept and arrive
    // once the event loop runs, which gives the + 2.
    EXPECT_EQ(before, frameView->repaintCount());
    EXPECT_TRUE(m_env->runUntil([&] { return frameView->repaintCount() >= before + 2; }));

    package->setQuirks(0);
    // The count is read anew because the delayed repaints have raised it. Without the quirk, the
    // repaint is counted before the call returns.
    before = frameView->repaintCount();
    package->browserFuncs()->invalidaterect(view->instance(), &rect);
    EXPECT_EQ(before + 1, frameView->repaintCount());
}

TEST_F(PluginStreamTest, ThePlugInReadsWritesAndCallsThePagesScriptsThroughItsObjects)
{
    loadPage("plugins/script.html");
    ASSERT_TRUE(element("scripted")->pluginView());
    bool success = false;
    std::unique_ptr<ImageBuffer> page = ImageBuffer::create(IntSize(120, 160), success);
    ASSERT_TRUE(page);
    m_env->mainFrame->view()->paint(page->context(), IntRect(0, 0, 120, 160));

    // "evaluate 42" and "evaluate failed" are both expected: one script gives a value and another
    // has to fail without ending the run.
    for (const char* line : { "title 'Plug-in page'", "hasmethod 1", "invoke 'hello plug x7'", "setproperty 1", "evaluate 42",
             "evaluate failed", "element 'scripted'" })
        EXPECT_TRUE(logged(line)) << line << "\n"
                                  << log();
    ScriptController* script = m_env->mainFrame->script();
    // Looks from the page's side: the plug-in's call reached the page's function, and the property
    // it set is visible to the page's own script.
    EXPECT_EQ("plug7|set by plug-in", script->executeScript("calls.join() + '|' + pluginNote").text().utf8String());

    // Objects kept from a window shell that is gone reach nothing, not the new shell's values.
    script->clearWindowShell();
    // The new shell matters: the page can be scripted again, so a failed title shows that the old
    // object was cut off and not redirected.
    ASSERT_TRUE(script->createWindowShell());
    // The event makes the plug-in read the title again through the object it has kept.
    element("scripted")->pluginView()->sendNavigationEvent();
    EXPECT_TRUE(logged("title failed")) << log();
}

TEST_F(PluginStreamTest, AWindowedPlugInsInvalidationsRepaintNothingInThePage)
{
    loadPage("plugins/script.html");
    PluginView* windowed = element("windowed")->pluginView();
    PluginView* windowless = element("scripted")->pluginView();
    ASSERT_TRUE(windowed && windowless);
    EXPECT_TRUE(logged("setvalue 0")) << log();
    EXPECT_TRUE(windowed->isWindowed());
    EXPECT_FALSE(windowless->isWindowed());
    PluginPackage* package = PluginDatabase::installedPlugins()->pluginForMIMEType("application/x-qvb-test");
    ASSERT_TRUE(package);
    FrameView* frameView = m_env->mainFrame->view();
    NPRect rect { 1, 2, 5, 8 };
    unsigned before = frameView->repaintCount();
    package->browserFuncs()->invalidaterect(windowed->instance(), &rect);
    // The rectangle and the package are the same for both views, so the difference comes from the
    // view: a windowed plug-in's area is not part of the page's painting, while the windowless one
    // adds one repaint at once.
    EXPECT_EQ(before, frameView->repaintCount());
    package->browserFuncs()->invalidaterect(windowless->instance(), &rect);
    EXPECT_EQ(before + 1, frameView->repaintCount());
}

} // namespace
