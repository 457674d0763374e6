#pragma once

#include "engine/loader/CachedResource.h"

namespace WebCore {

// A style sheet resource, decoded to text with its charset (response, @charset or the one the
// link named).
class CachedCSSStyleSheet : public CachedResource {
public:
    CachedCSSStyleSheet(const String& url, const String& charset, int32_t instance)
        : CachedResource(url, CSSStyleSheet, instance)
    {
        m_encoding = charset;
    }

    const String& sheetText() const { return m_sheet; }
    void data(PassRefPtr<SharedBuffer>, bool allDataReceived) override;
    void destroyDecodedData() override;

private:
    String m_sheet;
};

} // namespace WebCore
