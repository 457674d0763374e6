// Images in pages: <img>, CSS backgrounds and list-style images fetched through the document's
// loader, decoded by the port and drawn by the render step; the layout takes the decoded size
// when the picture arrives, a refused picture shows its alt box and an animated GIF steps
// through its frames on the virtual clock.
#include "RenderTestPage.h"

#include "engine/dom/Document.h"
#include "engine/dom/Element.h"
#include "engine/html/HTMLNames.h"
#include "engine/page/FrameView.h"
#include "engine/platform/graphics/GraphicsContext.h"
#include "engine/rendering/RenderObject.h"
#include "engine/rendering/RenderView.h"
#include "sgl/SglCanvas.h"
#include "tests/support/GlobalModuleSession.h"

#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>

using namespace WebCore;
using namespace RenderTest;

namespace {

std::string imageFile(const std::string& name)
{
    std::ifstream in(std::string(QVB_FIXTURES_DIR) + "/images/" + name, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

class ImageRender : public ::testing::Test {
protected:
    void serveImage(const std::string& name, const std::string& mimeType, const std::string& body)
    {
        page.network.fixtures["http://render.test/" + name] = { mimeType, body };
    }
    // Shows the page, then serves the images its layout asked for.
    void showWithImages(const std::string& html)
    {
        page.show(html);
        page.network.serveAll();
        page.document()->updateRendering();
    }
    void paint(int width = 240, int height = 320)
    {
        m_context.reset(GraphicsContext::createOffscreenContext(width, height));
        ASSERT_TRUE(m_context);
        page.view()->paint(m_context.get(), IntRect(0, 0, width, height));
    }
    // The painted pixel as 0xRRGGBB.
    unsigned at(int x, int y)
    {
        SglColor c = SglUnPreMultiplyColor(m_context->canvas()->getDevice().getPMColor(x, y));
        return (SglColorGetR(c) << 16) | (SglColorGetG(c) << 8) | SglColorGetB(c);
    }
    IntRect box(const char* id) { return page.renderer(id)->absoluteBoundingBoxRect(); }
    static bool near(unsigned color, unsigned expected, int tolerance = 24)
    {
        for (int shift = 0; shift < 24; shift += 8) {
            if (std::abs(static_cast<int>((color >> shift) & 0xFF) - static_cast<int>((expected >> shift) & 0xFF)) > tolerance)
                return false;
        }
        return true;
    }

    RenderTestPage page;
    std::unique_ptr<GraphicsContext> m_context;
};

TEST_F(ImageRender, ImagesBackgroundsAndListMarkersDrawTheirPictures)
{
    serveImage("still.png", "image/png", imageFile("still.png"));
    serveImage("still.gif", "image/gif", imageFile("still.gif"));
    page.show("<body style='margin:0'><img id=i alt=picture>"
              "<div id=tiled style='width:100px;height:70px;background:url(still.gif) repeat-x'></div>"
              "<div id=one style='width:100px;height:40px;background:#00f url(still.gif) no-repeat 50px 0'></div>"
              "<ul style='margin:0;padding-left:60px;list-style-image:url(still.gif)'><li id=li>item</ul></body>");
    EXPECT_TRUE(page.network.wasRequested("http://render.test/still.gif"));
    // Before the picture arrives the image reserves its alt text; then its decoded size.
    page.byId("i")->setAttribute(HTMLNames::srcAttr, "still.png");
    IntRect before = box("i");
    EXPECT_LT(before.width(), 100);
    EXPECT_TRUE(page.network.wasRequested("http://render.test/still.png"));
    unsigned layouts = page.renderView()->layoutCount();
    page.network.serveAll();
    EXPECT_EQ(IntRect(0, 0, 100, 100), box("i"));
    EXPECT_EQ(layouts + 1, page.renderView()->layoutCount()) << "laid out again, not rebuilt";

    paint();
    // The PNG is a red-to-blue gradient from top to bottom.
    EXPECT_TRUE(near(at(50, 2), 0xFF0000)) << std::hex << at(50, 2);
    EXPECT_TRUE(near(at(50, 97), 0x0000FF)) << std::hex << at(50, 97);
    // A 40x30 yellow GIF repeated along the row only: yellow across the first 30 rows.
    IntRect tiled = box("tiled");
    EXPECT_EQ(0xFFFF00u, at(tiled.x() + 5, tiled.y() + 5));
    EXPECT_EQ(0xFFFF00u, at(tiled.x() + 95, tiled.y() + 29));
    EXPECT_EQ(0xFFFFFFu, at(tiled.x() + 50, tiled.y() + 40));
    // Once at its position over the background colour.
    IntRect one = box("one");
    EXPECT_EQ(0x0000FFu, at(one.x() + 10, one.y() + 10));
    EXPECT_EQ(0xFFFF00u, at(one.x() + 60, one.y() + 10));
    EXPECT_EQ(0x0000FFu, at(one.x() + 60, one.y() + 35));
    // The list marker is the picture, left of the item.
    IntRect item = box("li");
    int yellow = 0;
    for (int y = item.y(); y < item.y() + 30; ++y) {
        for (int x = 0; x < item.x(); ++x)
            yellow += at(x, y) == 0xFFFF00u;
    }
    EXPECT_GT(yellow, 100);
}

TEST_F(ImageRender, PicturesThatCannotBeShownDrawTheirAltBox)
{
    // An 8000 x 8000 PNG header: far more than the decoding gate lets through.
    std::string huge = imageFile("still.png");
    const char side[4] = { 0, 0, 0x1F, 0x40 };
    huge.replace(16, 4, side, 4);
    huge.replace(20, 4, side, 4);
    serveImage("huge.png", "image/png", huge);
    serveImage("broken.png", "image/png", "not an image at all");
    showWithImages("<body style='margin:0'><img id=huge src=huge.png width=80 height=40 alt=Huge>"
                   "<br><img id=broken src=broken.png width=80 height=40 alt=Broken></body>");
    paint();
    for (const char* id : { "huge", "broken" }) {
        SCOPED_TRACE(id);
        IntRect r = box(id);
        ASSERT_EQ(IntSize(80, 40), r.size());
        // A grey frame around the box with the alt text inside.
        EXPECT_EQ(0xA0A0A0u, at(r.x(), r.y() + 20));
        EXPECT_EQ(0xA0A0A0u, at(r.right() - 1, r.y() + 20));
        EXPECT_EQ(0xA0A0A0u, at(r.x() + 40, r.bottom() - 1));
        int dark = 0;
        for (int y = r.y() + 2; y < r.bottom() - 2; ++y) {
            for (int x = r.x() + 2; x < r.right() - 2; ++x)
                dark += near(at(x, y), 0, 100);
        }
        EXPECT_GT(dark, 10);
    }
}

TEST_F(ImageRender, AnAnimatedGifStepsThroughItsFramesOnTheVirtualClockPastItsFirstLoop)
{
    // Three 40x30 frames, red, green (#008000) and blue, 100 ms each, five loops.
    serveImage("animated.gif", "image/gif", imageFile("animated.gif"));
    showWithImages("<body style='margin:0'><img id=a src=animated.gif></body>");
    ASSERT_EQ(IntSize(40, 30), box("a").size());
    qvbtest::ModuleSession* session = qvbtest::globalModuleSession();
    ASSERT_TRUE(session);
    const unsigned colours[] = { 0xFF0000, 0x008000, 0x0000FF };
    unsigned repaints = page.view()->repaintCount();
    for (int step = 0; step < 7; ++step) {
        SCOPED_TRACE(step);
        paint();
        unsigned expected = colours[step % 3];
        EXPECT_TRUE(near(at(20, 15), expected, 8)) << std::hex << at(20, 15);
        // Each new frame asks the view for a repaint.
        ASSERT_TRUE(session->runUntil([&] { return page.view()->repaintCount() != repaints; }, 1000));
        repaints = page.view()->repaintCount();
    }
}

} // namespace
