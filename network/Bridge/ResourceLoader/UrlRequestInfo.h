#pragma once

#include "engine/platform/network/FormData.h"
#include "engine/platform/network/HTTPHeaderMap.h"
#include "engine/wtf/CString.h"
#include "engine/wtf/RefPtr.h"
#include "memory/CObjectBase.h"

#include <cstdint>

namespace WebCore {

class BridgeControl;

// One engine request on its way to a loader: what the bridge copied from the engine's resource
// request, plus the id and the owning control the dispatcher gives it.
class UrlRequestInfo : public WMM::CObjectBase {
public:
    enum Method : uint8_t { Get = 0,
        Post = 1 };

    UrlRequestInfo() = default;
    virtual ~UrlRequestInfo();

    const char* mainDocumentURL() const { return m_mainDocumentURL.data(); }
    void setMainDocumentURL(const char* url) { m_mainDocumentURL = CString(url); }
    const char* url() const { return m_url.data(); }
    void setURL(const char* url) { m_url = CString(url); }
    const String& flattenedFormData() const { return m_flattenedFormData; }
    void setFlattenedFormData(const String& body) { m_flattenedFormData = body; }
    FormData* formData() const { return m_formData.get(); }
    void setFormData(FormData* body) { m_formData = body; }

    HTTPHeaderMap m_headerFields;
    int32_t m_requestId { -1 };
    uint8_t m_method { Get };
    uint8_t m_cacheMode { 0 };
    uint8_t m_mainResource { 0 };
    int32_t m_priority { -1 };
    BridgeControl* m_owningControl { nullptr };
    uint8_t m_sniffAllowed { 0 };

private:
    CString m_mainDocumentURL;
    CString m_url;
    String m_flattenedFormData;
    RefPtr<FormData> m_formData;
};

} // namespace WebCore
