// The time from loadURL of a file: copy of a 50 KB handset-style page to its painted backing
// store, through a browser control in one process, against litehtml's own parse, layout at
// 240 px and paint of the same HTML through the engine's container (same fonts and drawing).
// Also the peak platform memory of the control's allocator instance while it shows the page.
#include "bench/engine/HandsetPage.h"
#include "control/WebBackingStore.h"
#include "control/WebControl.h"
#include "control/WebControlModule.h"
#include "engine/dom/Document.h"
#include "engine/page/Frame.h"
#include "engine/platform/graphics/GraphicsContext.h"
#include "engine/rendering/RenderContainer.h"
#include "engine/rendering/RenderView.h"
#include "engine/rendering/UserAgentStyleSheet.h"
#include "memory/Allocator.h"
#include "sim/SimGraphics.h"
#include "tests/support/PlatformFixture.h"
#include "tests/support/RecordingListener.h"

#include <litehtml.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

using namespace WebCore;

static const int benchWidth = 240;
static const int benchHeight = 320;

static double seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The control's path: load, lay out and paint the page into the backing store.
static double controlPath(krtsim::Platform& platform, WebControl::IControl* control, qvbtest::RecordingListener& host, size_t& peak)
{
    WebControl::WebControl* impl = static_cast<WebControl::WebControl*>(control);
    size_t before = host.linesOf("notify 4").size();
    auto start = std::chrono::steady_clock::now();
    control->loadURL("file:///User/Br/bench/page.html");
    platform.runUntil([&] {
        peak = std::max(peak, WMM::Allocator::reservedBytes(impl->instanceId()));
        return host.linesOf("notify 4").size() > before;
    });
    control->paintScreen(0, 0, benchWidth, benchHeight);
    double elapsed = seconds(std::chrono::steady_clock::now() - start);
    peak = std::max(peak, WMM::Allocator::reservedBytes(impl->instanceId()));
    return elapsed;
}

// litehtml's own path over the same container: parse, lay out and paint the window's part.
static double litehtmlPath(const std::string& html, RenderContainer& container, litehtml::context& context)
{
    auto start = std::chrono::steady_clock::now();
    litehtml::document::ptr doc = litehtml::document::createFromString(html.c_str(), &container, &context);
    doc->render(benchWidth);
    std::unique_ptr<GraphicsContext> gc(GraphicsContext::createOffscreenContext(benchWidth, benchHeight));
    litehtml::position clip(0, 0, benchWidth, benchHeight);
    container.beginPaint(gc.get());
    doc->draw(reinterpret_cast<litehtml::uint_ptr>(gc.get()), 0, 0, &clip);
    container.endPaint();
    return seconds(std::chrono::steady_clock::now() - start);
}

int main()
{
    krtsim::PlatformSettings settings = qvbtest::testPlatformSettings();
    settings.traceMask = 0;
    qvbtest::ModuleSession session(settings, true);
    krtsim::Platform& platform = session.platform();
    std::string html = handsetPage(50 * 1024);
    std::string folder = platform.root() + "/User/Br/bench";
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/page.html", std::ios::binary) << html;
    std::printf("page %zu bytes\n", html.size());

    KrtHandle window = platform.find<krtsim::SimGraphics>()->createWindow(KRT_WINDOW_KIND_APP, { 0, 0, benchWidth, benchHeight });
    void* out = nullptr;
    if (CreateIControl("Browser", window, 0, 0, benchWidth, benchHeight, &out, 0, nullptr, nullptr) != 1) {
        std::fprintf(stderr, "no control\n");
        return 1;
    }
    auto* control = static_cast<WebControl::IControl*>(out);
    int32_t group = CreateRmLoadGroup("Browser");
    control->setLoadGroup(group);
    qvbtest::RecordingListener host;
    control->setControlListener(&host);
    control->setPolicyListener(&host);

    WebControl::WebControl* impl = static_cast<WebControl::WebControl*>(control);
    litehtml::context context;
    context.load_master_stylesheet(userAgentStyleSheet());

    double controlBest = 1e30;
    double litehtmlBest = 1e30;
    size_t peak = 0;
    for (int round = 0; round < 5; ++round) {
        controlBest = std::min(controlBest, controlPath(platform, control, host, peak));
        // The container of the document just shown: the next load replaces it.
        RenderContainer& container = impl->mainFrame()->document()->renderView()->container();
        litehtmlBest = std::min(litehtmlBest, litehtmlPath(html, container, context));
    }
    std::printf("control: load to painted backing store %.2f ms; litehtml %.2f ms\n", controlBest * 1000, litehtmlBest * 1000);
    std::printf("memory control_peak_kb %zu\n", peak / 1024);
    std::printf("ratio page_to_pixels_vs_litehtml %.3f\n", controlBest / litehtmlBest);
    DestroyIControl(control, 0);
    DestroyRmLoadGroup(group);
    return 0;
}
