// Times the 2D library against pixman used directly for the same work on RGB565 screens:
// opaque and translucent rectangle fills, bitmap copies and anti-aliased path fills.
// Prints the time per operation of each and, last, "ratio sgl_vs_pixman X" where X is the
// library's total time divided by pixman's.
#include "sgl/SglCanvas.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <pixman.h>
#include <vector>

namespace {

// Calls op once untimed with index 0, then count times with 0 to count - 1, and divides the
// elapsed nanoseconds by count. The figure includes the loop and the std::function call, equally
// for both libraries. count is the divisor and must be above zero.
double nsPerOp(const std::function<void(int)>& op, int count)
{
    op(0); // warm up caches and lazily made objects
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i)
        op(i);
    auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::nano>(end - start).count() / count;
}

// One screen size with a separate pixel buffer for each library, so neither draws over the other's
// output. bitmap and image only point into the vectors, which must therefore not be resized while
// the screen lives. The destructor drops the single reference to image, so a Screen is not to be
// copied.
struct Screen {
    int width, height;
    std::vector<uint16_t> sglPixels, pixmanPixels;
    SglBitmap bitmap;
    SglCanvas canvas;
    pixman_image_t* image;

    Screen(int w, int h)
        : width(w)
        , height(h)
        , sglPixels((size_t)w * h)
        , pixmanPixels((size_t)w * h)
    {
        // RGB565 takes two bytes a pixel and the rows have no padding, so a 240-pixel row is 480
        // bytes, which matches the w * h elements of the vector.
        bitmap.setConfig(SglBitmap::kRGB_565_Config, w, h, (size_t)w * 2);
        bitmap.setPixels(sglPixels.data());
        canvas.setBitmapDevice(bitmap);
        // pixman takes its stride in bytes and wants a multiple of four, which w * 2 is for an
        // even width: 480 and 960 here. The cast only suits the parameter type; the format decides
        // how the pixels are read.
        image = pixman_image_create_bits(PIXMAN_r5g6b5, w, h, reinterpret_cast<uint32_t*>(pixmanPixels.data()), w * 2);
    }
    // The destructor body runs before the members are destroyed, so the image goes while its
    // pixels still exist.
    ~Screen() { pixman_image_unref(image); }
};

// Rectangle i of a fixed walk over the screen.
void rectAt(const Screen& s, int i, int w, int h, int* x, int* y)
{
    *x = (i * 37) % (s.width - w + 1);
    *y = (i * 53) % (s.height - h + 1);
}

// Makes a one-colour source image, which the caller must unref.
pixman_image_t* solid(SglColor c)
{
    // pixman expects colour channels already multiplied by alpha, so the conversion comes before
    // the widening below.
    SglPMColor pm = SglPreMultiplyColor(c);
    // Multiplying by 257 spreads 8 bits over the full 16-bit range: 0 stays 0, 128 becomes 32896
    // and 255 becomes 65535.
    pixman_color_t color = { (uint16_t)(SglColorGetR(pm) * 257), (uint16_t)(SglColorGetG(pm) * 257), (uint16_t)(SglColorGetB(pm) * 257),
        (uint16_t)(SglColorGetA(pm) * 257) };
    return pixman_image_create_solid_fill(&color);
}

// A regular polygon approximating a circle, as a triangle fan for pixman.
void circleTriangles(double cx, double cy, double r, int sides, std::vector<pixman_triangle_t>* out)
{
    // Clearing keeps the vector's capacity, so later calls with the same number of sides allocate
    // nothing.
    out->clear();
    // pixman coordinates are 16.16 fixed point: 1.5 becomes 98304.
    auto fx = [](double v) { return pixman_double_to_fixed(v); };
    for (int k = 0; k < sides; ++k) {
        // Side k spans the angles from k to k + 1 steps. With 32 sides a step is 11.25 degrees, so
        // k = 8 starts at 90 degrees, and the last side ends at the full turn where the first
        // began.
        double a0 = 2 * M_PI * k / sides, a1 = 2 * M_PI * (k + 1) / sides;
        pixman_triangle_t t;
        t.p1 = { fx(cx), fx(cy) };
        t.p2 = { fx(cx + r * std::cos(a0)), fx(cy + r * std::sin(a0)) };
        t.p3 = { fx(cx + r * std::cos(a1)), fx(cy + r * std::sin(a1)) };
        out->push_back(t);
    }
}

} // namespace

int main()
{
    double sglTotal = 0, pixmanTotal = 0;
    // These sums leave out the path work, while the totals above take in everything.
    double sglRects = 0, pixmanRects = 0;
    std::printf("%-24s %-8s %12s %12s\n", "operation", "screen", "sgl ns/op", "pixman ns/op");
    for (auto size : { std::make_pair(240, 320), std::make_pair(480, 800) }) {
        Screen s(size.first, size.second);
        char screen[16];
        std::snprintf(screen, sizeof(screen), "%dx%d", s.width, s.height);
        // Integer division gives 1 for the 240-pixel screen and 2 for the 480-pixel one, so
        // rectangles are 60x40 and 120x80 and cover the same share of the width.
        int scale = s.width / 240;
        int rectW = 60 * scale, rectH = 40 * scale;

        SglBitmap source;
        source.setConfig(SglBitmap::kRGB_565_Config, rectW, rectH);
        // The bitmap owns these pixels and sourceImage below borrows them, so source has to
        // outlive that image.
        source.allocPixels();
        source.eraseColor(0xFF336699);
        // The stride comes from the bitmap, since no row size was given to setConfig; both
        // libraries thus read the very same source pixels.
        pixman_image_t* sourceImage = pixman_image_create_bits(
            PIXMAN_r5g6b5, rectW, rectH, static_cast<uint32_t*>(source.getPixels()), (int)source.rowBytes());

        // The pixman sources are made once, outside the timed calls, whereas the library's
        // SglPaint is built in each operation and counts towards its time.
        pixman_image_t* opaque = solid(0xFF20A040);
        pixman_image_t* translucent = solid(0x80C02040);
        std::vector<pixman_triangle_t> triangles;

        // One operation in both forms; path keeps it out of the rectangle sums and count sets its
        // weight in the totals.
        struct Work {
            const char* name;
            bool path;
            int count;
            std::function<void(int)> sgl;
            std::function<void(int)> pixman;
        };
        // The lambdas capture by reference, so they may run only while this iteration's screen,
        // images and triangle list exist.
        std::vector<Work> work = {
            { "fill rect opaque", false, 20000,
                [&](int i) {
                    int x, y;
                    // Both sides pass the same i and so hit the same places. For a 60x40 rectangle
                    // on 240x320, i = 5 gives x = 185 % 181 = 4 and y = 265 % 281 = 265; the
                    // remainder keeps the whole rectangle on the screen.
                    rectAt(s, i, rectW, rectH, &x, &y);
                    SglPaint paint;
                    paint.setColor(0xFF20A040);
                    s.canvas.drawRect(SglRect::MakeXYWH(x, y, rectW, rectH), paint);
                },
                [&](int i) {
                    int x, y;
                    rectAt(s, i, rectW, rectH, &x, &y);
                    pixman_image_composite32(PIXMAN_OP_OVER, opaque, nullptr, s.image, 0, 0, 0, 0, x, y, rectW, rectH);
                } },
            { "blend rect 50%", false, 20000,
                [&](int i) {
                    int x, y;
                    rectAt(s, i, rectW, rectH, &x, &y);
                    SglPaint paint;
                    // Alpha 0x80 is 128 of 255, about half, so each pixel mixes with what is
                    // already on the screen.
                    paint.setColor(0x80C02040);
                    s.canvas.drawRect(SglRect::MakeXYWH(x, y, rectW, rectH), paint);
                },
                [&](int i) {
                    int x, y;
                    rectAt(s, i, rectW, rectH, &x, &y);
                    pixman_image_composite32(PIXMAN_OP_OVER, translucent, nullptr, s.image, 0, 0, 0, 0, x, y, rectW, rectH);
                } },
            { "copy bitmap rect", false, 20000,
                [&](int i) {
                    int x, y;
                    rectAt(s, i, rectW, rectH, &x, &y);
                    s.canvas.drawBitmap(source, x, y);
                },
                [&](int i) {
                    int x, y;
                    rectAt(s, i, rectW, rectH, &x, &y);
                    pixman_image_composite32(PIXMAN_OP_OVER, sourceImage, nullptr, s.image, 0, 0, 0, 0, x, y, rectW, rectH);
                } },
            { "fill path circle AA", true, 4000,
                [&](int i) {
                    int x, y;
                    // The height passed is rectW too: the circle needs a square box, here 60x60
                    // with its centre 30 pixels in and a radius of 30, to stay on the screen.
                    rectAt(s, i, rectW, rectW, &x, &y);
                    SglPaint paint;
                    paint.setAntiAlias(true);
                    paint.setColor(0xFF2040C0);
                    s.canvas.drawCircle(x + rectW / 2.0f, y + rectW / 2.0f, rectW / 2.0f, paint);
                },
                [&](int i) {
                    int x, y;
                    rectAt(s, i, rectW, rectW, &x, &y);
                    // The fan is rebuilt inside the timed call because the position changes with
                    // i, so pixman's time includes the sines and cosines.
                    circleTriangles(x + rectW / 2.0, y + rectW / 2.0, rectW / 2.0, 32, &triangles);
                    // The triangles are gathered in an 8-bit coverage mask, which is what smooths
                    // the edges.
                    pixman_composite_triangles(PIXMAN_OP_OVER, opaque, s.image, PIXMAN_a8, 0, 0, 0, 0, (int)triangles.size(), triangles.data());
                } },
        };
        for (const Work& w : work) {
            double a = nsPerOp(w.sgl, w.count);
            double b = nsPerOp(w.pixman, w.count);
            // Time per operation times count gives back the whole time, so an operation weighs by
            // its total: 500 ns over 20000 calls adds 10 ms.
            sglTotal += a * w.count;
            pixmanTotal += b * w.count;
            if (!w.path) {
                sglRects += a * w.count;
                pixmanRects += b * w.count;
            }
            std::printf("%-24s %-8s %12.0f %12.0f\n", w.name, screen, a, b);
        }
        // The images are dropped before source and s leave scope, and after the last lambda that
        // uses them has run.
        pixman_image_unref(sourceImage);
        pixman_image_unref(opaque);
        pixman_image_unref(translucent);
    }
    // pixman has no curves: its path figure is a 32-triangle fan, which its trapezoid
    // rasteriser draws slowly; the rectangle work alone is shown as well.
    std::printf("rectangles only: sgl / pixman %.3f\n", sglRects / pixmanRects);
    // Below 1 the library took less time than pixman.
    std::printf("ratio sgl_vs_pixman %.3f\n", sglTotal / pixmanTotal);
    return 0;
}
