#pragma once

#include "engine/loader/ResourceLoader.h"

namespace WebCore {

class SubresourceLoaderClient;

// A resource a document needs (image, style sheet, script), reported to its client.
class SubresourceLoader : public ResourceLoader {
public:
    // Null when the load cannot start.
    static PassRefPtr<SubresourceLoader> create(Frame*, SubresourceLoaderClient*, const ResourceRequest&);
    ~SubresourceLoader() override;

    void clearClient() { m_client = nullptr; }
    void cancel(const ResourceError&) override;
    using ResourceLoader::cancel;

    void willSendRequest(ResourceRequest&, const ResourceResponse& redirectResponse) override;
    void didReceiveResponse(const ResourceResponse&) override;
    void didReceiveData(const char*, int, long long lengthReceived, bool allAtOnce) override;
    void didFinishLoading() override;
    void didFail(const ResourceError&) override;

private:
    SubresourceLoader(Frame*, SubresourceLoaderClient*);
    void releaseResources() override;

    SubresourceLoaderClient* m_client;
    bool m_loadingMultipartContent { false };
};

} // namespace WebCore
