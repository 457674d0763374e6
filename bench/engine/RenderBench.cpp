// The render step of a parsed DOM (litehtml document build, layout at 240 px, paint of the whole
// page into an off-screen bitmap) against litehtml's own path for the same HTML text
// (createFromString, render and draw through a container with the same fonts and drawing), on a
// handset-style page of 50 KB and on HTML pages from the Debian documentation.
#include "bench/engine/DocumentationPages.h"
#include "engine/dom/Document.h"
#include "engine/page/Frame.h"
#include "engine/page/FrameView.h"
#include "engine/platform/graphics/GraphicsContext.h"
#include "engine/rendering/RenderView.h"
#include "engine/rendering/UserAgentStyleSheet.h"
#include "tests/engine/support/TestLoader.h"
#include "tests/support/PlatformFixture.h"

#include <litehtml.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace WebCore;

// Times two ways from a page to pixels and prints the project's time divided by litehtml's, so a
// ratio below 1 means that the project was faster. The pages are loaded into frames before the
// first timing, so projectPath starts from a finished DOM, while litehtmlPath parses the HTML text
// inside its timed part. Both lay out at the same width, cap the bitmap height in the same way and
// create the bitmap while the clock runs.
static const int benchWidth = 240;
// Bounds the bitmap for long documents: at 240 px wide it has at most 1,966,080 pixels. What lies
// below this height is laid out but not painted, on both sides.
static const int maximumPaintHeight = 8192;

static std::string handsetPage(size_t bytes)
{
    std::string page = "<html><head><title>News</title><style>.nav a { margin-right: 4px } .item { border-bottom: 1px solid #ccc; padding: 2px }"
                       " .price { color: #a00; font-weight: bold } td { padding: 1px }</style></head><body>"
                       "<div class=nav><a href=/>Home</a><a href=/news>News</a><a href=/sport>Sport</a><a href=/mail>Mail</a></div>";
    // The size is tested before each item, so the last one is always whole and the page ends
    // slightly above the wanted size.
    for (int i = 0; page.size() < bytes; ++i) {
        std::string n = std::to_string(i);
        page += "<h3>Headline number " + n + "</h3><div class=item><img src=t" + n + ".png width=40 height=30 alt=thumb style='float:left'>"
                                                                                     "<p>Short story text about item "
            + n + " with a <a href=/story/" + n + ">link to the story</a>, some <b>bold</b> and <i>italic</i> words"
                                                  " that wrap over several lines on a narrow handset screen.</p><span class=price>"
            + n + ".99</span></div>"
                  "<ul><li>First point "
            + n + "</li><li>Second point</li></ul>"
                  "<table><tr><td>Key</td><td>Value "
            + n + "</td></tr></table>";
        if (i % 10 == 0)
            page += "<form action=/search><input name=q size=12><input type=submit value=Go></form>";
    }
    return page + "</body></html>";
}

static double seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// A loaded page in a frame of the bench width.
struct ShownPage {
    // The fixture has to be registered before the load that asks for its address. All pages can
    // use one address because each ShownPage has its own TestPage.
    explicit ShownPage(const std::string& html)
    {
        page.network.fixtures["http://bench.test/page.html"] = { "text/html", html, "utf-8" };
        page.loadAndServe("http://bench.test/page.html");
        page.mainFrame->view()->resize(benchWidth, 320);
    }
    RenderView* renderView() { return page.document()->renderView(); }
    EngineTest::TestPage page;
};

// Keeps the bitmap height between 1 and the maximum: 0 gives 1, 500 stays 500 and 20000 gives
// 8192.
static int paintHeight(int documentHeight) { return std::max(1, std::min(documentHeight, maximumPaintHeight)); }

// The project's path: the DOM is parsed; build, lay out and paint.
static double projectPath(ShownPage& shown)
{
    auto start = std::chrono::steady_clock::now();
    RenderView* view = shown.renderView();
    // The same ShownPage is measured in every round, so each round has to ask for a new build;
    // otherwise update could find the work of the round before still valid.
    view->setNeedsRebuild();
    view->update();
    // Read after update, since the height is a result of the layout.
    int height = paintHeight(view->documentSize().height());
    std::unique_ptr<GraphicsContext> context(GraphicsContext::createOffscreenContext(benchWidth, height));
    view->paint(context.get(), IntRect(0, 0, benchWidth, height));
    // The time is taken before the locals are destroyed, so freeing the bitmap is not counted; the
    // same holds for the document and bitmap in litehtmlPath.
    return seconds(std::chrono::steady_clock::now() - start);
}

// litehtml's own path over the same container, master sheet and drawing.
static double litehtmlPath(const std::string& html, RenderContainer& container, litehtml::context& context)
{
    auto start = std::chrono::steady_clock::now();
    litehtml::document::ptr doc = litehtml::document::createFromString(html.c_str(), &container, &context);
    doc->render(benchWidth);
    int height = paintHeight(doc->height());
    std::unique_ptr<GraphicsContext> gc(GraphicsContext::createOffscreenContext(benchWidth, height));
    litehtml::position clip(0, 0, benchWidth, height);
    // The container gets the target context before draw and is released from it afterwards, while
    // gc is still alive; draw is handed the same context as its handle.
    container.beginPaint(gc.get());
    doc->draw(reinterpret_cast<litehtml::uint_ptr>(gc.get()), 0, 0, &clip);
    container.endPaint();
    return seconds(std::chrono::steady_clock::now() - start);
}

int main()
{
    // Declared first and so destroyed last, after the pages and the container that are used under
    // it.
    qvbtest::ModuleSession session(qvbtest::testPlatformSettings(), false);
    // The handset page must stay at index 0, as the loop below picks out its times by that index.
    std::vector<std::string> pages = { handsetPage(50 * 1024) };
    std::vector<std::string> docs = documentationPages(1024 * 1024);
    pages.insert(pages.end(), docs.begin(), docs.end());
    size_t bytes = 0;
    for (const std::string& html : pages)
        bytes += html.size();
    std::printf("pages %zu (one handset page of 50 KB, %zu documentation pages), bytes %zu\n", pages.size(), docs.size(), bytes);

    litehtml::context context;
    context.load_master_stylesheet(userAgentStyleSheet());
    // This empty page only lends its container to litehtmlPath. It has to live as long as the
    // rounds run, because the container is held by reference.
    ShownPage blank("<html><body></body></html>");
    RenderContainer& container = blank.renderView()->container();

    std::vector<std::unique_ptr<ShownPage>> shown;
    for (const std::string& html : pages)
        shown.push_back(std::make_unique<ShownPage>(html));

    // Alternate the two paths; keep each side's best round.
    double projectBest = 1e30;
    double litehtmlBest = 1e30;
    double handsetProject = 1e30;
    double handsetLitehtml = 1e30;
    // The best is chosen among whole-round totals, not page by page: totals of 2.0, 1.8 and 1.9 s
    // give 1.8. The handset page keeps its own best, which may come from another round.
    for (int round = 0; round < 3; ++round) {
        double project = 0;
        double own = 0;
        for (size_t i = 0; i < pages.size(); ++i) {
            double p = projectPath(*shown[i]);
            double l = litehtmlPath(pages[i], container, context);
            if (!i) {
                handsetProject = std::min(handsetProject, p);
                handsetLitehtml = std::min(handsetLitehtml, l);
            }
            project += p;
            own += l;
        }
        projectBest = std::min(projectBest, project);
        litehtmlBest = std::min(litehtmlBest, own);
    }
    std::printf("handset page: render %.2f ms, litehtml %.2f ms\n", handsetProject * 1000, handsetLitehtml * 1000);
    std::printf("all pages: render %.3f s, litehtml %.3f s\n", projectBest, litehtmlBest);
    std::printf("ratio render_vs_litehtml %.3f\n", projectBest / litehtmlBest);
    return 0;
}
