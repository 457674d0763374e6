#include "engine/platform/SharedBuffer.h"

#include "engine/wtf/RefPtr.h"

namespace WebCore {

PassRefPtr<SharedBuffer> SharedBuffer::create() { return adoptRef(new SharedBuffer); }

PassRefPtr<SharedBuffer> SharedBuffer::create(const char* data, size_t length)
{
    RefPtr<SharedBuffer> buffer = adoptRef(new SharedBuffer);
    buffer->append(data, length);
    return buffer.release();
}

void SharedBuffer::clear()
{
    m_buffer.clear();
    m_buffer.shrink_to_fit();
}

} // namespace WebCore
