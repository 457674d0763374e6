/*
 * Puts scripts, parsing, text codecs and layout under limits of time and memory and checks how
 * each one stops and what still works afterwards. Most memory tests share a pattern: start a small
 * platform, build a ScriptPage inside the scope of one control's instance, take the free memory
 * with Ballast and then ask for work. The page has to go before its instance is released, and the
 * out-of-memory state has to be left before scripts can run again.
 */
#include "engine/bindings/GCController.h"
#include "engine/bindings/JSGlobalState.h"
#include "engine/dom/Document.h"
#include "engine/html/HTMLDocument.h"
#include "engine/html/HTMLElement.h"
#include "engine/html/HTMLTokenizer.h"
#include "engine/page/Frame.h"
#include "engine/page/FrameView.h"
#include "engine/platform/graphics/FontCache.h"
#include "engine/platform/text/TextEncoding.h"
#include "memory/Allocator.h"
#include "memory/InstanceScope.h"
#include "platform/QVBalEvent.h"
#include "tests/bindings/ScriptFixture.h"
#include "tests/engine/support/DOMDump.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace WebCore;
using namespace BindingsTest;

namespace {

const char* const smallPage = "<html><body><p id=p>text</p></body></html>";

// Loads one page outside every control instance, so that the engine's lazily made tables
// exist before a control's instance is current.
void warmUp()
{
    ScriptPage page;
    page.loadHTML(smallPage);
    // Loading this page makes no window shell, since it has no script; running one does.
    page.run("document.getElementById('p').textContent");
}

} // namespace

// A 16 MB platform with the memory manager, the engine's tables made, and one control's
// instance (invalid when it could not be made).
WMM::InstanceId ScriptMemoryTest::startWithControl()
{
    start(16u << 20);
    warmUp();
    return WMM::Allocator::createInstance(WMM::WMM_KIND_SMALL, WMM::WMM_INVALID_INSTANCE);
}

TEST(ScriptBudget, AnEndlessLoopIsStoppedTheHostIsToldAndThePageStaysUsable)
{
    ScriptPage page;
    page.loadHTML(smallPage);
    page.script()->setExecutionBudget(0.2);
    // The title is set before the loop, so it shows later that work done before the stop is kept.
    ScriptValue result = page.run("document.title = 'before'; for (;;) { }");
    EXPECT_TRUE(result.isException());
    EXPECT_TRUE(page.script()->budgetExceeded());
    EXPECT_EQ(page.chrome.console, (std::vector<std::string> { result.text().utf8().toStdString() }));
    EXPECT_EQ(page.document()->title(), "before");
    EXPECT_EQ(page.value("document.title + ' after'"), "before after");
    // The flag describes the latest run: an ordinary one clears it.
    EXPECT_FALSE(page.script()->budgetExceeded());
}

TEST_F(ScriptMemoryTest, ScriptMemoryIsChargedToTheFramesInstance)
{
    start();
    warmUp();
    WMM::InstanceId control = WMM::Allocator::createInstance(WMM::WMM_KIND_SMALL, WMM::WMM_INVALID_INSTANCE);
    ASSERT_GT(control, 0);
    size_t globalBefore = WMM::Allocator::reservedBytes(0);
    {
        WMM::InstanceScope scope(control);
        ScriptPage page;
        page.loadHTML(smallPage);
        EXPECT_EQ(page.script()->allocatorInstance(), control);
        // Runs once so that what the first script sets up is already counted in the figure taken
        // next.
        EXPECT_EQ(page.value("1"), "1");
        size_t before = WMM::Allocator::reservedBytes(control);
        {
            // With the global instance current, the string must still be charged to the control
            // the page was made in. Its 3 << 19 characters are 1572864 bytes at one byte each, the
            // least growth accepted below.
            WMM::InstanceScope global(0);
            EXPECT_EQ(page.value("var big = 'x'.repeat(3 << 19); big.length"), std::to_string(3 << 19));
        }
        EXPECT_GE(WMM::Allocator::reservedBytes(control), before + (3u << 19));
        EXPECT_EQ(WMM::Allocator::reservedBytes(0), globalBefore);
    }
    WMM::Allocator::releaseInstance(control);
    EXPECT_EQ(WMM::Allocator::reservedBytes(control), 0u);
}

TEST_F(ScriptMemoryTest, EndlessAllocationGetsOutOfMemoryAndTheOtherControlKeepsWorking)
{
    start(24u << 20);
    warmUp();
    WMM::InstanceId first = WMM::Allocator::createInstance(WMM::WMM_KIND_SMALL, WMM::WMM_INVALID_INSTANCE);
    WMM::InstanceId second = WMM::Allocator::createInstance(WMM::WMM_KIND_SMALL, WMM::WMM_INVALID_INSTANCE);
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    std::unique_ptr<ScriptPage> other;
    {
        WMM::InstanceScope scope(second);
        other = std::make_unique<ScriptPage>();
        other->loadHTML(smallPage);
        EXPECT_EQ(other->value("document.getElementById('p').textContent"), "text");
    }
    {
        WMM::InstanceScope scope(first);
        ScriptPage page;
        page.loadHTML(smallPage);
        // Each pass adds a string of more than 4096 characters made distinct by its number, and
        // keeps it reachable, so collection cannot help.
        ScriptValue result = page.run("var a = []; for (;;) a.push('x'.repeat(4096) + a.length);");
        EXPECT_TRUE(result.isException());
        EXPECT_EQ(result.text().utf8().toStdString(), "Out of memory");
        EXPECT_TRUE(WMM::Allocator::isInOOMState());
        EXPECT_TRUE(JSC::JSGlobalState::isOutOfMemory());
        EXPECT_GE(controlNotifier.shortages, 1);
        // While memory is short no script runs, in any control.
        EXPECT_FALSE(page.script()->isEnabled());
        // ran() is false because the script was never started, unlike the exception above, which
        // came from one that had.
        EXPECT_FALSE(page.run("1").ran());
        ASSERT_TRUE(page.script()->context());
    }
    WMM::Allocator::releaseInstance(first);
    EXPECT_EQ(WMM::Allocator::reservedBytes(first), 0u);
    // Leaving the state also lowers the engine's flag, through the notifier given to the
    // allocator, and only then can the second page run scripts.
    WMM::Allocator::clearOOMState();
    EXPECT_FALSE(JSC::JSGlobalState::isOutOfMemory());
    {
        // The second page is used and destroyed with its own instance current, and before that
        // instance is released.
        WMM::InstanceScope scope(second);
        EXPECT_EQ(other->value("document.getElementById('p').textContent + '!'"), "text!");
        other.reset();
    }
    WMM::Allocator::releaseInstance(second);
}

TEST_F(ScriptMemoryTest, OutOfMemoryFlagStopsEveryEntryPoint)
{
    start();
    ScriptPage page;
    page.loadHTML(smallPage);
    EXPECT_EQ(page.value("var f = function () { return document.title; }; 1"), "1");
    // Calls the notifier directly, so the flag alone is tested while memory is plentiful.
    JSC::JSGlobalState::instance()->notifyShortage();
    EXPECT_FALSE(page.script()->isEnabled());
    EXPECT_FALSE(page.run("f()").ran());
    JSC::JSGlobalState::instance()->notifyRecovered();
    EXPECT_EQ(page.value("typeof f"), "function");
}

TEST_F(ScriptMemoryTest, WindowShellIsRefusedWithoutItsReserve)
{
    start(4u << 20);
    warmUp();
    // Fill the platform heap so that a control's instance cannot grow by the reserve.
    WMM::InstanceId control = WMM::Allocator::createInstance(WMM::WMM_KIND_SMALL, WMM::WMM_INVALID_INSTANCE);
    ASSERT_GT(control, 0);
    {
        WMM::InstanceScope scope(control);
        ScriptPage page;
        page.loadHTML(smallPage);
        // Taken after the load, which made no window shell, so the first script has to make it
        // with no memory left. Declared after the page, it is also freed before the page's
        // destructor runs.
        Ballast ballast;
        // Filling the memory raised the flag; lowering it leaves the missing reserve as the only
        // reason for the refusal.
        JSC::JSGlobalState::instance()->notifyRecovered();
        EXPECT_FALSE(page.run("document.title = 'ran'").ran());
        EXPECT_FALSE(page.script()->haveWindowShell());
        EXPECT_TRUE(JSC::JSGlobalState::isOutOfMemory());
        EXPECT_NE(page.document()->title(), "ran");
    }
    WMM::Allocator::releaseInstance(control);
}

TEST_F(ScriptMemoryTest, CollectionRequestsPostOneEventUntilACollectionRuns)
{
    start();
    // Static because a lambda without captures can reach it and still convert to a plain function
    // pointer; reset for a repeated run in the same process.
    static int posted;
    posted = 0;
    QVBalEventCallbacks callbacks {};
    callbacks.collectGarbage = [] { ++posted; };
    QVBalRegisterEventCallbacks(&callbacks);
    ScriptPage page;
    page.loadHTML(smallPage);
    page.run("var garbage = []; for (var i = 0; i < 1000; ++i) garbage.push({ i: i }); garbage = null;");

    // Three requests before the queue runs give one event, since a request is already outstanding.
    for (int i = 0; i < 3; ++i)
        gcController().garbageCollectSoon();
    EXPECT_TRUE(gcController().collectionRequested());
    platform().runPending();
    EXPECT_EQ(posted, 1);

    // A collection settles the request, so the next one posts again.
    gcController().garbageCollectNow();
    EXPECT_FALSE(gcController().collectionRequested());
    gcController().garbageCollectSoon();
    platform().runPending();
    EXPECT_EQ(posted, 2);
    gcController().collectionDone();
    QVBalEventCallbacks none {};
    QVBalRegisterEventCallbacks(&none);
}

TEST_F(ScriptMemoryTest, HTMLParsingShortOfMemoryEndsInTheOutOfMemoryStateInsteadOfAborting)
{
    WMM::InstanceId control = startWithControl();
    ASSERT_GT(control, 0);
    std::string big = "<html><body>";
    for (int i = 0; i < 3000; ++i)
        big += "<div class=c" + std::to_string(i) + ">item " + std::to_string(i) + "</div>";
    big += "</body></html>";
    // The page and its source fit in what is left of the memory; the parse does not.
    for (size_t leftBytes : { size_t(512 * 1024), size_t(1024 * 1024) }) {
        SCOPED_TRACE(leftBytes);
        WMM::InstanceScope scope(control);
        Ballast ballast(leftBytes);
        auto page = std::make_unique<ScriptPage>();
        page->loadHTML(big);
        EXPECT_TRUE(WMM::Allocator::isInOOMState());
        ASSERT_TRUE(page->document());
        // A dump shorter than the source is taken as the sign that the tree was cut short.
        EXPECT_LT(EngineTest::dumpTree(page->document()).size(), big.size());
        // Memory comes back before the page goes, and the state is left last so that the second
        // size starts outside it.
        ballast.release();
        page.reset();
        WMM::Allocator::clearOOMState();
    }
    WMM::Allocator::releaseInstance(control);
    EXPECT_EQ(WMM::Allocator::reservedBytes(control), 0u);
}

TEST_F(ScriptMemoryTest, AChunkWithoutTheMemoryForItEndsTheLoadWithTheOutOfMemoryError)
{
    WMM::InstanceId control = startWithControl();
    ASSERT_GT(control, 0);
    WMM::InstanceScope scope(control);
    auto page = std::make_unique<ScriptPage>();
    // serve only stores the page, so the ballast can be placed between it and the load. The 16
    // blocks left are 262144 bytes, too few for the 614400 characters of text.
    page->serve("<p>" + std::string(600 * 1024, 'x') + "</p>");
    Ballast ballast(16 * 16 * 1024);
    page->load();
    size_t failures = std::count_if(page->log.begin(), page->log.end(), [](const std::string& line) { return line.rfind("main: fail", 0) == 0; });
    EXPECT_EQ(failures, 1u) << ::testing::PrintToString(page->log);
    // Nothing of the cut page is shown.
    Document* document = page->document();
    EXPECT_TRUE(!document || !document->body() || !document->body()->firstChild());
    ballast.release();
    page.reset();
    WMM::Allocator::clearOOMState();
    WMM::Allocator::releaseInstance(control);
}

TEST_F(ScriptMemoryTest, SourcesOverAThousandCharactersAreCheckedAgainstTheMemoryFirst)
{
    WMM::InstanceId control = startWithControl();
    ASSERT_GT(control, 0);
    WMM::InstanceScope scope(control);
    auto page = std::make_unique<ScriptPage>();
    page->loadHTML(smallPage);
    // Makes the window shell while memory is plentiful.
    EXPECT_EQ(page->value("1"), "1");
    // Enough for scripts to run (they stop below 0xB0000 bytes), not for a long source.
    Ballast ballast(96 * 16 * 1024);
    // 1024 characters parse without asking; 300000 need 3000000 bytes first.
    std::string shortSource = "var s = 2;" + std::string(1024 - 13, ' ') + "s+1";
    // 10 characters of statement, 1011 spaces and 3 for the expression.
    ASSERT_EQ(shortSource.size(), 1024u - 3 + 3);
    EXPECT_EQ(page->value(shortSource), "3");
    {
        // The source itself lives outside the control, so only the parse asks for memory.
        WTF::ProcessWideAllocationScope global;
        String longSource = String::fromUTF8(("var t = 1;" + std::string(300000, ' ') + "t").c_str());
        WMM::InstanceScope back(control);
        // The source is 300011 characters, so the check wants about 3000110 bytes where the
        // ballast left 1572864. The capital M in the message tells this check from the engine's
        // own 'Out of memory'.
        ScriptValue result = page->script()->executeScript(longSource);
        EXPECT_EQ(result.text().utf8().toStdString(), "Out of Memory");
        EXPECT_TRUE(WMM::Allocator::isInOOMState());
    }
    ballast.release();
    page.reset();
    WMM::Allocator::clearOOMState();
    WMM::Allocator::releaseInstance(control);
}

TEST_F(ScriptMemoryTest, TextCodecsWithoutTheirMemoryGiveNothingAndEnterTheOutOfMemoryState)
{
    WMM::InstanceId control = startWithControl();
    ASSERT_GT(control, 0);
    WMM::InstanceScope scope(control);
    const std::string bytes(256 * 1024, 'a');
    for (const char* name : { "ISO-8859-1", "UTF-16LE", "Shift_JIS" }) {
        SCOPED_TRACE(name);
        TextEncoding encoding(name);
        String text = encoding.decode(bytes.data(), bytes.size());
        // Two bytes make one UTF-16 unit, so 262144 bytes decode to 131072 characters; in the
        // other two each 'a' is one character.
        EXPECT_EQ(text.length(), encoding.isUTF16() ? bytes.size() / 2 : bytes.size());
        EXPECT_EQ(encoding.encode(text).length(), bytes.size());
        {
            Ballast ballast;
            EXPECT_TRUE(encoding.decode(bytes.data(), bytes.size()).isEmpty());
            EXPECT_TRUE(WMM::Allocator::isInOOMState());
            // Cleared so that the next check sees encode enter the state by itself.
            WMM::Allocator::clearOOMState();
            EXPECT_EQ(encoding.encode(text).length(), 0u);
            EXPECT_TRUE(WMM::Allocator::isInOOMState());
            WMM::Allocator::clearOOMState();
        }
    }
}

TEST_F(ScriptMemoryTest, LayoutAndUnloadHandlersWaitForTheirMemoryAndANewPageLeavesTheOutOfMemoryState)
{
    WMM::InstanceId control = startWithControl();
    ASSERT_GT(control, 0);
    WMM::InstanceScope scope(control);
    auto page = std::make_unique<ScriptPage>();
    const std::string unloading = "<body onunload=\"alert('bye')\"><p>one</p></body>";
    page->loadHTML(unloading);
    FrameView* view = page->frame->view();
    ASSERT_TRUE(view);
    unsigned layouts = view->layoutCount();
    {
        // Fragments are filled too, so layout cannot find more than the 256 KB left, which is less
        // than it wants.
        Ballast ballast(256 * 1024, true);
        view->layout();
        EXPECT_EQ(view->layoutCount(), layouts);
        EXPECT_TRUE(WMM::Allocator::isInOOMState());
        WMM::Allocator::clearOOMState();
        // Without the room for the old page's unload handlers they are skipped.
        page->loadHTML("");
        EXPECT_TRUE(page->chrome.asked.empty());
    }
    // The commit of a new page (empty, so that no chunk meets the state first) leaves the
    // out-of-memory state.
    WMM::Allocator::setOOMState();
    page->loadHTML("");
    EXPECT_FALSE(WMM::Allocator::isInOOMState());
    // Read again because the loads in between may have laid the page out.
    layouts = view->layoutCount();
    view->layout();
    EXPECT_EQ(view->layoutCount(), layouts + 1);
    page->loadHTML(unloading);
    page->loadHTML("<p>three</p>");
    // One entry for the whole test: the first page's handler was skipped, the second's ran.
    EXPECT_EQ(page->chrome.asked, (std::vector<std::string> { "alert bye" }));
    page.reset();
    // The fonts the layout loaded live on this session's heap.
    FontCache::releaseSystemFonts();
    WMM::Allocator::releaseInstance(control);
}
