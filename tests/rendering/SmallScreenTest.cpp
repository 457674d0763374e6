// A desktop-shaped page laid out at 240 px in the normal and the small-screen mode.
#include "RenderTestPage.h"

#include "engine/dom/Document.h"
#include "engine/dom/Element.h"
#include "engine/dom/NodeList.h"
#include "engine/page/Frame.h"
#include "engine/page/FrameView.h"
#include "engine/page/Page.h"
#include "engine/platform/graphics/GraphicsContext.h"
#include "engine/rendering/RenderObject.h"
#include "engine/rendering/RenderView.h"
#include "sgl/SglCanvas.h"
#include "tests/graphics-port/GoldenImage.h"

#include <gtest/gtest.h>
#include <memory>

using namespace WebCore;
using namespace RenderTest;

namespace {

class SmallScreen : public ::testing::Test {
protected:
    void setMode(int mode)
    {
        page.document()->frame()->setSmallScreenMode(mode);
        page.document()->updateRendering();
    }
    IntRect box(const char* id) { return page.renderer(id)->absoluteBoundingBoxRect(); }
    // The widest right edge of any box of the page.
    int rightmostEdge()
    {
        int right = 0;
        for (Node* n = page.document()->documentElement(); n; n = n->traverseNextNode()) {
            if (RenderObject* renderer = page.renderer(n))
                right = std::max(right, renderer->absoluteBoundingBoxRect().right());
        }
        return right;
    }

    RenderTestPage page;
};

TEST_F(SmallScreen, LayoutModeKeepsEveryBoxOnTheScreenInReadingOrder)
{
    page.show(fixture("smallscreen.html"));
    EXPECT_EQ(page.document()->smallScreenMode(), 0);
    EXPECT_GT(rightmostEdge(), 240);
    EXPECT_GT(box("c2").x(), box("c1").right());
    String normal = page.renderView()->treeAsText();

    setMode(1);
    EXPECT_LE(rightmostEdge(), 240);
    // The sidebar no longer sits beside the main column, the wide table flows as blocks, the
    // narrow one stays a table.
    const char* order[] = { "s1", "h", "c1", "c2", "url", "banner", "code", "n1", "more", "end" };
    for (size_t i = 1; i < sizeof(order) / sizeof(order[0]); ++i)
        EXPECT_GT(box(order[i]).y(), box(order[i - 1]).y()) << order[i];
    EXPECT_EQ(box("n1").y(), box("n2").y());
    // The banner keeps its proportions; the hidden block shows, the title does not.
    EXPECT_GT(box("banner").width(), 100);
    EXPECT_NEAR(box("banner").height() * 5, box("banner").width(), 5);
    EXPECT_GT(box("more").height(), 0);
    EXPECT_FALSE(page.renderer(page.document()->getElementsByTagName("title")->item(0)));

    setMode(0);
    EXPECT_EQ(page.renderView()->treeAsText(), normal);
}

TEST_F(SmallScreen, ATableWideByItsContentFlowsAsBlocksAfterItsFirstLayout)
{
    page.show("<table id=t><tr><td id=a>one two three four five six</td><td id=b>seven eight nine ten eleven</td></tr></table>");
    EXPECT_EQ(box("a").y(), box("b").y());
    setMode(1);
    EXPECT_GT(box("b").y(), box("a").y());
    EXPECT_LE(box("t").right(), 240);
    setMode(0);
    EXPECT_EQ(box("a").y(), box("b").y());
}

TEST_F(SmallScreen, DecorationImagesDisappearUnlessLinkedOrDescribed)
{
    page.show("<body><img id=spacer width=1 height=1><img id=icon width=20 height=20 alt=Mail>"
              "<img id=bare width=20 height=20><a href=x><img id=linked width=1 height=1></a>"
              "<img id=photo width=100 height=80></body>");
    setMode(1);
    struct Case {
        const char* id;
        bool shown;
    } cases[] = { { "spacer", false }, { "icon", true }, { "bare", false }, { "linked", true }, { "photo", true } };
    for (const Case& c : cases)
        EXPECT_EQ(box(c.id).width() > 0, c.shown) << c.id;
}

TEST_F(SmallScreen, ADocumentOfASmallScreenPageStartsInTheModeWithSmallerText)
{
    page.show("<p id=p>Text</p>");
    int normalHeight = box("p").height();
    page.document()->page()->setRenderingMode(2);
    page.show("<p id=p>Text</p>");
    EXPECT_EQ(page.document()->smallScreenMode(), 1);
    EXPECT_LT(box("p").height(), normalHeight);
    page.document()->page()->setRenderingMode(1);
}

TEST_F(SmallScreen, PaintedPage)
{
    page.show(fixture("smallscreen.html"));
    setMode(1);
    int height = std::min(640, page.renderView()->documentSize().height());
    page.resize(240, height);
    std::unique_ptr<GraphicsContext> context(GraphicsContext::createOffscreenContext(240, height));
    ASSERT_TRUE(context);
    page.view()->paint(context.get(), IntRect(0, 0, 240, height));
    const SglBitmap& bitmap = context->canvas()->getDevice();
    std::string message;
    EXPECT_TRUE(matchesGolden(bitmap, "smallscreen-240", 16, &message, "render")) << message;
    // The sidebar's background spans the screen above the headline.
    IntRect side = box("side");
    EXPECT_EQ(side.x() + side.width() > 200, true);
    EXPECT_EQ(SglUnPreMultiplyColor(bitmap.getPMColor(side.right() - 3, side.y() + 2)), SglColorSetARGB(0xFF, 0xcc, 0xdd, 0xee));
}

} // namespace
