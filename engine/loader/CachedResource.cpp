/*
 * Runs a resource's life from its first load to its deletion. load() takes a loader from the
 * DocLoader, whose callbacks collect bytes until finishLoad passes them to data() or error(), and
 * these tell the clients. Changes in clients and sizes go to the cache while the resource is in
 * it. Several methods can end by deleting the object, so m_starting and m_notifying hold that off
 * while its own code is still running.
 */
#include "engine/loader/CachedResource.h"

#include "engine/loader/Cache.h"
#include "engine/loader/CachedResourceClient.h"
#include "engine/loader/DocLoader.h"
#include "engine/loader/SubresourceLoader.h"
#include "engine/platform/network/HTTPParsers.h"
#include "engine/wtf/CurrentTime.h"

namespace WebCore {

CachedResource::CachedResource(const String& url, Type type, int32_t instance)
    : m_url(url)
    , m_type(type)
    , m_instance(instance)
{
}

CachedResource::~CachedResource()
{
    if (m_loader) {
        // The loader forgets this object first, so that cancelling cannot call back into one being
        // destroyed.
        m_loader->clearClient();
        m_loader->cancel();
    }
}

void CachedResource::addClient(CachedResourceClient* client)
{
    // Taken before the insertion, because the cache moves the bytes from dead to live only for the
    // first client.
    bool hadClients = hasClients();
    m_clients.insert(client);
    if (!hadClients && m_inCache)
        cache()->resourceBecameLive(this);
    didAddClient(client);
}

void CachedResource::didAddClient(CachedResourceClient* client)
{
    // A client that comes after the load hears of it at once.
    if (!m_loading && m_status != Unknown)
        client->notifyFinished(this);
}

// The last client to leave may delete the resource, so the caller must not use it afterwards. An
// unknown client changes nothing, which keeps the bytes from being moved to dead twice.
void CachedResource::removeClient(CachedResourceClient* client)
{
    if (!m_clients.erase(client))
        return;
    if (!hasClients() && m_inCache)
        cache()->resourceBecameDead(this);
    deleteIfPossible();
}

void CachedResource::deleteIfPossible()
{
    if (!m_inCache && canDelete())
        delete this;
}

void CachedResource::setDecodedSize(unsigned size)
{
    // Only the difference is reported, and hasClients() picks the total it belongs to: going from
    // 500 to 200 takes 300 off.
    int delta = static_cast<int>(size) - static_cast<int>(m_decodedSize);
    m_decodedSize = size;
    if (m_inCache)
        cache()->adjustSize(hasClients(), delta);
}

void CachedResource::setEncodedSize(unsigned size)
{
    int delta = static_cast<int>(size) - static_cast<int>(m_encodedSize);
    m_encodedSize = size;
    if (m_inCache)
        cache()->adjustSize(hasClients(), delta);
}

void CachedResource::load(DocLoader* docLoader)
{
    if (m_loading || !docLoader)
        return;
    m_docLoader = docLoader;
    m_loading = true;
    m_status = Pending;
    m_receivedData = SharedBuffer::create();
    docLoader->incrementRequestCount();
    docLoader->loadStarted(this);
    // loadSubresource may fail before it returns. The flag keeps this object alive and in place
    // until load() is done with it.
    m_starting = true;
    m_loader = docLoader->loadSubresource(this, KURL(m_url));
    // If a callback has already ended the load, m_loading is false and finishLoad must not run a
    // second time.
    if (!m_loader && m_loading) {
        // Refused or impossible to start: a failed load.
        m_errorOccurred = true;
        finishLoad();
    }
    m_starting = false;
}

void CachedResource::cancelLoad()
{
    if (!m_loading)
        return;
    // This reference keeps the loader alive for the calls below, once the member is cleared.
    RefPtr<SubresourceLoader> loader = m_loader;
    m_loader = nullptr;
    if (loader) {
        loader->clearClient();
        loader->cancel();
    }
    m_errorOccurred = true;
    m_loading = false;
    m_status = NotCached;
    DocLoader* docLoader = m_docLoader;
    m_docLoader = nullptr;
    m_receivedData = nullptr;
    if (docLoader) {
        docLoader->loadFinished(this);
        docLoader->decrementRequestCount();
    }
    // An incomplete resource must not be found again.
    if (m_inCache)
        cache()->evict(this);
    else
        deleteIfPossible();
}

void CachedResource::willSendRequest(SubresourceLoader*, ResourceRequest&, const ResourceResponse&) { }

void CachedResource::didReceiveResponse(SubresourceLoader*, const ResourceResponse& response)
{
    m_response = response;
    if (!response.textEncodingName().isEmpty())
        setEncoding(response.textEncodingName());
    String cacheControl = response.httpHeaderField("Cache-Control").lower();
    // The clients of this load still get the data; the mark makes the next requestResource fetch
    // it again.
    if (cacheControl.contains("no-store") || cacheControl.contains("no-cache") || response.httpHeaderField("Pragma").lower().contains("no-cache"))
        m_expired = true;
}

void CachedResource::didReceiveData(SubresourceLoader*, const char* data, int length)
{
    if (m_receivedData && length > 0)
        m_receivedData->append(data, length);
}

void CachedResource::didFinishLoading(SubresourceLoader*)
{
    int status = m_response.httpStatusCode();
    // An HTTP error such as 404 ends like any other transfer, so the status decides here that its
    // body is not used.
    if (status >= 400)
        m_errorOccurred = true;
    finishLoad();
}

void CachedResource::didFail(SubresourceLoader*, const ResourceError&)
{
    m_errorOccurred = true;
    finishLoad();
}

void CachedResource::finishLoad()
{
    RefPtr<SubresourceLoader> loader = m_loader;
    m_loader = nullptr;
    DocLoader* docLoader = m_docLoader;
    m_docLoader = nullptr;
    if (docLoader)
        docLoader->loadFinished(this);
    RefPtr<SharedBuffer> received = m_receivedData;
    if (!received)
        received = SharedBuffer::create();
    m_receivedData = nullptr;
    // A client may remove itself while being told, and without this flag removeClient could delete
    // the object in the middle of this method.
    m_notifying = true;
    if (m_errorOccurred)
        error();
    else
        data(received, true);
    m_notifying = false;
    // Lowered only after the clients were told, so loads they start are counted before this one is
    // taken off.
    if (docLoader)
        docLoader->decrementRequestCount();
    // A failed resource leaves the cache; one that failed while starting stays until the
    // next request for it, since its requester still holds it.
    if (m_errorOccurred && m_inCache && !m_starting)
        cache()->evict(this);
    else if (m_inCache)
        cache()->prune();
    else
        deleteIfPossible();
}

void CachedResource::data(PassRefPtr<SharedBuffer> data, bool allDataReceived)
{
    if (!allDataReceived)
        return;
    m_data = data;
    setEncodedSize(m_data ? m_data->size() : 0);
    m_loading = false;
    m_status = Cached;
    notifyClientsFinished();
}

void CachedResource::error()
{
    m_loading = false;
    // A failure is also Cached, so that a client added later is told at once; errorOccurred()
    // tells the two apart.
    m_status = Cached;
    m_data = nullptr;
    setEncodedSize(0);
    notifyClientsFinished();
}

void CachedResource::notifyClientsImageChanged()
{
    Vector<CachedResourceClient*> clients(m_clients.begin(), m_clients.end());
    for (CachedResourceClient* client : clients) {
        // An earlier client in the copy may have removed this one.
        if (m_clients.count(client))
            client->imageChanged(this);
    }
}

void CachedResource::notifyClientsFinished()
{
    // finishLoad has usually set the flag already, so the old value is put back instead of false.
    bool wasNotifying = m_notifying;
    m_notifying = true;
    // A client may remove itself (or others) while being told.
    Vector<CachedResourceClient*> clients(m_clients.begin(), m_clients.end());
    for (CachedResourceClient* client : clients) {
        if (m_clients.count(client))
            client->notifyFinished(this);
    }
    m_notifying = wasNotifying;
}

} // namespace WebCore
