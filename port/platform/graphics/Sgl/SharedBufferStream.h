#pragma once

#include "engine/platform/SharedBuffer.h"
#include "engine/wtf/RefPtr.h"
#include "sgl/SglStream.h"

namespace WebCore {

// Reads a shared buffer's bytes in place and keeps the buffer alive while it lives.
class SharedBufferStream : public SglMemoryStream {
public:
    explicit SharedBufferStream(SharedBuffer* buffer)
        : SglMemoryStream(buffer ? buffer->data() : nullptr, buffer ? buffer->size() : 0)
        , m_buffer(buffer)
    {
    }

private:
    RefPtr<SharedBuffer> m_buffer;
};

} // namespace WebCore
