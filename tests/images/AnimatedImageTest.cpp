// Animated GIFs made by giflib's gifbuild: frames composed with their disposal methods,
// played on the virtual clock through the port's shared timer, past the end of the first loop.
#include "ImageTestSupport.h"

#include "sgl/SglMovie.h"

#include <gtest/gtest.h>
#include <sstream>

using namespace WebCore;
using namespace imagetest;

namespace {

std::vector<char> gifFromDescription(const std::string& descriptionFile)
{
    std::string out = scratchPath("built.gif");
    EXPECT_TRUE(run("gifbuild '" + descriptionFile + "' > '" + out + "'"));
    return readFile(out);
}

struct Frame {
    int left, top, width, height, delay, disposal;
};

// A gifbuild description: a two-colour screen and the frames, each filled with its own index
// (alternating 0 and 1).
std::vector<char> gifWithFrames(int width, int height, const std::vector<Frame>& frames, int loop = 0)
{
    std::ostringstream text;
    text << "screen width " << width << "\nscreen height " << height << "\nscreen colors 2\nscreen background 0\n"
         << "pixel aspect byte 0\n\nscreen map\n\tsort flag off\n\trgb 255 000 000 is 0\n\trgb 000 000 255 is 1\nend\n\n"
         << "netscape loop " << loop << "\n\n";
    for (size_t i = 0; i < frames.size(); ++i) {
        const Frame& f = frames[i];
        text << "graphics control\n\tdisposal mode " << f.disposal << "\n\tuser input flag off\n\tdelay " << f.delay
             << "\n\ttransparent index -1\nend\n\n";
        text << "image # " << i + 1 << "\nimage left " << f.left << "\nimage top " << f.top << "\nimage bits " << f.width << " by "
             << f.height << "\n";
        for (int y = 0; y < f.height; ++y)
            text << std::string(f.width, i % 2 ? '1' : '0') << "\n";
        text << "\n";
    }
    std::string path = scratchPath("frames.txt");
    std::string description = text.str();
    writeFile(path, std::vector<char>(description.begin(), description.end()));
    return gifFromDescription(path);
}

class AnimatedImageTest : public ImageTest { };

TEST_F(AnimatedImageTest, StepsThroughItsFramesOnTheVirtualClockAndLoops)
{
    ImageRef image = imageFromBytes(gifFromDescription(QVB_IMAGE_FIXTURES "/steps.txt"));
    ASSERT_EQ(IntSize(8, 8), image->size());
    ASSERT_EQ(3u, image->frameCount());
    EXPECT_FLOAT_EQ(0.1f, image->source().frameDurationAtIndex(0));
    EXPECT_FLOAT_EQ(0.2f, image->source().frameDurationAtIndex(1));
    EXPECT_FLOAT_EQ(0.1f, image->source().frameDurationAtIndex(2));

    const SglPMColor red = 0xFFFF0000, green = 0xFF00FF00, blue = 0xFF0000FF, white = 0xFFFFFFFF;
    // Probes at the top left, the bottom right and the top right of each composed frame. The
    // green square of frame 1 is cleared again (disposal 2) before frame 2 is drawn.
    struct Expected {
        SglPMColor topLeft, bottomRight, topRight;
        uint64_t delayMs;
    } expected[] = {
        { red, red, red, 100 },
        { green, red, red, 200 },
        { white, blue, red, 100 },
    };
    Canvas canvas(8, 8);
    uint64_t shownAt = platform().clock().elapsedMs();
    for (int step = 0; step < 7; ++step) {
        size_t index = image->currentFrame();
        SCOPED_TRACE("step " + std::to_string(step) + ", frame " + std::to_string(index));
        ASSERT_EQ(static_cast<size_t>(step % 3), index);
        canvas.clear();
        canvas.draw(image.get());
        EXPECT_EQ(expected[index].topLeft, canvas.at(1, 1));
        EXPECT_EQ(expected[index].bottomRight, canvas.at(6, 6));
        EXPECT_EQ(expected[index].topRight, canvas.at(6, 1));
        ASSERT_TRUE(session().runUntil([&] { return image->currentFrame() != index; }, 1000));
        uint64_t now = platform().clock().elapsedMs();
        EXPECT_NEAR(static_cast<double>(expected[index].delayMs), static_cast<double>(now - shownAt), 2.0);
        shownAt = now;
    }
    EXPECT_EQ(2, image->repetitionsComplete());
    EXPECT_FALSE(image->animationFinished());
}

TEST_F(AnimatedImageTest, ALoopCountEndsTheAnimationOnItsLastFrame)
{
    ImageRef image = imageFromBytes(gifWithFrames(4, 4, { { 0, 0, 4, 4, 5, 1 }, { 0, 0, 4, 4, 5, 1 } }, 2));
    Canvas canvas(4, 4);
    for (int draws = 0; draws < 10 && !image->animationFinished(); ++draws) {
        canvas.draw(image.get());
        session().runUntil([&] { return !image->isAnimating(); }, 1000);
    }
    EXPECT_TRUE(image->animationFinished());
    EXPECT_EQ(1u, image->currentFrame());
    EXPECT_EQ(2, image->repetitionsComplete());
}

TEST_F(AnimatedImageTest, OnlySmallAnimationsArePlayed)
{
    struct Case {
        int frames, side;
        size_t expectedFrames;
    } cases[] = { { 16, 100, 16 }, { 40, 40, 1 }, { 5, 300, 5 }, { 6, 300, 1 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.frames) + " frames of " + std::to_string(c.side));
        ImageRef image = imageFromBytes(gifWithFrames(c.side, c.side, std::vector<Frame>(c.frames, { 0, 0, c.side, c.side, 10, 1 })));
        EXPECT_EQ(IntSize(c.side, c.side), image->size());
        EXPECT_EQ(c.expectedFrames, image->frameCount());
        Canvas canvas(4, 4);
        canvas.draw(image.get(), FloatRect(0, 0, 4, 4), FloatRect(0, 0, c.side, c.side));
        EXPECT_EQ(0xFFFF0000u, canvas.at(2, 2));
    }
}

TEST_F(AnimatedImageTest, MovieDurationsAndFramesOutsideTheScreen)
{
    std::vector<char> bytes = gifWithFrames(8, 8, { { 0, 0, 8, 8, 0, 1 }, { 6, 6, 4, 4, 10, 1 }, { 0, 0, 2, 2, 0, 1 } });
    SglMovie* movie = SglMovie::DecodeMemory(bytes.data(), bytes.size());
    ASSERT_TRUE(movie);
    EXPECT_EQ(3, movie->frameCount());
    EXPECT_EQ(234u, movie->duration());
    // The second frame reaches past the screen: only its part on the screen is drawn.
    ASSERT_TRUE(movie->showFrame(1));
    EXPECT_EQ(0xFF0000FFu, movie->bitmap().getPMColor(7, 7));
    EXPECT_EQ(0xFFFF0000u, movie->bitmap().getPMColor(5, 5));
    movie->unref();
    // A movie keeps at most 64 frames however many the file holds.
    std::vector<char> many = gifWithFrames(2, 2, std::vector<Frame>(70, { 0, 0, 2, 2, 1, 1 }));
    SglMovie* capped = SglMovie::DecodeMemory(many.data(), many.size());
    ASSERT_TRUE(capped);
    EXPECT_EQ(64, capped->frameCount());
    capped->unref();
    ImageRef image = imageFromBytes(bytes);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(0.1f, image->source().frameDurationAtIndex(i));
}

// A bitmap image that reports a larger size than its pictures: the frame budget of large
// animations is reached with small test files.
class LargeFramesImage : public BitmapImage {
public:
    explicit LargeFramesImage(const IntSize& size)
        : BitmapImage(nullptr)
        , m_reportedSize(size)
    {
    }
    IntSize size() const override { return m_reportedSize; }

private:
    IntSize m_reportedSize;
};

TEST_F(AnimatedImageTest, LargeAnimationsKeepOnlyTheirNearbyFramesAndReleaseThemWhenReset)
{
    // 200 x 400 x 4 = 320,000 bytes a frame; 20 frames pass 5,242,880 bytes, 10 do not.
    const unsigned frameBytes = 320000;
    struct Case {
        int frames;
        bool large;
    } cases[] = { { 20, true }, { 10, false } };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.frames) + " frames");
        std::vector<char> bytes = gifWithFrames(4, 4, std::vector<Frame>(c.frames, { 0, 0, 4, 4, 1, 1 }));
        ImageRef image = ImageRef::adopt(new LargeFramesImage(IntSize(200, 400)));
        image->setData(SharedBuffer::create(bytes.data(), bytes.size()), true);
        ASSERT_EQ(static_cast<size_t>(c.frames), image->frameCount());
        Canvas canvas(4, 4);
        unsigned mostDecoded = 0;
        for (int step = 0; step < c.frames; ++step) {
            size_t index = image->currentFrame();
            canvas.draw(image.get(), FloatRect(0, 0, 4, 4), FloatRect(0, 0, 200, 400));
            mostDecoded = std::max(mostDecoded, image->decodedSize());
            ASSERT_TRUE(session().runUntil([&] { return image->currentFrame() != index; }, 1000));
        }
        if (c.large)
            EXPECT_LE(mostDecoded, 2 * frameBytes) << "only the current and the next frame stay decoded";
        else
            EXPECT_EQ(c.frames * frameBytes, image->decodedSize());
        unsigned beforeReset = image->decodedSize();
        image->resetAnimation();
        EXPECT_EQ(c.large ? 0u : beforeReset, image->decodedSize());
        EXPECT_EQ(0u, image->currentFrame());
    }
}

TEST_F(AnimatedImageTest, AnAnimationLongOffScreenRestartsItsTimingInsteadOfSkippingFrames)
{
    // Ten frames of 100 ms looping for ever; drawn again after a pause of the given length.
    struct Case {
        uint64_t pauseMs;
        bool skipsFrames;
    } cases[] = { { 10 * 60 * 1000, false }, { 2 * 60 * 1000 + 250, true } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pauseMs);
        ImageRef image = imageFromBytes(gifWithFrames(4, 4, std::vector<Frame>(10, { 0, 0, 4, 4, 10, 1 })));
        Canvas canvas(4, 4);
        canvas.draw(image.get());
        ASSERT_TRUE(session().runUntil([&] { return image->currentFrame() == 1; }, 1000));
        platform().clock().advance(c.pauseMs);
        canvas.draw(image.get());
        if (c.skipsFrames) {
            // Frame 1203 (1203 x 100 ms after the start) is due: the frames before it are
            // skipped and it is shown at once.
            EXPECT_EQ(3u, image->currentFrame());
            continue;
        }
        EXPECT_EQ(1u, image->currentFrame());
        uint64_t drawnAt = platform().clock().elapsedMs();
        ASSERT_TRUE(session().runUntil([&] { return image->currentFrame() != 1; }, 1000));
        EXPECT_EQ(2u, image->currentFrame());
        EXPECT_NEAR(100.0, static_cast<double>(platform().clock().elapsedMs() - drawnAt), 2.0);
    }
}

} // namespace
