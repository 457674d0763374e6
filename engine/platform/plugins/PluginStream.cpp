/*
 * Carries one transfer into a plug-in's stream calls. start() obtains the handle, the response
 * opens the stream and settles the transfer mode, and data then goes to a file, to the plug-in's
 * write, or to both. Completion, failure and stop() all meet in finish(), which tells the plug-in
 * and then the view, once. The NPStream given to the plug-in points into this object's strings, so
 * the object must outlive the plug-in's use of it.
 */
#include "engine/platform/plugins/PluginStream.h"

#include "engine/platform/network/ResourceError.h"
#include "engine/platform/network/ResourceHandle.h"
#include "engine/platform/network/ResourceResponse.h"
#include "engine/platform/plugins/PluginView.h"
#include "engine/wtf/FastMalloc.h"

#include <algorithm>

namespace WebCore {

PluginStream::PluginStream(PluginView* view, const ResourceRequest& request, bool notify, void* notifyData)
    : m_view(view)
    , m_request(request)
    , m_notify(notify)
    , m_notifyData(notifyData)
{
    // Kept from the start so that URL-notify has an address even when no response arrives.
    m_url = request.url().string().utf8String();
    m_stream.ndata = this;
    m_stream.notifyData = notifyData;
}

namespace {

    const char pluginFileDirectory[] = "/User/Br/Plugin/";
    // Read, write and create.
    const int pluginFileMode = 7;
    // Numbers the streams' files: every stream has its own.
    unsigned s_fileNumber = 0;

} // namespace

// Does not go through finish(): the plug-in hears nothing from here, so a stream that must be
// reported needs stop() first.
PluginStream::~PluginStream()
{
    if (m_file != invalidPlatformFileHandle)
        closeFile(m_file);
    // The file outlives finish() and goes only now, so the path given to asfile stays usable while
    // the stream exists.
    if (!m_filePath.isEmpty())
        deleteFile(m_filePath);
    if (!m_handle)
        return;
    // The client is cleared first so that cancelling cannot call back into an object being
    // destroyed.
    m_handle->clearClient();
    m_handle->cancel();
}

bool PluginStream::openFile()
{
    String name = String("Play") + String::number(++s_fileNumber) + ".dat";
    String path = String(pluginFileDirectory) + name;
    // Numbering starts again with each process, so a file of the same name may remain from an
    // earlier run.
    if (fileExists(path))
        deleteFile(path);
    PlatformFileHandle file = invalidPlatformFileHandle;
    openFileInDirectory(String(pluginFileDirectory), name, pluginFileMode, file);
    if (file == invalidPlatformFileHandle)
        return false;
    // Recorded only on success, so the destructor deletes only a file this stream opened.
    m_file = file;
    m_filePath = path;
    return true;
}

bool PluginStream::start(Frame* frame)
{
    m_handle = ResourceHandle::create(m_request, this, frame, false, false);
    if (m_handle)
        return true;
    // The view and a plug-in that asked for notification hear of the failure before start()
    // returns.
    finish(NPRES_NETWORK_ERR);
    return false;
}

void PluginStream::stop(NPReason reason)
{
    // The transfer is cut off before the plug-in is told, so no more data can arrive during those
    // calls.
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
    // A plug-in without newstream never has its stream started, so the data that follows is
    // dropped.
    if (m_finished || !funcs || !funcs->newstream)
        return;
    // Under memory shortage plug-ins get no new data.
    if (WTF::isOutOfMemory()) {
        stop(NPRES_USER_BREAK);
        return;
    }
    if (!response.url().isValid() || response.url().isEmpty()) {
        stop(NPRES_USER_BREAK);
        return;
    }
    String redirectedURL;
    if (response.httpStatusCode()) {
        m_headers = "HTTP " + std::to_string(response.httpStatusCode()) + " OK\n";
        for (const auto& field : response.httpHeaderFields()) {
            m_headers += field.first.utf8String() + ": " + field.second.utf8String() + "\n";
            if (equalIgnoringCase(field.first, "X-QVB-RedirectedUrl"))
                redirectedURL = field.second;
        }
    }
    // A coded body's length on the wire says nothing of the bytes the plug-in gets.
    String encoding = response.httpHeaderField("Content-Encoding");
    long long length = !encoding.isEmpty() && encoding.lower() != "identity" ? 0 : response.expectedContentLength();
    // A redirected answer is reported under the address it was redirected to.
    bool reportRedirect = !redirectedURL.isEmpty() && !response.url().protocolIs("javascript");
    m_url = (reportRedirect ? redirectedURL : response.url().string()).utf8String();
    // Borrowed pointers: m_url and m_headers must not change from here on while the plug-in holds
    // the stream.
    m_stream.url = m_url.c_str();
    // The field has 32 bits and 0 means unknown: -1 becomes 0, and 5000000000 becomes 4294967295.
    m_stream.end = static_cast<uint32_t>(std::clamp<long long>(length, 0, UINT32_MAX));
    m_stream.headers = m_headers.empty() ? nullptr : m_headers.c_str();
    std::string type = response.mimeType().utf8String();
    // Offered as a file only; the plug-in says how it takes the data.
    uint16_t transferMode = NP_ASFILEONLY;
    NPError error;
    {
        PluginView::CallingPlugin calling(m_view);
        error = funcs->newstream(m_view->instance(), const_cast<char*>(type.c_str()), &m_stream, false, &transferMode);
    }
    // m_streamStarted is still false, so a refused stream gets no destroystream, though a
    // requested URL-notify is sent.
    if (error != NPERR_NO_ERROR) {
        stop(NPRES_NETWORK_ERR);
        return;
    }
    // Set before openFile(), so that a failure there still brings the destroystream that matches
    // newstream.
    m_streamStarted = true;
    m_transferMode = transferMode;
    if (m_transferMode != NP_NORMAL && !openFile())
        stop(NPRES_NETWORK_ERR);
}

void PluginStream::didReceiveData(ResourceHandle*, const char* data, int length, int)
{
    if (!m_streamStarted || m_finished || length <= 0)
        return;
    if (m_file != invalidPlatformFileHandle && writeToFile(m_file, data, length) != length) {
        stop(NPRES_NETWORK_ERR);
        return;
    }
    // In NP_ASFILE mode the data goes both ways: into the file above and to write here.
    if (m_transferMode != NP_ASFILEONLY)
        deliver(data, length);
}

void PluginStream::deliver(const char* data, int length)
{
    const NPPluginFuncs* funcs = m_view->pluginFuncs();
    if (!funcs || !funcs->write)
        return;
    // The plug-in takes as much as it says it is ready for; a negative answer ends the stream.
    int offset = 0;
    // m_finished is tested each round in case a call into the plug-in ended the stream.
    while (offset < length && !m_finished) {
        PluginView::CallingPlugin calling(m_view);
        int32_t ready = funcs->writeready ? funcs->writeready(m_view->instance(), &m_stream) : length;
        // A plug-in that is not ready is not waited for; it is offered all that remains.
        if (ready <= 0)
            ready = length - offset;
        // With 10000 bytes and a steady readiness of 4096, the calls offer 4096, 4096 and 1808
        // bytes.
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
    // The transfer is over, so the handle is released without cancelling.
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
    // Set before the plug-in is called, so a stop() made from inside those calls returns without
    // reporting twice.
    m_finished = true;
    const NPPluginFuncs* funcs = m_view->pluginFuncs();
    if (funcs) {
        PluginView::CallingPlugin calling(m_view);
        if (m_file != invalidPlatformFileHandle) {
            // Closed before asfile, so the plug-in can open a complete file; a transfer that
            // failed or was stopped offers none.
            closeFile(m_file);
            m_file = invalidPlatformFileHandle;
            std::string path = m_filePath.utf8String();
            if (reason == NPRES_DONE && funcs->asfile)
                funcs->asfile(m_view->instance(), &m_stream, path.c_str());
        }
        if (m_streamStarted && funcs->destroystream)
            funcs->destroystream(m_view->instance(), &m_stream, reason);
        // Comes after destroystream, so the plug-in has finished with the stream when it hears the
        // result.
        if (m_notify && funcs->urlnotify)
            funcs->urlnotify(m_view->instance(), m_url.c_str(), reason, m_notifyData);
    }
    // Kept last, so that finish() touches no member after the view has been told.
    m_view->streamDidFinish(this);
}

} // namespace WebCore
