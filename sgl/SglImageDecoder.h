// Image decoders: PNG (libpng), JPEG (libjpeg), GIF (giflib), BMP and WBMP, each reading the
// encoded bytes from a stream and taking its memory through the library's memory procs.
#pragma once

#include "sgl/SglBitmap.h"
#include "sgl/SglStream.h"

#include <cstdint>

// Gives a bitmap its pixel store. The default allocator takes the memory at once; others may
// give a store that decodes only when its pixels are locked.
class SglBitmapAllocator : public SglRefCnt {
public:
    virtual bool allocPixelRef(SglBitmap*, SglColorTable*) = 0;
};

class SglImageDecoder {
public:
    enum Format { kUnknown_Format,
        kBMP_Format,
        kGIF_Format,
        kJPEG_Format,
        kPNG_Format,
        kWBMP_Format };
    enum Mode {
        kDecodeBounds_Mode, // only the configuration and size are set
        kDecodePixels_Mode
    };
    // Asked before a decoder takes the pixels of an image; false refuses them.
    typedef bool (*MemoryGate)(Format, uint64_t bytes);

    SglImageDecoder() = default;
    SglImageDecoder(const SglImageDecoder&) = delete;
    SglImageDecoder& operator=(const SglImageDecoder&) = delete;
    virtual ~SglImageDecoder();

    // The format of encoded bytes by their signature.
    static Format DetectFormat(const void* data, size_t length);
    // A new decoder for the stream's bytes (the stream is rewound), null when none fits.
    static SglImageDecoder* Factory(SglStream*);
    // Decodes a whole image held in memory; false when nothing could be decoded.
    static bool DecodeMemory(const void* data, size_t length, SglBitmap*, SglBitmap::Config preferred = SglBitmap::kNo_Config,
        Mode = kDecodePixels_Mode, Format* format = nullptr);
    static void SetMemoryGate(MemoryGate);

    virtual Format getFormat() const = 0;
    // Decodes into bitmap (replaced only on success). preferred kNo_Config lets the decoder
    // choose. Damaged data decodes as far as it goes: the pixels not reached stay transparent.
    bool decode(SglStream*, SglBitmap*, SglBitmap::Config preferred, Mode);

    // Every sample-size-th pixel and row is kept: the bitmap is (size / sample) at least 1.
    int getSampleSize() const { return m_sampleSize; }
    void setSampleSize(int sampleSize) { m_sampleSize = sampleSize < 1 ? 1 : sampleSize; }
    void setAllocator(SglBitmapAllocator*);
    SglBitmapAllocator* getAllocator() const { return m_allocator; }
    // Asks a running decode to stop early (it then fails).
    void cancelDecode() { m_shouldCancelDecode = true; }

    static int SampledSize(int fullSize, int sampleSize);

protected:
    virtual bool onDecode(SglStream*, SglBitmap*, SglBitmap::Config preferred, Mode) = 0;
    bool shouldCancelDecode() const { return m_shouldCancelDecode; }
    // Gives the configured bitmap its pixels through the allocator (or the memory procs).
    bool allocPixels(SglBitmap*, SglColorTable* = nullptr) const;
    static bool memoryGateAllows(Format, uint64_t bytes);

private:
    int m_sampleSize { 1 };
    SglBitmapAllocator* m_allocator { nullptr };
    bool m_shouldCancelDecode { false };
};

// Pixels taken from the memory procs at once, freed with the procs that gave them.
class SglDecoderPixelRef : public SglPixelRef {
public:
    // A store for the bitmap's shape; null when memory is short or the size does not fit.
    static SglDecoderPixelRef* Create(const SglBitmap&, SglColorTable*);
    // Gives the configured bitmap a new store, locked; false when there is none.
    static bool AllocPixels(SglBitmap*, SglColorTable*);
    ~SglDecoderPixelRef() override;

protected:
    void* onLockPixels(SglColorTable**) override;

private:
    SglDecoderPixelRef(void* storage, void (*freeProc)(void*), SglColorTable*);
    void* m_storage;
    void (*m_free)(void*);
    SglColorTable* m_colorTable;
};

// A store that decodes its stream when its pixels are locked, keeps them until purged and
// decodes again when next locked.
class SglImageRef : public SglPixelRef {
public:
    SglImageRef(SglStream*, SglBitmap::Config, int sampleSize);
    ~SglImageRef() override;
    // Frees the decoded pixels while nobody holds them locked.
    void purge();
    bool hasDecodedPixels() const { return !m_bitmap.isNull(); }
    int decodeCount() const { return m_decodeCount; }

protected:
    void* onLockPixels(SglColorTable**) override;
    void onUnlockPixels() override;

private:
    SglStream* m_stream;
    SglBitmap::Config m_config;
    int m_sampleSize;
    SglBitmap m_bitmap;
    int m_decodeCount { 0 };
};
