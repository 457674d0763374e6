/*
 * Stands up the page and the simulated platform that the script tests use. A load clears the
 * engine's cache and then alternates timers and network until both are idle; the memory fixture
 * starts the platform first and the allocator on it, and takes them down in reverse.
 */
#include "tests/bindings/ScriptFixture.h"

#include "engine/bindings/JSGlobalState.h"
#include "engine/loader/Cache.h"
#include "engine/loader/FrameLoader.h"
#include "engine/page/Frame.h"
#include "engine/page/Page.h"
#include "memory/Allocator.h"

using namespace WebCore;

namespace BindingsTest {

ScriptPage::ScriptPage()
    : client(log, network)
{
    page = new Page(&chrome, &chrome, &chrome, &chrome, &chrome);
    RefPtr<Frame> created = Frame::create(page, nullptr, &client, &network);
    frame = created.get();
    client.frame = frame;
}

// Deleting the page in the destructor body keeps the chrome, client and network members alive
// while it goes.
ScriptPage::~ScriptPage() { delete page; }

void ScriptPage::loadHTML(const std::string& html)
{
    serve(html);
    load();
}

void ScriptPage::serve(const std::string& html) { network.fixtures["http://site.test/"] = { "text/html", html, "utf-8" }; }

void ScriptPage::load()
{
    cache()->evictAllUnused();
    frame->loader()->load(ResourceRequest(KURL(String("http://site.test/"))));
    // Ends early once a round serves nothing and leaves no timer armed; the cap of 50 ends it for
    // a page whose timers keep rearming.
    for (int round = 0; round < 50; ++round) {
        timer.runDue();
        if (!network.serveAll(0) && !timer.armed())
            break;
    }
    timer.runDue();
}

ScriptValue ScriptPage::run(const std::string& source) { return frame->script()->executeScript(String::fromUTF8(source.c_str())); }

Document* ScriptPage::document() const { return frame->document(); }

ScriptController* ScriptPage::script() const { return frame->script(); }

Ballast::Ballast(size_t leftBytes, bool fragments)
{
    const size_t blockSize = 16 * 1024;
    while (void* block = WMM::Allocator::allocate(blockSize))
        m_blocks.push_back(block);
    size_t blocks = m_blocks.size();
    // Pieces of 1024, 256 and 64 bytes; the next size, 16, ends the loop.
    for (size_t pieceSize = 1024; fragments && pieceSize >= 32; pieceSize /= 4) {
        while (void* piece = WMM::Allocator::allocate(pieceSize))
            m_blocks.push_back(piece);
    }
    // The full blocks come first in the list, so the index counts down from the last of them and
    // leaves the small pieces alone. leftBytes is rounded up: 20000 gives back two blocks.
    for (size_t freed = 0; freed < leftBytes && blocks; freed += blockSize) {
        WMM::Allocator::deallocate(m_blocks[--blocks]);
        m_blocks.erase(m_blocks.begin() + blocks);
    }
    WMM::Allocator::clearOOMState();
}

void Ballast::release()
{
    for (void* block : m_blocks)
        WMM::Allocator::deallocate(block);
    m_blocks.clear();
}

void ScriptMemoryTest::start(size_t heapSize)
{
    krtsim::PlatformSettings settings = qvbtest::testPlatformSettings();
    settings.heapSize = heapSize;
    m_session = std::make_unique<qvbtest::ModuleSession>(settings);
    WMM::IWMMNotifier* notifiers[WMM::WMM_NOTIFIER_COUNT] = { &controlNotifier, JSC::JSGlobalState::instance() };
    WMM::Allocator::create(nullptr, notifiers, WMM::WMM_MODE_PLATFORM_SHARE);
    ASSERT_TRUE(WMM::Allocator::exists());
}

void ScriptMemoryTest::TearDown()
{
    if (WMM::Allocator::exists()) {
        WMM::Allocator::clearOOMState();
        WMM::Allocator::destroy();
    }
    // The flag lives on the platform heap, which goes with the session.
    JSC::JSGlobalState::destroy();
    m_session.reset();
}

} // namespace BindingsTest
