/*
 * Carries one script request from open through send to a final callback. open checks the target
 * and prepares m_request, send hands it to a ResourceHandle with this object as client, and the
 * did... methods then move m_state forward, collect bytes and decode them at the end. While a
 * transfer runs, m_scriptObjectId and one extra reference are held together; finish gives both
 * back. Script callbacks can destroy the controller, so isLive is asked before each use of it.
 */
#include "engine/bindings/XMLHttpRequest.h"

#include "engine/bindings/ScriptController.h"
#include "engine/dom/Document.h"
#include "engine/page/Frame.h"
#include "engine/platform/network/FormData.h"
#include "engine/platform/network/ResourceHandle.h"
#include "engine/platform/text/TextEncoding.h"

namespace WebCore {

namespace {

    // Scheme and host are compared without regard to case, the port exactly. The path plays no
    // part.
    bool sameOrigin(const KURL& a, const KURL& b)
    {
        return a.protocol().lower() == b.protocol().lower() && a.host().lower() == b.host().lower() && a.port() == b.port();
    }

} // namespace

XMLHttpRequest::XMLHttpRequest(ScriptController* controller)
    : m_controller(controller)
{
}

XMLHttpRequest::~XMLHttpRequest()
{
    // The handle was given this object as its client, so it is cancelled before the object goes.
    if (m_handle)
        m_handle->cancel();
}

// All checks come before abort, so a refused open leaves an earlier request and its response
// untouched.
XMLHttpRequest::OpenResult XMLHttpRequest::open(const String& method, const String& url, bool async)
{
    if (!async)
        return NotAsynchronous;
    Frame* frame = ScriptController::isLive(m_controller) ? m_controller->frame() : nullptr;
    Document* document = frame ? frame->document() : nullptr;
    if (!document)
        return BadURL;
    KURL target = document->completeURL(url);
    if (!target.isValid())
        return BadURL;
    // Scripts read only what their own site serves.
    if (!sameOrigin(target, document->url()))
        return NotSameOrigin;
    // Ending a running transfer drops the reference it held, so the caller needs a reference of
    // its own for the lines below.
    abort();
    m_request = ResourceRequest(target);
    m_request.setHTTPMethod(method.isEmpty() ? String("GET") : method);
    m_request.setHTTPReferrer(document->url().string());
    m_responseText = String();
    m_responseBytes.clear();
    m_response = ResourceResponse();
    changeState(Opened);
    return OpenOK;
}

void XMLHttpRequest::setRequestHeader(const String& name, const String& value)
{
    if (m_state == Opened && !m_handle)
        m_request.setHTTPHeaderField(name, value);
}

bool XMLHttpRequest::send(const String& body, int scriptObjectId)
{
    if (m_state != Opened || m_handle || !ScriptController::isLive(m_controller))
        return false;
    Frame* frame = m_controller->frame();
    if (!frame)
        return false;
    if (!body.isNull() && m_request.httpMethod() != "GET" && m_request.httpMethod() != "HEAD") {
        CString utf8 = body.utf8();
        m_request.setHTTPBody(FormData::create(utf8));
        if (m_request.httpContentType().isEmpty())
            m_request.setHTTPContentType("text/plain;charset=UTF-8");
    }
    // The id and the reference are in place before the handle exists, and both are taken back if
    // none is made. The state then stays Opened, so send can be tried again.
    m_scriptObjectId = scriptObjectId;
    // The transfer holds this object; the script object is kept by its id until the end.
    ref();
    m_handle = ResourceHandle::create(m_request, this, frame, false, false);
    if (!m_handle) {
        m_scriptObjectId = 0;
        deref();
        return false;
    }
    return true;
}

void XMLHttpRequest::abort()
{
    if (!m_handle)
        return;
    // m_handle is cleared before cancel, with the local reference keeping the handle alive through
    // the call. The state returns to Unsent without onreadystatechange, and the null event makes
    // finish skip onload and onerror.
    RefPtr<ResourceHandle> handle = m_handle;
    m_handle = nullptr;
    handle->cancel();
    m_state = Unsent;
    finish(nullptr);
}

String XMLHttpRequest::responseHeader(const String& name) const
{
    if (m_state < HeadersReceived)
        return String();
    String value = m_response.httpHeaderField(name);
    return value;
}

String XMLHttpRequest::allResponseHeaders() const
{
    if (m_state < HeadersReceived)
        return String("");
    String all;
    for (const auto& field : m_response.httpHeaderFields())
        all.append(field.first + ": " + field.second + "\r\n");
    return all;
}

void XMLHttpRequest::didReceiveResponse(ResourceHandle*, const ResourceResponse& response)
{
    m_response = response;
    changeState(HeadersReceived);
}

void XMLHttpRequest::didReceiveData(ResourceHandle*, const char* data, int length, int)
{
    if (length <= 0)
        return;
    // Bytes are only stored here; decoding them together at the end keeps a character that was
    // split between two pieces whole. Loading is announced once, on the first piece.
    m_responseBytes.append(data, static_cast<size_t>(length));
    if (m_state != Loading)
        changeState(Loading);
}

void XMLHttpRequest::didFinishLoading(ResourceHandle*)
{
    // Cleared first, so an abort called from a callback below finds no transfer and does nothing.
    m_handle = nullptr;
    TextEncoding encoding(m_response.textEncodingName().isEmpty() ? String("UTF-8") : m_response.textEncodingName());
    m_responseText = encoding.decode(m_responseBytes.data(), m_responseBytes.size());
    m_responseBytes.clear();
    changeState(Done);
    finish("load");
}

void XMLHttpRequest::didFail(ResourceHandle*, const ResourceError&)
{
    m_handle = nullptr;
    m_responseBytes.clear();
    m_response = ResourceResponse();
    changeState(Done);
    finish("error");
}

// Before the first send there is no script object id, so open changes the state without a
// callback.
void XMLHttpRequest::changeState(State state)
{
    m_state = state;
    if (m_scriptObjectId && ScriptController::isLive(m_controller))
        m_controller->callMethod(m_scriptObjectId, "onreadystatechange");
}

void XMLHttpRequest::finish(const char* event)
{
    int id = m_scriptObjectId;
    if (!id)
        return;
    if (event && ScriptController::isLive(m_controller))
        m_controller->callMethod(id, event[0] == 'l' ? "onload" : "onerror");
    m_scriptObjectId = 0;
    if (ScriptController::isLive(m_controller))
        m_controller->releaseFunction(id);
    // This must stay last, since it may delete the object.
    deref();
}

} // namespace WebCore
