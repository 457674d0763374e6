/*
 * Empties a request's header map before its members are destroyed.
 */
#include "network/Bridge/ResourceLoader/UrlRequestInfo.h"

namespace WebCore {

UrlRequestInfo::~UrlRequestInfo()
{
    m_headerFields.clear();
}

} // namespace WebCore
