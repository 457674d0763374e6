/*
 * Bundles a shared buffer with its description; the values are set on construction and afterwards
 * read through the accessors. Copies refer to the same buffer.
 */
#pragma once

#include "engine/platform/KURL.h"
#include "engine/platform/SharedBuffer.h"
#include "engine/wtf/RefPtr.h"

namespace WebCore {

// Content given with a load instead of fetched: bytes, their type and charset.
class SubstituteData {
public:
    SubstituteData() = default;
    SubstituteData(PassRefPtr<SharedBuffer> content, const String& mimeType, const String& textEncoding, const KURL& failingURL = KURL())
        : m_content(content)
        , m_mimeType(mimeType)
        , m_textEncoding(textEncoding)
        , m_failingURL(failingURL)
    {
    }

    // Goes by the presence of a buffer and not by its size: an empty buffer is valid, a
    // default-constructed object is not.
    bool isValid() const { return m_content; }
    SharedBuffer* content() const { return m_content.get(); }
    const String& mimeType() const { return m_mimeType; }
    const String& textEncoding() const { return m_textEncoding; }
    const KURL& failingURL() const { return m_failingURL; }

private:
    RefPtr<SharedBuffer> m_content;
    String m_mimeType;
    String m_textEncoding;
    KURL m_failingURL;
};

} // namespace WebCore
