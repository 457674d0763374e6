// Font streams: the bytes of a font file or of a downloaded font, read by the font scaler.
#pragma once

#include "sgl/SglTypes.h"

#include <cstddef>

class SglFontStream : public SglRefCnt {
public:
    // Reads up to size bytes into buffer and returns how many were read; with a null buffer
    // skips size bytes and returns how many were skipped.
    virtual size_t read(void* buffer, size_t size) = 0;
    // Goes back to the start; false when the stream cannot.
    virtual bool rewind() = 0;
    // Total length in bytes (0 when unknown or empty).
    virtual size_t getLength() = 0;
    // Goes to offset from the start; false when the stream is shorter or cannot move.
    virtual bool seek(size_t offset);
};

// Bytes in memory. The stream does not copy them: they must outlive it (subclasses that keep
// their owner alive pass their bytes here).
class SglFontMemoryStream : public SglFontStream {
public:
    SglFontMemoryStream(const void* data, size_t length)
        : m_data(static_cast<const uint8_t*>(data))
        , m_length(data ? length : 0)
    {
    }

    size_t read(void* buffer, size_t size) override;
    bool rewind() override
    {
        m_offset = 0;
        return true;
    }
    size_t getLength() override { return m_length; }
    bool seek(size_t offset) override;

private:
    const uint8_t* m_data;
    size_t m_length;
    size_t m_offset { 0 };
};

// A file opened through the library's port file functions (SglOSFile.h).
class SglFontFileStream : public SglFontStream {
public:
    explicit SglFontFileStream(const char* path);
    ~SglFontFileStream() override;

    bool isValid() const { return m_file; }
    size_t read(void* buffer, size_t size) override;
    bool rewind() override;
    size_t getLength() override;

private:
    struct SglFILE* m_file;
    size_t m_length { 0 };
    bool m_lengthKnown { false };
};
