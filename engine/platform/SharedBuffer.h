#pragma once

#include "engine/wtf/PassRefPtr.h"
#include "engine/wtf/RefCounted.h"
#include "engine/wtf/String.h"
#include "engine/wtf/Vector.h"

namespace WebCore {

// Bytes shared between loaders, the cache and decoders. They sit either in the buffer's own
// vector or in an adopted block taken over without a copy, never in both.
class SharedBuffer : public RefCounted<SharedBuffer> {
public:
    static PassRefPtr<SharedBuffer> create();
    static PassRefPtr<SharedBuffer> create(const char* data, size_t length);
    // With adopt set, takes over `data` (a block of the memory manager, WMM::Allocator), which
    // the buffer frees; otherwise copies it.
    static PassRefPtr<SharedBuffer> create(char* data, int size, bool adopt);
    // Takes the vector's contents by swapping; the vector is left empty.
    static PassRefPtr<SharedBuffer> adoptVector(WTF::Vector<char>&);
    // No file is read into a buffer on the handset: always null.
    static PassRefPtr<SharedBuffer> createWithContentsOfFile(const String& filePath);
    ~SharedBuffer();

    const char* data() const { return m_adoptedBuffer ? m_adoptedBuffer : m_buffer.data(); }
    unsigned size() const { return m_adoptedBuffer ? static_cast<unsigned>(m_adoptedSize) : static_cast<unsigned>(m_buffer.size()); }
    bool isEmpty() const { return !size(); }
    bool hasAdoptedBuffer() const { return m_adoptedBuffer; }
    // Appends; an adopted block is first moved into the vector, so nothing is lost.
    void append(const char* data, size_t length);
    // Frees the adopted block and empties the vector.
    void clear();
    PassRefPtr<SharedBuffer> copy() const { return create(data(), size()); }
    // The bytes as a vector (an adopted block moves into it first).
    const WTF::Vector<char>& buffer() const;

private:
    SharedBuffer() = default;
    void moveAdoptedIntoVector();

    WTF::Vector<char> m_buffer;
    char* m_adoptedBuffer { nullptr };
    int m_adoptedSize { 0 };
};

} // namespace WebCore
