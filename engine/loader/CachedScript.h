/*
 * Declares the cached form of a script, which takes its charset when it is made and has room for
 * the text decoded from its bytes.
 */
#pragma once

#include "engine/loader/CachedResource.h"

namespace WebCore {

// A script resource, decoded to text.
class CachedScript : public CachedResource {
public:
    CachedScript(const String& url, const String& charset, int32_t instance)
        : CachedResource(url, Script, instance)
    {
        m_encoding = charset;
    }

    const String& script();
    void data(PassRefPtr<SharedBuffer>, bool allDataReceived) override;
    void destroyDecodedData() override;

private:
    String m_script;
    // Needed beside m_script, since an empty string may also be the text of an empty script.
    bool m_decoded { false };
};

} // namespace WebCore
