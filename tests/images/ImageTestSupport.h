// Helpers of the image tests: files, images made by the image tools at test time, reference
// pixels from an independent decoder, and drawing an image into an off-screen context.
#pragma once

#include "engine/platform/graphics/BitmapImage.h"
#include "engine/platform/graphics/GraphicsContext.h"
#include "sgl/SglTypes.h"
#include "tests/support/PlatformFixture.h"

#include <memory>
#include <string>
#include <vector>

namespace imagetest {

std::vector<char> readFile(const std::string& path);
void writeFile(const std::string& path, const std::vector<char>&);
// A path in a scratch folder of this test program.
std::string scratchPath(const std::string& name);
// Runs a shell command; true when it exits with 0.
bool run(const std::string& command);
// RGB bytes of the file flattened on white, decoded by ImageMagick; empty when it fails.
std::vector<unsigned char> referencePixels(const std::string& path, int width, int height);

typedef WebCore::GraphicsRef<WebCore::BitmapImage> ImageRef;
ImageRef imageFromBytes(const std::vector<char>&, bool allDataReceived = true);

// An ARGB8888 off-screen context cleared to white.
class Canvas {
public:
    Canvas(int width, int height);
    void clear();
    void draw(WebCore::Image*, const WebCore::FloatRect& destination, const WebCore::FloatRect& source,
        WebCore::CompositeOperator = WebCore::CompositeSourceOver);
    // Draws the whole image at its size at (0, 0).
    void draw(WebCore::Image*);
    SglPMColor at(int x, int y) const;
    WebCore::GraphicsContext& context() { return *m_context; }

private:
    std::unique_ptr<WebCore::GraphicsContext> m_context;
};

// A platform session whose engine timers run on the port's shared timer.
class ImageTest : public qvbtest::PlatformTest {
protected:
    void SetUp() override;
    void TearDown() override;
};

} // namespace imagetest
