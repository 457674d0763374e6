/*
 * Checks how controls behave when memory runs out and whether a destroyed control returns what it
 * held. An InstanceScope opened with a control's owner id makes the allocations inside it count
 * for that control, which is how the tests fill an instance from outside. The shortage test holds
 * three loads at their navigation question, uses up the memory, runs the pending events in which
 * hosts are told, then answers the questions and loads again. The other test compares the used
 * size before and after a control's life.
 */
#include "tests/control/support/ControlFixture.h"

#include "control/WebControlOOMNotifier.h"
#include "control/WebCoreSupport/WebFrameLoaderClient.h"
#include "control/WebFrame.h"
#include "engine/dom/Document.h"
#include "engine/page/Frame.h"
#include "memory/Allocator.h"
#include "memory/InstanceScope.h"
#include "platform/QVBalMemory.h"

using namespace WebControl;

namespace controltest {

class ControlMemoryTest : public ControlTest {
protected:
    krtsim::PlatformSettings settings() override
    {
        krtsim::PlatformSettings small = qvbtest::testPlatformSettings();
        // 12 MiB, small enough for exhaust to fill. The other settings stay as the tests normally
        // have them.
        small.heapSize = 12u << 20;
        return small;
    }

    // Fills the instance of control until the memory manager gives up; the blocks taken.
    std::vector<void*> exhaust(IControl* control)
    {
        std::vector<void*> blocks;
        WMM::InstanceScope scope(control->getOwnerId());
        // The bound is a backstop: 4096 blocks of 64 KiB would be 256 MiB, far beyond the 12 MiB
        // heap, so the loop is expected to end at a null block. The caller owns the blocks and
        // hands them to giveBack.
        for (int i = 0; i < 4096; ++i) {
            void* block = WMM::Allocator::allocate(64 * 1024);
            if (!block)
                break;
            blocks.push_back(block);
        }
        return blocks;
    }

    // Frees under the same owner id the blocks were taken with, and empties the caller's list so
    // that no block can be freed twice.
    void giveBack(IControl* control, std::vector<void*>& blocks)
    {
        WMM::InstanceScope scope(control->getOwnerId());
        for (void* block : blocks)
            WMM::Allocator::deallocate(block);
        blocks.clear();
    }
};

TEST_F(ControlMemoryTest, ShortageStopsBrowserLoadsAndTellsHostsFromTheNextEvent)
{
    page("http://test/a.html", "<p>a</p>");
    IControl* browser = create("Browser");
    IControl* widget = create("Widget");
    IControl* messenger = create("Messenger");
    IControl* secondBrowser = create("Browser");
    ASSERT_TRUE(browser && widget && messenger && secondBrowser);
    qvbtest::RecordingListener browserHost, widgetHost, messengerHost, secondHost;
    browser->setControlListener(&browserHost);
    widget->setControlListener(&widgetHost);
    messenger->setControlListener(&messengerHost);
    secondBrowser->setControlListener(&secondHost);
    for (auto pair : { std::make_pair(browser, &browserHost), std::make_pair(widget, &widgetHost), std::make_pair(secondBrowser, &secondHost) }) {
        pair.first->setPolicyListener(pair.second);
        // Deferring keeps each of these loads open until the shortage comes. The messenger gets no
        // load, as it is there to show which kinds of control are told.
        pair.second->navigationAnswer = qvbtest::RecordingListener::Defer;
        pair.first->loadURL("http://test/a.html");
        ASSERT_EQ(pair.second->deferred.size(), 1u);
    }

    std::vector<void*> blocks = exhaust(browser);
    ASSERT_TRUE(WMM::Allocator::isInOOMState());
    EXPECT_TRUE(WebControlOOMNotifier::shortageReported());
    EXPECT_TRUE(browserHost.linesOf("reportError").empty()) << "no host call from inside an allocation";

    // The shortage is noted during the failing allocation, but the hosts hear of it only when this
    // runs the pending events.
    session().runPending();
    EXPECT_EQ(browserHost.linesOf("reportError"), (std::vector<std::string> { "reportError 206 (null)" }));
    EXPECT_EQ(widgetHost.linesOf("reportError"), (std::vector<std::string> { "reportError 206 (null)" }));
    EXPECT_TRUE(messengerHost.linesOf("reportError").empty());
    EXPECT_TRUE(secondHost.linesOf("reportError").empty()) << "only the first browser is told";
    EXPECT_TRUE(impl(browser)->mainWebFrame()->loaderClient()->isLoadStopped());
    // Being told and being stopped are separate: this browser's load ends although its host hears
    // nothing, while the widget's host is told and its load survives.
    EXPECT_TRUE(impl(secondBrowser)->mainWebFrame()->loaderClient()->isLoadStopped());
    EXPECT_FALSE(impl(widget)->mainWebFrame()->loaderClient()->isLoadStopped());
    EXPECT_FALSE(engineTimerArmed()) << "engine timers stop with the shortage";

    // The browser's question was dropped with its load; the widget's load goes on.
    browserHost.deferred.front()->use();
    widgetHost.deferred.front()->use();
    secondHost.deferred.front()->use();
    EXPECT_TRUE(runUntil([&] { return widgetHost.saw("notify 4 0"); }));
    EXPECT_FALSE(browserHost.saw("notify 4 0"));
    EXPECT_FALSE(secondHost.saw("notify 4 0"));
    EXPECT_TRUE(session().attached());
    session().runPending();
    EXPECT_EQ(browserHost.linesOf("reportError").size(), 1u) << "told once";

    // With the memory back, a new load leaves the out-of-memory state and works.
    giveBack(browser, blocks);
    // With Defer still set, the new load would wait at its navigation question and never finish.
    browserHost.navigationAnswer = qvbtest::RecordingListener::Use;
    // Started apart from loadAndWait so that the timers can be checked before the loop turns.
    browser->loadURL("http://test/a.html");
    EXPECT_TRUE(engineTimerArmed()) << "a new load sets the engine timers going";
    ASSERT_TRUE(loadAndWait(browser, browserHost, "http://test/a.html"));
    EXPECT_FALSE(WMM::Allocator::isInOOMState());
}

TEST_F(ControlMemoryTest, DestroyingAControlGivesItsWholeInstanceBack)
{
    IControl* first = create("Browser");
    ASSERT_NE(first, nullptr);
    // Taken with one control already alive, so whatever its creation set up for good is part of
    // the baseline and not blamed on the second control.
    size_t used = QVBalMemGetUsedSize();
    IControl* second = create("Browser");
    ASSERT_NE(second, nullptr);
    std::vector<void*> blocks;
    {
        // The inner block closes the scope before destroy, so the instance is no longer the
        // current one when it goes away.
        WMM::InstanceScope scope(second->getOwnerId());
        for (int i = 0; i < 16; ++i)
            blocks.push_back(WMM::Allocator::allocate(32 * 1024));
    }
    EXPECT_GT(QVBalMemGetUsedSize(), used);
    // The blocks are never freed one by one: they go with the instance.
    destroy(second);
    // Equality is exact, so anything left over from the second control or its 512 KiB of blocks
    // (16 times 32 KiB) fails the test. The pointers in blocks are dangling by now and must not be
    // freed.
    EXPECT_EQ(QVBalMemGetUsedSize(), used);
}

} // namespace controltest
