/*
 * Moves files in and out of memory, gets expected RGB pixels by running an external converter, and
 * turns encoded bytes into a bitmap image that is drawn on a white off-screen canvas and read back
 * pixel by pixel. Intermediate files share one scratch folder per process. The fixture installs
 * the shared timer once the platform session is up and removes it before that session ends.
 */
#include "ImageTestSupport.h"

#include "port/platform/qvb/SharedTimerQvb.h"
#include "sgl/SglCanvas.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace imagetest {

// A file that can't be opened gives an empty vector, the same as an empty file.
std::vector<char> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

void writeFile(const std::string& path, const std::vector<char>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string scratchPath(const std::string& name)
{
    // The lambda runs on the first call alone; the process id in the folder name keeps test
    // programs running side by side apart.
    static const std::string folder = [] {
        std::string path = testing::TempDir() + "qvb-images-" + std::to_string(getpid());
        mkdir(path.c_str(), 0700);
        return path;
    }();
    return folder + "/" + name;
}

bool run(const std::string& command) { return std::system((command + " 2>/dev/null").c_str()) == 0; }

std::vector<unsigned char> referencePixels(const std::string& path, int width, int height)
{
    std::string out = scratchPath("reference.rgb");
    // `[0]` picks the first frame, so an animated file still yields a single picture.
    if (!run("convert '" + path + "[0]' -background white -alpha remove -alpha off -depth 8 rgb:'" + out + "'"))
        return {};
    std::vector<char> bytes = readFile(out);
    // Three bytes per pixel: a 10 by 4 image must give 120 bytes, and another size counts as
    // failure.
    if (bytes.size() != static_cast<size_t>(width) * height * 3)
        return {};
    return { bytes.begin(), bytes.end() };
}

ImageRef imageFromBytes(const std::vector<char>& bytes, bool allDataReceived)
{
    ImageRef image = ImageRef::adopt(WebCore::BitmapImage::create());
    image->setData(WebCore::SharedBuffer::create(bytes.data(), bytes.size()), allDataReceived);
    return image;
}

Canvas::Canvas(int width, int height)
    : m_context(WebCore::GraphicsContext::createOffscreenContext(width, height))
{
    clear();
}

void Canvas::clear() { m_context->canvas()->drawColor(SGL_ColorWHITE, SglPorterDuff::kSrc_Mode); }

void Canvas::draw(WebCore::Image* image, const WebCore::FloatRect& destination, const WebCore::FloatRect& source,
    WebCore::CompositeOperator op)
{
    image->draw(m_context.get(), destination, source, op);
}

void Canvas::draw(WebCore::Image* image)
{
    WebCore::FloatRect whole(0, 0, image->width(), image->height());
    draw(image, whole, whole);
}

SglPMColor Canvas::at(int x, int y) const { return m_context->canvas()->getDevice().getPMColor(x, y); }

void ImageTest::SetUp()
{
    qvbtest::PlatformTest::SetUp();
    WebCore::SharedTimerQvb::install();
}

void ImageTest::TearDown()
{
    WebCore::SharedTimerQvb::uninstall();
    qvbtest::PlatformTest::TearDown();
}

} // namespace imagetest
