// Font streams over memory and over port files.
#include "sgl/SglFontStream.h"

#include "sgl/SglOSFile.h"

#include <cstring>

// Base version for streams without random access: it rewinds, then skips offset bytes by reading
// into a null buffer. A skip that ends short means the stream is shorter than offset.
bool SglFontStream::seek(size_t offset)
{
    if (!rewind())
        return false;
    return !offset || read(nullptr, offset) == offset;
}

size_t SglFontMemoryStream::read(void* buffer, size_t size)
{
    // Cannot underflow, as read and seek both keep m_offset within m_length.
    size_t left = m_length - m_offset;
    if (size > left)
        size = left;
    if (buffer && size)
        std::memcpy(buffer, m_data + m_offset, size);
    m_offset += size;
    return size;
}

bool SglFontMemoryStream::seek(size_t offset)
{
    // An offset equal to the length is accepted; the next read then returns 0.
    if (offset > m_length)
        return false;
    m_offset = offset;
    return true;
}

SglFontFileStream::SglFontFileStream(const char* path)
    : m_file(path ? sgl_fopen(path, kRead_SglFILE_Flag) : nullptr)
{
}

SglFontFileStream::~SglFontFileStream()
{
    if (m_file)
        sgl_fclose(m_file);
}

size_t SglFontFileStream::read(void* buffer, size_t size)
{
    if (!m_file || !size)
        return 0;
    return sgl_fread(buffer, size, m_file);
}

bool SglFontFileStream::rewind()
{
    return m_file && sgl_frewind(m_file);
}

size_t SglFontFileStream::getLength()
{
    if (!m_file)
        return 0;
    // The size is asked for once and kept, even when it is 0.
    if (!m_lengthKnown) {
        m_length = sgl_fgetsize(m_file);
        m_lengthKnown = true;
    }
    return m_length;
}
