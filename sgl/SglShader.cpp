// Bitmap and gradient shaders as pixman sources.
#include "sgl/SglShader.h"

#include "sgl/SglRasterPriv.h"

#include <cmath>

// Builds pixman images that serve as colour sources for bitmaps and gradients. pixman maps each
// destination pixel back into the source, so this inverts the combined canvas and local matrix,
// and both createSource methods return null when no inverse exists. A bitmap with one tile mode
// for both axes is left to pixman's transform and repeat, while mixed modes are resolved into an
// image the size of the device bounds. Gradients normalise their colours and positions at
// construction and turn them into pixman stops on each call. Each call makes a new image, whose
// reference passes to the caller.
bool SglShader::deviceToShader(const SglMatrix& canvasMatrix, SglMatrix* inverse) const
{
    SglMatrix total;
    total.setConcat(canvasMatrix, m_localMatrix);
    return total.invert(inverse);
}

static pixman_repeat_t pixmanRepeat(SglShader::TileMode mode)
{
    switch (mode) {
    case SglShader::kClamp_TileMode:
        return PIXMAN_REPEAT_PAD;
    case SglShader::kRepeat_TileMode:
        return PIXMAN_REPEAT_NORMAL;
    case SglShader::kMirror_TileMode:
        return PIXMAN_REPEAT_REFLECT;
    // Any other mode leaves the area outside the image transparent, matching the -1 from
    // tileCoordinate.
    default:
        return PIXMAN_REPEAT_NONE;
    }
}

// Maps device coordinates into the shader's image through `inverse` and tiles it by `repeat`.
static void placeShaderImage(pixman_image_t* image, const SglMatrix& inverse, pixman_repeat_t repeat)
{
    pixman_transform_t t;
    sglMatrixToPixman(inverse, &t);
    pixman_image_set_transform(image, &t);
    pixman_image_set_repeat(image, repeat);
}

SglBitmapShader::SglBitmapShader(const SglBitmap& bitmap, TileMode tileX, TileMode tileY)
    : m_bitmap(bitmap)
    , m_tileX(tileX)
    , m_tileY(tileY)
{
    // Locked once here, because createSource reads the pixels without locking m_bitmap itself.
    m_bitmap.lockPixels();
}

// Folds a texel coordinate into [0, size) by the tile mode; -1 for transparent.
static int tileCoordinate(int v, int size, SglShader::TileMode mode)
{
    switch (mode) {
    case SglShader::kClamp_TileMode:
        return v < 0 ? 0 : (v >= size ? size - 1 : v);
    case SglShader::kRepeat_TileMode: {
        // The remainder keeps the sign of v in C++, so negative results are shifted up: with size
        // 4, -1 becomes 3.
        int m = v % size;
        return m < 0 ? m + size : m;
    }
    case SglShader::kMirror_TileMode: {
        // One period is the image followed by its reflection, so edge texels appear twice. With
        // size 4, coordinates 3 and 4 both give 3, 5 gives 2 and -1 gives 0.
        int period = size * 2;
        int m = v % period;
        if (m < 0)
            m += period;
        return m < size ? m : period - 1 - m;
    }
    default:
        return v < 0 || v >= size ? -1 : v;
    }
}

// Returns null for a bitmap that is not ready or is empty, which also keeps a zero size out of the
// remainders in tileCoordinate.
pixman_image* SglBitmapShader::createSource(const SglMatrix& canvasMatrix, const SglIRect& deviceBounds, bool filter) const
{
    if (!m_bitmap.readyToDraw() || m_bitmap.empty())
        return nullptr;
    SglMatrix inverse;
    if (!deviceToShader(canvasMatrix, &inverse))
        return nullptr;
    if (m_tileX == m_tileY) {
        pixman_image_t* image = sglCreateBitmapImage(m_bitmap);
        if (!image)
            return nullptr;
        placeShaderImage(image, inverse, pixmanRepeat(m_tileX));
        pixman_image_set_filter(image, filter ? PIXMAN_FILTER_BILINEAR : PIXMAN_FILTER_NEAREST, nullptr, 0);
        return image;
    }
    // pixman tiles both axes alike, so mixed modes are resolved here, per device pixel.
    int w = deviceBounds.width(), h = deviceBounds.height();
    if (w <= 0 || h <= 0)
        return nullptr;
    pixman_image_t* image = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, nullptr, 0);
    if (!image)
        return nullptr;
    uint32_t* out = pixman_image_get_data(image);
    // pixman reports the stride in bytes, while `out` is indexed in 32-bit pixels.
    int stride = pixman_image_get_stride(image) / 4;
    int bw = m_bitmap.width(), bh = m_bitmap.height();
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            SglPoint p;
            // Samples at the centre of the device pixel. Flooring instead of truncating keeps -0.5
            // in texel -1; a plain cast would fold it into texel 0 and upset the tiling left of
            // and above the origin.
            inverse.mapXY(deviceBounds.fLeft + x + 0.5f, deviceBounds.fTop + y + 0.5f, &p);
            int tx = tileCoordinate((int)std::floor(p.fX), bw, m_tileX);
            int ty = tileCoordinate((int)std::floor(p.fY), bh, m_tileY);
            // A transparent result on either axis makes the whole pixel transparent. The others
            // use premultiplied colour, which is what pixman expects in this format.
            out[y * stride + x] = tx < 0 || ty < 0 ? 0 : m_bitmap.getPMColor(tx, ty);
        }
    }
    pixman_transform_t t;
    // Callers sample in device coordinates, so the image is shifted to start at the bounds'
    // corner: with fLeft at 100, device x 130 reads column 30. The image therefore only holds
    // colours for these deviceBounds.
    pixman_transform_init_translate(&t, pixman_int_to_fixed(-deviceBounds.fLeft), pixman_int_to_fixed(-deviceBounds.fTop));
    pixman_image_set_transform(image, &t);
    return image;
}

SglGradientShader::SglGradientShader(Kind kind, const SglColor colors[], const SglScalar pos[], int count, TileMode mode)
    : m_kind(kind)
    , m_tileMode(mode)
{
    for (int i = 0; i < count; ++i) {
        m_colors.push_back(colors[i]);
        // Without positions the colours are spread evenly, so three of them land at 0, 0.5 and 1.
        // The count test avoids dividing by zero for a single colour, and the next line clamps
        // given positions to [0, 1].
        SglScalar p = pos ? pos[i] : (count > 1 ? (SglScalar)i / (count - 1) : 0);
        m_positions.push_back(std::fmax(0.0f, std::fmin(1.0f, p)));
    }
    if (m_colors.size() == 1) {
        // A single colour paints flat.
        m_colors.push_back(m_colors[0]);
        m_positions = { 0, 1 };
    }
}

// Null points, null colours or a count below 1 yield null before anything is allocated; `pos` may
// be null. The radii are not set because createSource reads them only for the radial kind.
SglGradientShader* SglGradientShader::CreateLinear(const SglPoint pts[2], const SglColor colors[], const SglScalar pos[], int count, TileMode mode)
{
    if (!pts || !colors || count < 1)
        return nullptr;
    auto shader = new SglGradientShader(kLinear_Kind, colors, pos, count, mode);
    shader->m_points[0] = pts[0];
    shader->m_points[1] = pts[1];
    return shader;
}

// A plain radial gradient is the two-circle form with a shared centre and a start radius of 0. Its
// arguments are checked there, so a negative radius gives null.
SglGradientShader* SglGradientShader::CreateRadial(const SglPoint& center, SglScalar radius, const SglColor colors[], const SglScalar pos[],
    int count, TileMode mode)
{
    return CreateTwoPointRadial(center, 0, center, radius, colors, pos, count, mode);
}

SglGradientShader* SglGradientShader::CreateTwoPointRadial(const SglPoint& start, SglScalar startRadius, const SglPoint& end, SglScalar endRadius,
    const SglColor colors[], const SglScalar pos[], int count, TileMode mode)
{
    if (!colors || count < 1 || startRadius < 0 || endRadius < 0)
        return nullptr;
    auto shader = new SglGradientShader(kTwoPointRadial_Kind, colors, pos, count, mode);
    shader->m_points[0] = start;
    shader->m_points[1] = end;
    shader->m_radii[0] = startRadius;
    shader->m_radii[1] = endRadius;
    return shader;
}

// A gradient is computed from its geometry, so neither the device bounds nor the filter flag
// matters.
pixman_image* SglGradientShader::createSource(const SglMatrix& canvasMatrix, const SglIRect&, bool) const
{
    SglMatrix inverse;
    if (!deviceToShader(canvasMatrix, &inverse))
        return nullptr;
    std::vector<pixman_gradient_stop_t> stops(m_colors.size());
    for (size_t i = 0; i < m_colors.size(); ++i) {
        SglColor c = m_colors[i];
        stops[i].x = pixman_double_to_fixed(m_positions[i]);
        // Multiplying by 257 stretches 8 bits evenly over 16: 255 becomes 65535 and 128 becomes
        // 32896. Colour channels are not multiplied by alpha, since pixman takes gradient stops
        // unpremultiplied.
        stops[i].color.alpha = (uint16_t)(SglColorGetA(c) * 257);
        stops[i].color.red = (uint16_t)(SglColorGetR(c) * 257);
        stops[i].color.green = (uint16_t)(SglColorGetG(c) * 257);
        stops[i].color.blue = (uint16_t)(SglColorGetB(c) * 257);
    }
    // Points and radii stay in shader space; the inverse matrix set on the image below accounts
    // for the canvas.
    pixman_point_fixed_t p0 = { pixman_double_to_fixed(m_points[0].fX), pixman_double_to_fixed(m_points[0].fY) };
    pixman_point_fixed_t p1 = { pixman_double_to_fixed(m_points[1].fX), pixman_double_to_fixed(m_points[1].fY) };
    pixman_image_t* image;
    if (m_kind == kLinear_Kind)
        image = pixman_image_create_linear_gradient(&p0, &p1, stops.data(), (int)stops.size());
    else
        image = pixman_image_create_radial_gradient(
            &p0, &p1, pixman_double_to_fixed(m_radii[0]), pixman_double_to_fixed(m_radii[1]), stops.data(), (int)stops.size());
    if (!image)
        return nullptr;
    placeShaderImage(image, inverse, pixmanRepeat(m_tileMode));
    return image;
}
