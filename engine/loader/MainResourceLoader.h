#pragma once

#include "engine/loader/FrameLoaderTypes.h"
#include "engine/loader/ResourceLoader.h"
#include "engine/loader/SubstituteData.h"
#include "engine/platform/Timer.h"

namespace WebCore {

// The document itself: its redirects are checked against the navigation policy, its response
// against the content policy, and its bytes go to the frame's loader.
class MainResourceLoader : public ResourceLoader {
public:
    static PassRefPtr<MainResourceLoader> create(Frame*);
    ~MainResourceLoader() override;

    // Starts the load (substitute data is delivered from a zero-delay timer); false when it
    // failed, the failure having been reported.
    bool load(const ResourceRequest&, const SubstituteData&);
    bool loadNow(ResourceRequest&);
    void continueAfterContentPolicy(PolicyAction);
    void continueAfterNavigationPolicy(const ResourceRequest&, bool shouldContinue);
    bool isWaitingForContentPolicy() const { return m_waitingForContentPolicy; }
    // What arrived while the content policy was asked: the bytes, and whether the body ended.
    const Vector<char>& pendingData() const { return m_pendingData; }
    bool hasPendingFinish() const { return m_pendingFinish; }

    void willSendRequest(ResourceRequest&, const ResourceResponse& redirectResponse) override;
    void didReceiveResponse(const ResourceResponse&) override;
    void didReceiveData(const char*, int, long long lengthReceived, bool allAtOnce) override;
    void didFinishLoading() override;
    void didFail(const ResourceError&) override;
    void cancel(const ResourceError&) override;
    using ResourceLoader::cancel;
    void setDefersLoading(bool) override;

protected:
    bool loadsMainResource() const override { return true; }

private:
    explicit MainResourceLoader(Frame*);
    void handleDataLoadNow(Timer<MainResourceLoader>*);
    void receivedError(const ResourceError&);
    void deliverPendingData();
    static bool mayDownload(const ResourceResponse&);
    void releaseResources() override;

    ResourceResponse m_pendingResponse;
    Vector<char> m_pendingData;
    bool m_pendingFinish { false };
    SubstituteData m_substituteData;
    ResourceRequest m_initialRequest;
    Timer<MainResourceLoader> m_dataLoadTimer;
    bool m_waitingForContentPolicy { false };
    bool m_loadingMultipartContent { false };
};

} // namespace WebCore
