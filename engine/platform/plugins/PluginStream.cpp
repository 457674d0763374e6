#include "engine/platform/plugins/PluginStream.h"

#include "engine/platform/network/ResourceError.h"
#include "engine/platform/network/ResourceHandle.h"
#include "engine/platform/network/ResourceResponse.h"
#include "engine/platform/plugins/PluginView.h"

#include <algorithm>

namespace WebCore {

PluginStream::PluginStream(PluginView* view, const ResourceRequest& request, bool notify, void* notifyData)
    : m_view(view)
    , m_request(request)
    , m_notify(notify)
    , m_notifyData(notifyData)
{
    m_url = request.url().string().utf8String();
    m_stream.ndata = this;
    m_stream.notifyData = notifyData;
}

PluginStream::~PluginStream()
{
    if (!m_handle)
        return;
    m_handle->clearClient();
    m_handle->cancel();
}

bool PluginStream::start(Frame* frame)
{
    m_handle = ResourceHandle::create(m_request, this, frame, false, false);
    if (m_handle)
        return true;
    finish(NPRES_NETWORK_ERR);
    return false;
}

void PluginStream::stop(NPReason reason)
{
    if (m_handle) {
        m_handle->clearClient();
        m_handle->cancel();
        m_handle = nullptr;
    }
    finish(reason);
}

void PluginStream::didReceiveResponse(ResourceHandle*, const ResourceResponse& response)
{
    const NPPluginFuncs* funcs = m_view->pluginFuncs();
    if (m_finished || !funcs || !funcs->newstream)
        return;
    if (!response.url().isValid() || response.url().isEmpty()) {
        stop(NPRES_USER_BREAK);
        return;
    }
    if (response.httpStatusCode()) {
        m_headers = "HTTP " + std::to_string(response.httpStatusCode()) + " OK\n";
        for (const auto& field : response.httpHeaderFields())
            m_headers += field.first.utf8String() + ": " + field.second.utf8String() + "\n";
    }
    // A coded body's length on the wire says nothing of the bytes the plug-in gets.
    String encoding = response.httpHeaderField("Content-Encoding");
    long long length = !encoding.isEmpty() && encoding.lower() != "identity" ? 0 : response.expectedContentLength();
    m_url = response.url().string().utf8String();
    m_stream.url = m_url.c_str();
    m_stream.end = static_cast<uint32_t>(std::clamp<long long>(length, 0, UINT32_MAX));
    m_stream.headers = m_headers.empty() ? nullptr : m_headers.c_str();
    std::string type = response.mimeType().utf8String();
    uint16_t transferMode = NP_NORMAL;
    NPError error;
    {
        PluginView::CallingPlugin calling(m_view);
        error = funcs->newstream(m_view->instance(), const_cast<char*>(type.c_str()), &m_stream, false, &transferMode);
    }
    if (error != NPERR_NO_ERROR) {
        stop(NPRES_NETWORK_ERR);
        return;
    }
    m_streamStarted = true;
}

void PluginStream::didReceiveData(ResourceHandle*, const char* data, int length, int)
{
    const NPPluginFuncs* funcs = m_view->pluginFuncs();
    if (!m_streamStarted || m_finished || !funcs || !funcs->write || length <= 0)
        return;
    // The plug-in takes as much as it says it is ready for; a negative answer ends the stream.
    int offset = 0;
    while (offset < length && !m_finished) {
        PluginView::CallingPlugin calling(m_view);
        int32_t ready = funcs->writeready ? funcs->writeready(m_view->instance(), &m_stream) : length;
        if (ready <= 0)
            ready = length - offset;
        int32_t chunk = std::min(ready, length - offset);
        int32_t taken = funcs->write(m_view->instance(), &m_stream, m_offset, chunk, const_cast<char*>(data + offset));
        if (taken < 0) {
            stop(NPRES_NETWORK_ERR);
            return;
        }
        offset += chunk;
        m_offset += chunk;
    }
}

void PluginStream::didFinishLoading(ResourceHandle*)
{
    m_handle = nullptr;
    finish(NPRES_DONE);
}

void PluginStream::didFail(ResourceHandle*, const ResourceError&)
{
    m_handle = nullptr;
    finish(NPRES_NETWORK_ERR);
}

void PluginStream::finish(NPReason reason)
{
    if (m_finished)
        return;
    m_finished = true;
    const NPPluginFuncs* funcs = m_view->pluginFuncs();
    if (funcs) {
        PluginView::CallingPlugin calling(m_view);
        if (m_streamStarted && funcs->destroystream)
            funcs->destroystream(m_view->instance(), &m_stream, reason);
        if (m_notify && funcs->urlnotify)
            funcs->urlnotify(m_view->instance(), m_url.c_str(), reason, m_notifyData);
    }
    m_view->streamDidFinish(this);
}

} // namespace WebCore
