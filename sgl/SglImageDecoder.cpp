// Decoder choice, sample sizes, the pixel memory gate and the decoders' pixel stores.
#include "sgl/SglImageDecoder.h"

#include "sgl/SglImageDecoderPriv.h"
#include "sgl/SglMemory.h"

#include <cstring>

// One gate for all decoders; while it is null every request is allowed.
static SglImageDecoder::MemoryGate s_memoryGate = nullptr;

SglImageDecoder::~SglImageDecoder() { SglSafeUnref(m_allocator); }

void SglImageDecoder::SetMemoryGate(MemoryGate gate) { s_memoryGate = gate; }

bool SglImageDecoder::memoryGateAllows(Format format, uint64_t bytes) { return !s_memoryGate || s_memoryGate(format, bytes); }

void SglImageDecoder::setAllocator(SglBitmapAllocator* allocator) { SglRefCntSet(m_allocator, allocator); }

// Rounds down but never loses an image: 100 sampled by 3 gives 33, and 3 sampled by 8 gives 1.
// Only an empty full size gives 0.
int SglImageDecoder::SampledSize(int fullSize, int sampleSize)
{
    if (fullSize <= 0)
        return 0;
    int size = fullSize / (sampleSize < 1 ? 1 : sampleSize);
    return size < 1 ? 1 : size;
}

// A WBMP starts with type 0, a zero fixed header and two multi-byte sizes.
static bool looksLikeWBMP(const unsigned char* p, size_t length)
{
    // The mask leaves bits 5 and 6 of the fixed header free and requires the others to be zero.
    if (length < 4 || p[0] || (p[1] & 0x9F))
        return false;
    size_t position = 2;
    for (int field = 0; field < 2; ++field) {
        int bytes = 0;
        // A set high bit means another byte follows, so a size of 200 is written 0x81 0x48. At
        // most three such bytes may precede the last one, and both sizes must end within the data.
        while (position < length && (p[position] & 0x80) && bytes < 4) {
            ++position;
            ++bytes;
        }
        if (position >= length || bytes >= 4)
            return false;
        ++position;
    }
    return true;
}

SglImageDecoder::Format SglImageDecoder::DetectFormat(const void* data, size_t length)
{
    static const unsigned char kPng[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' };
    const unsigned char* p = static_cast<const unsigned char*>(data);
    if (!p)
        return kUnknown_Format;
    if (length >= 8 && !std::memcmp(p, kPng, 8))
        return kPNG_Format;
    if (length >= 3 && p[0] == 0xFF && p[1] == 0xD8 && p[2] == 0xFF)
        return kJPEG_Format;
    if (length >= 6 && (!std::memcmp(p, "GIF87a", 6) || !std::memcmp(p, "GIF89a", 6)))
        return kGIF_Format;
    if (length >= 18 && p[0] == 'B' && p[1] == 'M')
        return kBMP_Format;
    // Tried last because WBMP has no real signature, only a few bits that must be zero.
    if (looksLikeWBMP(p, length))
        return kWBMP_Format;
    return kUnknown_Format;
}

SglImageDecoder* SglImageDecoder::Factory(SglStream* stream)
{
    unsigned char header[32];
    if (!stream || !stream->rewind())
        return nullptr;
    // 32 bytes are enough for every test in DetectFormat; the longest, for WBMP, looks at no more
    // than 10.
    size_t length = stream->read(header, sizeof(header));
    // The decoder must find the stream at its start again.
    stream->rewind();
    switch (DetectFormat(header, length)) {
    case kPNG_Format:
        return SglCreatePNGDecoder();
    case kJPEG_Format:
        return SglCreateJPEGDecoder();
    case kGIF_Format:
        return SglCreateGIFDecoder();
    case kBMP_Format:
        return SglCreateBMPDecoder();
    case kWBMP_Format:
        return SglCreateWBMPDecoder();
    default:
        return nullptr;
    }
}

bool SglImageDecoder::DecodeMemory(const void* data, size_t length, SglBitmap* bitmap, SglBitmap::Config preferred, Mode mode,
    Format* format)
{
    SglMemoryStream stream(data, length);
    SglImageDecoder* decoder = Factory(&stream);
    // Set before decoding, so the caller learns the format even when the decode then fails.
    if (format)
        *format = decoder ? decoder->getFormat() : kUnknown_Format;
    if (!decoder)
        return false;
    bool decoded = decoder->decode(&stream, bitmap, preferred, mode);
    delete decoder;
    return decoded;
}

bool SglImageDecoder::decode(SglStream* stream, SglBitmap* bitmap, SglBitmap::Config preferred, Mode mode)
{
    if (!stream || !bitmap)
        return false;
    // Clears a cancel left from an earlier decode; a cancelDecode call made before this point
    // therefore has no effect.
    m_shouldCancelDecode = false;
    // Decoding goes into a local bitmap that is swapped in only on success, so a failure leaves
    // the caller's bitmap untouched.
    SglBitmap result;
    if (!onDecode(stream, &result, preferred, mode))
        return false;
    bitmap->swap(result);
    return true;
}

bool SglImageDecoder::allocPixels(SglBitmap* bitmap, SglColorTable* colorTable) const
{
    if (m_allocator)
        return m_allocator->allocPixelRef(bitmap, colorTable);
    return SglDecoderPixelRef::AllocPixels(bitmap, colorTable);
}

SglStreamBytes::SglStreamBytes(SglStream* stream)
{
    // Bytes already in memory are used in place, so they stay valid only as long as the stream's
    // memory does.
    if (const void* base = stream->getMemoryBase()) {
        m_length = stream->getLength();
        m_data = m_length ? static_cast<const unsigned char*>(base) : nullptr;
        return;
    }
    size_t capacity = 0;
    stream->rewind();
    for (;;) {
        // The block grows before it is full at a read, since a read of 0 bytes would look like the
        // end of the stream. A 10000-byte stream goes through 4096, 8192 and 16384.
        if (m_length == capacity) {
            size_t grown = capacity ? capacity * 2 : 4096;
            auto bigger = static_cast<unsigned char*>(sgl_realloc(m_owned, grown));
            // On failure the old block is still in m_owned for the destructor to free, and data()
            // stays null, so partial input is never handed out.
            if (!bigger) {
                m_length = 0;
                return;
            }
            m_owned = bigger;
            capacity = grown;
        }
        size_t got = stream->read(m_owned + m_length, capacity - m_length);
        if (!got)
            break;
        m_length += got;
    }
    m_data = m_length ? m_owned : nullptr;
}

SglStreamBytes::~SglStreamBytes() { sgl_free(m_owned); }

SglDecoderPixelRef* SglDecoderPixelRef::Create(const SglBitmap& bitmap, SglColorTable* colorTable)
{
    uint64_t size = bitmap.getSize64();
    // Sizes above INT32_MAX are refused before the 64-bit value is narrowed for the allocation.
    if (bitmap.config() == SglBitmap::kNo_Config || bitmap.empty() || size > (uint64_t)INT32_MAX)
        return nullptr;
    const SglMemoryProcs& procs = SglGetMemoryProcs();
    void* storage = procs.alloc((size_t)size);
    if (!storage)
        return nullptr;
    // Zeroed so that pixels a damaged image never reaches are transparent.
    std::memset(storage, 0, (size_t)size);
    // The matching free procedure is kept with the storage, so the block goes back to the procs
    // that gave it even if others are installed later.
    return new SglDecoderPixelRef(storage, procs.free, colorTable);
}

bool SglDecoderPixelRef::AllocPixels(SglBitmap* bitmap, SglColorTable* colorTable)
{
    SglDecoderPixelRef* ref = Create(*bitmap, colorTable);
    if (!ref)
        return false;
    bitmap->setPixelRef(ref);
    // Gives up the reference from creation, leaving the store to the bitmap.
    ref->unref();
    // The lock is left on, so callers can write pixels straight away.
    bitmap->lockPixels();
    return bitmap->getPixels();
}

SglDecoderPixelRef::SglDecoderPixelRef(void* storage, void (*freeProc)(void*), SglColorTable* colorTable)
    : m_storage(storage)
    , m_free(freeProc)
    , m_colorTable(colorTable)
{
    // The table is shared, so this store holds its own reference until the destructor.
    if (m_colorTable)
        m_colorTable->ref();
}

SglDecoderPixelRef::~SglDecoderPixelRef()
{
    m_free(m_storage);
    SglSafeUnref(m_colorTable);
}

void* SglDecoderPixelRef::onLockPixels(SglColorTable** colorTable)
{
    *colorTable = m_colorTable;
    return m_storage;
}

SglImageRef::SglImageRef(SglStream* stream, SglBitmap::Config config, int sampleSize)
    : m_stream(stream)
    , m_config(config)
    , m_sampleSize(sampleSize)
{
    if (m_stream)
        m_stream->ref();
}

SglImageRef::~SglImageRef()
{
    m_bitmap.reset();
    SglSafeUnref(m_stream);
}

void* SglImageRef::onLockPixels(SglColorTable** colorTable)
{
    // Decodes only when no pixels are held, so repeated locks reuse the first result. If decoding
    // fails m_bitmap stays as it was and the next lock tries again; m_decodeCount counts these
    // attempts as well.
    if (m_bitmap.isNull() && m_stream) {
        SglImageDecoder* decoder = SglImageDecoder::Factory(m_stream);
        if (decoder) {
            decoder->setSampleSize(m_sampleSize);
            decoder->decode(m_stream, &m_bitmap, m_config, SglImageDecoder::kDecodePixels_Mode);
            ++m_decodeCount;
            delete decoder;
        }
    }
    *colorTable = m_bitmap.getColorTable();
    return m_bitmap.getPixels();
}

// Deliberately keeps the pixels, so locking again costs no decode; purge is what frees them.
void SglImageRef::onUnlockPixels() { }

void SglImageRef::purge()
{
    // Pixels handed out by a lock point into m_bitmap, so dropping it while locked would leave
    // them dangling.
    if (!lockCount())
        m_bitmap.reset();
}
