#pragma once

#include "network/Bridge/ResourceLoader/UrlLoader.h"

namespace WebCore {

class WebKitLoader;

// The loader of everything the request manager fetches or the transaction manager answers.
class HttpLoader : public UrlLoader {
public:
    static PassRefPtr<HttpLoader> create(ContentDispatcher*, WebKitLoader*);

private:
    HttpLoader(ContentDispatcher*, WebKitLoader*);
    PassRefPtr<BaseTransaction> createTransaction(UrlRequestInfo*) override;

    WebKitLoader* m_webKitLoader;
};

} // namespace WebCore
