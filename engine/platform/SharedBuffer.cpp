/*
 * Keeps bytes in a vector or in an adopted block and changes from the block to the vector once a
 * caller appends or asks for the vector. The create functions choose the starting form. Since that
 * change frees the block, a pointer obtained from data() must not be kept across append, buffer or
 * clear.
 */
#include "engine/platform/SharedBuffer.h"

#include "engine/wtf/RefPtr.h"
#include "memory/Allocator.h"

namespace WebCore {

PassRefPtr<SharedBuffer> SharedBuffer::create() { return adoptRef(new SharedBuffer); }

PassRefPtr<SharedBuffer> SharedBuffer::create(const char* data, size_t length)
{
    RefPtr<SharedBuffer> buffer = adoptRef(new SharedBuffer);
    buffer->append(data, length);
    return buffer.release();
}

PassRefPtr<SharedBuffer> SharedBuffer::create(char* data, int size, bool adopt)
{
    // A negative size becomes 0 before the cast, which would otherwise turn it into a huge length.
    if (!adopt)
        return create(data, size > 0 ? static_cast<size_t>(size) : 0);
    RefPtr<SharedBuffer> buffer = adoptRef(new SharedBuffer);
    buffer->m_adoptedBuffer = data;
    buffer->m_adoptedSize = data && size > 0 ? size : 0;
    return buffer.release();
}

PassRefPtr<SharedBuffer> SharedBuffer::adoptVector(WTF::Vector<char>& vector)
{
    RefPtr<SharedBuffer> buffer = adoptRef(new SharedBuffer);
    buffer->m_buffer.swap(vector);
    return buffer.release();
}

PassRefPtr<SharedBuffer> SharedBuffer::createWithContentsOfFile(const String&) { return nullptr; }

SharedBuffer::~SharedBuffer() { clear(); }

void SharedBuffer::moveAdoptedIntoVector()
{
    if (!m_adoptedBuffer)
        return;
    // The copy must come before the block is freed; clearing the pointer afterwards makes data()
    // and size() read the vector.
    m_buffer.insert(m_buffer.end(), m_adoptedBuffer, m_adoptedBuffer + m_adoptedSize);
    WMM::Allocator::deallocate(m_adoptedBuffer);
    m_adoptedBuffer = nullptr;
    m_adoptedSize = 0;
}

void SharedBuffer::append(const char* data, size_t length)
{
    // Even an empty append moves an adopted block. The source must not lie in that block, which is
    // freed before the bytes are read.
    moveAdoptedIntoVector();
    if (data && length)
        m_buffer.insert(m_buffer.end(), data, data + length);
}

void SharedBuffer::clear()
{
    if (m_adoptedBuffer)
        WMM::Allocator::deallocate(m_adoptedBuffer);
    m_adoptedBuffer = nullptr;
    m_adoptedSize = 0;
    m_buffer.clear();
    m_buffer.shrink_to_fit();
}

const WTF::Vector<char>& SharedBuffer::buffer() const
{
    // The bytes stay the same for a const caller, though their storage may move.
    const_cast<SharedBuffer*>(this)->moveAdoptedIntoVector();
    return m_buffer;
}

} // namespace WebCore
