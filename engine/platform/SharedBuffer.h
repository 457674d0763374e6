#pragma once

#include "engine/wtf/PassRefPtr.h"
#include "engine/wtf/RefCounted.h"
#include "engine/wtf/Vector.h"

namespace WebCore {

// Bytes shared between loaders, the cache and decoders.
class SharedBuffer : public RefCounted<SharedBuffer> {
public:
    static PassRefPtr<SharedBuffer> create();
    static PassRefPtr<SharedBuffer> create(const char* data, size_t length);

    const char* data() const { return m_buffer.data(); }
    unsigned size() const { return static_cast<unsigned>(m_buffer.size()); }
    bool isEmpty() const { return m_buffer.empty(); }
    void append(const char* data, size_t length) { m_buffer.insert(m_buffer.end(), data, data + length); }
    void clear();
    PassRefPtr<SharedBuffer> copy() const { return create(data(), size()); }
    const WTF::Vector<char>& buffer() const { return m_buffer; }

private:
    SharedBuffer() = default;
    WTF::Vector<char> m_buffer;
};

} // namespace WebCore
