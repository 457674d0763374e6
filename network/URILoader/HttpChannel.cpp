/*
 * HTTP channels of the loader interface and the list of live channels.
 */
#include "network/URILoader/HttpChannel.h"

#include "network/Cookie/QVBCookie.h"
#include "network/URILoader/ChannelAuthInformation.h"
#include "network/URILoader/LoadGroup.h"
#include "network/URILoader/URILoaderStatus.h"
#include "network/URILoader/URILoaderText.h"
#include "network/URILoader/UrlLoaderChannelEventSender.h"
#include "platform/QVBalDebug.h"
#include "platform/QVBalMemory.h"

#include <string.h>
#include <strings.h>

#include <algorithm>
#include <new>
#include <vector>

namespace URILoader {

typedef std::vector<HttpChannel*> ChannelList;

/* Made by the first channel, freed when the last one goes. */
static ChannelList* gChannelList;

HttpChannel::HttpChannel(LoadGroup* group, const char* url)
    : m_group(group)
    , m_groupClientId(group ? group->clientId() : -1)
    , m_method("GET")
    , m_url(url ? url : "")
    , m_status(0)
    , m_integerProperty(0)
    , m_listener(0)
    , m_context(0)
    , m_hasHeaderText(false)
    , m_reqId(-1)
    , m_eventListener(0)
    , m_postData(0)
    , m_postLength(0)
    , m_cookieClientId(group ? group->clientId() : -1)
    , m_acceptedBytes(0)
    , m_open(false)
{
}

/* Makes and constructs a channel of the group. */
int32_t HttpChannel::New(LoadGroup* group, const char* url, HttpChannel** out)
{
    if (!out)
        return URILOADER_BAD_ARGUMENT;
    *out = 0;
    if (!group || !url || !*url) {
        QVBalDebug(QVBAL_TRACE_ERROR, "HttpChannel::New : pHttpChannel->Construct FAIL [%d]!! \n",
            (int)URILOADER_BAD_ARGUMENT);
        return URILOADER_BAD_ARGUMENT;
    }
    HttpChannel* channel = new (std::nothrow) HttpChannel(group, url);
    if (!channel) {
        QVBalDebug(QVBAL_TRACE_ERROR, "HttpChannel::New : pHttpChannel is NULL \n");
        return URILOADER_NO_MEMORY;
    }
    int32_t result = channel->Construct();
    if (result != URILOADER_OK) {
        QVBalDebug(QVBAL_TRACE_ERROR, "HttpChannel::New : pHttpChannel->Construct FAIL [%d]!! \n", (int)result);
        delete channel;
        return result;
    }
    QVBalDebug(QVBAL_TRACE_NET, "HttpChannel::New : Success !! \n");
    *out = channel;
    return URILOADER_OK;
}

/* Enters the channel in the list of live channels. */
int32_t HttpChannel::Construct()
{
    m_method = "GET";
    m_listener = 0;
    m_context = 0;
    m_headerText.clear();
    m_hasHeaderText = false;
    m_eventListener = 0;
    if (!gChannelList)
        gChannelList = new (std::nothrow) ChannelList();
    if (!gChannelList)
        return URILOADER_NO_MEMORY;
    gChannelList->push_back(this);
    return URILOADER_OK;
}

/* Stops a request still running, so that no callback can reach the deleted channel, and
 * leaves the list. */
HttpChannel::~HttpChannel()
{
    if (m_open && m_reqId > 0)
        QVBRmRequestStop(m_groupClientId, m_reqId);
    if (!gChannelList)
        return;
    ChannelList::iterator it = std::find(gChannelList->begin(), gChannelList->end(), this);
    if (it != gChannelList->end())
        gChannelList->erase(it);
    if (gChannelList->empty()) {
        delete gChannelList;
        gChannelList = 0;
    }
}

bool HttpChannel::isLive(const HttpChannel* channel)
{
    return channel && gChannelList && std::find(gChannelList->begin(), gChannelList->end(), channel) != gChannelList->end();
}

/* Stops the request. */
int32_t HttpChannel::Cancel()
{
    if (m_groupClientId < 0) {
        QVBalDebug(QVBAL_TRACE_ERROR, "HttpChannel::Cancel : clientID is INVALID \n");
        return URILOADER_RM_FAILURE;
    }
    QVBRmRequestStop(m_groupClientId, m_reqId);
    m_open = false;
    QVBalDebug(QVBAL_TRACE_NET, "HttpChannel::Cancel : Success ClientID = [%d], ReqID = [%d]!! \n",
        (int)m_groupClientId, (int)m_reqId);
    return URILOADER_OK;
}

/* Pauses the request's transaction. */
int32_t HttpChannel::Suspend()
{
    if (!QVBRmPauseReq(m_groupClientId, m_reqId, 17)) {
        QVBalDebug(QVBAL_TRACE_ERROR, "HttpChannel::Suspend : QVBRmPauseReq Fail \n");
        return URILOADER_RM_FAILURE;
    }
    QVBalDebug(QVBAL_TRACE_NET, "HttpChannel::Pause : Success ClientID = [%d], ReqID = [%d]!! \n",
        (int)m_groupClientId, (int)m_reqId);
    return URILOADER_OK;
}

/* Resumes a paused request; what arrived meanwhile is delivered first. */
int32_t HttpChannel::Resume()
{
    if (!QVBRmResumeReq(m_groupClientId, m_reqId, 16)) {
        QVBalDebug(QVBAL_TRACE_ERROR, "HttpChannel::Resume : QVBRmResumeReq Fail \n");
        return URILOADER_RM_FAILURE;
    }
    QVBalDebug(QVBAL_TRACE_NET, "HttpChannel::Resume : Success ClientID = [%d], ReqID = [%d]!! \n",
        (int)m_groupClientId, (int)m_reqId);
    return URILOADER_OK;
}

int32_t HttpChannel::GetEventListener(IChannelEventListener** out)
{
    if (!out)
        return URILOADER_BAD_ARGUMENT;
    *out = m_eventListener;
    return URILOADER_OK;
}

int32_t HttpChannel::SetEventListener(IChannelEventListener* listener)
{
    m_eventListener = listener;
    return URILOADER_OK;
}

int32_t HttpChannel::GetIntegerProperty(int32_t* out)
{
    if (!out)
        return URILOADER_BAD_ARGUMENT;
    *out = m_integerProperty;
    return URILOADER_OK;
}

int32_t HttpChannel::SetIntegerProperty(int32_t value)
{
    m_integerProperty = value;
    return URILOADER_OK;
}

/* Whether text may stand in a request header line: no CR or LF (and, for a name, no colon and
 * no blank), so that a caller's value cannot add lines of its own. */
static bool isHeaderText(const char* text, bool name)
{
    if (!text || (name && !*text))
        return false;
    return !strpbrk(text, name ? "\r\n: \t" : "\r\n");
}

/* The request manager's form of a platform file path ("/User/..." or "file:/User/...") as a
 * "file://" URL; any other URL stays as it is. */
static std::string requestUrlOf(const std::string& url)
{
    if (!url.empty() && url[0] == '/')
        return "file://" + url;
    if (url.size() > 5 && !strncasecmp(url.c_str(), "file:", 5) && url.compare(5, 2, "//") != 0)
        return "file://" + url.substr(5);
    return url;
}

/* Sends the request; 1, -4 without a listener or while a request of the channel runs, -3 when
 * the group is gone or the request manager refuses the request. */
int32_t HttpChannel::AsyncOpen(IChannelListener* listener, void* context)
{
    if (!listener || m_open)
        return URILOADER_BAD_ARGUMENT;
    if (!LoadGroup::isLive(m_group))
        return URILOADER_RM_FAILURE;
    m_listener = listener;
    m_context = context;
    m_acceptedBytes = 0;
    m_headerText.clear();
    m_hasHeaderText = false;
    m_responseHeaders.clear();
    int32_t clientId = m_group->clientId();

    QVBRmRequestInfo info;
    memset(&info, 0, sizeof(info));
    info.cacheMode = QVB_RM_CACHE_RELOAD;
    info.reservedFlag = 1;
    info.priority = -1;
    if (!strcasecmp(m_method.c_str(), "GET"))
        info.method = QVB_RM_METHOD_GET;
    else {
        info.method = QVB_RM_METHOD_POST;
        info.pPostData = const_cast<unsigned char*>(m_postData);
        info.totalPostLength = m_postLength;
        info.postDataReceivedLength = m_postLength;
        if (!m_postContentType.empty())
            m_requestHeaders["Content-Type"] = m_postContentType;
    }

    std::string header;
    for (HeaderMap::const_iterator it = m_requestHeaders.begin(); it != m_requestHeaders.end(); ++it)
        header += it->first + ": " + it->second + "\r\n";
    std::string url = requestUrlOf(m_url);
    if (char* cookie = QVBGetCookie(QVBRmGetCookieHandle(m_cookieClientId), url.c_str())) {
        header += cookie;
        header += "\r\n";
        QVBalMemFree(cookie);
    }
    info.szHeader = header.empty() ? 0 : &header[0];
    info.szURL = &url[0];
    info.szMainDocURL = &url[0];

    QVBRmCallbackSet callbacks;
    memset(&callbacks, 0, sizeof(callbacks));
    callbacks.headerCallback = OnRmHeader;
    callbacks.contentCallback = OnRmData;
    callbacks.errorCallback = OnRmError;
    callbacks.authCallback = OnRmHandleAuthentication;

    uint8_t result = 0;
    int32_t reqId = QVBRmRequestUrl(clientId, &info, this, &callbacks, 1, &result);
    if (reqId <= 0) {
        m_reqId = -1;
        QVBalDebug(QVBAL_TRACE_ERROR, "HttpChannel:: AsyncOpen : Fail ReqID = [%d], result = [%d]!! \n", (int)reqId,
            (int)result);
        return URILOADER_RM_FAILURE;
    }
    m_reqId = reqId;
    m_open = true;
    QVBalDebug(QVBAL_TRACE_NET, "HttpChannel:: AsyncOpen : Success ReqID = [%d]!! \n", (int)reqId);
    return URILOADER_OK;
}

int32_t HttpChannel::GetRequestMethod(char** out)
{
    return copyTextOut(m_method, out);
}

/* Sets the method; any method other than GET is sent as a POST with the channel's data. */
int32_t HttpChannel::SetRequestMethod(const char* method)
{
    if (!isHeaderText(method, true))
        return URILOADER_BAD_ARGUMENT;
    m_method = method;
    return URILOADER_OK;
}

int32_t HttpChannel::GetResponseStatus(int32_t* out)
{
    if (!out)
        return URILOADER_BAD_ARGUMENT;
    *out = m_status;
    return URILOADER_OK;
}

/* A copy of a header's value; -4 when the map has no such header. */
static int32_t headerValueOut(const HeaderMap& map, const char* name, char** out)
{
    if (!out)
        return URILOADER_BAD_ARGUMENT;
    *out = 0;
    if (!name)
        return URILOADER_BAD_ARGUMENT;
    HeaderMap::const_iterator it = map.find(name);
    if (it == map.end())
        return URILOADER_BAD_ARGUMENT;
    return copyTextOut(it->second, out);
}

int32_t HttpChannel::GetRequestHeader(const char* name, char** out)
{
    return headerValueOut(m_requestHeaders, name, out);
}

/* Sets a request header; -4 for a name or value that would not stay one header line. */
int32_t HttpChannel::SetRequestHeader(const char* name, const char* value)
{
    if (!isHeaderText(name, true) || !isHeaderText(value, false))
        return URILOADER_BAD_ARGUMENT;
    m_requestHeaders[name] = value;
    return URILOADER_OK;
}

int32_t HttpChannel::GetResponseHeader(const char* name, char** out)
{
    return headerValueOut(m_responseHeaders, name, out);
}

int32_t HttpChannel::SetResponseHeader(const char* name, const char* value)
{
    if (!name || !*name || !value)
        return URILOADER_BAD_ARGUMENT;
    m_responseHeaders[name] = value;
    return URILOADER_OK;
}

int32_t HttpChannel::VisitResponseHeaders(HeaderMap* out)
{
    if (!out)
        return URILOADER_BAD_ARGUMENT;
    *out = m_responseHeaders;
    return URILOADER_OK;
}

/* A copy of the header text as received; 0 with a null out value before any response. */
int32_t HttpChannel::GetResponseHeaderString(char** out)
{
    if (!out)
        return URILOADER_BAD_ARGUMENT;
    *out = 0;
    if (!m_hasHeaderText)
        return 0;
    int32_t result = copyTextOut(m_headerText, out);
    if (result == URILOADER_NO_MEMORY)
        QVBalDebug(QVBAL_TRACE_ERROR, "HttpChannel::GetResponseHeaderString : pszBuf is NULL \n");
    return result;
}

/* Keeps a POST body (not copied) and its content type and makes the request a POST. */
int32_t HttpChannel::SetPostData(const unsigned char* data, int32_t length, const char* contentType)
{
    if (length <= 0 || !data || (contentType && !isHeaderText(contentType, false)))
        return URILOADER_BAD_ARGUMENT;
    m_postData = data;
    m_postLength = length;
    m_postContentType = contentType ? contentType : "";
    m_method = "POST";
    return URILOADER_OK;
}

int32_t HttpChannel::SetClientId(int32_t clientId)
{
    m_cookieClientId = clientId;
    return URILOADER_OK;
}

int32_t HttpChannel::GetClientId(int32_t* out)
{
    if (!out)
        return URILOADER_BAD_ARGUMENT;
    *out = m_cookieClientId;
    return URILOADER_OK;
}

/* The channel of a callback when it is live and still waits for that request. */
HttpChannel* HttpChannel::channelOf(void* appData, int32_t reqId, const char* callbackName)
{
    HttpChannel* channel = static_cast<HttpChannel*>(appData);
    if (!channel || !gChannelList) {
        QVBalDebug(QVBAL_TRACE_ERROR, "%s : pHttpChannel is NULL \n", callbackName);
        return 0;
    }
    if (!isLive(channel) || channel->m_reqId != reqId || !channel->m_open) {
        QVBalDebug(QVBAL_TRACE_ERROR, "%s : pHttpChannel is INVALID \n", callbackName);
        return 0;
    }
    return channel;
}

void HttpChannel::OnRmHeader(int32_t, int32_t reqId, void* appData, int32_t status, int32_t value, const char* header,
    int32_t headerLength)
{
    if (HttpChannel* channel = channelOf(appData, reqId, "OnRmHeader"))
        channel->OnHeaderHandle(header, headerLength, status, value);
}

void HttpChannel::OnRmData(int32_t, int32_t reqId, void* appData, const unsigned char* data, int32_t length,
    int32_t last)
{
    if (HttpChannel* channel = channelOf(appData, reqId, "OnRmData"))
        channel->OnDataHandle(data, length, last);
}

void HttpChannel::OnRmError(int32_t, int32_t reqId, void* appData, uint8_t error)
{
    if (HttpChannel* channel = channelOf(appData, reqId, "OnRmError"))
        channel->OnErrorHandle(error);
}

/* Keeps the response's header text, status and fields and tells the listener. */
int32_t HttpChannel::OnHeaderHandle(const char* header, int32_t headerLength, int32_t status, int32_t)
{
    m_hasHeaderText = header != 0;
    m_headerText.assign(header ? header : "", header && headerLength > 0 ? (size_t)headerLength : 0);
    SetIntegerProperty(headerLength);
    m_status = status == 200 ? status : __ConvertRMHTTPStatusToURIStatus(status);
    QVBalDebug(QVBAL_TRACE_NET, "HttpChannel::OnHeaderHandle : Success ClientID = [%d], ReqID = [%d], Status = [%d] !! \n",
        (int)m_groupClientId, (int)m_reqId, (int)m_status);
    m_responseHeaders.clear();
    size_t at = 0;
    while (at < m_headerText.size()) {
        size_t end = m_headerText.find("\r\n", at);
        if (end == std::string::npos)
            end = m_headerText.size();
        std::string line = m_headerText.substr(at, end - at);
        at = end + 2;
        size_t colon = line.find(':');
        if (colon == std::string::npos || !colon)
            continue;
        size_t valueStart = line.find_first_not_of(" \t", colon + 1);
        SetResponseHeader(line.substr(0, colon).c_str(), valueStart == std::string::npos ? "" : line.c_str() + valueStart);
    }
    if (!m_listener) {
        QVBalDebug(QVBAL_TRACE_ERROR, "HttpChannel::OnHeaderHandle : m_listener is NULL \n");
        return URILOADER_RM_FAILURE;
    }
    m_listener->OnHeaders(this, m_context);
    return URILOADER_OK;
}

/* Offers a body chunk to the listener; the last chunk ends the stream whether or not the
 * listener took it. */
int32_t HttpChannel::OnDataHandle(const unsigned char* data, int32_t length, int32_t last)
{
    QVBRmRestartLingerTimer(m_groupClientId);
    if (!m_listener) {
        QVBalDebug(QVBAL_TRACE_ERROR, "HttpChannel::OnDataHandle : m_listener is NULL \n");
        return URILOADER_RM_FAILURE;
    }
    int32_t clientId = m_groupClientId;
    int32_t reqId = m_reqId;
    IChannelListener* listener = m_listener;
    void* context = m_context;
    if (data && length > 0) {
        if (listener->OnData(this, context, data, m_acceptedBytes, length) == 1) {
            /* The listener may have deleted or cancelled the channel meanwhile. */
            if (!isLive(this))
                return URILOADER_OK;
            m_acceptedBytes += length;
        } else if (!isLive(this))
            return URILOADER_OK;
    }
    if (!m_open || m_reqId != reqId)
        return URILOADER_OK;
    if (last) {
        m_acceptedBytes = 0;
        m_open = false;
        QVBalDebug(QVBAL_TRACE_NET, "HttpChannel::OnDataHandle : LastChunk Success ClientID = [%d], ReqID = [%d] !! \n",
            (int)clientId, (int)reqId);
        listener->OnEnd(this, context, URILOADER_END_FINISHED);
    }
    QVBalDebug(QVBAL_TRACE_NET, "HttpChannel::OnDataHandle : Success ClientID = [%d], ReqID = [%d] !! \n", (int)clientId,
        (int)reqId);
    return URILOADER_OK;
}

/* Ends the stream with the loader error of the request manager's code. */
int32_t HttpChannel::OnErrorHandle(int32_t code)
{
    int32_t error = __ConvertToURILoaderError(code);
    QVBalDebug(QVBAL_TRACE_ERROR,
        "HttpChannel::OnErrorHandle : Error!! ClientID = [%d], ReqID = [%d], errorCode = [%d] !! \n",
        (int)m_groupClientId, (int)m_reqId, (int)error);
    m_open = false;
    if (!m_listener) {
        QVBalDebug(QVBAL_TRACE_ERROR, "HttpChannel::OnErrorHandle : m_listener is NULL \n");
        return URILOADER_RM_FAILURE;
    }
    m_listener->OnEnd(this, m_context, error);
    return URILOADER_OK;
}

/* Hands a server's challenge to the channel's (or else the group's) event listener with a
 * sender for the answer. Without anyone to ask, or without memory for the question, the
 * challenge is cancelled so that the request ends with the server's answer instead of
 * waiting for ever. */
void HttpChannel::OnRmHandleAuthentication(int32_t clientId, int32_t reqId, void* appData, int32_t, int32_t,
    const char* userId, const char* password, const QVBAuthInfo*, QVBRmPasswordContinuation answer)
{
    HttpChannel* channel = channelOf(appData, reqId, "OnRmHandleAuthentication");
    if (!channel) {
        if (answer)
            answer(clientId, reqId, 1, 0, 0);
        return;
    }
    IChannelEventListener* listener = channel->m_eventListener;
    if (!listener) {
        QVBalDebug(QVBAL_TRACE_ERROR, "OnRmHandleAuthentication : No current channel's event listener ! \n");
        if (LoadGroup::isLive(channel->m_group))
            listener = channel->m_group->channelEventListener();
    }
    if (!listener) {
        QVBalDebug(QVBAL_TRACE_ERROR, "OnRmHandleAuthentication : No ChannelEventListener \n");
        if (answer)
            answer(clientId, reqId, 1, 0, 0);
        return;
    }
    ChannelAuthInformation* info = new (std::nothrow) ChannelAuthInformation(userId, password);
    UrlLoaderChannelEventSender* sender
        = info ? new (std::nothrow) UrlLoaderChannelEventSender(clientId, reqId, answer, info) : 0;
    if (!sender) {
        delete info;
        if (answer)
            answer(clientId, reqId, 1, 0, 0);
        return;
    }
    listener->OnAuthentication(info, sender);
}

} // namespace URILoader
