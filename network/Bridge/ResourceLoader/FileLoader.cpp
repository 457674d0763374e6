/*
 * Gives the common UrlLoader its file variant: createTransaction answers each request with a new
 * FileTransaction that has this loader as its observer.
 */
#include "network/Bridge/ResourceLoader/FileLoader.h"

#include "network/Bridge/ResourceLoader/FileTransaction.h"

namespace WebCore {

FileLoader::FileLoader(ContentDispatcher* dispatcher)
    : UrlLoader(dispatcher)
{
}

PassRefPtr<FileLoader> FileLoader::create(ContentDispatcher* dispatcher) { return adoptRef(new FileLoader(dispatcher)); }

PassRefPtr<BaseTransaction> FileLoader::createTransaction(UrlRequestInfo* request) { return FileTransaction::create(this, request); }

} // namespace WebCore
