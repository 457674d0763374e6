/*
 * Draws a small fixed set of pictures in code and hands them out as bitmap records. A table row
 * gives the item number, size, shape and colour, and draw() turns it into pixels on request.
 * Browser pictures are drawn anew for each load and belong to the caller until freed, while system
 * pictures are drawn once and kept for the life of the object. The service table forwards to the
 * live Platform's object and answers null without one.
 */
#include "sim/SimResources.h"

#include "sim/Platform.h"

#include "sim/SimGraphics.h"

#include <cstring>

namespace krtsim {

namespace {

    SimResources* live()
    {
        Platform* platform = Platform::current();
        return platform ? platform->find<SimResources>() : nullptr;
    }

    const char kBrowserResourceFile[] = "QVBrowserRsrc.rbm";

    enum Shape { Plus,
        Minus,
        Bar,
        Box,
        Key };

    // Colours are ARGB: 0xFF2060C0 is opaque with red 0x20, green 0x60 and blue 0xC0.
    struct Picture {
        int32_t item;
        int32_t width, height;
        Shape shape;
        uint32_t colour;
    };

    // Items of the browser's resource file: zoom in, zoom in dimmed, zoom out, zoom out dimmed,
    // zoom bar, popup.
    const Picture kBrowserPictures[] = {
        { 20, 24, 24, Plus, 0xFF2060C0 },
        { 21, 24, 24, Plus, 0xFFA0A0A0 },
        { 22, 24, 24, Minus, 0xFF2060C0 },
        { 23, 24, 24, Minus, 0xFFA0A0A0 },
        { 24, 8, 96, Bar, 0xFF404040 },
        { 28, 48, 24, Box, 0xFFFFFFE0 },
    };

    // System pictures: 431 the password-field key.
    const Picture kSystemPictures[] = {
        { 431, 16, 16, Key, 0xFF303030 },
    };

    std::unique_ptr<SimBitmap> draw(const Picture& picture)
    {
        auto bitmap = std::make_unique<SimBitmap>(picture.width, picture.height, 32);
        int32_t w = picture.width, h = picture.height;
        switch (picture.shape) {
        // A plus is the upright bar and then the minus's level bar. At 24 by 24 the upright is 4
        // wide and 16 high at (10, 4), the level one 16 wide and 4 high at (4, 10).
        case Plus:
            bitmap->fill({ 0, 0, w, h }, 0xC0FFFFFF);
            bitmap->fill({ w / 2 - 2, 4, 4, h - 8 }, picture.colour);
            [[fallthrough]];
        case Minus:
            // A plus arriving from above already has its background; painting it again would cover
            // the upright bar.
            if (picture.shape == Minus)
                bitmap->fill({ 0, 0, w, h }, 0xC0FFFFFF);
            bitmap->fill({ 4, h / 2 - 2, w - 8, 4 }, picture.colour);
            break;
        case Bar:
            bitmap->fill({ 0, 0, w, h }, picture.colour);
            break;
        case Box:
            // Black first, then the colour one pixel in, which leaves a frame: a 48 by 24 box has
            // a 46 by 22 inside.
            bitmap->fill({ 0, 0, w, h }, 0xFF000000);
            bitmap->fill({ 1, 1, w - 2, h - 2 }, picture.colour);
            break;
        case Key:
            // A square head with a thin shaft to its right. No background is painted, so the rest
            // keeps the bitmap's initial content.
            bitmap->fill({ 2, 4, 6, 6 }, picture.colour);
            bitmap->fill({ 8, 6, 6, 2 }, picture.colour);
            break;
        }
        return bitmap;
    }

} // namespace

SimResources::SimResources() = default;

SimResources::~SimResources() = default;

KrtBitmap* SimResources::loadBitmap(const char* resourceFile, int32_t item)
{
    // The name must match exactly, including case.
    if (!resourceFile || std::strcmp(resourceFile, kBrowserResourceFile))
        return nullptr;
    for (const Picture& picture : kBrowserPictures) {
        if (picture.item != item)
            continue;
        // Pixels and record share one Loaded, so they are freed together.
        Loaded loaded { draw(picture), std::make_unique<KrtBitmap>() };
        *loaded.record = loaded.pixels->record();
        // Taken before the move. Moving the unique_ptr does not move the record, so its address
        // stays good as the map key.
        KrtBitmap* record = loaded.record.get();
        m_loaded.emplace(record, std::move(loaded));
        return record;
    }
    return nullptr;
}

void SimResources::freeBitmap(KrtBitmap* bitmap)
{
    // A null or unknown pointer, a system picture's among them, matches no key and is ignored.
    m_loaded.erase(bitmap);
}

const KrtBitmap* SimResources::systemBitmap(int32_t number)
{
    // Repeated calls give the same pointer, which the caller must not expect to own.
    auto found = m_system.find(number);
    if (found != m_system.end())
        return found->second.record.get();
    for (const Picture& picture : kSystemPictures) {
        if (picture.item != number)
            continue;
        Loaded loaded { draw(picture), std::make_unique<KrtBitmap>() };
        *loaded.record = loaded.pixels->record();
        return m_system.emplace(number, std::move(loaded)).first->second.record.get();
    }
    return nullptr;
}

const KrtResourceService* SimResources::serviceTable()
{
    // Built on the first call and shared from then on. The lambdas capture nothing, which lets
    // them serve as plain function pointers.
    static const KrtResourceService table = [] {
        KrtResourceService t {};
        t.ResLoadBitmap = [](const char* file, int32_t item) -> KrtBitmap* {
            SimResources* resources = live();
            return resources ? resources->loadBitmap(file, item) : nullptr;
        };
        t.ResFreeBitmap = [](KrtBitmap* bitmap) {
            if (SimResources* resources = live())
                resources->freeBitmap(bitmap);
        };
        t.ResGetSystemBitmap = [](int32_t number) -> const KrtBitmap* {
            SimResources* resources = live();
            return resources ? resources->systemBitmap(number) : nullptr;
        };
        return t;
    }();
    return &table;
}

} // namespace krtsim
