/*
 * Declares a loader client that makes one store entry out of one fetch: the callbacks collect
 * status and bytes, and the private methods close the fetch.
 */
#pragma once

#include "engine/loader/SubresourceLoaderClient.h"
#include "engine/platform/KURL.h"
#include "engine/wtf/FastMalloc.h"
#include "engine/wtf/RefPtr.h"
#include "engine/wtf/Vector.h"

namespace WebCore {

class Frame;
class SubresourceLoader;

// Fetches the site icon of a frame's page and hands the bytes to the icon store.
class IconLoader : public SubresourceLoaderClient {
    WTF_MAKE_FAST_ALLOCATED;

public:
    explicit IconLoader(Frame*);
    ~IconLoader() override;

    void startLoading(const KURL& iconURL);
    void stopLoading();
    bool isLoading() const { return m_loadIsInProgress; }

    void didReceiveResponse(SubresourceLoader*, const ResourceResponse&) override;
    void didReceiveData(SubresourceLoader*, const char*, int) override;
    void didFinishLoading(SubresourceLoader*) override;
    void didFail(SubresourceLoader*, const ResourceError&) override;

private:
    // Null data with size 0 means that no icon came.
    void finishLoading(const KURL& iconURL, const char* data, unsigned size);
    void clearLoadingState();

    // Not owned and used without a null test, so the frame has to outlive this object.
    Frame* m_frame;
    RefPtr<SubresourceLoader> m_resourceLoader;
    KURL m_url;
    Vector<char> m_data;
    // 0 until a response arrives, and reset with each new fetch.
    int m_statusCode { 0 };
    bool m_loadIsInProgress { false };
    bool m_failed { false };
};

} // namespace WebCore
