// Replaced content and scroll bars painted by the render step. Images in pages: <img>, CSS
// backgrounds and list-style images fetched through the document's loader, decoded by the port,
// laid out at their decoded size once they arrive, an alt box for a picture that cannot be
// shown and an animated GIF stepping through its frames on the virtual clock. Scroll bars of
// the theme over child frames and overflow blocks.
#include "RenderTestPage.h"

#include "engine/dom/Document.h"
#include "engine/dom/Element.h"
#include "engine/html/HTMLNames.h"
#include "engine/page/Frame.h"
#include "engine/page/FrameTree.h"
#include "engine/page/FrameView.h"
#include "engine/platform/ScrollView.h"
#include "engine/platform/graphics/GraphicsContext.h"
#include "engine/rendering/RenderObject.h"
#include "engine/rendering/RenderView.h"
#include "sgl/SglCanvas.h"
#include "tests/graphics-port/GoldenImage.h"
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

class ContentPaint : public ::testing::Test {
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
    // Serves the one pending transfer for url; false when there is none.
    bool serveOne(const std::string& url)
    {
        auto& pending = page.network.pending;
        for (auto it = pending.begin(); it != pending.end(); ++it) {
            if ((*it)->request().url().string().utf8String() != url)
                continue;
            RefPtr<EngineTest::TestResourceHandle> handle = *it;
            pending.erase(it);
            handle->serve(0);
            return true;
        }
        return false;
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

TEST_F(ContentPaint, AnImageInABoxThePageFixedIsPaintedWithoutANewLayout)
{
    // Its own address: the memory cache outlives a test.
    serveImage("fixed.png", "image/png", imageFile("still.png"));
    page.show("<body style='margin:0'><img id=i src=fixed.png width=50 height=50></body>");
    unsigned layouts = page.renderView()->layoutCount();
    page.network.serveAll();
    page.renderView()->update();
    EXPECT_EQ(layouts, page.renderView()->layoutCount());
    EXPECT_EQ(IntRect(0, 0, 50, 50), box("i"));
    paint();
    EXPECT_TRUE(near(at(25, 1), 0xFF0000)) << std::hex << at(25, 1);
}

TEST_F(ContentPaint, APictureArrivingInAFixedBoxRepaintsOnlyTheBoxesThatShowedItLoading)
{
    serveImage("late.png", "image/png", imageFile("still.png"));
    serveImage("late.gif", "image/gif", imageFile("still.gif"));
    page.show("<body style='margin:0'><img id=a width=50 height=40><img id=b width=20 height=10>"
              "<div style='height:100px'></div><img id=c width=30 height=30 alt=gone><div id=bg style='width:60px;height:20px'></div></body>");
    // late.png fills two fixed boxes, missing.png fails, late.gif is a background.
    page.byId("a")->setAttribute(HTMLNames::srcAttr, "late.png");
    page.byId("b")->setAttribute(HTMLNames::srcAttr, "late.png");
    page.byId("c")->setAttribute(HTMLNames::srcAttr, "missing.png");
    page.byId("bg")->setAttribute(HTMLNames::styleAttr, "width:60px;height:20px;background:url(late.gif)");
    paint();
    unsigned layouts = page.renderView()->layoutCount();
    struct Case {
        const char* url;
        std::vector<const char*> boxes; // none: the whole view
    } cases[] = {
        { "http://render.test/late.png", { "a", "b" } },
        { "http://render.test/missing.png", { "c" } },
        { "http://render.test/late.gif", {} },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.url);
        page.clients.repainted.clear();
        ASSERT_TRUE(serveOne(test.url));
        std::vector<IntRect> expected;
        for (const char* id : test.boxes)
            expected.push_back(box(id));
        if (test.boxes.empty())
            expected.push_back(page.view()->visibleContentRect());
        EXPECT_EQ(expected, page.clients.repainted);
        EXPECT_EQ(layouts, page.renderView()->layoutCount());
    }
    // The failed picture is not asked for again by the render step.
    EXPECT_TRUE(page.network.pending.empty());
    paint();
    EXPECT_TRUE(near(at(25, 1), 0xFF0000)) << std::hex << at(25, 1);
    EXPECT_EQ(0xA0A0A0u, at(box("c").x(), box("c").y() + 15));
}

TEST_F(ContentPaint, ImagesBackgroundsAndListMarkersDrawTheirPictures)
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

TEST_F(ContentPaint, PicturesThatCannotBeShownDrawTheirAltBox)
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

TEST_F(ContentPaint, AnAnimatedGifStepsThroughItsFramesOnTheVirtualClockPastItsFirstLoop)
{
    // Three 40x30 frames, red, green (#008000) and blue, 100 ms each, five loops.
    serveImage("animated.gif", "image/gif", imageFile("animated.gif"));
    showWithImages("<body style='margin:0'><img id=a src=animated.gif></body>");
    ASSERT_EQ(IntSize(40, 30), box("a").size());
    qvbtest::ModuleSession* session = qvbtest::ModuleSession::current();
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

TEST_F(ContentPaint, AScrollableIframeAndAnOverflowBlockShowThemeScrollBars)
{
    page.network.fixtures["http://render.test/tall.html"] = { "text/html", "<body style='margin:0'><div style='height:600px;background:#0f0'></div></body>" };
    showWithImages("<body style='margin:0'><iframe id=f src=tall.html style='border:0;width:100px;height:100px;display:block'></iframe>"
                   "<div id=o style='overflow:scroll;width:100px;height:50px;background:#ff0'><div style='height:200px'></div></div>"
                   "<div id=fits style='overflow:auto;width:100px;height:50px;background:#ff0'>short</div></body>");
    paint();
    IntRect frame = box("f");
    ASSERT_EQ(IntSize(100, 100), frame.size());
    // The child frame's view: a 5-pixel bar at its right edge, the thumb a sixth of the track
    // at the top (framed light grey), the rest of the track dark.
    EXPECT_EQ(0x00FF00u, at(frame.x() + 50, frame.y() + 50));
    EXPECT_EQ(0x636363u, at(frame.right() - 5, frame.y() + 5));
    EXPECT_EQ(0xACACACu, at(frame.right() - 3, frame.y() + 5));
    EXPECT_EQ(0x393939u, at(frame.right() - 3, frame.y() + 60));
    EXPECT_EQ(0x00FF00u, at(frame.right() - 6, frame.y() + 60));
    // The overflow block scrolls: its bar over its right edge, a quarter of it thumb.
    IntRect block = box("o");
    EXPECT_EQ(0xACACACu, at(block.right() - 3, block.y() + 5));
    EXPECT_EQ(0x393939u, at(block.right() - 3, block.y() + 40));
    EXPECT_EQ(0xFFFF00u, at(block.right() - 6, block.y() + 40));
    // A block whose contents fit shows none.
    IntRect fits = box("fits");
    EXPECT_EQ(0xFFFF00u, at(fits.right() - 3, fits.y() + 40));
}

TEST_F(ContentPaint, AViewAsksThePagesControlToRepaintItsFrameRectangle)
{
    page.network.fixtures["http://render.test/child.html"] = { "text/html", "<body>child</body>" };
    showWithImages("<body style='margin:0'><div style='height:30px'></div>"
                   "<iframe src=child.html style='border:0;width:100px;height:60px;display:block'></iframe></body>");
    Frame* child = page.mainFrame->tree()->firstChild();
    ASSERT_TRUE(child && child->view());
    page.view()->postExposeEvent();
    child->view()->postExposeEvent();
    ASSERT_EQ(2u, page.clients.exposed.size());
    EXPECT_EQ(page.view()->frameRect(), page.clients.exposed[0]);
    EXPECT_EQ(IntRect(0, 30, 100, 60), page.clients.exposed[1]);
    // A view outside any page has no control to ask.
    ScrollView loose;
    loose.setFrameRect(IntRect(0, 0, 10, 10));
    loose.postExposeEvent();
    EXPECT_EQ(2u, page.clients.exposed.size());
}

TEST_F(ContentPaint, EveryFormControlTypeIsPaintedByTheTheme)
{
    page.show(fixture("controls.html"));
    paint(240, 200);
    std::string message;
    EXPECT_TRUE(matchesGolden(m_context->canvas()->getDevice(), "controls-240", 16, &message, "render")) << message;
    auto count = [&](const IntRect& r, unsigned color) {
        int n = 0;
        for (int y = r.y(); y < r.bottom(); ++y) {
            for (int x = r.x(); x < r.right(); ++x)
                n += at(x, y) == color;
        }
        return n;
    };
    auto dark = [&](const IntRect& r) {
        int n = 0;
        for (int y = r.y(); y < r.bottom(); ++y) {
            for (int x = r.x(); x < r.right(); ++x)
                n += near(at(x, y), 0, 110);
        }
        return n;
    };
    auto inner = [](IntRect r) {
        r.inflateX(-2);
        r.inflateY(-2);
        return r;
    };
    // Check boxes and radio buttons are the resource pictures: a mark only when checked.
    for (const char* on : { "cbOn", "rOn" }) {
        SCOPED_TRACE(on);
        EXPECT_EQ(IntSize(13, 13), box(on).size());
        EXPECT_GT(count(inner(box(on)), 0x000000), 4);
        EXPECT_GT(count(inner(box(on)), 0xFFFFFF), 4);
    }
    for (const char* off : { "cbOff", "rOff" }) {
        SCOPED_TRACE(off);
        EXPECT_EQ(0, count(inner(box(off)), 0x000000));
        EXPECT_GT(count(inner(box(off)), 0xFFFFFF), 40);
    }
    // Buttons: a grey face inside a black border, with their label.
    for (const char* id : { "submit", "reset", "button" }) {
        SCOPED_TRACE(id);
        IntRect r = box(id);
        EXPECT_EQ(0xCCCCCCu, at(r.x() + 3, r.y() + 3));
        EXPECT_EQ(0x000000u, at(r.x(), r.y() + r.height() / 2));
        EXPECT_GT(dark(IntRect(r.x() + 4, r.y() + 3, r.width() - 8, r.height() - 6)), 10);
    }
    // A menu list: one arrow box at its right edge with a white arrow, the chosen text at left.
    IntRect menu = box("menu");
    EXPECT_EQ(0x00B1F8u, at(menu.right() - 3, menu.y() + 3));
    EXPECT_EQ(0xFFFFFFu, at(menu.right() - 8, menu.y() + menu.height() / 2));
    EXPECT_GT(dark(IntRect(menu.x() + 2, menu.y() + 2, menu.width() - 20, menu.height() - 4)), 10);
    // List boxes: arrow boxes at the top and the bottom, the chosen rows on the selection colour.
    for (const char* id : { "list", "multi" }) {
        SCOPED_TRACE(id);
        IntRect r = box(id);
        EXPECT_EQ(0x00B1F8u, at(r.right() - 3, r.y() + 3));
        EXPECT_EQ(0x00B1F8u, at(r.right() - 3, r.bottom() - 3));
        EXPECT_NE(0x00B1F8u, at(r.right() - 3, r.y() + r.height() / 2));
        EXPECT_GT(count(r, 0xCEE3F5), 50);
    }
}

TEST_F(ContentPaint, TheThemeSizesCheckBoxesAndRadiosAndPadsMenuLists)
{
    showWithImages("<body style='margin:0;font-size:13px'>"
                   "<div><input type=checkbox id=quirk><input type=checkbox id=author style='margin:0'>"
                   "<input type=checkbox id=small style='font-size:10px'><input type=radio id=radio style='width:20px'></div>"
                   "<div><select id=ltr><option>Wide option</option></select></div>"
                   "<div style='direction:rtl'><select id=rtl><option>Wide option</option></select></div>"
                   "<div><select id=big style='font-size:30px'><option>x</option></select></div>"
                   "<div><select id=zero style='height:0'><option>Wide option</option></select></div></body>");
    paint();
    // Margins the page did not give become 2 pixels from a font size of 11; a radio button's
    // automatic side is 13 pixels.
    struct Case {
        const char* id;
        int x;
        IntSize size;
    } cases[] = {
        { "quirk", 2, IntSize(13, 13) },
        { "author", 17, IntSize(13, 13) },
        { "small", 30, IntSize(13, 13) },
        { "radio", 43, IntSize(20, 13) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(c.x, box(c.id).x());
        EXPECT_EQ(c.size, box(c.id).size());
    }
    // The arrow box lies in the padding on the inline-end side, the text on the other.
    IntRect ltr = box("ltr");
    IntRect rtl = box("rtl");
    EXPECT_EQ(ltr.size(), rtl.size());
    EXPECT_EQ(0x00B1F8u, at(ltr.right() - 3, ltr.y() + 3));
    EXPECT_EQ(0xFFFFFFu, at(ltr.x() + 3, ltr.y() + 3));
    EXPECT_EQ(0x00B1F8u, at(rtl.x() + 3, rtl.y() + 3));
    EXPECT_EQ(0xFFFFFFu, at(rtl.right() - 3, rtl.y() + 3));
    // The minimum height follows the font size; a zero height stays zero and draws nothing.
    EXPECT_GE(box("big").height(), 34);
    EXPECT_EQ(0, box("zero").height());
    EXPECT_NE(0x00B1F8u, at(box("zero").right() - 3, box("zero").y()));
}

} // namespace

TEST_F(ContentPaint, ATextAreaShowsItsValueLineByLine)
{
    page.show("<body style='margin: 0'><textarea id=a rows=4>WWW\nWWW\r\n\nWWW</textarea></body>");
    paint(240, 200);
    IntRect area = box("a");
    ASSERT_GT(area.height(), 40);
    // Dark pixels per quarter of the box: lines one, two and four hold text, line three is empty.
    auto darkInRow = [&](int row) {
        int n = 0;
        int top = area.y() + 3 + row * (area.height() - 6) / 4;
        for (int y = top + 2; y < top + (area.height() - 6) / 4 - 2; ++y) {
            for (int x = area.x() + 3; x < area.x() + 40; ++x)
                n += near(at(x, y), 0, 110);
        }
        return n;
    };
    EXPECT_GT(darkInRow(0), 0);
    EXPECT_GT(darkInRow(1), 0);
    EXPECT_EQ(darkInRow(2), 0);
    EXPECT_GT(darkInRow(3), 0);
}

TEST_F(ContentPaint, TextFieldsShowTheirValueAndPasswordsOnlyBullets)
{
    page.show("<body style='background: #ff0; margin: 4px'><input id=t value='WWW'><br><input id=p type=password value='WWW'>"
              "<br><input id=e><br><textarea id=a>WWW</textarea></body>");
    paint(240, 200);
    auto darkIn = [&](const IntRect& r) {
        int n = 0;
        for (int y = r.y() + 2; y < r.bottom() - 2; ++y) {
            for (int x = r.x() + 2; x < r.right() - 2; ++x)
                n += near(at(x, y), 0, 110);
        }
        return n;
    };
    for (const char* id : { "t", "p", "e", "a" }) {
        SCOPED_TRACE(id);
        IntRect field = box(id);
        ASSERT_FALSE(field.isEmpty());
        // A white box inside a border, on the page's yellow.
        EXPECT_EQ(0xFFFFFFu, at(field.right() - 4, field.y() + field.height() / 2));
        EXPECT_FALSE(near(at(field.x(), field.y() + field.height() / 2), 0xFFFF00));
    }
    EXPECT_GT(darkIn(box("t")), 0);
    EXPECT_GT(darkIn(box("a")), 0);
    EXPECT_EQ(darkIn(box("e")), 0);
    // The password's bullets are not its letters.
    EXPECT_GT(darkIn(box("p")), 0);
    EXPECT_NE(darkIn(box("p")), darkIn(box("t")));
}
