#include "engine/platform/graphics/ImageSource.h"

#include "engine/platform/SharedBuffer.h"
#include "engine/wtf/FastMalloc.h"
#include "memory/Allocator.h"
#include "platform/QVBalImageGuard.h"
#include "platform/QVBalMemory.h"
#include "port/platform/graphics/Sgl/BitmapAllocatorSgl.h"
#include "port/platform/graphics/Sgl/SglImageSourceRec.h"
#include "port/platform/graphics/Sgl/SharedBufferStream.h"
#include "sgl/SglImageDecoder.h"
#include "sgl/SglMemory.h"
#include "sgl/SglMovie.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace WebCore {

// Decoded bitmaps are kept within this by the sample size.
static const uint64_t s_maxDecodedBytes = 0x300000;
// The memory-state bit for an image the memory could not hold.
static const int32_t s_imageTooLargeState = 16;

// What a decoder takes while it reads an image (libpng's structures and its zlib stream, the
// row buffers, GIF frames) is charged to the control whose instance is current; outside a
// control it comes from the platform heap. Each block records where it came from, so that it
// goes back there whatever is current when it is freed.
namespace {

    struct alignas(alignof(std::max_align_t)) DecoderBlock {
        bool charged;
    };

    bool chargeToControl() { return WMM::Allocator::exists() && WTF::currentAllocatorInstance() > 0; }

    void* decoderAlloc(size_t n)
    {
        if (n > SIZE_MAX - sizeof(DecoderBlock))
            return nullptr;
        bool charged = chargeToControl();
        size_t total = sizeof(DecoderBlock) + n;
        auto* block = static_cast<DecoderBlock*>(charged ? WTF::tryFastMalloc(total) : QVBalMemAlloc(total));
        if (!block)
            return nullptr;
        block->charged = charged;
        return block + 1;
    }

    void* decoderRealloc(void* pointer, size_t n)
    {
        if (!pointer)
            return decoderAlloc(n);
        if (n > SIZE_MAX - sizeof(DecoderBlock))
            return nullptr;
        DecoderBlock* block = static_cast<DecoderBlock*>(pointer) - 1;
        bool charged = block->charged;
        size_t total = sizeof(DecoderBlock) + n;
        auto* resized = static_cast<DecoderBlock*>(charged ? WTF::tryFastRealloc(block, total) : QVBalMemRealloc(block, total));
        return resized ? resized + 1 : nullptr;
    }

    void decoderFree(void* pointer)
    {
        if (!pointer)
            return;
        DecoderBlock* block = static_cast<DecoderBlock*>(pointer) - 1;
        if (block->charged)
            WTF::fastFree(block);
        else
            QVBalMemFree(block);
    }

} // namespace

static bool jpegPixelsAllowed(SglImageDecoder::Format, uint64_t bytes)
{
    return isMemoryAvalaibleForDecodingBounds(QVBAL_IMAGE_JPEG, static_cast<unsigned>(std::min<uint64_t>(bytes, UINT_MAX)));
}

// The 2D library's decoders take their memory through the engine's allocator and ask the
// memory gate before they take the pixels of a JPEG.
static void installDecoderHooks()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    static const SglMemoryProcs procs = { decoderAlloc, decoderRealloc, decoderFree };
    SglSetMemoryProcs(&procs);
    SglImageDecoder::SetMemoryGate(jpegPixelsAllowed);
}

// Whether an animated GIF of n frames of the given area is played; otherwise only its first
// frame is shown.
static bool animationAllowed(int frames, uint64_t area)
{
    return (frames <= 30 && area <= 2500) || (frames <= 20 && area <= 22500) || (frames <= 15 && area <= 40000)
        || (frames <= 5 && area <= 90000);
}

// Halves the bitmap's sides until its bytes are within the limit; the factor used.
static int computeSampleSize(const SglBitmap& bitmap)
{
    uint64_t bytes = bitmap.getSize64();
    int sampleSize = 1;
    while (bytes > s_maxDecodedBytes && sampleSize < (1 << 16)) {
        bytes /= 4;
        sampleSize *= 2;
    }
    return sampleSize;
}

void SglImageSourceRec::releaseDecodedPixels()
{
    if (auto imageRef = dynamic_cast<SglImageRef*>(m_bitmap.pixelRef()))
        imageRef->purge();
}

ImageSource::ImageSource() { installDecoderHooks(); }

ImageSource::~ImageSource() { clear(); }

void ImageSource::clear()
{
    SglSafeUnref(m_decodedRecord);
    m_decodedRecord = nullptr;
    SglSafeUnref(m_movie);
    m_movie = nullptr;
    m_movieMade = false;
    m_frameCount = 0;
    m_data = nullptr;
}

void ImageSource::setURL(const String& url)
{
    if (url.startsWith("data:", false))
        return;
    m_url = url;
}

IntSize ImageSource::size() const
{
    if (!m_decodedRecord)
        return IntSize();
    return IntSize(m_decodedRecord->fullWidth(), m_decodedRecord->fullHeight());
}

IntSize ImageSource::frameSizeAtIndex(size_t) const { return size(); }

size_t ImageSource::frameCount() const { return m_decodedRecord ? static_cast<size_t>(m_frameCount) : 0; }

bool ImageSource::makeMovie(SharedBuffer* data, int width, int height)
{
    m_movieMade = true;
    m_movie = SglMovie::DecodeMemory(data->data(), data->size());
    if (!m_movie || !m_movie->frameCount() || !m_movie->showFrame(0)) {
        SglSafeUnref(m_movie);
        m_movie = nullptr;
        return false;
    }
    m_frameCount = m_movie->frameCount();
    m_decodedRecord = new SglImageSourceRec(m_movie->bitmap(), width, height, computeSampleSize(m_movie->bitmap()));
    m_decodedRecord->setDecoded();
    return true;
}

bool ImageSource::makeStillRecord(SharedBuffer* data)
{
    SglMemoryStream stream(data->data(), data->size());
    SglImageDecoder* decoder = SglImageDecoder::Factory(&stream);
    if (!decoder)
        return false;
    SglBitmap bounds;
    if (!decoder->decode(&stream, &bounds, SglBitmap::kNo_Config, SglImageDecoder::kDecodeBounds_Mode)) {
        delete decoder;
        return false;
    }
    int fullWidth = bounds.width(), fullHeight = bounds.height();
    int sampleSize = computeSampleSize(bounds);
    if (sampleSize > 1) {
        decoder->setSampleSize(sampleSize);
        stream.rewind();
        decoder->decode(&stream, &bounds, SglBitmap::kNo_Config, SglImageDecoder::kDecodeBounds_Mode);
    }
    delete decoder;
    m_frameCount = 1;
    m_decodedRecord = new SglImageSourceRec(bounds, fullWidth, fullHeight, sampleSize);
    return true;
}

void ImageSource::setUpPixels(SharedBuffer* data)
{
    m_decodedRecord->setDecoded();
    SglBitmap& bitmap = m_decodedRecord->bitmap();
    SharedBufferStream* stream = new SharedBufferStream(data);
    BitmapAllocatorSgl* allocator = new BitmapAllocatorSgl(stream, m_decodedRecord->sampleSize());
    stream->unref();
    allocator->allocPixelRef(&bitmap, nullptr);
    allocator->unref();
    if (bitmap.pixelRef() && !m_url.isEmpty())
        bitmap.pixelRef()->setURI(m_url.utf8String().c_str());
}

void ImageSource::setData(SharedBuffer* data, bool allDataReceived)
{
    if (!data || !data->size())
        return;
    int width = 0, height = 0, loops = 1, frames = 1, type = 0;
    int estimate = QVBalProbeImageHeader(reinterpret_cast<const unsigned char*>(data->data()), static_cast<int>(std::min<unsigned>(data->size(), INT_MAX)), &width,
        &height, &loops, &frames, &type);
    // Nothing to decode yet (too little data, or data of no known kind).
    if (estimate <= 0)
        return;
    m_imageType = type;
    if (!isMemoryAvalaibleForDecodingBounds(type, static_cast<unsigned>(estimate))) {
        WMM::Allocator::setMemoryState(s_imageTooLargeState);
        return;
    }
    m_data = data;
    if (!m_decodedRecord) {
        m_repetitionCount = loops;
        bool animated = type == QVBAL_IMAGE_ANIMATED_GIF && frames > 1 && animationAllowed(frames, static_cast<uint64_t>(width) * height);
        if (animated) {
            // Every frame is decoded at once, so the movie waits for the whole file.
            if (!allDataReceived || m_movieMade || !makeMovie(data, width, height))
                return;
        } else if (!makeStillRecord(data)) {
            return;
        }
    }
    if (allDataReceived && !m_decodedRecord->decoded())
        setUpPixels(data);
}

NativeFrameRecord ImageSource::createFrameAtIndex(size_t index)
{
    if (!m_decodedRecord)
        return nullptr;
    if (m_frameCount < 2 || !m_movie) {
        m_decodedRecord->ref();
        return m_decodedRecord;
    }
    if (index >= static_cast<size_t>(m_movie->frameCount()) || !m_movie->showFrame(static_cast<int>(index)))
        return nullptr;
    // Each frame gets pixels of its own: the movie's screen changes with the next frame.
    const SglBitmap& screen = m_movie->bitmap();
    SglBitmap frame;
    frame.setConfig(SglBitmap::kARGB_8888_Config, screen.width(), screen.height());
    if (!SglDecoderPixelRef::AllocPixels(&frame, nullptr))
        return nullptr;
    std::memcpy(frame.getPixels(), screen.getPixels(), screen.getSize());
    auto record = new SglImageSourceRec(frame, m_decodedRecord->fullWidth(), m_decodedRecord->fullHeight(), 1);
    record->setDecoded();
    return record;
}

void ImageSource::releaseFrame(NativeFrameRecord record) { SglSafeUnref(record); }

float ImageSource::frameDurationAtIndex(size_t index)
{
    if (!m_movie)
        return 0.1f;
    return std::max(0.1f, m_movie->frameDelay(static_cast<int>(index)) * 0.001f);
}

bool ImageSource::frameHasAlphaAtIndex(size_t)
{
    if (!m_decodedRecord)
        return true;
    const SglBitmap& bitmap = m_decodedRecord->bitmap();
    if (bitmap.config() == SglBitmap::kRGB_565_Config)
        return false;
    if (m_decodedRecord->decoded())
        return !bitmap.isOpaque();
    return true;
}

bool ImageSource::frameIsCompleteAtIndex(size_t) { return m_decodedRecord && m_decodedRecord->decoded(); }

void ImageSource::adoptBitmap(const SglBitmap& bitmap)
{
    clear();
    m_frameCount = 1;
    m_decodedRecord = new SglImageSourceRec(bitmap, bitmap.width(), bitmap.height(), 1);
    m_decodedRecord->setDecoded();
}

} // namespace WebCore
