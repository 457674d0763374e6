// GIF records through giflib's record interface, so that the pixel buffers come from the
// memory procs and every frame is checked against the logical screen.
#include "sgl/SglGifReader.h"

#include "sgl/SglMemory.h"

#include <cstring>
#include <gif_lib.h>
#include <new>

namespace {

// Read position over the caller's bytes, handed to giflib as its user data; offset never passes
// length.
struct GifInput {
    const unsigned char* data;
    size_t length;
    size_t offset;
};

int gifRead(GifFileType* gif, GifByteType* buffer, int size)
{
    auto input = static_cast<GifInput*>(gif->UserData);
    size_t available = input->length - input->offset;
    // Near the end fewer bytes than asked are returned, which giflib takes as a read error, so cut
    // data ends the reading without running past the buffer.
    size_t count = size < 0 ? 0 : ((size_t)size < available ? (size_t)size : available);
    std::memcpy(buffer, input->data + input->offset, count);
    input->offset += count;
    return (int)count;
}

// Settings for the next image; the defaults mean no transparency, no disposal and no delay.
struct GraphicsControl {
    int transparentIndex { -1 };
    int disposal { 0 };
    int delayMs { 0 };
};

// The graphics-control extension (0xF9, 4 bytes): flags, delay (low byte first), index.
void readGraphicsControl(const GifByteType* block, GraphicsControl* control)
{
    if (!block || block[0] < 4)
        return;
    // block[0] is the block's length and the fields follow it. Flags 0x09 give disposal 2 (9 >> 2)
    // with transparency on (bit 0); delay bytes 0x0A 0x00 are 10 hundredths of a second, so 100
    // ms.
    control->disposal = (block[1] >> 2) & 7;
    control->transparentIndex = block[1] & 1 ? block[4] : -1;
    control->delayMs = (block[2] | block[3] << 8) * 10;
}

bool readExtension(GifFileType* gif, GraphicsControl* control)
{
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif, &code, &block) == GIF_ERROR)
        return false;
    if (code == GRAPHICS_EXT_FUNC_CODE)
        readGraphicsControl(block, control);
    // The remaining sub-blocks are read even when unused, since the next record starts only after
    // them.
    while (block) {
        if (DGifGetExtensionNext(gif, &block) == GIF_ERROR)
            return false;
    }
    return true;
}

bool setColors(const ColorMapObject* map, SglGifFrame* frame)
{
    // Only full power-of-two tables of at most 256 entries pass, which keeps the writes below
    // within frame->colors.
    if (!map || map->ColorCount <= 0 || map->ColorCount > 256 || map->ColorCount != 1 << map->BitsPerPixel)
        return false;
    frame->colorCount = map->ColorCount;
    for (int i = 0; i < map->ColorCount; ++i) {
        const GifColorType& c = map->Colors[i];
        frame->colors[i] = SglColorSetARGB(255, c.Red, c.Green, c.Blue);
    }
    // Needs transparentIndex set beforehand; the caller fills it in before calling.
    if (frame->transparentIndex >= 0 && frame->transparentIndex < 256)
        frame->colors[frame->transparentIndex] = 0;
    return true;
}

// Reads the frame's rows in file order (interlaced: every 8th from 0, every 8th from 4, every
// 4th from 2, every 2nd from 1); false when the data ends early (the rows read stay).
bool readRows(GifFileType* gif, SglGifFrame* frame, bool interlaced)
{
    static const int kStart[] = { 0, 4, 2, 1 };
    static const int kStep[] = { 8, 8, 4, 2 };
    // For an interlaced height of 10 the rows arrive as 0, 8, then 4, then 2, 6, then 1, 3, 5, 7,
    // 9. Each is stored at its final place, so later code need not know about interlacing.
    int width = frame->rect.width(), height = frame->rect.height();
    int passes = interlaced ? 4 : 1;
    for (int pass = 0; pass < passes; ++pass) {
        int start = interlaced ? kStart[pass] : 0;
        int step = interlaced ? kStep[pass] : 1;
        for (int y = start; y < height; y += step) {
            if (DGifGetLine(gif, frame->indices + (size_t)y * width, width) == GIF_ERROR)
                return false;
        }
    }
    return true;
}

} // namespace

SglGifReader::~SglGifReader() { clear(); }

void SglGifReader::clear()
{
    // Only counted frames own an index buffer; read raises m_count once that buffer exists.
    for (int i = 0; i < m_count; ++i)
        sgl_free(m_frames[i].indices);
    sgl_free(m_frames);
    m_frames = nullptr;
    m_count = 0;
    m_width = m_height = 0;
}

bool SglGifReader::read(const void* data, size_t length, int maxFrames, uint64_t maxIndexBytes, bool boundsOnly)
{
    // Drops the result of an earlier read, so one reader can be used again.
    clear();
    // 13 bytes are the 6-byte signature and the 7-byte logical screen descriptor.
    if (!data || length < 13 || maxFrames < 1)
        return false;
    GifInput input = { static_cast<const unsigned char*>(data), length, 0 };
    int error = 0;
    GifFileType* gif = DGifOpen(&input, gifRead, &error);
    if (!gif)
        return false;
    m_width = gif->SWidth;
    m_height = gif->SHeight;
    if (m_width <= 0 || m_height <= 0 || boundsOnly) {
        DGifCloseFile(gif, &error);
        return m_width > 0 && m_height > 0;
    }
    m_frames = static_cast<SglGifFrame*>(sgl_malloc(sizeof(SglGifFrame) * maxFrames));
    if (!m_frames) {
        DGifCloseFile(gif, &error);
        return false;
    }
    uint64_t indexBytes = 0;
    GraphicsControl control;
    bool more = true;
    // An error ends the loop without discarding what came before: the frames already counted
    // remain, and the result is true if there is at least one.
    while (more && m_count < maxFrames) {
        GifRecordType record;
        if (DGifGetRecordType(gif, &record) == GIF_ERROR)
            break;
        switch (record) {
        case EXTENSION_RECORD_TYPE:
            more = readExtension(gif, &control);
            break;
        case IMAGE_DESC_RECORD_TYPE: {
            if (DGifGetImageDesc(gif) == GIF_ERROR) {
                more = false;
                break;
            }
            const GifImageDesc& desc = gif->Image;
            uint64_t area = (uint64_t)desc.Width * desc.Height;
            // Checked before allocating, with the area in 64 bits so that width times height
            // cannot overflow. A frame that would exceed the budget ends the reading.
            if (desc.Width <= 0 || desc.Height <= 0 || indexBytes + area > maxIndexBytes) {
                more = false;
                break;
            }
            // The array is raw memory, so the slot is constructed here. Until m_count is raised it
            // stays outside the result, which lets the failures below simply stop.
            SglGifFrame* frame = new (&m_frames[m_count]) SglGifFrame;
            frame->rect = SglIRect::MakeXYWH(desc.Left, desc.Top, desc.Width, desc.Height);
            frame->transparentIndex = control.transparentIndex;
            frame->disposal = control.disposal;
            frame->delayMs = control.delayMs;
            // A graphics control applies to one image only; the next frame starts from the
            // defaults unless it brings its own.
            control = GraphicsControl();
            // The frame's own colour table takes precedence over the global one.
            if (!setColors(desc.ColorMap ? desc.ColorMap : gif->SColorMap, frame)) {
                more = false;
                break;
            }
            frame->indices = static_cast<unsigned char*>(sgl_malloc((size_t)area));
            if (!frame->indices) {
                more = false;
                break;
            }
            // Rows a damaged frame lacks show what lay below it.
            std::memset(frame->indices, frame->transparentIndex >= 0 ? frame->transparentIndex : 0, (size_t)area);
            // Without a transparent colour, the first index past the table serves as one: with 16
            // colours, index 16 marks the rows that never arrive. A full table of 256 has no spare
            // index, so its missing rows keep index 0.
            if (frame->transparentIndex < 0 && frame->colorCount < 256) {
                frame->transparentIndex = frame->colorCount;
                std::memset(frame->indices, frame->transparentIndex, (size_t)area);
            }
            indexBytes += area;
            // Counted before its rows are read, so a frame cut short is kept.
            ++m_count;
            more = readRows(gif, frame, desc.Interlace);
            break;
        }
        case TERMINATE_RECORD_TYPE:
        default:
            more = false;
            break;
        }
    }
    DGifCloseFile(gif, &error);
    return m_count > 0;
}

bool SglGifReader::framePixel(const SglGifFrame& frame, int x, int y, SglPMColor* color) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height || !frame.rect.contains(x, y))
        return false;
    // Indices are stored relative to the frame: with a 20-wide rect at (10, 5), screen pixel (12,
    // 7) is entry 2 * 20 + 2 = 42.
    int index = frame.indices[(size_t)(y - frame.rect.fTop) * frame.rect.width() + (x - frame.rect.fLeft)];
    if (index == frame.transparentIndex)
        return false;
    *color = frame.colors[index];
    return true;
}
