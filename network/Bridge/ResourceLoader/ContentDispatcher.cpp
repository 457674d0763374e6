/*
 * Routes the reports of running requests to their listeners by request id. An entry holds a
 * reference to its listener from add until remove, or until the request's final report. Header and
 * data leave the entry in place, while complete and error take it out before they call the
 * listener. A report whose id has no entry is dropped.
 */
#include "network/Bridge/ResourceLoader/ContentDispatcher.h"

#include "network/Bridge/ResourceLoader/IContentListener.h"

namespace WebCore {

PassRefPtr<ContentDispatcher> ContentDispatcher::create() { return adoptRef(new ContentDispatcher); }

ContentDispatcher::~ContentDispatcher() = default;

void ContentDispatcher::add(int32_t requestId, IContentListener* listener)
{
    m_entries.push_back(Entry { requestId, listener });
}

void ContentDispatcher::remove(int32_t requestId)
{
    // Takes out the first entry with the id and stops, because erasing invalidates the iterator;
    // an unknown id changes nothing.
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (it->requestId != requestId)
            continue;
        // Released after the entry is gone: its destructor may reach this dispatcher.
        RefPtr<IContentListener> listener = it->listener;
        m_entries.erase(it);
        return;
    }
}

IContentListener* ContentDispatcher::find(int32_t requestId) const
{
    for (const Entry& entry : m_entries) {
        if (entry.requestId == requestId)
            return entry.listener.get();
    }
    return nullptr;
}

IContentListener* ContentDispatcher::findByClient(ResourceHandleClient* client) const
{
    for (const Entry& entry : m_entries) {
        // A listener without a handle has a null client, so a null argument must be refused here
        // or it would match such a listener.
        if (client && entry.listener->client() == client)
            return entry.listener.get();
    }
    return nullptr;
}

int32_t ContentDispatcher::requestIdOf(IContentListener* listener) const
{
    for (const Entry& entry : m_entries) {
        if (entry.listener.get() == listener)
            return entry.requestId;
    }
    return -1;
}

bool ContentDispatcher::header(int32_t requestId, UrlResponseInfo* response)
{
    // This reference keeps the listener alive if its entry is removed while it handles the report.
    RefPtr<IContentListener> listener = find(requestId);
    if (!listener)
        return false;
    listener->Header(requestId, response);
    return true;
}

void ContentDispatcher::data(int32_t requestId, UrlResponseInfo* response)
{
    RefPtr<IContentListener> listener = find(requestId);
    if (listener)
        listener->Response(requestId, response);
}

void ContentDispatcher::complete(int32_t requestId, UrlResponseInfo* response, int reason)
{
    RefPtr<ContentDispatcher> protect(this);
    RefPtr<IContentListener> listener = find(requestId);
    if (!listener)
        return;
    // Removed first, so a lookup made from inside Complete no longer finds the id and a second
    // final report is dropped. The local references keep listener and dispatcher alive until the
    // call returns.
    remove(requestId);
    listener->Complete(requestId, response, reason);
}

void ContentDispatcher::error(int32_t requestId, int code)
{
    RefPtr<ContentDispatcher> protect(this);
    RefPtr<IContentListener> listener = find(requestId);
    if (!listener)
        return;
    remove(requestId);
    listener->Error(requestId, code);
}

} // namespace WebCore
