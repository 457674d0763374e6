// Fixture pages painted into an off-screen context at handset widths: golden images, pixel
// probes where text and boxes are, and the render-tree dump.
#include "RenderTestPage.h"

#include "engine/dom/Document.h"
#include "engine/dom/Element.h"
#include "engine/dom/NodeList.h"
#include "engine/html/HTMLFrameOwnerElement.h"
#include "engine/page/Frame.h"
#include "engine/page/FrameView.h"
#include "engine/platform/graphics/GraphicsContext.h"
#include "engine/rendering/RenderObject.h"
#include "engine/rendering/RenderView.h"
#include "sgl/SglCanvas.h"
#include "tests/graphics-port/GoldenImage.h"
#include "tests/support/GlobalModuleSession.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>

using namespace WebCore;
using namespace RenderTest;

namespace {

class RenderPaint : public ::testing::Test {
protected:
    // Paints the whole view (its height grown to the document, at most 640) off screen.
    void paint(int width)
    {
        page.resize(width);
        int height = std::min(640, std::max(1, page.renderView()->documentSize().height()));
        page.resize(width, height);
        m_context.reset(GraphicsContext::createOffscreenContext(width, height));
        ASSERT_TRUE(m_context);
        page.view()->paint(m_context.get(), IntRect(0, 0, width, height));
    }
    const SglBitmap& bitmap() { return m_context->canvas()->getDevice(); }
    SglColor at(int x, int y) { return SglUnPreMultiplyColor(bitmap().getPMColor(x, y)); }
    static bool isDark(SglColor c) { return SglColorGetR(c) + SglColorGetG(c) + SglColorGetB(c) < 3 * 110; }
    // How many dark pixels lie inside r.
    int darkPixels(const IntRect& r)
    {
        int count = 0;
        for (int y = std::max(0, r.y()); y < std::min(r.bottom(), bitmap().height()); ++y) {
            for (int x = std::max(0, r.x()); x < std::min(r.right(), bitmap().width()); ++x)
                count += isDark(at(x, y));
        }
        return count;
    }
    IntRect textBox(const char* tag, unsigned index = 0)
    {
        Node* element = page.document()->getElementsByTagName(tag)->item(index);
        RenderObject* renderer = page.renderer(element->firstChild());
        return renderer ? renderer->absoluteBoundingBoxRect() : IntRect();
    }
    void expectGolden(const std::string& name)
    {
        std::string message;
        EXPECT_TRUE(matchesGolden(bitmap(), name, 16, &message, "render")) << message;
    }

    RenderTestPage page;
    std::unique_ptr<GraphicsContext> m_context;
};

TEST_F(RenderPaint, BlocksInlineRunsListsTableAndFloats)
{
    page.show(fixture("page.html"));
    for (int width : { 240, 480 }) {
        SCOPED_TRACE(width);
        paint(width);
        expectGolden("page-" + std::to_string(width));
        // Glyphs where the heading's and the paragraph's text lie, nothing in the margin.
        EXPECT_GT(darkPixels(textBox("h1")), 20);
        EXPECT_GT(darkPixels(textBox("p")), 20);
        EXPECT_EQ(darkPixels(IntRect(0, 0, 8, 200)), 0);
        // Numbered markers are drawn left of each item's box.
        for (unsigned i = 0; i < 3; ++i) {
            IntRect item = page.renderer(page.document()->getElementsByTagName("li")->item(i))->absoluteBoundingBoxRect();
            EXPECT_GT(darkPixels(IntRect(item.x() - 30, item.y(), 30, item.height())), 3) << "marker " << i;
        }
        // Floats at both sides of their box, the centred block in the middle.
        Node* box = page.document()->getElementsByTagName("div")->item(0);
        IntRect boxRect = page.renderer(box)->absoluteBoundingBoxRect();
        IntRect left = page.renderer(box->firstChild())->absoluteBoundingBoxRect();
        IntRect right = page.renderer(box->firstChild()->nextSibling())->absoluteBoundingBoxRect();
        EXPECT_EQ(left.x(), boxRect.x() + 6);
        EXPECT_EQ(right.right(), boxRect.right() - 6);
        EXPECT_EQ(at(left.x() + 2, left.y() + 2), SglColorSetARGB(0xFF, 0xcc, 0x44, 0x44));
        EXPECT_EQ(at(right.x() + 2, right.y() + 2), SglColorSetARGB(0xFF, 0x44, 0xaa, 0x44));
        IntRect centred = page.renderer(page.document()->getElementsByTagName("div")->item(3))->absoluteBoundingBoxRect();
        EXPECT_EQ(centred.width(), 120);
        EXPECT_LE(std::abs(centred.x() + 60 - width / 2), 1);
        // The table's cells sit side by side with text in them.
        EXPECT_GT(darkPixels(textBox("td", 0)), 3);
        EXPECT_GT(textBox("td", 1).x(), textBox("td", 0).right());
    }
}

TEST_F(RenderPaint, IframeDrawsItsChildFrameClippedToItsBox)
{
    page.serveFixture("child.html");
    page.show(fixture("frames.html"));
    for (int width : { 240, 480 }) {
        SCOPED_TRACE(width);
        paint(width);
        expectGolden("frames-" + std::to_string(width));
        auto* owner = static_cast<HTMLFrameOwnerElement*>(page.document()->getElementsByTagName("iframe")->item(0));
        ASSERT_TRUE(owner->contentFrame());
        IntRect box = page.renderer(owner)->absoluteBoundingBoxRect();
        EXPECT_EQ(box.size(), IntSize(164, 64));
        // The child view was given the frame's content box.
        EXPECT_EQ(owner->contentFrame()->view()->frameRect(), IntRect(box.x() + 2, box.y() + 2, 160, 60));
        // The child's own text and its 400px wide block show inside, and stop at the box.
        EXPECT_GT(darkPixels(IntRect(box.x() + 2, box.y() + 2, 160, 20)), 10);
        // (The child view's scroll bars cover its last five pixels on each axis.)
        EXPECT_EQ(at(box.x() + 150, box.bottom() - 10), SglColorSetARGB(0xFF, 0x20, 0x40, 0xa0));
        EXPECT_NE(at(box.right() + 3, box.bottom() - 10), SglColorSetARGB(0xFF, 0x20, 0x40, 0xa0));
        EXPECT_NE(at(box.x() + 150, box.bottom() + 3), SglColorSetARGB(0xFF, 0x20, 0x40, 0xa0));
    }
}

TEST_F(RenderPaint, RightToLeftParagraphIsAlignedRightWithGlyphs)
{
    page.show(fixture("arabic.html"));
    for (int width : { 240, 480 }) {
        SCOPED_TRACE(width);
        paint(width);
        expectGolden("arabic-" + std::to_string(width));
        IntRect ltr = textBox("p", 0);
        IntRect rtl = textBox("p", 1);
        EXPECT_EQ(ltr.x(), 8);
        EXPECT_LE(std::abs(rtl.right() - (width - 8)), 1);
        EXPECT_GT(darkPixels(rtl), 20);
        EXPECT_EQ(darkPixels(IntRect(8, rtl.y(), rtl.x() - 8, rtl.height())), 0);
    }
}

TEST_F(RenderPaint, ScrolledViewPaintsFromItsScrollPosition)
{
    page.show("<body style='margin: 0'><div style='height: 300px; background-color: #ff0000'></div>"
              "<div style='height: 300px; background-color: #00ff00'></div></body>");
    page.resize(240, 100);
    EXPECT_EQ(page.view()->contentsSize(), IntSize(240, 600));
    page.view()->setScrollPosition(IntPoint(0, 250));
    m_context.reset(GraphicsContext::createOffscreenContext(240, 100));
    page.view()->paint(m_context.get(), IntRect(0, 0, 240, 100));
    EXPECT_EQ(at(10, 10), SglColorSetARGB(0xFF, 0xff, 0, 0));
    EXPECT_EQ(at(10, 60), SglColorSetARGB(0xFF, 0, 0xff, 0));
    // Only the rectangle asked for is drawn.
    m_context.reset(GraphicsContext::createOffscreenContext(240, 100));
    page.view()->paint(m_context.get(), IntRect(0, 50, 240, 50));
    EXPECT_EQ(SglColorGetA(at(10, 10)), 0u);
    EXPECT_EQ(at(10, 60), SglColorSetARGB(0xFF, 0, 0xff, 0));
}

TEST_F(RenderPaint, RenderTreeDumpIsStable)
{
    page.show(fixture("page.html"));
    std::string dump = page.renderView()->treeAsText().utf8String();
    std::string path = std::string(QVB_FIXTURES_DIR) + "/render/page-240.txt";
    const char* update = std::getenv("QVB_UPDATE_GOLDENS");
    if (update && *update == '1')
        std::ofstream(path) << dump;
    EXPECT_EQ(dump, fixture("page-240.txt"));
    // A round trip through another width and a rebuild of the same tree answer the same.
    page.resize(480);
    EXPECT_NE(page.renderView()->treeAsText().utf8String(), dump);
    page.resize(240);
    EXPECT_EQ(page.renderView()->treeAsText().utf8String(), dump);
    page.renderView()->setNeedsRebuild();
    EXPECT_EQ(page.renderView()->treeAsText().utf8String(), dump);
}

} // namespace
