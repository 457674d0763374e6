/*
 * Ties the lifetime of a header record to the response that carries it.
 */
#include "network/Bridge/ResourceLoader/UrlResponseInfo.h"

#include "network/Bridge/ResourceLoader/UrlResponseHeaderInfo.h"

namespace WebCore {

UrlResponseInfo::~UrlResponseInfo()
{
    delete m_headerInfo;
}

void UrlResponseInfo::setHeaderInfo(UrlResponseHeaderInfo* info)
{
    // A later record is not taken over and stays with the caller.
    if (m_headerInfo)
        return;
    m_headerInfo = info;
}

} // namespace WebCore
