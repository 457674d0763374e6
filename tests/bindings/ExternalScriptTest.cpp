#include "engine/dom/Document.h"
#include "engine/dom/Element.h"
#include "engine/html/HTMLNames.h"
#include "engine/loader/Cache.h"
#include "engine/loader/FrameLoader.h"
#include "engine/page/Frame.h"
#include "tests/bindings/ScriptFixture.h"

#include <gtest/gtest.h>

using namespace WebCore;
using namespace BindingsTest;

namespace {

void serveScript(ScriptPage& page, const std::string& name, const std::string& source)
{
    // The key is the absolute address, so a name such as "a.js" matches a relative src on the test
    // page. A source with no entry here fails to load.
    page.network.fixtures["http://site.test/" + name] = { "application/javascript", source, "utf-8" };
}

// Starts the load and serves the page alone; its scripts stay pending.
void loadPageOnly(ScriptPage& page)
{
    // A source left in the shared cache by an earlier load could be answered without a request,
    // and then nothing would be left pending.
    cache()->evictAllUnused();
    page.frame->loader()->load(ResourceRequest(KURL(String("http://site.test/"))));
    // front() needs a non-empty list. A fatal assertion leaves only this helper, so the calling
    // test still goes on.
    ASSERT_FALSE(page.network.pending.empty());
    // The handle is held and taken off the list before it is served, because serving builds the
    // page, and that puts the script's own request on the same list.
    RefPtr<EngineTest::TestResourceHandle> handle = page.network.pending.front();
    page.network.pending.erase(page.network.pending.begin());
    handle->serve(0);
}

// The paragraphs on either side of the source show how far the build got. The inline script reads
// slow, so if the source never ran it throws and seen stays undefined.
const char* const slowPage = "<body onload='window.loaded = true'><p id=before>1</p><script src=slow.js></script>"
                             "<script>var seen = slow;</script><p id=after>2</p></body>";

// The slow page served, its script not yet: the build waits at the script.
void loadWaitingAtTheScript(ScriptPage& page)
{
    serveScript(page, "slow.js", "var slow = 1;");
    page.serve(slowPage);
    loadPageOnly(page);
    ASSERT_TRUE(page.document()->parsing());
}

} // namespace

TEST(ExternalScript, SourcesRunInDocumentOrderAndTheirWritesFollowThem)
{
    ScriptPage page;
    serveScript(page, "a.js", "var a = 'A'; order.push('a:' + (document.getElementById('last') === null)); document.write('<b id=fromA>A</b>');");
    serveScript(page, "b.js", "var b = 'B'; order.push('b');");
    serveScript(page, "c.js", "order.push('c:' + (document.getElementById('last') !== null));");
    // The closing tags inside strings are split as '</scr' + 'ipt>' because a whole one would end
    // the outer script. b.js comes in through a write and is still awaited before the script
    // written after it.
    page.loadHTML("<body><script>var order = ['inline'];</script>"
                  "<script src=a.js></script>"
                  "<script>order.push('after-a:' + a);</script>"
                  "<script src=missing.js>order.push('text of a failed source');</script>"
                  "<script>document.write('<script src=b.js></scr' + 'ipt><script>order.push(\"after-b:\" + b)</scr' + 'ipt>');</script>"
                  "<script src=c.js defer></script>"
                  "<script>order.push('end');</script>"
                  "<p id=last>2</p></body>");

    // missing.js adds nothing, neither its source nor its inline text. The deferred c.js comes
    // after "end" and already finds the last paragraph, which a.js could not.
    EXPECT_EQ(page.value("order.join(',')"), "inline,a:true,after-a:A,b,after-b:B,end,c:true");
    Element* written = page.document()->getElementById("fromA");
    ASSERT_TRUE(written);
    ASSERT_TRUE(written->previousSibling() && written->previousSibling()->isElementNode());
    EXPECT_EQ(static_cast<Element*>(written->previousSibling())->getAttribute(HTMLNames::srcAttr), "a.js");
    EXPECT_TRUE(page.network.wasRequested("http://site.test/missing.js"));
    EXPECT_FALSE(page.document()->parsing());
    EXPECT_TRUE(page.frame->loader()->isComplete());
}

TEST(ExternalScript, TheBuildWaitsForTheSourceAndTheLoadEventComesAfterIt)
{
    ScriptPage page;
    serveScript(page, "slow.js", "var slow = document.getElementById('after') === null ? 'ran before after' : 'late';");
    page.serve(slowPage);
    loadPageOnly(page);

    EXPECT_TRUE(page.network.wasRequested("http://site.test/slow.js"));
    EXPECT_TRUE(page.document()->parsing());
    EXPECT_TRUE(page.document()->getElementById("before"));
    EXPECT_FALSE(page.document()->getElementById("after"));
    EXPECT_FALSE(page.frame->loader()->isComplete());
    EXPECT_EQ(page.value("typeof window.loaded"), "undefined");

    // The timers are run too, so that work put off when the source arrived is done before the end
    // state is read.
    page.network.serveAll(0);
    page.timer.runDue();
    EXPECT_EQ(page.value("seen"), "ran before after");
    EXPECT_TRUE(page.document()->getElementById("after"));
    EXPECT_FALSE(page.document()->parsing());
    EXPECT_EQ(page.value("window.loaded"), "true");
}

// The parse tree names unknown elements from the page's own text: that text stays while the
// build waits, so elements after the awaited script keep their names.
TEST(ExternalScript, ElementsOfUnknownNameAfterTheAwaitedSourceKeepTheirNames)
{
    ScriptPage page;
    serveScript(page, "slow.js", "var slow = 1;");
    page.serve("<body><script src=slow.js></script><my-widget id=late>x</my-widget><svg><fooBar id=svg /></svg></body>");
    loadPageOnly(page);
    ASSERT_TRUE(page.document()->parsing());

    page.network.serveAll(0);
    page.timer.runDue();
    ASSERT_FALSE(page.document()->parsing());
    Element* late = page.document()->getElementById("late");
    ASSERT_TRUE(late);
    EXPECT_EQ(late->localName(), "my-widget");
    Element* svg = page.document()->getElementById("svg");
    ASSERT_TRUE(svg);
    // Names inside svg keep their capitals, so a lowercased "foobar" would fail here.
    EXPECT_EQ(svg->localName(), "fooBar");
}

// A stopped source is one that failed: it does not run and the rest of the page is built.
TEST(ExternalScript, StoppingTheLoadWhileASourceIsAwaitedFinishesThePageWithoutIt)
{
    ScriptPage page;
    loadWaitingAtTheScript(page);

    // No timer is run afterwards: the page must be finished by the time this call returns.
    page.frame->loader()->stopAllLoaders();
    EXPECT_FALSE(page.document()->parsing());
    EXPECT_TRUE(page.frame->loader()->isComplete());
    EXPECT_TRUE(page.document()->getElementById("after"));
    EXPECT_EQ(page.value("typeof slow"), "undefined");
    EXPECT_EQ(page.network.serveAll(0), 0);
}

TEST(ExternalScript, ANewPageWhileASourceIsAwaitedLeavesNothingBehind)
{
    ScriptPage page;
    loadWaitingAtTheScript(page);

    // The request for slow.js is still pending when this second load begins, so the new page must
    // not receive the old page's script or its variables.
    page.loadHTML("<body><p id=next>n</p></body>");
    EXPECT_TRUE(page.document()->getElementById("next"));
    EXPECT_FALSE(page.document()->parsing());
    EXPECT_EQ(page.value("typeof seen"), "undefined");
}
