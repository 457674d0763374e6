/*
 * Takes over a request the engine has begun and passes its body to the host's download listener.
 * RedirectStream moves the request manager's callbacks to this object and first delivers the bytes
 * already received. After that onContent and onError lead through deliver and OnError to the
 * listener. m_running says whether there is still a request to stop, and m_deletedFlag lets a
 * delivery notice that the host deleted the download.
 */
#include "control/WebDownload.h"

#include "control/WebControl.h"
#include "engine/page/FrameBridge.h"
#include "engine/platform/network/ResourceRequest.h"
#include "engine/platform/network/ResourceResponse.h"
#include "network/Cache/QVBCache.h"
#include "network/RequestMgr/QVBRm.h"
#include "network/URILoader/URILoaderEntries.h"
#include "network/URILoader/URILoaderStatus.h"
#include "platform/QVBalDebug.h"
#include "platform/QVBalMemory.h"

#include <cstring>

namespace WebControl {

// The request manager's pause and resume codes for a download.
static const int32_t s_pauseCode = 17;
static const int32_t s_resumeCode = 16;

// Copies status and headers, so the download does not depend on the response living on. Without a
// control there is no listener and the client id is -1; RedirectStream then fails.
WebDownload::WebDownload(WebControl* control, const WebCore::ResourceRequest& request, const WebCore::ResourceResponse& response)
    : m_statusCode(response.httpStatusCode())
    , m_listener(control ? control->downloadListener() : nullptr)
    , m_client(control ? control->requestManagerClient() : -1)
    , m_control(control)
{
    // Unlike the header text of a MIME question, this one has no closing empty line.
    for (const auto& field : response.httpHeaderFields())
        m_headerText += field.first.utf8String() + ": " + field.second.utf8String() + "\r\n";
    void* uri = nullptr;
    if (CreateURI(request.url().string().latin1().data(), &uri) == URILoader::URILOADER_OK)
        m_uri = static_cast<URILoader::IURI*>(uri);
}

WebDownload::~WebDownload()
{
    // A running request would otherwise report into freed memory and keep its connection.
    if (m_running) {
        // Callbacks are cleared before the stop, so that stopping cannot call back into an object
        // being destroyed.
        QVBRmClearCallbacks(m_client, m_requestId);
        QVBRmRequestStop(m_client, m_requestId);
    }
    delete m_uri;
    // Points to a local variable of the deliver call still on the stack, and is set only while the
    // listener runs. It tells that call not to touch the object again.
    if (m_deletedFlag)
        *m_deletedFlag = true;
}

// Returns WEBCONTROL_OK once the listener has the download. On any other result the listener has
// not heard of it and the caller still owns the object.
int32_t WebDownload::RedirectStream(WebCore::FrameBridge* bridge, WebCore::ResourceHandleClient* loader, const char* receivedData, int32_t receivedLength, bool finished)
{
    int32_t requestId = -1;
    if (!bridge || bridge->RedirectTransaction(loader, requestId)) {
        QVBalDebug(QVBAL_TRACE_ERROR, "WebDownload::RedirectStream : RedirectTransaction failed \n");
        return WEBCONTROL_MISSING;
    }
    // A request whose body had all arrived has already ended in the request manager.
    bool running = requestId >= 0 && !finished;
    if (running) {
        // The engine's callbacks go first, then this object is set as application data before its
        // own callbacks are installed, because onContent and onError cast that data back to a
        // WebDownload.
        QVBRmClearCallbacks(m_client, requestId);
        QVBRmSetAppData(m_client, requestId, this);
        QVBRmSetContentCallback(m_client, requestId, onContent);
        QVBRmSetErrorCallback(m_client, requestId, onError);
    }
    if (!m_listener) {
        QVBalDebug(QVBAL_TRACE_ERROR, "WebDownload::Response : RedirectStream == NULL\n");
        if (running)
            QVBRmRequestStop(m_client, requestId);
        return WEBCONTROL_MISSING;
    }
    if (running)
        QVBStopCacheOperation(QVBRmGetCacheHandle(m_client), requestId);
    // Filled in before the listener hears of the download, because the host may call Cancel from
    // inside newDownload and Cancel needs the request id and the running flag.
    m_bridge = bridge;
    m_loader = loader;
    m_requestId = requestId;
    m_running = running;
    m_listener->newDownload(this, m_control);
    // Bytes that reached the engine while the host decided belong to the download too.
    if (receivedLength > 0 || finished)
        deliver(reinterpret_cast<const unsigned char*>(receivedData), receivedLength, finished);
    return WEBCONTROL_OK;
}

// Does nothing once the request has ended. Clearing the callbacks before the stop means the
// listener gets no downloadEnded for a cancel.
int32_t WebDownload::Cancel()
{
    if (!m_running)
        return URILoader::URILOADER_OK;
    ended();
    QVBRmClearCallbacks(m_client, m_requestId);
    QVBRmRequestStop(m_client, m_requestId);
    return URILoader::URILOADER_OK;
}

int32_t WebDownload::Suspend()
{
    // The request manager answers zero on failure here, the reverse of the URI loader's status
    // codes.
    if (!QVBRmPauseReq(m_client, m_requestId, s_pauseCode)) {
        QVBalDebug(QVBAL_TRACE_ERROR, "WebDownload::Pause : QVBRmPauseReq Fail \n");
        return URILoader::URILOADER_RM_FAILURE;
    }
    return URILoader::URILOADER_OK;
}

int32_t WebDownload::Resume()
{
    if (!QVBRmResumeReq(m_client, m_requestId, s_resumeCode)) {
        QVBalDebug(QVBAL_TRACE_ERROR, "WebDownload::Resume : QVBRmResumeReq Fail \n");
        return URILoader::URILOADER_RM_FAILURE;
    }
    return URILoader::URILOADER_OK;
}

// Lends the download's own object: the destructor deletes it, so the caller must neither free it
// nor use it after the download is gone.
int32_t WebDownload::GetURI(URILoader::IURI** out)
{
    if (!out)
        return URILoader::URILOADER_BAD_ARGUMENT;
    *out = m_uri;
    return URILoader::URILOADER_OK;
}

int32_t WebDownload::GetResponseStatus(int32_t* out)
{
    if (!out)
        return URILoader::URILOADER_BAD_ARGUMENT;
    *out = m_statusCode;
    return URILoader::URILOADER_OK;
}

// The caller receives its own copy from the platform heap and has to free it. One byte is added
// for the terminating zero: the header text "A: b\r\n" has 6 characters and takes 7 bytes.
int32_t WebDownload::GetResponseHeaderString(char** out)
{
    if (!out)
        return URILoader::URILOADER_BAD_ARGUMENT;
    *out = static_cast<char*>(QVBalMemAlloc(m_headerText.size() + 1));
    if (!*out)
        return URILoader::URILOADER_NO_MEMORY;
    std::memcpy(*out, m_headerText.c_str(), m_headerText.size() + 1);
    return URILoader::URILOADER_OK;
}

int32_t WebDownload::GetClientId(int32_t* out)
{
    if (!out)
        return URILoader::URILOADER_BAD_ARGUMENT;
    *out = m_client;
    return URILoader::URILOADER_OK;
}

// Offers one chunk together with its offset, which is the count of bytes accepted so far. Chunks
// of 1000 and 500 bytes, both accepted with answer 1, go out at offsets 0 and 1000 and leave the
// count at 1500. A refused chunk does not move the count. The caller must pass deleted as false.
int32_t WebDownload::Response(const unsigned char* data, int32_t length, bool& deleted)
{
    if (!m_listener) {
        QVBalDebug(QVBAL_TRACE_ERROR, "WebDownload::Response : pStreamListener == NULL\n");
        return 0;
    }
    // The host may delete the download from inside the call.
    m_deletedFlag = &deleted;
    int32_t answer = m_listener->downloadData(this, nullptr, data, m_acceptedBytes, length);
    // The object is freed in this case, so only locals may be used from here on.
    if (deleted)
        return answer;
    m_deletedFlag = nullptr;
    if (answer == 1)
        m_acceptedBytes += length;
    return answer;
}

// One chunk to the listener; the last one ends the download, accepted or not, so that the host
// is never left waiting for an end that does not come.
void WebDownload::deliver(const unsigned char* data, int32_t length, bool last)
{
    bool deleted = false;
    int32_t answer = Response(data, length, deleted);
    if (!last || deleted)
        return;
    // Marked as ended before the listener is told, so a Cancel or delete from inside downloadEnded
    // does not try to stop a request that is already over.
    ended();
    if (!m_listener) {
        QVBalDebug(QVBAL_TRACE_ERROR, "WebDownload::OnError : pStreamListener == NULL\n");
        return;
    }
    // Only the answer to the last chunk counts: 1 gives the finished code, anything else a
    // failure.
    int32_t code = answer == 1 ? static_cast<int32_t>(URILoader::URILOADER_END_FINISHED) : static_cast<int32_t>(URILoader::URILOADER_RM_FAILURE);
    m_listener->downloadEnded(this, nullptr, code);
}

// The request has failed and ended by itself, so it is only marked as ended and not stopped. The
// code is converted to the loader's own status before the host sees it.
void WebDownload::OnError(int32_t code)
{
    QVBalDebug(QVBAL_TRACE_ERROR, "WebDownload::OnError : called\n");
    ended();
    if (!m_listener) {
        QVBalDebug(QVBAL_TRACE_ERROR, "WebDownload::OnError : pStreamListener == NULL\n");
        return;
    }
    m_listener->downloadEnded(this, nullptr, __ConvertToURILoaderError(code));
}

void WebDownload::ended() { m_running = false; }

// Restarts the client's linger timer for each arriving chunk. The delivery comes last, because the
// host may delete the download during it.
void WebDownload::onContent(int32_t client, int32_t, void* appData, const unsigned char* data, int32_t length, int32_t last)
{
    QVBRmRestartLingerTimer(client);
    if (WebDownload* download = static_cast<WebDownload*>(appData))
        download->deliver(data, length, last);
}

void WebDownload::onError(int32_t, int32_t, void* appData, uint8_t code)
{
    if (WebDownload* download = static_cast<WebDownload*>(appData))
        download->OnError(code);
}

} // namespace WebControl
