// Web fonts: typefaces over a memory stream of the downloaded bytes.
#include "port/platform/graphics/Sgl/FontCustomPlatformData.h"

#include "engine/platform/SharedBuffer.h"
#include "engine/wtf/RefPtr.h"
#include "sgl/SglFontStream.h"
#include "sgl/SglTypeface.h"

namespace WebCore {

namespace {

    // Reads the bytes of a buffer it keeps alive. The buffer is a private copy: the loader's own
    // buffer may still grow, and growing moves its bytes.
    class SharedBufferFontStream : public SglFontMemoryStream {
    public:
        explicit SharedBufferFontStream(SharedBuffer* buffer)
            : SglFontMemoryStream(buffer->data(), buffer->size())
            , m_buffer(buffer)
        {
        }

    private:
        RefPtr<SharedBuffer> m_buffer;
    };

} // namespace

FontCustomPlatformData::FontCustomPlatformData(SglTypeface* typeface)
    : m_typeface(typeface)
{
}

FontCustomPlatformData::~FontCustomPlatformData()
{
    SglSafeUnref(m_typeface);
}

FontPlatformData FontCustomPlatformData::fontPlatformData(int size, bool bold, bool italic) const
{
    return FontPlatformData(m_typeface, static_cast<float>(size), bold && !m_typeface->isBold(), italic && !m_typeface->isItalic());
}

FontCustomPlatformData* createFontCustomPlatformData(SharedBuffer* buffer)
{
    if (!buffer || !buffer->size())
        return nullptr;
    RefPtr<SharedBuffer> copy = buffer->copy();
    SharedBufferFontStream* stream = new SharedBufferFontStream(copy.get());
    SglTypeface* typeface = SglTypeface::CreateFromStream(stream);
    stream->unref();
    return typeface ? new FontCustomPlatformData(typeface) : nullptr;
}

} // namespace WebCore
