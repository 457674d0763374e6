/*
 * Declares the record of a single document load, which FrameLoader creates through its client and
 * carries from the policy question through the provisional stage to the commit. The record starts
 * out with two equal requests, of which only one changes later. Main resource bytes enter through
 * receivedData and go on to the frame's loader. The load counts as running while a main resource
 * loader or a subresource loader is registered, so both have to be taken out when they end.
 */
#pragma once

#include "engine/loader/NavigationAction.h"
#include "engine/loader/SubstituteData.h"
#include "engine/platform/network/ResourceError.h"
#include "engine/platform/network/ResourceRequest.h"
#include "engine/platform/network/ResourceResponse.h"
#include "engine/wtf/HashSet.h"
#include "engine/wtf/RefCounted.h"

namespace WebCore {

class Frame;
class FrameLoader;
class MainResourceLoader;
class ResourceLoader;

// One load of a document into a frame: its request and response, the main resource's bytes and
// the subresource loads made for it.
class DocumentLoader : public RefCounted<DocumentLoader> {
public:
    // The constructor is protected, so that objects come into being here with their reference
    // count already adopted.
    static PassRefPtr<DocumentLoader> create(const ResourceRequest& request, const SubstituteData& data) { return adoptRef(new DocumentLoader(request, data)); }
    virtual ~DocumentLoader();

    // Null cuts the load off from its frame. FrameLoader does this to a loader it replaces, and
    // frameLoader() then returns null.
    void setFrame(Frame* frame) { m_frame = frame; }
    Frame* frame() const { return m_frame; }
    FrameLoader* frameLoader() const;

    // Stays as given at creation, while request() follows redirects. A history item keeps this
    // address as its original one.
    const ResourceRequest& originalRequest() const { return m_originalRequest; }
    const ResourceRequest& request() const { return m_request; }
    void setRequest(const ResourceRequest&);
    const KURL& url() const { return m_request.url(); }
    const KURL& originalURL() const { return m_originalRequest.url(); }
    const ResourceResponse& response() const { return m_response; }
    void setResponse(const ResourceResponse& response) { m_response = response; }
    const SubstituteData& substituteData() const { return m_substituteData; }
    const String& title() const { return m_title; }
    void setTitle(const String& title) { m_title = title; }
    const NavigationAction& triggeringAction() const { return m_triggeringAction; }
    void setTriggeringAction(const NavigationAction& action) { m_triggeringAction = action; }
    const String& overrideEncoding() const { return m_overrideEncoding; }
    void setOverrideEncoding(const String& encoding) { m_overrideEncoding = encoding; }
    const ResourceError& mainDocumentError() const { return m_mainDocumentError; }
    void setMainDocumentError(const ResourceError& error) { m_mainDocumentError = error; }
    // Set when the substitute data stands in for a page that failed to load. FrameLoader then
    // shows this address as the document's own.
    const KURL& unreachableURL() const { return m_substituteData.failingURL(); }
    bool isClientRedirect() const { return m_isClientRedirect; }
    void setIsClientRedirect(bool redirect) { m_isClientRedirect = redirect; }
    // Redirect addresses the load went through, in order.
    const Vector<KURL>& redirectChain() const { return m_redirectChain; }
    void addRedirect(const KURL& url) { m_redirectChain.push_back(url); }

    // The main resource's bytes as received so far.
    SharedBuffer* mainResourceData() const { return m_mainResourceData.get(); }
    unsigned mainResourceDataSize() const { return m_mainResourceData ? m_mainResourceData->size() : 0; }
    void receivedData(const char*, int);
    bool isCommitted() const { return m_committed; }
    // Set by FrameLoader when the load takes over the frame. Until then the first data, or the end
    // of an empty load, triggers the commit.
    void setCommitted(bool committed) { m_committed = committed; }
    bool gotFirstByte() const { return m_gotFirstByte; }

    bool startLoadingMainResource();
    MainResourceLoader* mainResourceLoader() const { return m_mainResourceLoader.get(); }
    void clearMainResourceLoader();
    bool isLoadingMainResource() const { return m_mainResourceLoader; }
    bool isLoading() const { return isLoadingMainResource() || !m_subresourceLoaders.empty(); }
    void stopLoading();
    // True only while stopLoading is cancelling the loaders.
    bool isStopping() const { return m_isStopping; }
    void addSubresourceLoader(ResourceLoader*);
    void removeSubresourceLoader(ResourceLoader*);
    unsigned subresourceLoaderCount() const { return static_cast<unsigned>(m_subresourceLoaders.size()); }

protected:
    DocumentLoader(const ResourceRequest&, const SubstituteData&);

private:
    // Not owned; whoever detaches the frame has to reset it through setFrame.
    Frame* m_frame { nullptr };
    ResourceRequest m_originalRequest;
    ResourceRequest m_request;
    ResourceResponse m_response;
    SubstituteData m_substituteData;
    NavigationAction m_triggeringAction;
    String m_title;
    String m_overrideEncoding;
    ResourceError m_mainDocumentError;
    Vector<KURL> m_redirectChain;
    // Null until the first data arrives, which mainResourceDataSize reports as 0.
    RefPtr<SharedBuffer> m_mainResourceData;
    RefPtr<MainResourceLoader> m_mainResourceLoader;
    // Holds references, so a registered subresource loader lives at least until it is removed.
    HashSet<RefPtr<ResourceLoader>> m_subresourceLoaders;
    bool m_committed { false };
    bool m_gotFirstByte { false };
    bool m_isStopping { false };
    bool m_isClientRedirect { false };
};

} // namespace WebCore
