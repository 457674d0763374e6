/*
 * Decides whether a drawn bitmap still looks like its stored PNG. The reference is decoded through
 * libpng to straight RGBA, the bitmap's pixels are unpremultiplied to match, and a pixel counts as
 * differing once any compared channel is off by more than the tolerance. A mismatch leaves the
 * drawn image in the working directory for viewing. In update mode the reference is overwritten
 * and nothing is compared.
 */
#include "GoldenImage.h"

#include "sgl/SglImageEncoder.h"

#include <cstdlib>
#include <png.h>
#include <vector>

static std::string goldenPath(const std::string& folder, const std::string& name) { return std::string(QVB_FIXTURES_DIR) + "/" + folder + "/" + name + ".png"; }

bool matchesGolden(const SglBitmap& bitmap, const std::string& name, int tolerance, std::string* message, const std::string& folder)
{
    const char* update = std::getenv("QVB_UPDATE_GOLDENS");
    // Only the first character is looked at. The result is then whether the file could be written,
    // and the message stays unset.
    if (update && *update == '1')
        return SglImageEncoder::EncodeFile(goldenPath(folder, name).c_str(), bitmap, SglImageEncoder::kPNG_Type);
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, goldenPath(folder, name).c_str())) {
        *message = "cannot read " + goldenPath(folder, name);
        return false;
    }
    // Has to be set before PNG_IMAGE_SIZE, which works out the buffer size from the format.
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> golden(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, golden.data(), 0, nullptr)) {
        *message = "cannot decode " + goldenPath(folder, name);
        return false;
    }
    if ((int)image.width != bitmap.width() || (int)image.height != bitmap.height()) {
        *message = "size differs from " + goldenPath(folder, name);
        return false;
    }
    int differing = 0;
    std::string first;
    for (int y = 0; y < bitmap.height(); ++y) {
        for (int x = 0; x < bitmap.width(); ++x) {
            SglColor c = SglUnPreMultiplyColor(bitmap.getPMColor(x, y));
            // Four bytes to a pixel and no row padding, as the stride of 0 passed above asks for.
            const uint8_t* g = &golden[((size_t)y * image.width + x) * 4];
            int actual[4] = { (int)SglColorGetR(c), (int)SglColorGetG(c), (int)SglColorGetB(c), (int)SglColorGetA(c) };
            for (int k = 0; k < 4; ++k) {
                // Channels of transparent pixels carry no colour.
                if (k < 3 && !g[3] && !actual[3])
                    continue;
                if (std::abs(actual[k] - g[k]) > tolerance) {
                    // Notes the position of the first difference only; the break below keeps a
                    // pixel from being counted once per channel.
                    if (!differing++)
                        first = "first at (" + std::to_string(x) + ", " + std::to_string(y) + ")";
                    break;
                }
            }
        }
    }
    if (!differing)
        return true;
    SglImageEncoder::EncodeFile((name + ".actual.png").c_str(), bitmap, SglImageEncoder::kPNG_Type);
    *message = std::to_string(differing) + " pixels differ from " + goldenPath(folder, name) + ", " + first;
    return false;
}
