#pragma once

#include "memory/CObjectBase.h"

#include <cstdint>
#include <memory>

namespace WebCore {

class UrlRequestInfo;
class UrlResponseHeaderInfo;

// One body chunk on its way to a listener, with the header record of its response. The data
// belongs to the request manager and is valid only during the delivering call.
class UrlResponseInfo : public WMM::CObjectBase {
public:
    UrlResponseInfo() = default;
    virtual ~UrlResponseInfo();

    const unsigned char* data() const { return m_data; }
    int32_t dataLength() const { return m_dataLength; }
    UrlResponseHeaderInfo* headerInfo() const { return m_headerInfo; }
    // Installs the header record once; the response owns it from then on.
    void setHeaderInfo(UrlResponseHeaderInfo*);

    const unsigned char* m_data { nullptr };
    int32_t m_dataLength { 0 };
    UrlRequestInfo* m_request { nullptr };
    int32_t m_requestManagerId { 0 };

private:
    UrlResponseHeaderInfo* m_headerInfo { nullptr };
};

} // namespace WebCore
