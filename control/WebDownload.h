#pragma once

#include "memory/PlatformAllocator.h"
#include "qvb/URILoader.h"
#include "qvb/WebControlListener.h"

#include <cstdint>
#include <string>

namespace WebCore {
class FrameBridge;
class ResourceHandleClient;
class ResourceRequest;
class ResourceResponse;
} // namespace WebCore

namespace WebControl {

class WebControl;

// A response the host downloads instead of showing: the running request is taken over from
// the frame's bridge without being restarted, its body no longer goes to the response cache,
// and every chunk goes to the control's download listener. The host holds it as an HTTP
// channel it can suspend, resume and cancel, and deletes it; deleting a download whose request
// still runs stops the request. Platform memory: the host may keep it after the control.
class WebDownload final : public URILoader::IHttpChannel, public WMM::PlatformAllocator {
public:
    WebDownload(WebControl*, const WebCore::ResourceRequest&, const WebCore::ResourceResponse&);
    ~WebDownload() override;

    // Takes the request of the engine loader over from the bridge, then hands the download to
    // the listener with the body bytes the engine had already received (finished: the whole
    // body). 1 done; -6 when the bridge no longer has the request or nobody takes downloads
    // (the request is stopped then); the caller deletes the download on failure.
    int32_t RedirectStream(WebCore::FrameBridge*, WebCore::ResourceHandleClient*, const char* receivedData, int32_t receivedLength, bool finished);

    int32_t Cancel() override;
    int32_t Suspend() override;
    int32_t Resume() override;
    int32_t GetURI(URILoader::IURI**) override;
    int32_t GetResponseStatus(int32_t*) override;
    int32_t GetResponseHeaderString(char**) override;
    int32_t GetClientId(int32_t*) override;

    int32_t requestId() const { return m_requestId; }
    int32_t acceptedBytes() const { return m_acceptedBytes; }
    bool isRunning() const { return m_running; }

private:
    static void onContent(int32_t client, int32_t request, void* appData, const unsigned char* data, int32_t length, int32_t last);
    static void onError(int32_t client, int32_t request, void* appData, uint8_t code);
    // Offers one chunk to the listener; its answer (1 accepted).
    int32_t Response(const unsigned char* data, int32_t length, bool& deleted);
    void deliver(const unsigned char* data, int32_t length, bool last);
    void OnError(int32_t code);
    void ended();

    std::string m_headerText;
    int32_t m_statusCode;
    WebCore::FrameBridge* m_bridge { nullptr };
    WebCore::ResourceHandleClient* m_loader { nullptr };
    URILoader::IURI* m_uri { nullptr };
    int32_t m_requestId { 0 };
    int32_t m_acceptedBytes { 0 };
    IDownloadListener* m_listener;
    int32_t m_client;
    WebControl* m_control;
    // The request runs in the request manager for this download (after the takeover, until
    // its last chunk, an error or a cancel).
    bool m_running { false };
    // Set while the listener holds a chunk: tells the caller the download was deleted.
    bool* m_deletedFlag { nullptr };
};

} // namespace WebControl
