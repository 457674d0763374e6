#pragma once

#include "engine/platform/FileSystem.h"
#include "engine/platform/network/ResourceHandleClient.h"
#include "engine/platform/network/ResourceRequest.h"
#include "engine/platform/plugins/npapi.h"
#include "engine/wtf/RefPtr.h"

#include <string>

namespace WebCore {

class Frame;
class PluginView;
class ResourceHandle;

// One URL's data fed to a plug-in through the frame's bridge: new-stream on the response,
// write as data arrives, destroy-stream with the reason it ended, and URL-notify with that
// reason when the plug-in asked for it.
class PluginStream : public ResourceHandleClient {
public:
    PluginStream(PluginView*, const ResourceRequest&, bool notify, void* notifyData);
    ~PluginStream() override;

    // False when the frame has no bridge or the bridge refuses the request.
    bool start(Frame*);
    // Ends the transfer with reason and tells the plug-in (once).
    void stop(NPReason);
    bool isOpen() const { return !m_finished; }

    void didReceiveResponse(ResourceHandle*, const ResourceResponse&) override;
    void didReceiveData(ResourceHandle*, const char*, int, int) override;
    void didFinishLoading(ResourceHandle*) override;
    void didFail(ResourceHandle*, const ResourceError&) override;

private:
    void finish(NPReason);
    // Opens this stream's own file for a plug-in that takes its data as a file.
    bool openFile();
    void deliver(const char*, int);

    PluginView* m_view;
    ResourceRequest m_request;
    RefPtr<ResourceHandle> m_handle;
    NPStream m_stream {};
    std::string m_url;
    std::string m_headers;
    bool m_notify;
    void* m_notifyData;
    uint16_t m_transferMode { NP_NORMAL };
    String m_filePath;
    PlatformFileHandle m_file { invalidPlatformFileHandle };
    bool m_streamStarted { false };
    bool m_finished { false };
    int32_t m_offset { 0 };
};

} // namespace WebCore
