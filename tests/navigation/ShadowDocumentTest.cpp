// The shadow document of a page's top frame: fed with the page's source, released after the
// page was parsed unless memory is short, and refused to widgets and clients that forbid it.
#include "engine/bindings/JSGlobalState.h"
#include "engine/dom/Document.h"
#include "engine/dom/Element.h"
#include "engine/dom/NodeList.h"
#include "engine/page/Frame.h"
#include "engine/page/FrameTree.h"
#include "memory/MemoryState.h"
#include "tests/engine/support/TestLoader.h"

#include <gtest/gtest.h>

using namespace WebCore;

namespace {

static const char* s_page = "<html><head><title>Shadow</title></head><body><p id=a>first</p><iframe src=inner.html></iframe>"
                            "<script>document.title = 'scripted';</script><p id=b>second</p></body></html>";

class ShadowDocument : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The memory state the out-of-memory cases enter, with the script engine's notifier.
        if (!WMM::MemoryState::exists()) {
            WMM::IWMMNotifier* notifiers[WMM::WMM_NOTIFIER_COUNT] = { nullptr, JSC::JSGlobalState::instance() };
            ASSERT_TRUE(WMM::MemoryState::create(nullptr, notifiers, 0));
            m_ownsMemoryState = true;
        }
        page.network.fixtures["http://shadow.test/index.html"] = { "text/html", s_page };
        page.network.fixtures["http://shadow.test/inner.html"] = { "text/html", "<p>inner</p>" };
    }
    void TearDown() override
    {
        if (m_ownsMemoryState)
            WMM::MemoryState::destroy();
    }
    Document* document() const { return page.document(); }

    bool m_ownsMemoryState { false };

    EngineTest::TestPage page;
};

TEST_F(ShadowDocument, MirrorsThePageUntilItIsParsedThenTheBackingStoreIsRefitted)
{
    page.mainClient.allowShadow = true;
    page.load("http://shadow.test/index.html");
    page.network.serveAll();
    // Served in one go the page is parsed already: the shadow has gone, the re-fit follows.
    EXPECT_EQ(document()->shadowDocument(), nullptr);
    EXPECT_EQ(page.clients.backingStoreRefits, 0);
    page.timer.advance(0.05);
    EXPECT_EQ(page.clients.backingStoreRefits, 1);
    page.timer.advance(0.05);
    EXPECT_EQ(page.clients.backingStoreRefits, 1);
}

TEST_F(ShadowDocument, ShortOfMemoryTheShadowKeepsThePageWithoutRunningItsScripts)
{
    ASSERT_TRUE(WMM::MemoryState::exists());
    WMM::MemoryState* memory = WMM::MemoryState::instance();
    page.mainClient.allowShadow = true;
    page.load("http://shadow.test/index.html");
    memory->enterOOMState();
    page.network.serveAll();
    Document* shadow = document()->shadowDocument();
    ASSERT_NE(shadow, nullptr);
    EXPECT_TRUE(shadow->isShadowDocument());
    EXPECT_FALSE(document()->isShadowDocument());
    EXPECT_EQ(shadow->url(), document()->url());
    EXPECT_EQ(shadow->inputEncoding(), document()->inputEncoding());
    // The same tree, but nothing in it ran or loaded: the title is the written one and the
    // iframe made no frame.
    ASSERT_TRUE(shadow->getElementById("a"));
    ASSERT_TRUE(shadow->getElementById("b"));
    EXPECT_EQ(shadow->getElementById("b")->textContent().utf8String(), "second");
    EXPECT_EQ(shadow->title().utf8String(), "Shadow");
    EXPECT_EQ(page.mainFrame->tree()->childCount(), 1u);
    // Closing keeps it and stops scripts only while memory is short.
    document()->close();
    EXPECT_NE(document()->shadowDocument(), nullptr);
    EXPECT_TRUE(JSC::JSGlobalState::isOutOfMemory());
    memory->clearOOMState();
    EXPECT_FALSE(JSC::JSGlobalState::isOutOfMemory());
    EXPECT_EQ(document()->releaseShadowDocument(), 0);
    EXPECT_EQ(document()->shadowDocument(), nullptr);
    EXPECT_EQ(document()->releaseShadowDocument(), -1);
}

TEST_F(ShadowDocument, WidgetsChildFramesAndUnwillingClientsHaveNone)
{
    struct Case {
        const char* name;
        bool allow;
        bool widget;
    } cases[] = { { "client forbids", false, false }, { "widget", true, true } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineTest::TestPage other;
        other.network.fixtures["http://shadow.test/index.html"] = { "text/html", s_page };
        other.network.fixtures["http://shadow.test/inner.html"] = { "text/html", "<p>inner</p>" };
        other.mainClient.allowShadow = c.allow;
        other.clients.widget = c.widget;
        ASSERT_TRUE(WMM::MemoryState::exists());
        WMM::MemoryState::instance()->enterOOMState();
        other.loadAndServe("http://shadow.test/index.html");
        EXPECT_EQ(other.document()->shadowDocument(), nullptr);
        WMM::MemoryState::instance()->clearOOMState();
    }
}

} // namespace
