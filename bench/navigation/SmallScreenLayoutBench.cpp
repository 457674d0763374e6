// The render step of a desktop-shaped page of 50 KB (a floated sidebar, wide tables, long
// addresses, images, pre blocks) built and laid out at 240 px in the small-screen mode against
// the same in the normal mode.
#include "engine/dom/Document.h"
#include "engine/page/Frame.h"
#include "engine/page/FrameView.h"
#include "engine/rendering/RenderView.h"
#include "tests/engine/support/TestLoader.h"
#include "tests/support/PlatformFixture.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

using namespace WebCore;

static const int benchWidth = 240;

static std::string desktopPage(size_t bytes)
{
    std::string page = "<html><head><title>Portal</title><style>#side { float: left; width: 200px } #main { margin-left: 210px; width: 760px }"
                       " .story { padding: 4px 30px }</style></head><body><div id=side><ul>";
    for (int i = 0; i < 20; ++i)
        page += "<li><a href=/section/" + std::to_string(i) + ">Section " + std::to_string(i) + "</a></li>";
    page += "</ul></div><div id=main>";
    for (int i = 0; page.size() < bytes; ++i) {
        std::string n = std::to_string(i);
        page += "<div class=story><h2>Story " + n + "</h2><img src=s" + n + ".png width=640 height=200 alt=photo>"
                                                                            "<p>Text of the story "
            + n + " that runs over several lines, with a link to "
                  "http://www.example.com/archive/2026/12/26/story-"
            + n + "-with-a-very-long-unbroken-address.html in it.</p>"
                  "<table width=700><tr><td>Column one of "
            + n + "</td><td>Column two</td><td>Column three</td></tr></table>";
        if (i % 5 == 0)
            page += "<pre>for (int i = 0; i &lt; " + n + "; ++i) printf(\"a long line of code in story " + n + "\");</pre>";
        page += "<div style='display:none'>Hidden teaser " + n + "</div></div>";
    }
    return page + "</div></body></html>";
}

static double seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Builds and lays out the page again; the time it took.
static double layout(EngineTest::TestPage& page)
{
    auto start = std::chrono::steady_clock::now();
    RenderView* view = page.document()->renderView();
    view->setNeedsRebuild();
    view->update();
    return seconds(std::chrono::steady_clock::now() - start);
}

int main()
{
    qvbtest::ModuleSession session(qvbtest::testPlatformSettings(), false);
    std::string html = desktopPage(50 * 1024);
    EngineTest::TestPage page;
    page.network.fixtures["http://bench.test/page.html"] = { "text/html", html, "utf-8" };
    page.loadAndServe("http://bench.test/page.html");
    page.mainFrame->view()->resize(benchWidth, 320);
    std::printf("page bytes %zu\n", html.size());

    // Alternate the modes; keep each one's best round. Each small-screen round starts from the
    // normal mode, so that its wide tables are found again.
    double normalBest = 1e30;
    double smallBest = 1e30;
    for (int round = 0; round < 5; ++round) {
        page.mainFrame->setSmallScreenMode(0);
        normalBest = std::min(normalBest, layout(page));
        page.mainFrame->setSmallScreenMode(1);
        smallBest = std::min(smallBest, layout(page));
    }
    std::printf("normal layout %.2f ms, small-screen layout %.2f ms\n", normalBest * 1000, smallBest * 1000);
    std::printf("ratio small_screen_layout_vs_normal %.3f\n", smallBest / normalBest);
    return 0;
}
