#pragma once

#include "engine/platform/network/ResourceHandleClient.h"
#include "engine/platform/network/ResourceRequest.h"
#include "engine/platform/network/ResourceResponse.h"
#include "engine/wtf/RefCounted.h"
#include "engine/wtf/RefPtr.h"
#include "engine/wtf/String.h"

namespace WebCore {

class ResourceHandle;
class ScriptController;

// An asynchronous request of a page's script to its own origin, through the frame's bridge
// like every other load. Its script object stays alive while the transfer runs.
class XMLHttpRequest : public RefCounted<XMLHttpRequest>, public ResourceHandleClient {
public:
    enum State { Unsent = 0,
        Opened = 1,
        HeadersReceived = 2,
        Loading = 3,
        Done = 4 };
    enum OpenResult { OpenOK,
        NotSameOrigin,
        NotAsynchronous,
        BadURL };

    static PassRefPtr<XMLHttpRequest> create(ScriptController* controller) { return adoptRef(new XMLHttpRequest(controller)); }
    ~XMLHttpRequest() override;

    OpenResult open(const String& method, const String& url, bool async);
    void setRequestHeader(const String& name, const String& value);
    // Starts the transfer; false when it is not open or the bridge refused it.
    bool send(const String& body, int scriptObjectId);
    void abort();

    State readyState() const { return m_state; }
    int status() const { return m_state >= HeadersReceived ? m_response.httpStatusCode() : 0; }
    String statusText() const { return m_state >= HeadersReceived ? m_response.httpStatusText() : String(""); }
    const String& responseText() const { return m_responseText; }
    String responseHeader(const String& name) const;
    String allResponseHeaders() const;

    void didReceiveResponse(ResourceHandle*, const ResourceResponse&) override;
    void didReceiveData(ResourceHandle*, const char*, int, int lengthReceived) override;
    void didFinishLoading(ResourceHandle*) override;
    void didFail(ResourceHandle*, const ResourceError&) override;

private:
    explicit XMLHttpRequest(ScriptController*);
    void changeState(State);
    // The transfer is over: the script object may go.
    void finish(const char* event);

    ScriptController* m_controller;
    State m_state { Unsent };
    ResourceRequest m_request;
    ResourceResponse m_response;
    RefPtr<ResourceHandle> m_handle;
    String m_responseText;
    std::string m_responseBytes;
    int m_scriptObjectId { 0 };
};

} // namespace WebCore
