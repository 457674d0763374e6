// Memory stream.
#include "sgl/SglStream.h"

#include <cstring>

void SglMemoryStream::setMemory(const void* data, size_t length)
{
    // The bytes stay with the caller.
    m_data = static_cast<const unsigned char*>(data);
    // Null data forces length zero, so read() finds nothing to copy.
    m_length = data ? length : 0;
    m_offset = 0;
}

size_t SglMemoryStream::read(void* buffer, size_t size)
{
    // Cannot wrap, as m_offset stays within m_length; with 3 bytes left, asking for 8 moves 3.
    size_t available = m_length - m_offset;
    if (size > available)
        size = available;
    if (buffer && size)
        std::memcpy(buffer, m_data + m_offset, size);
    m_offset += size;
    return size;
}

bool SglMemoryStream::rewind()
{
    m_offset = 0;
    return true;
}
