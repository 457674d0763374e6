/*
 * An HTTP channel of the loader interface: one request of a load group through the request
 * manager, reported to the calling module's channel listener. Live channels are kept in a
 * module-wide list so that request-manager callbacks for a channel that is gone are dropped.
 */
#ifndef URILOADER_HTTP_CHANNEL_H
#define URILOADER_HTTP_CHANNEL_H

#include "network/RequestMgr/QVBRm.h"
#include "qvb/URILoader.h"

#include <string>

namespace URILoader {

class LoadGroup;

class HttpChannel : public IHttpChannel {
public:
    /* Makes a channel of the group for the URL; 1, -2 without memory, -4 for a bad argument. */
    static int32_t New(LoadGroup* group, const char* url, HttpChannel** out);
    /* Whether the pointer is a live channel (compared, never followed). */
    static bool isLive(const HttpChannel*);
    /* Deleting a channel stops its request. */
    ~HttpChannel() override;

    int32_t Cancel() override;
    int32_t Suspend() override;
    int32_t Resume() override;
    int32_t GetEventListener(IChannelEventListener** out) override;
    int32_t SetEventListener(IChannelEventListener* listener) override;
    int32_t GetIntegerProperty(int32_t* out) override;
    int32_t SetIntegerProperty(int32_t value) override;
    int32_t AsyncOpen(IChannelListener* listener, void* context) override;
    int32_t GetRequestMethod(char** out) override;
    int32_t SetRequestMethod(const char* method) override;
    int32_t GetResponseStatus(int32_t* out) override;
    int32_t GetRequestHeader(const char* name, char** out) override;
    int32_t SetRequestHeader(const char* name, const char* value) override;
    int32_t GetResponseHeader(const char* name, char** out) override;
    int32_t SetResponseHeader(const char* name, const char* value) override;
    int32_t VisitResponseHeaders(HeaderMap* out) override;
    int32_t GetResponseHeaderString(char** out) override;
    int32_t SetPostData(const unsigned char* data, int32_t length, const char* contentType) override;
    int32_t SetClientId(int32_t clientId) override;
    int32_t GetClientId(int32_t* out) override;

    int32_t requestId() const { return m_reqId; }

    /* The request-manager callbacks of every channel request (application data: the channel). */
    static void OnRmHeader(int32_t clientId, int32_t reqId, void* appData, int32_t status, int32_t value,
        const char* header, int32_t headerLength);
    static void OnRmData(int32_t clientId, int32_t reqId, void* appData, const unsigned char* data, int32_t length,
        int32_t last);
    static void OnRmError(int32_t clientId, int32_t reqId, void* appData, uint8_t error);
    static void OnRmHandleAuthentication(int32_t clientId, int32_t reqId, void* appData, int32_t flags,
        int32_t reserved, const char* userId, const char* password, const QVBAuthInfo* info,
        QVBRmPasswordContinuation answer);

private:
    HttpChannel(LoadGroup* group, const char* url);
    int32_t Construct();
    int32_t OnHeaderHandle(const char* header, int32_t headerLength, int32_t status, int32_t value);
    int32_t OnDataHandle(const unsigned char* data, int32_t length, int32_t last);
    int32_t OnErrorHandle(int32_t code);
    /* The live channel a callback names, or null after tracing why the call is dropped. */
    static HttpChannel* channelOf(void* appData, int32_t reqId, const char* callbackName);

    LoadGroup* m_group;
    int32_t m_groupClientId;
    std::string m_method;
    std::string m_url;
    int32_t m_status;
    int32_t m_integerProperty;
    std::string m_postContentType;
    HeaderMap m_requestHeaders;
    HeaderMap m_responseHeaders;
    IChannelListener* m_listener;
    void* m_context;
    std::string m_headerText;
    bool m_hasHeaderText;
    int32_t m_reqId;
    IChannelEventListener* m_eventListener;
    const unsigned char* m_postData;
    int32_t m_postLength;
    int32_t m_cookieClientId;
    int32_t m_acceptedBytes;
    bool m_open;
};

} // namespace URILoader

#endif
