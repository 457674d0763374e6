/*
 * Drives the frame loader from first request to finished page against a scripted network, and
 * checks what the embedding client, the document, the frame tree and the history list see. A test
 * fills the network's fixtures by absolute address and then starts a load, which leaves its
 * transfers pending until they are served, so the state between request and response can be
 * inspected. Client callbacks go into one shared log of text entries prefixed with the frame's
 * name, and the order of those entries is part of what is asserted. Request records pile up as
 * well, so a test clears them before claiming that a step fetched nothing.
 */
#include "engine/dom/Document.h"
#include "engine/dom/Element.h"
#include "engine/dom/NodeList.h"
#include "engine/history/BackForwardList.h"
#include "engine/history/HistoryItem.h"
#include "engine/html/HTMLCollection.h"
#include "engine/html/HTMLFrameOwnerElement.h"
#include "engine/html/HTMLImageElement.h"
#include "engine/html/HTMLLinkElement.h"
#include "engine/html/HTMLScriptElement.h"
#include "engine/loader/Cache.h"
#include "engine/loader/CachedCSSStyleSheet.h"
#include "engine/loader/CachedImage.h"
#include "engine/loader/DocumentLoader.h"
#include "engine/loader/FrameLoader.h"
#include "engine/loader/ProgressTracker.h"
#include "engine/loader/SubstituteData.h"
#include "engine/page/Frame.h"
#include "engine/page/FrameView.h"
#include "engine/page/Page.h"
#include "engine/page/Settings.h"
#include "tests/engine/support/DOMDump.h"
#include "tests/engine/support/TestLoader.h"

#include <gtest/gtest.h>

using namespace WebCore;
using namespace EngineTest;

// Body of the image fixture. The main-frame test expects an intrinsic size of 7 by 5 from these
// bytes, so the two must change together.
static const unsigned char tinyPNG[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R', 0, 0, 0, 7, 0, 0, 0, 5, 8, 2, 0, 0, 0 };

static void addPageWithSubresources(TestNetwork& network)
{
    // The second iframe has no name and no fixture of its own; it covers the blank child, which
    // has to complete without a served body. The order of the two iframes matters to the test that
    // fetches the blank one as child 1.
    network.fixtures["http://site.test/index.html"] = { "text/html",
        "<html><head><title>Main</title><link rel=stylesheet href=style.css>"
        "<script src=app.js></script></head><body><p>Hello <b>world</b>"
        "<img src=img/dot.png alt=dot><iframe name=side src=side.html></iframe>"
        "<iframe src=about:blank></iframe></body></html>",
        "utf-8" };
    network.fixtures["http://site.test/style.css"] = { "text/css", "p { color: red }" };
    network.fixtures["http://site.test/app.js"] = { "application/javascript", "var x = 1;" };
    // The length is passed explicitly because the array contains zero bytes; building the string
    // from the pointer alone would stop at the first one.
    network.fixtures["http://site.test/img/dot.png"] = { "image/png", std::string(reinterpret_cast<const char*>(tinyPNG), sizeof(tinyPNG)) };
    network.fixtures["http://site.test/side.html"] = { "text/html", "<body><a href=index.html target=_top>home</a></body>" };
}

// Loads the same page twice with different piece sizes and requires the same tree both times, so
// parser or decoder state that gets lost between two pieces of data shows up as a difference.
TEST(EngineFrameLoader, MainFrameLoadBuildsTreeAsksPoliciesAndLoadsSubresources)
{
    std::string wholeTree;
    // Size 0 has to come first: that round stores the reference tree, and the round with size 1
    // compares against it.
    for (size_t pieceSize : { size_t(0), size_t(1) }) {
        // Each round fetches afresh rather than from the memory cache.
        cache()->evictAllUnused();
        // Declared inside the loop so that each round gets its own log, network and page; the
        // exact log comparison below would fail if entries from an earlier round were still there.
        TestPage test;
        addPageWithSubresources(test.network);
        test.load("http://site.test/index.html");
        // Nothing has arrived: the policy was asked and the load is provisional.
        EXPECT_EQ(test.log, (std::vector<std::string> { "main: policy-navigation http://site.test/index.html", "main: start", "main: progress-start" }));
        EXPECT_EQ(test.mainFrame->loader()->state(), FrameStateProvisional);
        test.serveAll(pieceSize);

        std::vector<std::string> main = test.logFor("main: ");
        std::vector<std::string> expectedStart = { "main: policy-navigation http://site.test/index.html", "main: start", "main: progress-start", "main: policy-mime text/html", "main: commit" };
        // Guards the iterator arithmetic below: begin() plus five would run past the end of a
        // shorter log. It also makes the later back() valid.
        ASSERT_GE(main.size(), expectedStart.size());
        // Only the entries up to the commit are compared in exact order. After that, the title and
        // finish entries are merely looked for, and progress-finish is required to be the last
        // one.
        EXPECT_EQ(std::vector<std::string>(main.begin(), main.begin() + expectedStart.size()), expectedStart);
        EXPECT_EQ(main.back(), "main: progress-finish");
        EXPECT_NE(std::find(main.begin(), main.end(), "main: finish"), main.end());
        EXPECT_NE(std::find(main.begin(), main.end(), "main: title Main"), main.end());

        for (const char* url : { "http://site.test/style.css", "http://site.test/app.js", "http://site.test/img/dot.png", "http://site.test/side.html" })
            EXPECT_TRUE(test.network.wasRequested(url)) << url;
        Document* document = test.document();
        ASSERT_TRUE(document);
        EXPECT_EQ(document->url().string(), "http://site.test/index.html");
        EXPECT_EQ(document->title(), "Main");
        EXPECT_TRUE(document->loadEventFinished());
        EXPECT_EQ(test.mainFrame->loader()->state(), FrameStateComplete);
        EXPECT_DOUBLE_EQ(test.page->progress()->estimatedProgress(), 1.0);

        // The cast is unchecked and relies on the fixture's only image being item 0. The assertion
        // below then covers both a missing element and an image without a cached resource.
        HTMLImageElement* image = static_cast<HTMLImageElement*>(document->images()->item(0));
        ASSERT_TRUE(image && image->cachedImage());
        EXPECT_TRUE(image->complete());
        EXPECT_EQ(image->intrinsicSize(), IntSize(7, 5));
        HTMLLinkElement* link = static_cast<HTMLLinkElement*>(document->getElementsByTagName("link")->item(0));
        ASSERT_TRUE(link->styleSheet());
        EXPECT_EQ(link->styleSheet()->sheetText(), "p { color: red }");
        HTMLScriptElement* script = static_cast<HTMLScriptElement*>(document->getElementsByTagName("script")->item(0));
        // The script element has no inline text, so this content can only have come from the
        // fetched app.js.
        EXPECT_EQ(script->scriptContent(), "var x = 1;");

        // Two child frames: one named and loaded, one blank.
        ASSERT_EQ(test.mainFrame->tree()->childCount(), 2u);
        // The first child is found by name and the second by position, since the blank iframe has
        // no name to look up. Children follow document order, which makes the blank one index 1.
        Frame* side = test.mainFrame->tree()->child(AtomicString("side"));
        ASSERT_TRUE(side);
        EXPECT_EQ(side->tree()->parent(), test.mainFrame);
        ASSERT_TRUE(side->document());
        EXPECT_EQ(side->document()->url().string(), "http://site.test/side.html");
        // Checks the link from the owner element down to its frame; the parent check above covers
        // the way up.
        EXPECT_EQ(static_cast<HTMLFrameOwnerElement*>(document->getElementsByTagName("iframe")->item(0))->contentFrame(), side);
        Frame* blank = test.mainFrame->tree()->child(1);
        ASSERT_TRUE(blank && blank->document());
        EXPECT_EQ(blank->document()->url().string(), "about:blank");
        EXPECT_TRUE(blank->loader()->isComplete());

        std::string tree = dumpTree(document);
        if (!pieceSize)
            wholeTree = tree;
        else
            EXPECT_EQ(tree, wholeTree);
        // The progress estimate only grows.
        for (size_t i = 1; i < test.mainClient.progressValues.size(); ++i)
            EXPECT_GE(test.mainClient.progressValues[i], test.mainClient.progressValues[i - 1]);
    }
}

// A parent whose own document has fully arrived must still count as loading while its frames are
// outstanding. The test stops halfway to see that state, then serves the rest.
TEST(EngineFrameLoader, FramesetBuildsTheFrameTreeAndCompletesAfterItsFrames)
{
    TestPage test;
    test.network.fixtures["http://site.test/f.html"] = { "text/html", "<frameset cols=\"30%,*\"><frame name=left src=l.html><frame name=right src=r.html scrolling=no></frameset>" };
    test.network.fixtures["http://site.test/l.html"] = { "text/html", "<p>left" };
    test.network.fixtures["http://site.test/r.html"] = { "text/html", "<p>right" };
    test.load("http://site.test/f.html");
    // Serve the main document only: the frames are requested but not complete.
    test.network.pending.front()->serve(0);
    // Removes the transfer just served. This relies on the frames' transfers having been queued
    // behind it during serve().
    test.network.pending.erase(test.network.pending.begin());
    EXPECT_EQ(test.mainFrame->tree()->childCount(), 2u);
    EXPECT_FALSE(test.mainFrame->loader()->isComplete());
    test.serveAll();
    EXPECT_TRUE(test.mainFrame->loader()->isComplete());
    Frame* right = test.mainFrame->tree()->find("right");
    ASSERT_TRUE(right && right->document());
    EXPECT_NE(dumpTree(right->document()).find("\"right\""), std::string::npos);
    // Name lookup is not limited to a frame's own subtree: from the right frame it reaches its
    // sibling, and _top reaches the root.
    EXPECT_EQ(right->tree()->find("left"), test.mainFrame->tree()->child(0));
    EXPECT_EQ(right->tree()->find("_top"), test.mainFrame);
    // Children finish before their parent.
    auto finishOf = [&](const std::string& name) { return std::find(test.log.begin(), test.log.end(), name + ": finish") - test.log.begin(); };
    // finishOf gives the position of the exact entry, or the log's size if there is none. A child
    // that did not finish therefore gets a position past the main frame's entry and fails the
    // comparison.
    EXPECT_LT(finishOf("left"), finishOf("main"));
    EXPECT_LT(finishOf("right"), finishOf("main"));
}

// Walks one page through the possible policy outcomes in turn. The first load has to commit,
// because the later steps check that this page is still shown.
TEST(EngineFrameLoader, PolicyAnswersLaterIgnoreAndDownload)
{
    TestPage test;
    addPageWithSubresources(test.network);
    // With the question left open, the load must wait: no request may go out until answer() is
    // called.
    test.mainClient.navigationPolicy = TestFrameLoaderClient::Defer;
    test.load("http://site.test/index.html");
    EXPECT_TRUE(test.network.requested.empty());
    // Switched before the held question is answered, so that navigation questions which come up
    // afterwards are not held as well.
    test.mainClient.navigationPolicy = TestFrameLoaderClient::Use;
    test.mainClient.answer(PolicyUse);
    test.serveAll();
    EXPECT_EQ(test.document()->url().string(), "http://site.test/index.html");

    // Ignored navigation: nothing is fetched and the page stays.
    test.network.requested.clear();
    test.mainClient.navigationPolicy = TestFrameLoaderClient::Ignore;
    test.loadAndServe("http://site.test/side.html");
    EXPECT_TRUE(test.network.requested.empty());
    EXPECT_EQ(test.document()->url().string(), "http://site.test/index.html");

    // A download leaves the page as it was.
    test.mainClient.navigationPolicy = TestFrameLoaderClient::Use;
    test.mainClient.contentPolicy = TestFrameLoaderClient::Download;
    test.network.fixtures["http://site.test/file.zip"] = { "application/zip", "PK" };
    test.loadAndServe("http://site.test/file.zip");
    EXPECT_EQ(test.mainClient.downloads, 1);
    EXPECT_EQ(test.document()->url().string(), "http://site.test/index.html");
    EXPECT_TRUE(test.mainFrame->loader()->isComplete());

    // Content nobody can show is not shown.
    test.mainClient.contentPolicy = TestFrameLoaderClient::Use;
    // Same address as the download, but now the client agrees to use it. The loader must still
    // refuse to show application/zip, so the client's consent alone does not replace the page.
    test.loadAndServe("http://site.test/file.zip");
    EXPECT_EQ(test.document()->url().string(), "http://site.test/index.html");
}

TEST(EngineFrameLoader, RedirectChainEndsAtTheFinalAddress)
{
    TestPage test;
    test.network.fixtures["http://a.test/start"] = { "text/html", "", "", 302, "http://b.test/middle" };
    test.network.fixtures["http://b.test/middle"] = { "text/html", "", "", 302, "/end?x=1" };
    test.network.fixtures["http://b.test/end?x=1"] = { "text/html", "<title>End</title>" };
    test.loadAndServe("http://a.test/start");
    ASSERT_TRUE(test.document());
    EXPECT_EQ(test.document()->url().string(), "http://b.test/end?x=1");
    EXPECT_EQ(test.document()->title(), "End");
    EXPECT_EQ(test.logFor("main: redirect").size(), 2u);
    DocumentLoader* loader = test.mainFrame->loader()->documentLoader();
    // The loader keeps the address first asked for, while the document and the history item carry
    // the final one. Going back therefore would not walk through the redirects again.
    EXPECT_EQ(loader->originalURL().string(), "http://a.test/start");
    EXPECT_EQ(loader->redirectChain().size(), 2u);
    EXPECT_EQ(test.page->backForwardList()->currentItem()->urlString(), "http://b.test/end?x=1");

    // A redirect from the network into local files is refused.
    test.network.fixtures["http://a.test/evil"] = { "text/html", "", "", 302, "file:///etc/passwd" };
    test.loadAndServe("http://a.test/evil");
    // The redirect is refused while the load is still provisional, so nothing has been committed
    // and the previous document remains.
    EXPECT_EQ(test.document()->url().string(), "http://b.test/end?x=1");
    EXPECT_FALSE(test.logFor("main: fail-provisional").empty());
}

// One row of the access table: the address wanted, the page asking for it, and the expected
// answer.
struct FileAccessCase {
    const char* url;
    const char* origin;
    bool allowed;
};

TEST(EngineFrameLoader, NetworkPagesCannotReachFilesAndFilePagesStayInTheirFolder)
{
    // A file page may reach its own folder and those below it: from /sd/page/index.html,
    // /sd/page/img/a.png passes, while /sd/other/a.png and /sd/a.png do not. The escaped rows look
    // as if they stay inside until decoded: %2F is a slash, %5C a backslash and %2e a dot, so
    // /sd/page/%2e%2e/other/a.png means /sd/other/a.png. An escaped backslash is refused even
    // where it climbs nowhere, as in a%5Cb.png. Network addresses remain open to file pages.
    static const FileAccessCase cases[] = {
        { "file:///sd/page/a.png", "", true },
        { "file:///sd/page/a.png", "http://site.test/", false },
        { "file:///sd/page/a.png", "https://site.test/x", false },
        { "file:///sd/page/a.png", "file:///sd/page/index.html", true },
        { "file:///sd/page/img/a.png", "file:///sd/page/index.html", true },
        { "file:///sd/other/a.png", "file:///sd/page/index.html", false },
        { "file:///sd/a.png", "file:///sd/page/index.html", false },
        { "file:///sd/page/..%2F..%2Fetc/passwd", "file:///sd/page/index.html", false },
        { "file:///sd/page%2F..%2Fother/a.png", "file:///sd/page/index.html", false },
        { "file:///sd/page/%2e%2e/other/a.png", "file:///sd/page/index.html", false },
        { "file:///sd/page/..%5C..%5Cother/a.png", "file:///sd/page/index.html", false },
        { "file:///sd/page/a%5Cb.png", "file:///sd/page/index.html", false },
        { "http://site.test/a.png", "file:///sd/page/index.html", true },
    };
    // canLoad is static and needs no page, so the rule is tested on its own here. An origin with
    // no characters is passed as a default-built KURL, meaning that no page is asking.
    for (const FileAccessCase& c : cases)
        EXPECT_EQ(FrameLoader::canLoad(KURL(c.url), *c.origin ? KURL(c.origin) : KURL()), c.allowed) << c.url << " from " << c.origin;

    TestPage test;
    // Repeats the rule through a real page, once for each way out of it: an image, a child frame
    // and a link.
    test.network.fixtures["http://site.test/p.html"] = { "text/html", "<img src=file:///sd/a.png><iframe src=file:///sd/b.html></iframe><a href=file:///sd/c.html>x</a>" };
    test.loadAndServe("http://site.test/p.html");
    EXPECT_FALSE(test.network.wasRequested("file:///sd/a.png"));
    EXPECT_FALSE(test.network.wasRequested("file:///sd/b.html"));
    // The refused iframe must not even leave an empty child frame behind.
    EXPECT_EQ(test.mainFrame->tree()->childCount(), 0u);
    test.network.requested.clear();
    // Follows the link by calling the loader directly instead of clicking the anchor.
    test.mainFrame->loader()->urlSelected(KURL("file:///sd/c.html"), String(), nullptr, true);
    test.serveAll();
    EXPECT_TRUE(test.network.requested.empty());
    EXPECT_EQ(test.document()->url().string(), "http://site.test/p.html");

    // The user (or the host) may open a local file whatever page is shown.
    test.network.fixtures["file:///sd/c.html"] = { "text/html", "<p>local" };
    test.loadAndServe("file:///sd/c.html");
    EXPECT_EQ(test.document()->url().string(), "file:///sd/c.html");
}

TEST(EngineFrameLoader, RefusedTransfersFailCleanlyAndCookiesGoThroughTheBridge)
{
    TestPage test;
    // The cookie is set from markup, so it has to travel from the parser to the network's jar,
    // filed under the host, and back out through document->cookie().
    test.network.fixtures["http://k.test/"] = { "text/html", "<meta http-equiv=set-cookie content=\"id=7\"><p>x" };
    test.loadAndServe("http://k.test/");
    EXPECT_EQ(test.network.cookieJar["k.test"], "id=7");
    EXPECT_EQ(test.document()->cookie(), "id=7");

    // A scheme no transfer can serve fails in the provisional state; the page stays.
    test.network.refuse = true;
    test.loadAndServe("http://k.test/other");
    EXPECT_FALSE(test.logFor("main: fail-provisional http://k.test/other").empty());
    EXPECT_EQ(test.document()->url().string(), "http://k.test/");
    EXPECT_TRUE(test.mainFrame->loader()->isComplete());
}

// Three pages are visited, with scroll and zoom changed after each of the first two loads. Those
// values belong to the history item being left, so each must come back with its own page.
TEST(EngineFrameLoader, HistoryRestoresAddressAndViewState)
{
    TestPage test;
    test.network.fixtures["http://h.test/1"] = { "text/html", "<p id=one>one" };
    test.network.fixtures["http://h.test/2"] = { "text/html", "<p>two" };
    test.network.fixtures["http://h.test/3"] = { "text/html", "<p>three" };
    test.loadAndServe("http://h.test/1");
    test.mainFrame->view()->setScrollPosition(IntPoint(0, 300));
    test.mainFrame->setZoomFactor(150);
    test.loadAndServe("http://h.test/2");
    test.mainFrame->view()->setScrollPosition(IntPoint(0, 40));
    test.mainFrame->setZoomFactor(100);
    test.loadAndServe("http://h.test/3");
    BackForwardList* list = test.page->backForwardList();
    // The current item is in neither count: with page 3 showing, pages 1 and 2 lie behind it.
    EXPECT_EQ(list->backListCount(), 2);
    EXPECT_EQ(list->forwardListCount(), 0);

    EXPECT_TRUE(test.page->goBack());
    test.serveAll();
    EXPECT_EQ(test.document()->url().string(), "http://h.test/2");
    EXPECT_EQ(test.mainFrame->view()->scrollPosition(), IntPoint(0, 40));
    EXPECT_EQ(list->forwardListCount(), 1);

    // The index is relative to the current item, so -1 from page 2 is page 1.
    test.page->goToItem(list->itemAtIndex(-1), FrameLoadTypeIndexedBackForward);
    test.serveAll();
    EXPECT_EQ(test.document()->url().string(), "http://h.test/1");
    EXPECT_EQ(test.mainFrame->view()->scrollPosition(), IntPoint(0, 300));
    EXPECT_EQ(test.mainFrame->zoomFactor(), 150);
    EXPECT_EQ(list->backListCount(), 0);

    EXPECT_TRUE(test.page->goForward());
    test.serveAll();
    EXPECT_EQ(test.document()->url().string(), "http://h.test/2");
    EXPECT_EQ(test.mainFrame->zoomFactor(), 100);
    // The current item is the second of three, so one step forward exists and two do not.
    EXPECT_FALSE(test.page->canGoBackOrForward(2));
    EXPECT_TRUE(test.page->canGoBackOrForward(1));

    // A new page drops the forward items.
    test.loadAndServe("http://h.test/1");
    EXPECT_EQ(list->forwardListCount(), 0);
    EXPECT_EQ(list->backListCount(), 2);

    // Same-page fragments move within the page and are history items of their own.
    test.network.requested.clear();
    // No serveAll() follows, because a fragment move has to take effect within the call itself.
    test.mainFrame->loader()->load(ResourceRequest(KURL("http://h.test/1#one")));
    EXPECT_TRUE(test.network.requested.empty());
    EXPECT_EQ(test.document()->url().string(), "http://h.test/1#one");
    EXPECT_EQ(test.document()->scrollTargetElement(), test.document()->getElementById("one"));
    EXPECT_EQ(list->backListCount(), 3);
}

TEST(EngineFrameLoader, ReloadStopAndScheduledRedirection)
{
    TestPage test;
    test.network.fixtures["http://r.test/a"] = { "text/html", "<meta http-equiv=refresh content=\"2; url=b\"><p>a" };
    test.network.fixtures["http://r.test/b"] = { "text/html", "<p>b" };
    test.network.fixtures["http://r.test/slow"] = { "text/html", "<p>slow" };
    test.loadAndServe("http://r.test/a");
    EXPECT_FALSE(test.logFor("main: client-redirect http://r.test/b 2").empty());
    EXPECT_EQ(test.document()->url().string(), "http://r.test/a");
    // Moves the test's clock by exactly the requested delay. Before this, the redirection is only
    // scheduled and page a stays.
    test.timer.advance(2.0);
    test.serveAll();
    EXPECT_EQ(test.document()->url().string(), "http://r.test/b");
    // A refresh after more than a second makes a history item of its own.
    EXPECT_EQ(test.page->backForwardList()->backListCount(), 1);

    // Reload: the same address fetched again past the cache, no new history item.
    test.mainFrame->view()->setScrollPosition(IntPoint(0, 25));
    // Clears the full request records rather than the list of addresses, because the cache policy
    // of the reload is checked below.
    test.network.requests.clear();
    test.mainFrame->loader()->reload();
    test.serveAll();
    // Must be an assertion that ends the test, since requests[0] is read next.
    ASSERT_EQ(test.network.requests.size(), 1u);
    EXPECT_EQ(test.network.requests[0].url().string(), "http://r.test/b");
    EXPECT_EQ(test.network.requests[0].cachePolicy(), ReloadIgnoringCacheData);
    EXPECT_EQ(test.page->backForwardList()->backListCount(), 1);
    EXPECT_EQ(test.mainFrame->view()->scrollPosition(), IntPoint(0, 25));

    // Stop during a provisional load: the transfer is cancelled and the page stays.
    test.load("http://r.test/slow");
    ASSERT_EQ(test.network.pending.size(), 1u);
    // Holds its own reference so that the handle can still be asked about cancellation if stopping
    // the load releases it elsewhere.
    RefPtr<TestResourceHandle> handle = test.network.pending.front();
    test.mainFrame->loader()->stopForUserCancel();
    EXPECT_TRUE(handle->cancelled());
    // Serving after the stop shows that nothing of the cancelled transfer can still commit.
    test.serveAll();
    EXPECT_EQ(test.document()->url().string(), "http://r.test/b");
    EXPECT_TRUE(test.mainFrame->loader()->isComplete());
    EXPECT_FALSE(test.logFor("main: fail-provisional http://r.test/slow").empty());
}

// Deletes only the page and keeps the fixture, because the clients and the log that record the
// destruction belong to the fixture and must outlive the page.
TEST(EngineFrameLoader, DestroyingThePageTellsEveryClient)
{
    auto test = std::make_unique<TestPage>();
    addPageWithSubresources(test->network);
    test->loadAndServe("http://site.test/index.html");
    TestPageClients* clients = &test->clients;
    test->page->mainFrame()->loader()->stopAllLoaders();
    WebCore::Page* page = test->page;
    // Clears the fixture's pointer before the delete, so that it does not keep pointing at a
    // destroyed page.
    test->page = nullptr;
    delete page;
    // Compares the whole list, so both the order of the notices and their number are fixed: a
    // client told twice would fail as well.
    EXPECT_EQ(clients->destroyed, (std::vector<std::string> { "inspector", "drag", "context-menu", "editor", "chrome" }));
    // Frame clients are notified too, including the one of a child frame.
    EXPECT_FALSE(test->logFor("side: destroyed").empty());
}

TEST(EngineFrameLoader, NewWindowTargetsAskTheirOwnPolicyAndSettingsRestyle)
{
    TestPage test;
    test.network.fixtures["http://n.test/"] = { "text/html", "<a id=l href=other.html target=_blank>x</a><a id=m href=two.html target=named>y</a>" };
    test.loadAndServe("http://n.test/");
    test.network.requested.clear();
    // The first link asks for _blank; the second names a frame that does not exist, which must
    // also count as a request for a new window. Its log entry carries the name as well as the
    // address.
    test.document()->getElementById("l")->dispatchSimulatedClick(nullptr);
    test.document()->getElementById("m")->dispatchSimulatedClick(nullptr);
    EXPECT_EQ(test.logFor("main: policy-new-window").size(), 2u);
    EXPECT_FALSE(test.logFor("main: policy-new-window http://n.test/two.html named").empty());
    // Refused by the policy: nothing loads.
    test.serveAll();
    EXPECT_TRUE(test.network.requested.empty());

    // Brings the style up to date first. If the document were already dirty, the check after the
    // font size change would prove nothing.
    test.document()->recalcStyle(Document::Force);
    EXPECT_FALSE(test.document()->needsStyleRecalc());
    test.page->settings()->setDefaultFontSize(20);
    EXPECT_TRUE(test.document()->needsStyleRecalc());

    // A history step scheduled by the page runs from the event loop.
    test.network.fixtures["http://n.test/2"] = { "text/html", "<p>2" };
    test.loadAndServe("http://n.test/2");
    // Only schedules the step. The address must be unchanged straight afterwards and move once
    // serveAll() lets the queued work run.
    test.mainFrame->loader()->scheduleHistoryNavigation(-1);
    EXPECT_EQ(test.document()->url().string(), "http://n.test/2");
    test.serveAll();
    EXPECT_EQ(test.document()->url().string(), "http://n.test/");
}

TEST(EngineFrameLoader, SubstituteDataAndResponseDetailsReachTheDocument)
{
    TestPage test;
    std::string html = "<title>Given</title><p>from memory";
    RefPtr<SharedBuffer> content = SharedBuffer::create(html.data(), html.size());
    // The supplied bytes take the place of the main resource: the address only labels the
    // document, and no request may go out for it.
    test.mainFrame->loader()->load(ResourceRequest(KURL("http://s.test/given")), SubstituteData(content, "text/html", "UTF-8"));
    test.serveAll();
    EXPECT_TRUE(test.network.requested.empty());
    ASSERT_TRUE(test.document());
    EXPECT_EQ(test.document()->title(), "Given");
    EXPECT_EQ(test.mainFrame->loader()->documentLoader()->mainResourceDataSize(), html.size());

    // The document's date is formatted in local time, so the zone is fixed to make the expected
    // text the same on any machine. tzset() has to follow setenv() for the new value to be picked
    // up, and the change applies to the whole process.
    setenv("TZ", "UTC", 1);
    tzset();
    test.network.fixtures["http://s.test/dated"] = { "text/html", "<p>x", "", 200, "", { { "Last-Modified", "Sun, 06 Nov 1994 08:49:37 GMT" } } };
    test.loadAndServe("http://s.test/dated");
    // The frame returns the header text as received, while the document reformats it with the
    // month first: 06 Nov 1994 becomes 11/06/1994.
    EXPECT_EQ(test.mainFrame->lastModified(), "Sun, 06 Nov 1994 08:49:37 GMT");
    EXPECT_EQ(test.document()->lastModified(), "11/06/1994 08:49:37");
    EXPECT_EQ(test.mainFrame->loader()->documentLoader()->response().httpStatusCode(), 200);
}

// Removing the frame takes away the last thing the parent was waiting for, so the parent must
// notice by itself that it is complete.
TEST(EngineFrameLoader, RemovingALoadingFrameLetsThePageFinish)
{
    TestPage test;
    test.network.fixtures["http://d.test/"] = { "text/html", "<iframe id=f src=slow.html></iframe>" };
    test.network.fixtures["http://d.test/slow.html"] = { "text/html", "<img src=never.png>" };
    test.load("http://d.test/");
    // The main page and the frame's page arrive; the frame's image never does.
    for (int i = 0; i < 2; ++i) {
        // The handle is taken out of the queue before it is served, and the reference keeps it
        // alive. Serving adds the next transfer, so the second pass finds slow.html at the front,
        // and after it only the image is left pending.
        RefPtr<TestResourceHandle> handle = test.network.pending.front();
        test.network.pending.erase(test.network.pending.begin());
        handle->serve(0);
    }
    EXPECT_FALSE(test.mainFrame->loader()->isComplete());
    ExceptionCode ec = 0;
    Element* frameElement = test.document()->getElementById("f");
    // Nothing is served after this call, so the child's detachment, the parent's completion and
    // the final progress must all happen during the removal.
    frameElement->parentNode()->removeChild(frameElement, ec);
    EXPECT_EQ(test.mainFrame->tree()->childCount(), 0u);
    EXPECT_TRUE(test.mainFrame->loader()->isComplete());
    EXPECT_DOUBLE_EQ(test.page->progress()->estimatedProgress(), 1.0);
    // Exactly one entry: dropping the child's unfinished load must not report the end of progress
    // a second time.
    EXPECT_EQ(test.logFor("main: progress-finish").size(), 1u);
}
