// The image viewer over a page's images: which are listed with their bytes, which are only
// counted, and the memory test that stops the listing.
#include "tests/control/support/ControlFixture.h"

#include "engine/dom/Document.h"
#include "engine/dom/Element.h"
#include "engine/page/Frame.h"
#include "platform/QVBalMemory.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace WebControl;

namespace controltest {

// Reads in binary mode so the bytes stay exactly as stored. A file that cannot be opened gives an
// empty string and no error, so a wrong name only shows up later as an image that does not load.
static std::string fixtureImage(const char* name)
{
    std::ifstream file(std::string(QVB_FIXTURES_DIR "/images/") + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

class ImageViewerTest : public ControlTest {
protected:
    void SetUp() override
    {
        ControlTest::SetUp();
        control = create();
        ASSERT_NE(control, nullptr);
        control->setControlListener(&host);
        ASSERT_EQ(WEBCONTROL_OK, control->getImageViewer(&viewer));
        // The pages below use relative addresses such as 'i/small.jpg', which resolve to these
        // entries.
        page("http://test/i/still.png", fixtureImage("still.png"), "image/png");
        page("http://test/i/interlaced.png", fixtureImage("interlaced.png"), "image/png");
        page("http://test/i/small.jpg", fixtureImage("baseline.jpg"), "image/jpeg");
        page("http://test/i/large.jpg", fixtureImage("progressive-large.jpg"), "image/jpeg");
        page("http://test/i/tiff", fixtureImage("big.tif"), "image/tiff");
    }
    void TearDown() override
    {
        // GoogleTest calls TearDown even when an ASSERT stopped SetUp, so the viewer can still be
        // null here. It is released and the last list freed before the base class tears down.
        if (viewer)
            viewer->release();
        freeList();
        ControlTest::TearDown();
    }
    // Frees what the viewer handed out, as a host does.
    void freeList()
    {
        // A record owns its three strings, which go before the record itself. Its data pointer is
        // not freed here.
        for (int32_t i = 0; i < count; ++i) {
            QVBalMemFree(list[i]->address);
            QVBalMemFree(list[i]->fileName);
            QVBalMemFree(list[i]->codecName);
            QVBalMemFree(list[i]);
        }
        QVBalMemFree(list);
        // Tests call freeList between two listings and TearDown calls it once more; the reset
        // keeps that later call from freeing the same blocks twice.
        list = nullptr;
        count = 0;
    }

    IControl* control { nullptr };
    IImageViewer* viewer { nullptr };
    ImageRecord** list { nullptr };
    int32_t count { 0 };
    qvbtest::RecordingListener host;
};

TEST_F(ImageViewerTest, PicturesAreListedInFrameOrderAndDecorationIsOnlyCounted)
{
    page("http://test/gallery.html",
        "<body><img src='i/small.jpg'><img src='i/still.png?size=big'>"
        "<div style='display:none'><img src='i/large.jpg'></div><img src='i/tiff' width='80' height='80'>"
        "<iframe src='inner.html'></iframe></body>");
    page("http://test/inner.html", "<body><img src='i/interlaced.png'></body>");
    page("http://test/i/still.png?size=big", fixtureImage("still.png"), "image/png");
    ASSERT_TRUE(loadAndWait(control, host, "http://test/gallery.html"));
    // The count covers the whole gallery: four images in the main page, the hidden one included,
    // and one in the iframe. Waiting for all five keeps the listing from running while one is
    // still loading.
    ASSERT_TRUE(runUntil([&] {
        int32_t loaded = 0;
        viewer->getLoadedImageCount(&loaded);
        return loaded == 5;
    }));

    ASSERT_EQ(WEBCONTROL_OK, viewer->getImageList(0, &list, &count));
    ASSERT_EQ(2, count);
    const std::string png = fixtureImage("still.png");
    // Of the five loaded images only these two are listed, the main page's before the iframe's.
    // The query stays in the address but is cut from the file name. A null bytes pointer skips the
    // comparison of contents.
    struct Expected {
        const char* address;
        const char* fileName;
        const std::string* bytes;
    } expected[] = {
        { "http://test/i/still.png?size=big", "still.png", &png },
        { "http://test/i/interlaced.png", "interlaced.png", nullptr },
    };
    for (int32_t i = 0; i < count; ++i) {
        SCOPED_TRACE(expected[i].address);
        EXPECT_STREQ(expected[i].address, list[i]->address);
        EXPECT_STREQ(expected[i].fileName, list[i]->fileName);
        EXPECT_STREQ("png", list[i]->codecName);
        EXPECT_EQ(0x20000, list[i]->imageType);
        if (expected[i].bytes) {
            // The record holds the image file as it was served, not decoded pixels.
            EXPECT_EQ(*expected[i].bytes, std::string(reinterpret_cast<const char*>(list[i]->data), list[i]->length));
        }
    }
    freeList();

    // Checking only makes no records.
    ASSERT_EQ(WEBCONTROL_OK, viewer->getImageList(1, &list, &count));
    EXPECT_EQ(0, count);
    // Even with no records the viewer hands out an array, so the host still has to free it.
    EXPECT_NE(nullptr, list);
    freeList();

    // The image is named by its full address although its src attribute is relative, and showing
    // it gives it the focus.
    viewer->showImageByName("http://test/i/still.png?size=big");
    WebCore::Element* focused = static_cast<WebCore::Element*>(impl(control)->mainFrame()->document()->focusedNode());
    ASSERT_NE(nullptr, focused);
    EXPECT_EQ("i/still.png?size=big", focused->getAttribute("src").string().utf8String());
}

TEST_F(ImageViewerTest, ShowingAnImageScrollsTheViewToIt)
{
    page("http://test/tall.html", "<body style='margin:0'><img src='i/still.png'><div style='height:2000px'></div><img src='i/interlaced.png'></body>");
    ASSERT_TRUE(loadAndWait(control, host, "http://test/tall.html"));
    IFeatures* features = control->getFeatures();
    int32_t x, y, width, height;
    // The unknown address comes last, when the view is back at the top, and must leave it there.
    const struct {
        const char* address;
        bool far;
    } steps[] = { { "http://test/i/interlaced.png", true }, { "http://test/i/still.png", false }, { "http://test/i/unknown.png", false } };
    for (const auto& step : steps) {
        viewer->showImageByName(step.address);
        features->getViewRect(&x, &y, &width, &height);
        EXPECT_EQ(step.far, y > 1000) << step.address << " " << y;
    }
}

TEST_F(ImageViewerTest, APageWithoutLoadedImagesHasNoList)
{
    // Nothing is served for missing.png, so the page has an image element but no loaded image.
    // That gives WEBCONTROL_MISSING with a null list, unlike the check-only call, which succeeds
    // with an empty one.
    page("http://test/none.html", "<p>no pictures <img src='i/missing.png'></p>");
    ASSERT_TRUE(loadAndWait(control, host, "http://test/none.html"));
    EXPECT_EQ(WEBCONTROL_MISSING, viewer->getImageList(0, &list, &count));
    EXPECT_EQ(nullptr, list);
    EXPECT_EQ(0, count);
    EXPECT_EQ(WEBCONTROL_NULL_POINTER, viewer->getImageList(0, nullptr, &count));
}

// A JPEG of 76,800 pixels or more needs four times its decode size, a smaller one twice: with
// the heap filled to just below the ratio limit, one row less makes the difference.
TEST_F(ImageViewerTest, DecodingNeedsTheMemoryTheImageTakes)
{
    const std::string wide240 = fixtureImage("wide-240.jpg");
    const std::string wide239 = fixtureImage("wide-239.jpg");
    auto canDecode = [&](const std::string& bytes) { return viewer->canDecodeImage(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int32_t>(bytes.size())); };
    // With the heap still free both images pass, so a refusal after the fill can only come from
    // the memory test.
    EXPECT_TRUE(canDecode(wide240));
    EXPECT_TRUE(canDecode(wide239));
    EXPECT_FALSE(canDecode("not an image"));

    // Leave room for twice 2 x 305,920 bytes but not for twice 4 x 307,200 below the limit.
    const double limit = 0.81 * static_cast<double>(QVBalMemGetTotalSize());
    // Leaves 1,800,000 bytes below the limit. The 239-row image needs 2 x 2 x 305,920 = 1,223,680
    // and fits; the 240-row one needs 2 x 4 x 307,200 = 2,457,600 and does not.
    size_t fill = static_cast<size_t>(limit) - QVBalMemGetUsedSize() - 1800000;
    void* block = QVBalMemAlloc(fill);
    // If the block could not be had, the heap would not be filled and the two checks below would
    // mean nothing.
    ASSERT_NE(nullptr, block);
    EXPECT_FALSE(canDecode(wide240));
    EXPECT_TRUE(canDecode(wide239));
    QVBalMemFree(block);
}

} // namespace controltest
