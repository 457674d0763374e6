/*
 * Gives the common UrlLoader its HTTP variant, creating one HttpTransaction per request with this
 * loader as observer.
 */
#include "network/Bridge/ResourceLoader/HttpLoader.h"

#include "network/Bridge/ResourceLoader/HttpTransaction.h"

namespace WebCore {

HttpLoader::HttpLoader(ContentDispatcher* dispatcher, WebKitLoader* loader)
    : UrlLoader(dispatcher)
    , m_webKitLoader(loader)
{
}

PassRefPtr<HttpLoader> HttpLoader::create(ContentDispatcher* dispatcher, WebKitLoader* loader)
{
    return adoptRef(new HttpLoader(dispatcher, loader));
}

PassRefPtr<BaseTransaction> HttpLoader::createTransaction(UrlRequestInfo* request)
{
    return HttpTransaction::create(this, request);
}

} // namespace WebCore
