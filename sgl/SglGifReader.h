// Reads the frames of a GIF held in memory through giflib: each frame's indices in a buffer of
// the memory procs, its colours, transparency, disposal and delay.
#pragma once

#include "sgl/SglTypes.h"

#include <cstddef>
#include <cstdint>

struct SglGifFrame {
    SglIRect rect; // as written in the file; may reach outside the screen
    unsigned char* indices { nullptr }; // rect.width() x rect.height()
    SglPMColor colors[256] = {};
    int colorCount { 0 };
    int transparentIndex { -1 };
    int disposal { 0 };
    int delayMs { 0 };
};

class SglGifReader {
public:
    SglGifReader() = default;
    SglGifReader(const SglGifReader&) = delete;
    SglGifReader& operator=(const SglGifReader&) = delete;
    ~SglGifReader();

    // Reads the screen and up to maxFrames frames holding at most maxIndexBytes of indices in
    // all; with boundsOnly, the screen alone. False when the data is no GIF, the screen is empty
    // or (unless boundsOnly) no frame could be read. A frame cut short keeps the rows that came.
    bool read(const void* data, size_t length, int maxFrames, uint64_t maxIndexBytes, bool boundsOnly = false);
    int width() const { return m_width; }
    int height() const { return m_height; }
    int frameCount() const { return m_count; }
    const SglGifFrame& frame(int index) const { return m_frames[index]; }
    // The colour of frame pixel (x, y) in screen coordinates; false when the frame leaves it
    // as it was (outside the frame or transparent).
    bool framePixel(const SglGifFrame&, int x, int y, SglPMColor*) const;

private:
    void clear();

    int m_width { 0 };
    int m_height { 0 };
    SglGifFrame* m_frames { nullptr };
    int m_count { 0 };
};
