// Streams the decoders read from: a memory stream over encoded bytes held elsewhere.
#pragma once

#include "sgl/SglTypes.h"

#include <cstddef>

class SglStream : public SglRefCnt {
public:
    // Copies up to size bytes into buffer (or skips them when buffer is null); the count moved.
    virtual size_t read(void* buffer, size_t size) = 0;
    virtual bool rewind() = 0;
    // Total length in bytes; 0 when unknown.
    virtual size_t getLength() const { return 0; }
    // The stream's bytes when they sit in memory, else null.
    virtual const void* getMemoryBase() const { return nullptr; }
    size_t skip(size_t size) { return read(nullptr, size); }
};

// Reads bytes in place: nothing is copied, and the memory must outlive the stream.
class SglMemoryStream : public SglStream {
public:
    SglMemoryStream() = default;
    SglMemoryStream(const void* data, size_t length) { setMemory(data, length); }
    void setMemory(const void* data, size_t length);
    size_t read(void* buffer, size_t size) override;
    bool rewind() override;
    size_t getLength() const override { return m_length; }
    const void* getMemoryBase() const override { return m_data; }
    size_t position() const { return m_offset; }

private:
    const unsigned char* m_data { nullptr };
    size_t m_length { 0 };
    size_t m_offset { 0 };
};
