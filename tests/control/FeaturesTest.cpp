// The page features a host calls on a control: history lists, find and mark all, zoom, feed
// links, WML softkeys and scripts, with their answers for bad indexes and short buffers.
#include "tests/control/support/ControlFixture.h"

#include "control/WebBackingStore.h"
#include "control/WebControlModule.h"
#include "engine/dom/Document.h"
#include "engine/html/HTMLInputElement.h"
#include "engine/page/CNavigation.h"
#include "engine/page/Frame.h"
#include "engine/page/Page.h"
#include "engine/platform/PlatformStubs.h"
#include "engine/platform/plugins/PluginDatabase.h"
#include "engine/rendering/RenderObject.h"
#include "sim/SimGraphics.h"
#include "sim/SimPluginRegistry.h"
#include "wap/wml/WMLElementFactory.h"

#include <cstring>
#include <dlfcn.h>
#include <string>

using namespace WebControl;

namespace controltest {

// Also records the host's invalid-path notice.
class FeaturesHost : public qvbtest::RecordingListener {
public:
    // The call leaves one line per notice in the recorded list, so a test can count the notices
    // with linesOf("invalidFilePath").
    void invalidFilePath() override { lines.push_back("invalidFilePath"); }
};

// Each test gets one control that fills a 240 x 320 window of its own, with a single host object
// listening to both control and policy calls. Tests put pages on the test network with page(),
// load them with loadAndWait and then question the control through features.
class FeaturesTest : public ControlTest {
protected:
    void SetUp() override
    {
        ControlTest::SetUp();
        // The softkey test loads a WML deck, so the WML element factory is set up before the
        // control exists.
        WebCore::WMLElementFactory::init();
        window = graphics().createWindow(KRT_WINDOW_KIND_APP, { 0, 0, 240, 320 });
        void* out = nullptr;
        // CreateIControl answers 1 on success and hands the control back through out. The ASSERT
        // stops the set-up before a null pointer could be cast and used.
        ASSERT_EQ(1, CreateIControl("Browser", window, 0, 0, 240, 320, &out, 0, nullptr, nullptr));
        control = static_cast<IControl*>(out);
        m_controls.push_back(control);
        control->setControlListener(&host);
        control->setPolicyListener(&host);
        features = control->getFeatures();
        ASSERT_NE(features, nullptr);
    }
    krtsim::SimGraphics& graphics() { return *platform().find<krtsim::SimGraphics>(); }
    WebCore::Document* document() { return impl(control)->mainFrame()->document(); }
    // The document is fetched anew on each call because a navigation replaces it; a pointer kept
    // from before a load would not show the new address.
    std::string documentURL() { return document()->url().string().utf8String(); }
    // Waits until one more load than before has finished.
    bool waitForNextLoad(size_t finishedBefore)
    {
        // The recorded lines only accumulate, so "one more than before" is what tells a new load
        // from an old one. Callers must take the count before they start the navigation: a count
        // taken afterwards could already include the load and the wait would not end.
        return runUntil([&] { return host.linesOf("notify 4").size() > finishedBefore; });
    }
    // Reads the control's backing store, not the window. The mask drops the alpha byte, so opaque
    // white 0xffffffff compares as 0xffffff.
    uint32_t bitmapPixel(int x, int y) { return graphics().gcBitmap(impl(control)->backingStore()->gc())->argb(x, y) & 0xffffff; }

    KrtHandle window { 0 };
    IControl* control { nullptr };
    IFeatures* features { nullptr };
    // GoogleTest builds a new fixture object for each test, so the recorded lines start empty and
    // the counts in one test do not depend on another.
    FeaturesHost host;
};

TEST_F(FeaturesTest, HistoryListAfterThreeLoads)
{
    page("http://test/one.html", "<title>One</title><p>1</p>");
    page("http://test/two.html", "<title>Two</title><p>2</p>");
    page("http://test/three.html", "<title>Three</title><p>3</p>");
    // page() has only put the three documents on the test network; nothing is loaded yet, so the
    // history is empty and even index 0 is out of range.
    EXPECT_EQ(0, features->getHistoryCount());
    char buffer[64] = "untouched";
    EXPECT_EQ(WEBCONTROL_BAD_ARGUMENT, features->getHistoryItemURL(0, buffer, sizeof buffer));
    for (const char* url : { "http://test/one.html", "http://test/two.html", "http://test/three.html" })
        ASSERT_TRUE(loadAndWait(control, host, url));
    EXPECT_EQ(3, features->getHistoryCount());
    // The current entry is the last one, index 2, which leaves two entries behind it and none
    // ahead.
    EXPECT_EQ(2, features->getBackListCount());
    EXPECT_TRUE(features->canGoBack());
    EXPECT_FALSE(features->canGoForward());

    struct Case {
        int32_t index;
        int32_t size;
        int32_t urlResult;
        const char* url;
        int32_t titleResult;
        const char* title;
    } cases[] = {
        { 0, 64, WEBCONTROL_OK, "http://test/one.html", WEBCONTROL_OK, "One" },
        { 2, 64, WEBCONTROL_OK, "http://test/three.html", WEBCONTROL_OK, "Three" },
        // A URL exactly as long as the buffer has no room for its terminator.
        { 1, 20, WEBCONTROL_NO_MEMORY, "untouched", WEBCONTROL_OK, "Two" },
        { 1, 3, WEBCONTROL_NO_MEMORY, "untouched", WEBCONTROL_NO_MEMORY, "untouched" },
        { -1, 64, WEBCONTROL_BAD_ARGUMENT, "untouched", WEBCONTROL_BAD_ARGUMENT, "untouched" },
        { 3, 64, WEBCONTROL_BAD_ARGUMENT, "untouched", WEBCONTROL_BAD_ARGUMENT, "untouched" },
    };
    for (const Case& c : cases) {
        // The buffer is reset before both calls, so a refused call is shown to leave it alone and
        // a leftover from the previous call cannot pass as an answer.
        strcpy(buffer, "untouched");
        EXPECT_EQ(c.urlResult, features->getHistoryItemURL(c.index, buffer, c.size)) << c.index;
        EXPECT_STREQ(c.url, buffer) << c.index;
        strcpy(buffer, "untouched");
        EXPECT_EQ(c.titleResult, features->getHistoryItemTitle(c.index, buffer, c.size)) << c.index;
        EXPECT_STREQ(c.title, buffer) << c.index;
    }

    char url[WEBCONTROL_URL_MAX + 1];
    // With the third page showing, getBackURL answers with that page's own address, not the
    // address one step back.
    EXPECT_EQ(WEBCONTROL_OK, features->getBackURL(url));
    EXPECT_STREQ("http://test/three.html", url);
    // Here the index is an offset from the current entry, unlike the absolute index of
    // getHistoryItemURL: from entry 2, -2 reaches entry 0, and +1 lies past the end and gives 0.
    EXPECT_EQ(WEBCONTROL_OK, features->getHistoryURLAt(-2, url));
    EXPECT_STREQ("http://test/one.html", url);
    EXPECT_EQ(0, features->getHistoryURLAt(1, url));

    EXPECT_EQ(WEBCONTROL_BAD_ARGUMENT, features->goToHistoryItem(3));
    size_t finished = host.linesOf("notify 4").size();
    ASSERT_EQ(WEBCONTROL_OK, features->goToHistoryItem(0));
    ASSERT_TRUE(waitForNextLoad(finished));
    EXPECT_EQ("http://test/one.html", documentURL());
    // Going to an entry moves the current position and keeps the later entries: nothing is behind
    // entry 0 now, but the two others can still be reached forward.
    EXPECT_EQ(0, features->getBackListCount());
    EXPECT_TRUE(features->canGoForward());
    // The count has to be taken again. The load just finished already exceeds the old count, so
    // reusing that would end the wait at once, before goForward had loaded anything.
    finished = host.linesOf("notify 4").size();
    ASSERT_EQ(WEBCONTROL_OK, features->goForward());
    ASSERT_TRUE(waitForNextLoad(finished));
    EXPECT_EQ("http://test/two.html", documentURL());
}

TEST_F(FeaturesTest, FindStepsThroughMatchesAndMarkAllHighlightsThem)
{
    // White text on a white background makes the text itself invisible, so any pixel that is not
    // white must come from a highlight or a selection.
    page("http://test/find.html",
        "<body style='margin:0;background:#fff;color:#fff'><p>Apple pie</p><script>var apple;</script>"
        "<p>no match</p><p>an APPLE and an apple</p></body>");
    ASSERT_TRUE(loadAndWait(control, host, "http://test/find.html"));
    EXPECT_EQ(0, features->findNext("pear"));
    EXPECT_EQ(0, features->getFindState()) << "the find flag is set only while finding";

    // Starting at -1 shows whether the call really wrote the count. The three matches are "Apple"
    // in the first paragraph and "APPLE" and "apple" in the last.
    int32_t count = -1;
    ASSERT_EQ(WEBCONTROL_OK, features->markAllMatches("apple", &count));
    EXPECT_EQ(3, count) << "case-insensitive, not in the script";
    // The first match is highlighted in the bitmap; text outside the matches is not.
    bool highlighted = false;
    // The corner is searched instead of testing one fixed pixel, so the check does not depend on
    // the exact place of the first line. Both loops stop at the first coloured pixel.
    for (int x = 0; x < 40 && !highlighted; ++x)
        for (int y = 0; y < 40 && !highlighted; ++y)
            highlighted = bitmapPixel(x, y) != 0xffffff;
    EXPECT_TRUE(highlighted);
    EXPECT_EQ(0xffffffu, bitmapPixel(200, 10));

    // Both the document's markers and the painted result are checked. Nothing waits on the event
    // queue in between, so the bitmap must already be repainted when unmarkAllMatches returns.
    ASSERT_EQ(WEBCONTROL_OK, features->unmarkAllMatches());
    EXPECT_TRUE(document()->markers().empty());
    for (int x = 0; x < 40; ++x)
        for (int y = 0; y < 40; ++y)
            ASSERT_EQ(0xffffffu, bitmapPixel(x, y)) << x << "," << y;
    // The match found is selected: the white text is painted over the highlight's red.
    ASSERT_EQ(WEBCONTROL_OK, features->findNext("pie"));
    bool red = false;
    // A pixel counts as red when its red byte is above 180 and its green byte below 140. White
    // fails on green, 255, while 0xff0000 would pass with 255 and 0. The shift binds tighter than
    // the mask, so each byte is isolated before it is compared. The search is 120 pixels wide
    // because "pie" stands after "Apple".
    for (int x = 0; x < 120 && !red; ++x)
        for (int y = 0; y < 40 && !red; ++y)
            red = (bitmapPixel(x, y) >> 16 & 0xff) > 180 && (bitmapPixel(x, y) >> 8 & 0xff) < 140;
    EXPECT_TRUE(red);
    EXPECT_EQ(0xffffffu, bitmapPixel(2, 10)) << "the unselected word";

    // Find moves the view to each match in turn and wraps at both ends.
    page("http://test/far.html", "<body style='margin:0'><p>pear one</p><div style='height:2000px'></div><p>pear two</p></body>");
    ASSERT_TRUE(loadAndWait(control, host, "http://test/far.html"));
    int32_t x, y, width, height;
    // The first call finds "pear one" at the top, the second "pear two" below the filler, and the
    // third wraps round to the first again. The upper-case search word also matches lower-case
    // text.
    const int32_t expectedFar[] = { 0, 1, 0 };
    for (int32_t far : expectedFar) {
        ASSERT_EQ(WEBCONTROL_OK, features->findNext("PEAR"));
        features->getViewRect(&x, &y, &width, &height);
        // The 2000 pixel filler in a 320 pixel high view lets the page scroll by at least 1680, so
        // 1000 separates the two matches without relying on exact positions.
        EXPECT_EQ(far, y > 1000) << y;
    }
    // The third findNext left the first match selected, so one step back has to wrap to the last
    // match, far down the page.
    ASSERT_EQ(WEBCONTROL_OK, features->findPrevious("pear"));
    features->getViewRect(&x, &y, &width, &height);
    EXPECT_GT(y, 1000);
    EXPECT_EQ(WEBCONTROL_NULL_POINTER, features->markAllMatches("apple", nullptr));
}

TEST_F(FeaturesTest, ZoomStepsAreKeptWithinTheLimits)
{
    page("http://test/zoom.html", "<p>zoom</p>");
    ASSERT_TRUE(loadAndWait(control, host, "http://test/zoom.html"));
    int32_t percent = 0;
    ASSERT_EQ(WEBCONTROL_OK, features->getZoomPercent(&percent));
    EXPECT_EQ(100, percent);
    // The limit is a factor while the steps below are percentages: 2.0 means 200 percent.
    ASSERT_EQ(WEBCONTROL_OK, features->setMaximumZoom(2.0f));
    // Asking for 400 is not an error: the call still answers WEBCONTROL_OK and the zoom is held at
    // 200. The last row goes back to 100, so the view rectangle read afterwards has the window's
    // full width of 240.
    struct Case {
        int32_t asked;
        int32_t kept;
    } steps[] = { { 150, 150 }, { 200, 200 }, { 400, 200 }, { 100, 100 } };
    for (const Case& step : steps) {
        EXPECT_EQ(WEBCONTROL_OK, features->setZoomPercent(step.asked));
        features->getZoomPercent(&percent);
        EXPECT_EQ(step.kept, percent) << step.asked;
    }
    int32_t x, y, width, height;
    ASSERT_EQ(WEBCONTROL_OK, features->getViewRect(&x, &y, &width, &height));
    EXPECT_EQ(240, width);
    EXPECT_EQ(WEBCONTROL_NULL_POINTER, features->getZoomPercent(nullptr));
}

TEST_F(FeaturesTest, FeedLinksAreCollectedOnceUntilCleared)
{
    // Only the first two links qualify. The stylesheet has neither the relation nor the type of a
    // feed, and the icon has a feed type but the wrong relation. One address is absolute on the
    // host and the other relative to the page, so both ways of resolving them are covered.
    page("http://test/feeds.html",
        "<head><title>News</title>"
        "<link rel='alternate' type='application/rss+xml' title='Headlines' href='/rss.xml'>"
        "<link rel='alternate' type='application/atom+xml' href='atom.xml'>"
        "<link rel='stylesheet' type='text/css' href='s.css'>"
        "<link rel='icon' type='application/rss+xml' href='wrong.xml'></head>"
        "<body><a href='/more-rss'>More</a><a href='/plain'>Plain</a></body>");
    ASSERT_TRUE(loadAndWait(control, host, "http://test/feeds.html"));
    // The page has feed links, yet the answer is false until getRssLinks has been called:
    // hasRssLinks tells whether a list was collected, not whether the page offers feeds.
    EXPECT_FALSE(features->hasRssLinks());
    FeedLink* links = nullptr;
    int32_t count = 0;
    char* title = nullptr;
    ASSERT_EQ(WEBCONTROL_OK, features->getRssLinks(&links, &count, &title, 0));
    ASSERT_EQ(2, count);
    EXPECT_STREQ("Headlines", links[0].title);
    EXPECT_STREQ("http://test/rss.xml", links[0].url);
    EXPECT_STREQ("application/rss+xml", links[0].mimeType);
    // A link without a title attribute gives a null title, not an empty string, so a host must
    // test the pointer before using it.
    EXPECT_EQ(nullptr, links[1].title);
    EXPECT_STREQ("http://test/atom.xml", links[1].url);
    EXPECT_STREQ("News", title);
    EXPECT_TRUE(features->hasRssLinks());

    // The list was collected: asking with anchors gives the same list.
    ASSERT_EQ(WEBCONTROL_OK, features->getRssLinks(&links, &count, &title, 1));
    EXPECT_EQ(2, count);
    // Clearing is what makes the next request read the page again. Only then does the anchor flag
    // take effect, and the list grows from two entries to three: '/more-rss' joins with its text
    // as the title, while '/plain' stays out.
    features->clearRssLinks();
    EXPECT_FALSE(features->hasRssLinks());
    ASSERT_EQ(WEBCONTROL_OK, features->getRssLinks(&links, &count, &title, 1));
    ASSERT_EQ(3, count);
    EXPECT_STREQ("http://test/more-rss", links[2].url);
    EXPECT_STREQ("More", links[2].title);

    // A new page starts without the old page's list.
    page("http://test/none.html", "<p>none</p>");
    ASSERT_TRUE(loadAndWait(control, host, "http://test/none.html"));
    EXPECT_FALSE(features->hasRssLinks());
    // The empty answer is asked for repeatedly, with and without anchors, because a page that has
    // no feeds must give 0 and a zero count each time, not just on the first request.
    for (int32_t withAnchors : { 0, 0, 1 }) {
        EXPECT_EQ(0, features->getRssLinks(&links, &count, &title, withAnchors)) << "asked again, the answer stays";
        EXPECT_EQ(0, count);
    }
}

TEST_F(FeaturesTest, ConvertedFeedPagesAreRecognised)
{
    page("http://test/feed-page.html",
        "<head><meta name='QVB-RSS-FILE' content='/User/Br/Rss/1.xml'><meta name='QVB-RSS-URL' content='http://test/rss.xml'>"
        "<meta name='QVB-XML-Type' content='rss'></head><p>x</p>");
    page("http://test/plain.html", "<p>x</p>");
    ASSERT_TRUE(loadAndWait(control, host, "http://test/feed-page.html"));
    // isFeedPage takes no buffer sizes, so both buffers have the full WEBCONTROL_URL_MAX
    // characters plus the terminator.
    char file[WEBCONTROL_URL_MAX + 1] = "";
    char url[WEBCONTROL_URL_MAX + 1] = "";
    EXPECT_TRUE(features->isFeedPage(file, url));
    EXPECT_STREQ("/User/Br/Rss/1.xml", file);
    EXPECT_STREQ("http://test/rss.xml", url);
    EXPECT_TRUE(features->getFeedXmlType());
    // Loading an ordinary page in the same control shows that the answers follow the current
    // document and are not kept from the feed page.
    ASSERT_TRUE(loadAndWait(control, host, "http://test/plain.html"));
    EXPECT_FALSE(features->isFeedPage(file, url));
    EXPECT_FALSE(features->getFeedXmlType());
}

TEST_F(FeaturesTest, SoftkeysOfAWmlCardAreReadAndRun)
{
    // The two do elements of the first card become softkeys 0 and 1 in document order. The page is
    // served as text/vnd.wap.wml so that it is read as a WML deck.
    page("http://test/deck.wml",
        "<?xml version='1.0'?><wml><card id='c1'><do type='accept' label='Next'><go href='#c2'/></do>"
        "<do type='options' label='Menu'><go href='#c3'/></do><p>One</p></card>"
        "<card id='c2'><p>Two</p></card><card id='c3'><p>Three</p></card></wml>",
        "text/vnd.wap.wml");
    page("http://test/page.html", "<p>html</p>");
    ASSERT_TRUE(loadAndWait(control, host, "http://test/page.html"));
    char label[16] = "untouched";
    // On an HTML page the answer is WEBCONTROL_MISSING even for index 0; in a deck, an index
    // outside the softkeys gives WEBCONTROL_BAD_ARGUMENT instead.
    EXPECT_EQ(WEBCONTROL_MISSING, features->getWmlSoftkeyLabel(0, label, sizeof label));
    EXPECT_EQ(WEBCONTROL_MISSING, features->executeWmlSoftkey(0));

    ASSERT_TRUE(loadAndWait(control, host, "http://test/deck.wml"));
    // "Menu" with its terminator takes exactly five bytes, so size 5 is the smallest that succeeds
    // for a four-letter label.
    struct Case {
        int32_t index;
        int32_t size;
        int32_t result;
        const char* label;
    } cases[] = {
        { 0, 16, WEBCONTROL_OK, "Next" },
        { 1, 16, WEBCONTROL_OK, "Menu" },
        { 1, 5, WEBCONTROL_OK, "Menu" },
        // Four characters and the terminator do not fit in four bytes.
        { 0, 4, WEBCONTROL_NO_MEMORY, "untouched" },
        { 2, 16, WEBCONTROL_BAD_ARGUMENT, "untouched" },
        { -1, 16, WEBCONTROL_BAD_ARGUMENT, "untouched" },
    };
    for (const Case& c : cases) {
        strcpy(label, "untouched");
        EXPECT_EQ(c.result, features->getWmlSoftkeyLabel(c.index, label, c.size)) << c.index << " " << c.size;
        EXPECT_STREQ(c.label, label) << c.index << " " << c.size;
    }
    EXPECT_EQ(WEBCONTROL_BAD_ARGUMENT, features->executeWmlSoftkey(2));
    ASSERT_EQ(WEBCONTROL_OK, features->executeWmlSoftkey(1));
    // Softkey 1 leads to another card of the deck already loaded, so the test waits for the
    // address to gain "#c3" instead of counting finished loads.
    ASSERT_TRUE(runUntil([&] { return documentURL() == "http://test/deck.wml#c3"; }));
}

TEST_F(FeaturesTest, ScriptsEvaluateToText)
{
    page("http://test/script.html", "<p id='p'>text</p>");
    ASSERT_TRUE(loadAndWait(control, host, "http://test/script.html"));
    // An undefined result becomes the word "undefined", while a script that throws still answers
    // WEBCONTROL_OK with empty text, so a host cannot tell an exception from an empty string by
    // the result code.
    struct Case {
        const char* script;
        const char* text;
    } cases[] = {
        { "1 + 2", "3" },
        { "document.getElementById('p').innerHTML", "text" },
        { "undefined", "undefined" },
        { "throw new Error('x')", "" },
    };
    for (const Case& c : cases) {
        // The pointer is cleared for every script, so text left from the previous case cannot
        // satisfy the checks.
        const char* text = nullptr;
        ASSERT_EQ(WEBCONTROL_OK, features->evaluateScript(&text, c.script)) << c.script;
        ASSERT_NE(text, nullptr);
        EXPECT_STREQ(c.text, text) << c.script;
    }
    EXPECT_EQ(WEBCONTROL_NULL_POINTER, features->evaluateScriptInFrame(nullptr, "1"));
}

TEST_F(FeaturesTest, RenderingModeNamedElementsAndStoreMaintenance)
{
    EXPECT_EQ(0, features->hasElementNamed("top"));
    page("http://test/named.html", "<body style='margin:0'><a name='top'>Top</a><div style='height:2000px'></div><a name='end'>End</a></body>");
    ASSERT_TRUE(loadAndWait(control, host, "http://test/named.html"));
    int32_t mode = 0;
    // The order of the rows matters: 3 is not a known mode, the call still answers WEBCONTROL_OK,
    // and the mode read back is the 1 set just before. Mode 2 is the one that puts the document
    // into small screen mode.
    const struct {
        int32_t asked;
        int32_t kept;
    } modes[] = { { 2, 2 }, { 1, 1 }, { 3, 1 } };
    for (const auto& step : modes) {
        EXPECT_EQ(WEBCONTROL_OK, features->setPageRenderingMode(step.asked)) << step.asked;
        ASSERT_EQ(WEBCONTROL_OK, features->getPageRenderingMode(&mode));
        EXPECT_EQ(step.kept, mode) << step.asked;
        EXPECT_EQ(step.kept == 2, document()->smallScreenMode()) << step.asked;
    }
    bool reported = false;
    for (const auto& assertion : platform().debug().assertions())
        reported = reported || assertion.kind == "ASSERTION_NEVER_GET_HERE";
    EXPECT_TRUE(reported) << "an unknown mode is reported";

    EXPECT_EQ(1, features->hasElementNamed("end"));
    EXPECT_EQ(0, features->hasElementNamed("middle"));
    int32_t x, y, width, height;
    EXPECT_EQ(WEBCONTROL_OK, features->scrollToElementNamed("end"));
    features->getViewRect(&x, &y, &width, &height);
    EXPECT_GT(y, 1000);
    EXPECT_EQ(0, features->scrollToElementNamed("middle"));
    // A posted call runs from the event queue.
    ASSERT_EQ(WEBCONTROL_OK, features->postFeatureCall("top"));
    features->getViewRect(&x, &y, &width, &height);
    EXPECT_GT(y, 1000) << "not yet";
    ASSERT_TRUE(runUntil([&] {
        features->getViewRect(&x, &y, &width, &height);
        return y < 100;
    }));
    EXPECT_EQ(WEBCONTROL_NULL_POINTER, features->postFeatureCall(nullptr));

    // The test network's load group has no cache or cookie store of its own.
    EXPECT_EQ(WEBCONTROL_MISSING, features->clearCache());
    EXPECT_EQ(WEBCONTROL_MISSING, features->emptyCookie());
    EXPECT_EQ(WEBCONTROL_NOT_SUPPORTED, features->reservedFeatures13());
    EXPECT_EQ(0, features->getPageFlag());
}

TEST_F(FeaturesTest, AFocusedPlugInIsReportedAndGetsThePointerOnlyWhileItDrawsThroughTheHost)
{
    // The library must be registered and the database refreshed before the page loads, or the
    // embed's type would have no plug-in to handle it.
    ASSERT_TRUE(platform().find<krtsim::SimPluginRegistry>()->addLibrary(QVB_TEST_PLUGIN));
    WebCore::PluginDatabase::installedPlugins()->refresh();
    page("http://test/plugin.html", "<body><a href='x.html'>first</a><br><embed id='movie' type='application/x-qvb-test' width='40' height='30'></body>");
    ASSERT_TRUE(loadAndWait(control, host, "http://test/plugin.html"));
    control->activateNavigation();
    EXPECT_EQ(0, features->hasFocusedPlugin()) << "a link has the focus";

    WebCore::Element* movie = document()->getElementById("movie");
    ASSERT_TRUE(movie && movie->renderer());
    WebCore::IntRect box = movie->renderer()->absoluteBoundingBoxRect();
    // A press and a release at the same point, the middle of the box, act as a tap and move the
    // focus from the link to the plug-in.
    control->getNavigation()->TouchPressed(box.x() + box.width() / 2, box.y() + box.height() / 2);
    control->getNavigation()->TouchReleased(box.x() + box.width() / 2, box.y() + box.height() / 2, 0, 0);
    ASSERT_EQ(movie, impl(control)->page()->navigation()->focusedNode());
    EXPECT_EQ(1, features->hasFocusedPlugin());

    // The pointer goes to the focused plug-in as its navigation event, until the plug-in is gone.
    void* library = dlopen(QVB_TEST_PLUGIN, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_TRUE(library);
    auto pluginLog = reinterpret_cast<const char* (*)()>(dlsym(library, "TestPlugin_Log"));
    // Counts whole "event 15" lines in the log. The newline in the search text keeps a longer
    // number such as 150 from matching.
    auto selections = [&] {
        std::string log = pluginLog();
        size_t count = 0;
        for (size_t at = log.find("event 15\n"); at != std::string::npos; at = log.find("event 15\n", at + 1))
            ++count;
        return count;
    };
    // The log may already hold such events from the tap, so only the increase is compared.
    size_t before = selections();
    EXPECT_EQ(1, control->getNavigation()->sendPointerEvent(10, 10));
    EXPECT_EQ(before + 1, selections());
    // The reference keeps the node alive after removeChild, so what follows is tested with a
    // detached element and not a destroyed one. The pointer event is still answered with 1, but
    // the plug-in's log no longer grows.
    RefPtr<WebCore::Node> keep = movie;
    WebCore::ExceptionCode ec = 0;
    movie->parentNode()->removeChild(movie, ec);
    EXPECT_EQ(1, control->getNavigation()->sendPointerEvent(10, 10));
    EXPECT_EQ(before + 1, selections());
    EXPECT_EQ(0, features->hasFocusedPlugin());
    dlclose(library);
    WebCore::PluginDatabase::installedPlugins()->refresh();
}

TEST_F(FeaturesTest, AnUploadPathGoesOnlyToAFocusedFileInput)
{
    page("http://test/link.html", "<body><a href='x.html'>first</a><input id='file' type='file'></body>");
    page("http://test/upload.html", "<body><form><input id='file' type='file'></form></body>");
    ASSERT_TRUE(loadAndWait(control, host, "http://test/link.html"));
    control->activateNavigation();
    WebCore::Node* first = impl(control)->page()->navigation()->focusedNode();
    // This guards the next check: if the file input had the focus, the refusal would prove
    // nothing.
    ASSERT_TRUE(first && first != document()->getElementById("file"));
    // Another element has the focus: nothing changes.
    EXPECT_EQ(0, features->setFileUploadPath("/User/Br/photo.jpg"));
    EXPECT_TRUE(static_cast<WebCore::HTMLInputElement*>(document()->getElementById("file"))->fileName().isEmpty());

    ASSERT_TRUE(loadAndWait(control, host, "http://test/upload.html"));
    auto* input = static_cast<WebCore::HTMLInputElement*>(document()->getElementById("file"));
    ASSERT_NE(nullptr, input->renderer());
    WebCore::IntRect box = input->renderer()->absoluteBoundingBoxRect();
    control->getNavigation()->TouchPressed(box.x() + box.width() / 2, box.y() + box.height() / 2);
    control->getNavigation()->TouchReleased(box.x() + box.width() / 2, box.y() + box.height() / 2, 0, 0);
    ASSERT_EQ(input, impl(control)->page()->navigation()->focusedNode());
    // The rows build on each other. A relative path is refused, empties the name kept before and
    // is reported to the host; null empties it too, but succeeds without a report. invalidReports
    // is a running total, which is why it stays at 1 after the second row.
    const struct {
        const char* path;
        int32_t result;
        const char* kept;
        size_t invalidReports;
    } cases[] = {
        { "/User/Br/photo.jpg", WEBCONTROL_OK, "/User/Br/photo.jpg", 0 },
        { "photo.jpg", 0, "", 1 },
        { "/User/Br/photo.jpg", WEBCONTROL_OK, "/User/Br/photo.jpg", 1 },
        { nullptr, WEBCONTROL_OK, "", 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path ? c.path : "null");
        EXPECT_EQ(c.result, features->setFileUploadPath(c.path));
        EXPECT_EQ(c.kept, input->fileName().utf8String());
        EXPECT_EQ(c.invalidReports, host.linesOf("invalidFilePath").size());
    }
}

} // namespace controltest

namespace controltest {

TEST_F(FeaturesTest, VisitedLinksAreKeptForEveryPage)
{
    const char* url = "http://test/visited.html";
    // historyContains takes UTF-16 units and a length. Widening character by character is enough
    // because the address is plain ASCII.
    std::u16string wide(url, url + std::strlen(url));
    // The lookup names no page or control, so the address must be one that nothing has visited
    // before; otherwise the later check could pass without addVisitedLink.
    EXPECT_FALSE(WebCore::historyContains(reinterpret_cast<const UChar*>(wide.data()), static_cast<unsigned>(wide.size())));
    EXPECT_EQ(WEBCONTROL_OK, features->addVisitedLink(url));
    EXPECT_TRUE(WebCore::historyContains(reinterpret_cast<const UChar*>(wide.data()), static_cast<unsigned>(wide.size())));
    EXPECT_EQ(WEBCONTROL_NULL_POINTER, features->addVisitedLink(nullptr));
}

} // namespace controltest
