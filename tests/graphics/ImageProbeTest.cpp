// The image header probe over real files made by ImageMagick (tests/fixtures/make-images.sh),
// every truncation of them, crafted headers, and the memory test before decoding.
#include "platform/QVBalImageGuard.h"

#include "tests/support/PlatformFixture.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Probed {
    int estimate, width, height, loops, factor, type;
};

Probed probe(const std::vector<unsigned char>& bytes, size_t length)
{
    // An exactly sized copy, so that any read past `length` is caught by the sanitizer.
    std::unique_ptr<unsigned char[]> data(new unsigned char[length ? length : 1]);
    if (length)
        std::memcpy(data.get(), bytes.data(), length);
    Probed p {};
    p.estimate = QVBalProbeImageHeader(data.get(), static_cast<int>(length), &p.width, &p.height, &p.loops, &p.factor, &p.type);
    return p;
}

std::vector<unsigned char> fixture(const std::string& name)
{
    std::ifstream in(std::string(QVB_FIXTURES_DIR) + "/images/" + name, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

struct FileCase {
    const char* file;
    Probed expected;
};

const FileCase kFiles[] = {
    { "still.png", { 40000, 100, 100, 1, 1, 0x20000 } },
    { "interlaced.png", { 80000, 100, 100, 1, 1, 0x20000 } },
    { "baseline.jpg", { 64 * 48 * 1 * 2, 64, 48, 1, 1, 0x80000 } },
    { "progressive.jpg", { 64 * 48 * 4 * 2, 64, 48, 1, 1, 0x80000 } },
    { "progressive-large.jpg", { 2000000000, 1000, 1000, 1, 1, 0x80000 } },
    { "still.gif", { 40 * 30 * 2, 40, 30, 1, 1, 0x10000 } },
    { "animated.gif", { 40 * 30 * 3 * 2, 40, 30, 4, 3, 0x400000 } },
    { "still.bmp", { 20 * 10 * 2, 20, 10, 1, 1, 0x100000 } },
    { "little.tif", { 24 * 16 * 2, 24, 16, 1, 1, 0x200000 } },
    { "big.tif", { 24 * 16 * 2, 24, 16, 1, 1, 0x200000 } },
    { "still.wbmp", { (30 * 20 + 30 + 7) / 8, 30, 20, 1, 1, 0 } },
};

class ImageProbe : public qvbtest::UnattachedPlatformTest { };

TEST_F(ImageProbe, RealFiles)
{
    for (const FileCase& c : kFiles) {
        std::vector<unsigned char> bytes = fixture(c.file);
        ASSERT_FALSE(bytes.empty()) << c.file;
        Probed p = probe(bytes, bytes.size());
        EXPECT_EQ(p.estimate, c.expected.estimate) << c.file;
        EXPECT_EQ(p.width, c.expected.width) << c.file;
        EXPECT_EQ(p.height, c.expected.height) << c.file;
        EXPECT_EQ(p.loops, c.expected.loops) << c.file;
        EXPECT_EQ(p.factor, c.expected.factor) << c.file;
        EXPECT_EQ(p.type, c.expected.type) << c.file;
    }
}

TEST_F(ImageProbe, EveryTruncationStaysInBounds)
{
    for (const FileCase& c : kFiles) {
        std::vector<unsigned char> bytes = fixture(c.file);
        for (size_t length = 0; length <= bytes.size(); ++length) {
            Probed p = probe(bytes, length);
            EXPECT_GE(p.estimate, 0) << c.file << " cut at " << length;
            if (length < 4) {
                EXPECT_EQ(p.estimate, 0) << c.file << " cut at " << length;
            }
        }
    }
}

TEST_F(ImageProbe, CraftedHeaders)
{
    // GIF without a global colour table (byte 10 = 0x70): the loop count follows the
    // graphic-control extension right after the 13-byte header.
    std::vector<unsigned char> gif = { 'G', 'I', 'F', '8', '9', 'a', 10, 0, 10, 0, 0x70, 0, 0 };
    const unsigned char control[] = { 0x21, 0xF9, 4, 0, 10, 0, 0, 0 };
    const unsigned char netscape[] = { 0x21, 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1, 7, 0, 0 };
    const unsigned char frame[] = { 0x2C, 0, 0, 0, 0, 10, 0, 10, 0, 0 };
    gif.insert(gif.end(), std::begin(control), std::end(control));
    gif.insert(gif.end(), std::begin(netscape), std::end(netscape));
    gif.insert(gif.end(), std::begin(frame), std::end(frame));
    gif.insert(gif.end(), std::begin(frame), std::end(frame));
    Probed p = probe(gif, gif.size());
    EXPECT_EQ(p.loops, 7);
    EXPECT_EQ(p.type, 0x400000);
    EXPECT_EQ(p.estimate, 10 * 10 * 2 * 2);

    // A big animated GIF is reported as 5001 x 5001 with a frame factor of 1024.
    gif[6] = 0x20;
    gif[7] = 0x03; // 800
    gif[8] = 0x58;
    gif[9] = 0x02; // 600
    p = probe(gif, gif.size());
    EXPECT_EQ(p.width, 5001);
    EXPECT_EQ(p.height, 5001);
    EXPECT_EQ(p.factor, 1024);
    EXPECT_EQ(p.estimate, 5001 * 5001 * 2 * 2);

    // Huge dimensions saturate instead of wrapping to a small estimate.
    std::vector<unsigned char> png = fixture("still.png");
    std::memset(&png[16], 0xFF, 8);
    p = probe(png, png.size());
    EXPECT_EQ(p.estimate, QVBAL_IMAGE_ESTIMATE_MAX);
    // 65536 x 65536 x 4 is exactly 2^34: a 32-bit product would be 0.
    png[16] = 0, png[17] = 1, png[18] = 0, png[19] = 0;
    png[20] = 0, png[21] = 1, png[22] = 0, png[23] = 0;
    EXPECT_EQ(probe(png, png.size()).estimate, QVBAL_IMAGE_ESTIMATE_MAX);
    std::vector<unsigned char> jpeg = { 0xFF, 0xD8, 0xFF, 0xC2, 0, 17, 8, 0xFF, 0xFF, 0xFF, 0xFF, 3 };
    EXPECT_EQ(probe(jpeg, jpeg.size()).estimate, QVBAL_IMAGE_ESTIMATE_MAX);
    std::vector<unsigned char> wbmp = { 0, 0, 0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF, 0x7F };
    EXPECT_EQ(probe(wbmp, wbmp.size()).estimate, QVBAL_IMAGE_ESTIMATE_MAX);
    EXPECT_FALSE(isMemoryAvalaibleForDecodingBounds(0x20000, QVBAL_IMAGE_ESTIMATE_MAX));

    // A TIFF whose directory offset points past the data.
    std::vector<unsigned char> tiff = { 'I', 'I', 0x2A, 0, 0xF0, 0xFF, 0xFF, 0xFF };
    EXPECT_EQ(probe(tiff, tiff.size()).estimate, 0);
    EXPECT_EQ(probe(tiff, tiff.size()).type, 0x200000);
    std::vector<unsigned char> junk = { 'j', 'u', 'n', 'k', '!' };
    EXPECT_EQ(probe(junk, junk.size()).type, 0);
    EXPECT_EQ(QVBalProbeImageHeader(nullptr, 10, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
}

TEST_F(ImageProbe, MemoryTestBeforeDecoding)
{
    EXPECT_FALSE(isMemoryAvalaibleForDecodingBounds(0x80000, 0));
    EXPECT_TRUE(platform().debug().traced("isMemoryAvalaibleForDecodingBounds returned FALSE as requiredSize is 0\n"));
    EXPECT_TRUE(isMemoryAvalaibleForDecodingBounds(0x80000, 1));
    EXPECT_FALSE(isMemoryAvalaibleForDecodingBounds(0x100000, 60u << 20));

    // A heap of 100 000 bytes cannot give the 102 401 bytes a one-byte JPEG decode needs, but
    // can give a BMP of 1000 bytes.
    krtsim::PlatformSettings small;
    small.heapSize = 100000;
    restart(small);
    EXPECT_FALSE(isMemoryAvalaibleForDecodingBounds(0x80000, 1));
    EXPECT_TRUE(platform().debug().traced("availableSingleChunk < requiredMem"));
    EXPECT_TRUE(isMemoryAvalaibleForDecodingBounds(0x100000, 1000));
    EXPECT_FALSE(isMemoryAvalaibleForDecodingBounds(0x20000, 40000));
    // Beyond 81% of the heap though the largest block could hold it.
    EXPECT_FALSE(isMemoryAvalaibleForDecodingBounds(0x100000, 90000));
}

} // namespace
