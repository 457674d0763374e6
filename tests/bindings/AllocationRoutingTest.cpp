/*
 * Checks which memory pays for what the engine and its libraries allocate, and that each block
 * returns to where it came from. The tests create memory instances, each standing for one control,
 * and make one current with an InstanceScope; allocations inside the scope are charged to it. They
 * measure use before and after some work such as building a document, loading a page, parsing XML
 * or decoding an image. Further tests cover shortage and the resource cache, whose entries belong
 * to instances too. Blocks and pages must be gone before their instance is released, which sets
 * the order at the end of the tests.
 */
#include "engine/dom/DOMImplementation.h"
#include "engine/dom/Document.h"
#include "engine/dom/Element.h"
#include "engine/loader/Cache.h"
#include "engine/loader/CacheMemCollector.h"
#include "engine/loader/FrameLoader.h"
#include "engine/page/Frame.h"
#include "engine/platform/graphics/ImageSource.h"
#include "engine/wtf/FastMalloc.h"
#include "engine/wtf/LibraryAllocators.h"
#include "memory/Allocator.h"
#include "memory/HeapInstances.h"
#include "memory/InstanceScope.h"
#include "sgl/SglMemory.h"
#include "tests/bindings/ScriptFixture.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <malloc.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang reports the address sanitizer through __has_feature and GCC through a predefined macro, so
// both are asked.
#define QVB_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define QVB_ASAN 1
#endif
#ifdef QVB_ASAN
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

using namespace BindingsTest;

namespace {

// The libraries' hooks are set before any test parses.
const bool s_hooksInstalled = WTF::installLibraryAllocators();

// Bytes the C library has handed out and not had back.
size_t cLibraryBytesInUse()
{
#ifdef QVB_ASAN
    // The sanitizer replaces malloc, so the C library's own statistics would not see these blocks.
    return __sanitizer_get_current_allocated_bytes();
#else
    // mallinfo2 reports in size_t, where the older mallinfo uses int and wraps on large heaps.
    return mallinfo2().uordblks;
#endif
}

} // namespace

TEST_F(ScriptMemoryTest, EngineBlocksGoToTheCurrentControlsInstanceAndBackToIt)
{
    EXPECT_TRUE(s_hooksInstalled);
    // Taken before start, when there is no memory manager yet. It is freed near the end, with the
    // manager running, and must still go back to where it came from.
    void* beforeManager = fastMalloc(64);
    EXPECT_EQ(WTF::instanceOfBlock(beforeManager), WMM::WMM_INVALID_INSTANCE);
    start();
    WMM::InstanceId control = WMM::Allocator::createInstance(WMM::WMM_KIND_SMALL, WMM::WMM_INVALID_INSTANCE);
    WMM::InstanceId other = WMM::Allocator::createInstance(WMM::WMM_KIND_SMALL, WMM::WMM_INVALID_INSTANCE);
    ASSERT_GT(control, 0);
    ASSERT_GT(other, 0);

    // The manager now runs and two instances exist, but no scope is open, so the block still
    // belongs to none.
    void* processWide = fastMalloc(64);
    EXPECT_EQ(WTF::instanceOfBlock(processWide), WMM::WMM_INVALID_INSTANCE);
    void* charged = nullptr;
    void* zeroed = nullptr;
    {
        WMM::InstanceScope scope(control);
        charged = fastMalloc(100000);
        zeroed = fastCalloc(10, 1000);
        ASSERT_TRUE(charged && zeroed);
        // The last of 10 * 1000 bytes, which shows that the whole product was cleared and not just
        // one element.
        EXPECT_EQ(static_cast<unsigned char*>(zeroed)[9999], 0);
        {
            // Overrides the control's scope around it for as long as it lives, for tables that the
            // whole process shares.
            WTF::ProcessWideAllocationScope global;
            void* table = fastMalloc(32);
            EXPECT_EQ(WTF::instanceOfBlock(table), WMM::WMM_INVALID_INSTANCE);
            fastFree(table);
        }
    }
    EXPECT_EQ(WTF::instanceOfBlock(charged), control);
    EXPECT_EQ(WTF::instanceOfBlock(zeroed), control);

    // Resized and freed from another control's scope, the block stays with its own instance.
    // Bytes in use in an instance: what it holds from the platform less what is free in it.
    auto usedIn = [](WMM::InstanceId id) {
        // freeBytes takes no instance and answers for the current one, so the instance to be
        // measured must be made current first.
        WMM::InstanceScope scope(id);
        return WMM::Allocator::reservedBytes(id) - WMM::Allocator::freeBytes();
    };
    // Taken before the foreign scope does any work. The equal value afterwards proves that nothing
    // was charged to the bystander.
    size_t otherUsed = usedIn(other);
    {
        WMM::InstanceScope scope(other);
        charged = fastRealloc(charged, 200000);
        ASSERT_TRUE(charged);
        EXPECT_EQ(WTF::instanceOfBlock(charged), control);
        size_t controlUsed = usedIn(control);
        fastFree(charged);
        fastFree(zeroed);
        // The resized block alone is 200000 bytes, so the control's use must drop by at least that
        // much.
        EXPECT_LE(usedIn(control) + 200000, controlUsed);
    }
    EXPECT_EQ(usedIn(other), otherUsed);
    fastFree(processWide);
    fastFree(beforeManager);
    // Released only now that every block charged to the instances has been freed.
    WMM::Allocator::releaseInstance(control);
    WMM::Allocator::releaseInstance(other);
}

// A page's nodes are charged to its control and go back to it: at once with the document,
// or with the last node that script or the embedder held beyond it, which stays usable.
TEST_F(ScriptMemoryTest, APagesNodesAreChargedToItsControlAndMayOutliveTheDocument)
{
    start();
    WMM::InstanceId control = WMM::Allocator::createInstance(WMM::WMM_KIND_SMALL, WMM::WMM_INVALID_INSTANCE);
    ASSERT_GT(control, 0);
    auto usedIn = [](WMM::InstanceId id) {
        WMM::InstanceScope scope(id);
        return WMM::Allocator::reservedBytes(id) - WMM::Allocator::freeBytes();
    };
    // Two thousand paragraphs with text, a nested element and a comment each make the document
    // large enough to stand out from small side allocations.
    std::string html = "<body>";
    for (int i = 0; i < 2000; ++i)
        html += "<p id=p" + std::to_string(i) + " class=c>text <b>" + std::to_string(i) + "</b></p><!-- note -->";
    // Builds a whole document by hand, without a page or a loader. The caller's reference is the
    // only one the test holds on it.
    auto build = [&html]() {
        RefPtr<WebCore::Document> document = WebCore::DOMImplementation::instance()->createDocument("text/html", nullptr);
        document->open();
        document->write(WebCore::String(html));
        document->finishParsing();
        return document;
    };
    {
        WMM::InstanceScope scope(control);
        // What the engine makes once, for the process or for a control, is made first.
        RefPtr<WebCore::Node> warm = build()->getElementById("p1");
        // The node must go before the baseline is read, or its memory would count as part of the
        // starting level.
        warm = nullptr;
        size_t before = usedIn(control);
        for (bool holdNode : { false, true }) {
            // Declared outside the inner block so that it outlives the document when it is set.
            RefPtr<WebCore::Node> held;
            {
                RefPtr<WebCore::Document> document = build();
                EXPECT_GT(usedIn(control), before + 100000);
                if (holdNode)
                    held = document->getElementById("p1500");
            }
            if (holdNode) {
                ASSERT_TRUE(held);
                // The tree around the node is gone with its document, so it has no parent, but its
                // own children still give the text.
                EXPECT_FALSE(held->parentNode());
                EXPECT_EQ(held->textContent(), "text 1500");
                EXPECT_GT(usedIn(control), before);
                held = nullptr;
            }
            // Checked in both rounds against the same baseline. A leak in the first round, with no
            // node held, would therefore show before the second begins.
            EXPECT_LE(usedIn(control), before) << "a node held " << holdNode;
        }
    }
    WMM::Allocator::releaseInstance(control);
}

TEST_F(ScriptMemoryTest, AFailedBlockIsNullFromTheTryFormsAndOutOfMemoryFromTheOthers)
{
    start(4u << 20);
    WMM::InstanceId control = WMM::Allocator::createInstance(WMM::WMM_KIND_SMALL, WMM::WMM_INVALID_INSTANCE);
    ASSERT_GT(control, 0);
    WMM::InstanceScope scope(control);
    // A 64 MiB request cannot be met after a start with 4 MiB. The try form answers null and
    // leaves the out-of-memory state unset, so the caller can carry on.
    EXPECT_EQ(WTF::tryFastMalloc(64u << 20), nullptr);
    EXPECT_FALSE(WMM::Allocator::isInOOMState());
    // The product of count and size does not fit in size_t. It must end in null and not in a block
    // of the wrapped size.
    EXPECT_EQ(WTF::tryFastCalloc(SIZE_MAX / 2, 4), nullptr);
    // The plain form answers null here too. The difference is that it also raises the
    // out-of-memory state and tells the control's notifier.
    EXPECT_EQ(fastMalloc(64u << 20), nullptr);
    EXPECT_TRUE(WMM::Allocator::isInOOMState());
    EXPECT_GE(controlNotifier.shortages, 1);
}

TEST_F(ScriptMemoryTest, LibraryAllocationsOfAPageAreChargedToItsControl)
{
    start();
    {
        // Whatever the engine makes once for the process is made before the measurement.
        ScriptPage warm;
        warm.loadHTML("<p>warm</p>");
        warm.run("1");
    }
    WMM::InstanceId control = WMM::Allocator::createInstance(WMM::WMM_KIND_SMALL, WMM::WMM_INVALID_INSTANCE);
    ASSERT_GT(control, 0);
    std::string html = "<html><head><title>T</title></head><body>";
    for (int i = 0; i < 2000; ++i)
        html += "<p class=c" + std::to_string(i % 7) + ">paragraph <b>" + std::to_string(i) + "</b></p>";
    html += "<script>var x = 1;</script></body></html>";
    std::string xml = "<root>";
    for (int i = 0; i < 2000; ++i)
        xml += "<item n='" + std::to_string(i) + "'>value</item>";
    xml += "</root>";

    WMM::InstanceScope scope(control);
    auto page = std::make_unique<ScriptPage>();
    page->serve(html);
    // Room for the log is taken before the baselines are read, so entries added during the load do
    // not count as growth of the C library.
    page->log.reserve(64);
    // Three baselines are read at the same point: what the control holds, what the platform heap
    // has given out and what the C library has given out. The differences taken later are
    // comparable only because of this.
    size_t heldBefore = WMM::Allocator::reservedBytes(control);
    size_t platformBefore = platform().heap().used();
    size_t cLibraryBefore = cLibraryBytesInUse();
    {
        page->load();
        EXPECT_EQ(page->value("document.body.firstChild.nodeName"), "P");
        xmlDocPtr document = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "x.xml", nullptr, XML_PARSE_NONET);
        ASSERT_TRUE(document);
        // The parser's own document structure lies in the control's instance, so libxml's
        // allocations went through the installed hooks.
        EXPECT_EQ(WTF::instanceOfBlock(document), control);

        size_t charged = WMM::Allocator::reservedBytes(control) - heldBefore;
        size_t platformGrowth = platform().heap().used() - platformBefore;
        size_t cLibraryGrowth = cLibraryBytesInUse() - cLibraryBefore;
        EXPECT_GT(charged, 1u << 20);
        // The platform heap itself lives on the C library here; what grows beyond it is the
        // module's own use of the C library, which must be close to none.
        size_t outside = cLibraryGrowth > platformGrowth ? cLibraryGrowth - platformGrowth : 0;
        // Less than five percent may lie outside: with 2,000,000 bytes charged, the limit is
        // 100,000.
        EXPECT_LT(outside, charged / 20) << "charged " << charged << ", outside the platform heap " << outside;
        xmlFreeDoc(document);
    }
    // The page goes while its control is still current and before the instance is released.
    page.reset();
    WMM::Allocator::releaseInstance(control);
}

TEST(MemoryCacheCollector, GivesBackWhatNoPageUsesAndTellsWhatItCould)
{
    // The cache is shared by the whole process, so leftovers from earlier tests would spoil the
    // counts below.
    WebCore::cache()->evictAllUnused();
    WebCore::CacheMemCollector collector;
    ScriptPage page;
    // The leading spaces only give the sheets a known minimum size, 4000 and 6000 bytes, to hold
    // against what the collector reports.
    page.network.fixtures["http://site.test/style.css"] = { "text/css", std::string(4000, ' ') + "p { color: red }" };
    page.network.fixtures["http://site.test/unused.css"] = { "text/css", std::string(6000, ' ') + "p { color: blue }" };
    page.loadHTML("<html><head><link rel=stylesheet href=style.css></head><body><p>x</p></body></html>");
    // Only a sheet the page uses is cached: nothing can be given back.
    EXPECT_FALSE(collector.canCollect(1000));
    EXPECT_EQ(collector.collectAll(), 0);
    page.loadHTML("<html><head><link rel=stylesheet href=unused.css></head><body><p>y</p></body></html>");
    // The first sheet has no users now.
    EXPECT_TRUE(collector.canCollect(1000));
    // Only the first sheet can go, since the second is in use by the page now shown. Its padding
    // alone accounts for 4000 bytes.
    EXPECT_GE(collector.collectAll(), 4000);
    EXPECT_FALSE(collector.canCollect(1000));
    // The entry left is unused.css, which the current page uses in spite of its name.
    EXPECT_EQ(WebCore::cache()->resourceCount(), 1u);
}

TEST_F(ScriptMemoryTest, ALargeStringWithoutTheMemoryForItIsAnOutOfMemoryFailureNotAShortString)
{
    start(8u << 20);
    WMM::InstanceId control = WMM::Allocator::createInstance(WMM::WMM_KIND_SMALL, WMM::WMM_INVALID_INSTANCE);
    ASSERT_GT(control, 0);
    // This is 327,680 characters, large enough for the string to check for memory before it is
    // built.
    std::string latin1(0x50000, 'a');
    WMM::InstanceScope scope(control);
    // The same string succeeds while there is room, so the failure below comes from the shortage
    // and not from the length.
    EXPECT_EQ(WebCore::String(latin1.data(), latin1.size()).length(), latin1.size());
    // While this stands, the large string cannot be made. Releasing it further down makes the same
    // call succeed again.
    Ballast ballast;
    // Small strings do not ask first.
    EXPECT_EQ(WebCore::String("small").length(), 5u);
    // The failure arrives as an exception, so the caller is never handed a string with part of its
    // text missing.
    EXPECT_THROW(WebCore::String(latin1.data(), latin1.size()), std::bad_alloc);
    EXPECT_TRUE(WMM::Allocator::isInOOMState());
    ballast.release();
    // Giving the memory back and clearing the state are two separate steps, and the test takes
    // both before it tries again.
    WMM::Allocator::clearOOMState();
    EXPECT_EQ(WebCore::String(latin1.data(), latin1.size()).length(), latin1.size());
}

TEST_F(ScriptMemoryTest, ImageDecoderMemoryIsChargedToTheCurrentControlAndGoesBackWhereItCame)
{
    start();
    // Making an image source installs the decoders' hooks.
    {
        WebCore::ImageSource source;
    }
    // Read after the image source above has been made, because that is what puts the hooks in
    // place.
    const SglMemoryProcs& decoder = SglGetMemoryProcs();
    WMM::InstanceId control = WMM::Allocator::createInstance(WMM::WMM_KIND_SMALL, WMM::WMM_INVALID_INSTANCE);
    ASSERT_GT(control, 0);
    auto usedIn = [](WMM::InstanceId id) {
        WMM::InstanceScope scope(id);
        return WMM::Allocator::reservedBytes(id) - WMM::Allocator::freeBytes();
    };
    const size_t size = 300000;
    size_t controlBefore = usedIn(control);
    void* charged = nullptr;
    {
        WMM::InstanceScope scope(control);
        charged = decoder.alloc(size);
        ASSERT_TRUE(charged);
        // Doubling the block takes it to 600,000 bytes, and the check after the scope expects all
        // of them to be charged to the control.
        charged = decoder.realloc(charged, 2 * size);
        ASSERT_TRUE(charged);
    }
    EXPECT_GE(usedIn(control), controlBefore + 2 * size);
    // Outside a control the platform heap serves.
    size_t platformBefore = platform().heap().used();
    void* outside = decoder.alloc(size);
    ASSERT_TRUE(outside);
    EXPECT_GE(platform().heap().used(), platformBefore + size);
    {
        // Freed while another instance is current, each block goes back to its own.
        WMM::InstanceScope scope(0);
        // The hook gets nothing but the pointer, so the owner must be found from the block and not
        // from the current scope.
        decoder.free(charged);
        decoder.free(outside);
    }
    EXPECT_LE(usedIn(control), controlBefore);
    // Equality is possible because only the one outside block was added to the platform heap since
    // the baseline.
    EXPECT_EQ(platform().heap().used(), platformBefore);
    WMM::Allocator::releaseInstance(control);
}

TEST_F(ScriptMemoryTest, AControlShortOfMemoryGivesBackItsOwnCachedResourcesFirst)
{
    start();
    WebCore::cache()->evictAllUnused();
    WebCore::CacheMemCollector collector;
    WMM::InstanceId first = WMM::Allocator::createInstance(WMM::WMM_KIND_SMALL, WMM::WMM_INVALID_INSTANCE);
    WMM::InstanceId second = WMM::Allocator::createInstance(WMM::WMM_KIND_SMALL, WMM::WMM_INVALID_INSTANCE);
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    const std::string sheetPage = "<html><head><link rel=stylesheet href=old.css></head><body><p>x</p></body></html>";
    // ScriptPage::load empties the cache first; these loads keep what it holds.
    auto keepingLoad = [](ScriptPage& page, const std::string& html) {
        page.serve(html);
        page.frame->loader()->load(WebCore::ResourceRequest(WebCore::KURL(WebCore::String("http://site.test/"))));
        while (page.network.serveAll(0))
            page.timer.runDue();
    };
    // Loads a page with the sheet and then one without it, which leaves the sheet cached but
    // unused. The page is handed back alive, so the caller decides when it goes.
    auto visit = [&](WMM::InstanceId id) {
        WMM::InstanceScope scope(id);
        auto page = std::make_unique<ScriptPage>();
        page->network.fixtures["http://site.test/old.css"] = { "text/css", std::string(4000, ' ') + "p { color: red }" };
        keepingLoad(*page, sheetPage);
        keepingLoad(*page, "<p>no sheet</p>");
        return page;
    };
    // The lookup depends on the current instance: one address can be cached for one control and
    // missing for another.
    auto cachedIn = [](WMM::InstanceId id) {
        WMM::InstanceScope scope(id);
        return WebCore::cache()->resourceForURL("http://site.test/old.css") != nullptr;
    };
    // The second control's unused sheet is the oldest entry.
    auto secondPage = visit(second);
    // Visited second on purpose. A collector that simply took the oldest entry would remove the
    // other control's sheet, and the checks below would fail.
    auto firstPage = visit(first);
    ASSERT_TRUE(cachedIn(first) && cachedIn(second));
    {
        WMM::InstanceScope scope(first);
        // Asking for 1000 bytes yields at least 4000, because an entry is given up whole.
        EXPECT_GE(collector.collect(1000), 4000);
    }
    EXPECT_FALSE(cachedIn(first));
    EXPECT_TRUE(cachedIn(second));

    // An instance that goes takes its entries, used or not, out of the cache.
    {
        WMM::InstanceScope scope(second);
        // Puts the second control's sheet back into use, so that the removal below is tested on an
        // entry that a page still holds.
        keepingLoad(*secondPage, sheetPage);
    }
    ASSERT_TRUE(cachedIn(second));
    collector.collectInstance(second);
    EXPECT_FALSE(cachedIn(second));
    {
        WMM::InstanceScope scope(second);
        // The page is destroyed after its sheet has left the cache, and under its own instance's
        // scope.
        secondPage.reset();
    }
    firstPage.reset();
    WMM::Allocator::releaseInstance(first);
    WMM::Allocator::releaseInstance(second);
    // With both pages and both instances gone, nothing of either may remain in the shared cache.
    EXPECT_EQ(WebCore::cache()->resourceCount(), 0u);
}
