// Animated images: every frame decoded up front and composed on demand.
#pragma once

#include "sgl/SglBitmap.h"

#include <cstdint>

class SglMovie : public SglRefCnt {
public:
    // A GIF movie of the bytes (read at once, not kept); null when they are no GIF, hold no
    // frame or have a screen of more than a million pixels.
    static SglMovie* DecodeMemory(const void* data, size_t length);

    virtual int width() const = 0;
    virtual int height() const = 0;
    virtual bool isOpaque() const { return false; }
    // The sum of the frame delays, in milliseconds.
    virtual uint32_t duration() const = 0;
    virtual int frameCount() const = 0;
    // The delay of the frame, in milliseconds (0 when it has none).
    virtual int frameDelay(int index) const = 0;
    // Composes the frames up to index on the screen (from a cleared screen when index comes
    // at or before the frame shown last); false for an index out of range.
    virtual bool showFrame(int index) = 0;
    // The screen as composed by the last showFrame (ARGB8888).
    virtual const SglBitmap& bitmap() const = 0;
};
