#pragma once

#include "engine/loader/FrameLoaderClient.h"
#include "engine/loader/FrameLoaderTypes.h"
#include "engine/loader/NavigationAction.h"
#include "engine/loader/SubstituteData.h"
#include "engine/platform/Timer.h"
#include "engine/platform/network/ResourceRequest.h"
#include "engine/wtf/OwnPtr.h"
#include "engine/wtf/RefPtr.h"

#include <functional>

namespace WebCore {

class IconLoader;

class DocumentLoader;
class Event;
class FormData;
class Frame;
class HTMLFrameOwnerElement;
class HistoryItem;
class TextResourceDecoder;

// Loads documents into a frame: policy questions through the client (answered now or later),
// the provisional load, commit, the document's data, completion with its child frames and
// subresources, history and the view state kept with it, scheduled redirections and stops.
class FrameLoader {
    WTF_MAKE_FAST_ALLOCATED;

public:
    // Child frames allowed below one page and nesting of frames inside frames.
    static const unsigned maximumFrameCount = 200;
    static const unsigned maximumFrameDepth = 16;

    FrameLoader(Frame*, FrameLoaderClient*);
    ~FrameLoader();
    FrameLoader(const FrameLoader&) = delete;
    FrameLoader& operator=(const FrameLoader&) = delete;

    Frame* frame() const { return m_frame; }
    FrameLoaderClient* client() const { return m_client; }

    // Whether a document at origin may load, frame or go to url: a file address only from
    // another file address (or from no page at all), and then only inside its folder.
    static bool canLoad(const KURL& url, const KURL& origin);
    // Whether the frame's ad blocking (settings port flag 8) stops a request for url of the
    // kind typeWord ("IMAGE", "STYLESHEET", "SCRIPT", "SUBDOCUMENT", "OBJECT"); the frame's
    // bridge decides with the frame document's domain.
    bool isBlockedAd(const KURL& url, const char* typeWord) const;
    // Addresses a page hands to the handset rather than loads in a new window: "mailto", "tel"
    // and "wtai", in any case.
    static bool isHandsetURL(const KURL&);

    // Starting loads.
    void load(const ResourceRequest&);
    // Loads the connection's home page; the client reports a connection without one.
    void loadHomePage();
    void load(const ResourceRequest&, const SubstituteData&);
    void load(const KURL&, const String& referrer, FrameLoadType, const String& frameName, Event*, PassRefPtr<FormData> = nullptr, const String& contentType = String());
    // origin: the address of the page that started the load (empty when the user or the host
    // did), checked with canLoad.
    void loadWithDocumentLoader(DocumentLoader*, FrameLoadType, const KURL& origin = KURL());
    void reload();
    void reloadAllowingStaleData(const String& overrideEncoding);
    // A link: loads url into the frame target names (a new window when it names none).
    void urlSelected(const KURL&, const String& target, Event*, bool userGesture);
    void submitForm(const String& method, const KURL& action, PassRefPtr<FormData>, const String& target, const String& contentType, Event*, bool lockHistory);
    // Child frames: creates or retargets the frame of ownerElement. False when refused.
    bool requestFrame(HTMLFrameOwnerElement*, const String& url, const AtomicString& frameName);
    void loadURLIntoChildFrame(const KURL&, const String& referrer, Frame* childFrame);
    void detachFromParent();
    void detachChildren();
    void frameDestroyed();

    // Stopping.
    void stopAllLoaders();
    void stopForUserCancel();
    void stopLoading(bool sendUnload);

    // Policy answers from the client.
    void continueAfterNavigationPolicy(PolicyAction);
    void continueAfterNewWindowPolicy(PolicyAction);
    void continueAfterContentPolicy(PolicyAction);
    typedef std::function<void(const ResourceRequest&, bool shouldContinue)> NavigationPolicyDecision;
    void checkNavigationPolicy(const ResourceRequest&, NavigationPolicyDecision);
    void checkContentPolicy(const String& MIMEType, std::function<void(PolicyAction)>);
    bool isWaitingForPolicy() const { return m_policyCheck.kind != PolicyCheck::None; }

    // From the document loaders.
    void receivedData(DocumentLoader*, const char*, int);
    void finishedLoading(DocumentLoader*);
    void receivedMainResourceError(DocumentLoader*, const ResourceError&);
    void commitProvisionalLoad();
    // Memory the old page's unload handlers need in the control's instance.
    static constexpr size_t widgetUnloadHeadroom = 0x20000;
    static constexpr size_t unloadHeadroom = 0x80000;
    void receivedFirstData();
    void write(const char*, int);
    void end();
    void endIfNotLoadingMainResource();
    void finishedParsing();
    void didHandleOnloadEvents();
    void loadDone();
    void checkCompleted();
    void checkLoadComplete();
    void setTitle(const String&);
    void setIconURL(const KURL&);
    const KURL& iconURL() const { return m_iconURL; }
    // The icon the page declares, else "/favicon.ico" of its HTTP or HTTPS site; empty for
    // sub-frames.
    // The icon an http or https site keeps at its root ("/favicon.ico"); empty for other schemes.
    static KURL siteIconURL(const KURL& page);
    KURL iconURLForPage() const;
    // Fetches the main frame's site icon unless the stored one is fresh (a reload always does).
    void startIconLoader();

    // State.
    FrameState state() const { return m_state; }
    FrameLoadType loadType() const { return m_loadType; }
    bool isComplete() const { return m_isComplete; }
    bool isLoading() const;
    bool isLoadingMainResource() const;
    DocumentLoader* documentLoader() const { return m_documentLoader.get(); }
    DocumentLoader* provisionalDocumentLoader() const { return m_provisionalDocumentLoader.get(); }
    DocumentLoader* policyDocumentLoader() const { return m_policyDocumentLoader.get(); }
    DocumentLoader* activeDocumentLoader() const;
    const KURL& url() const { return m_URL; }
    String referrer() const;
    String outgoingReferrer() const { return m_outgoingReferrer; }
    String userAgent(const KURL&) const;
    String encoding() const;
    TextResourceDecoder* decoder() const { return m_decoder.get(); }

    // Scheduled navigation.
    void scheduleRedirection(double delay, const String& url);
    void scheduleLocationChange(const String& url, const String& referrer, bool lockHistory = true, bool wasUserGesture = false);
    void scheduleRefresh(bool wasUserGesture = false);
    void scheduleHistoryNavigation(int steps);
    bool isScheduledLocationChangePending() const;
    void cancelRedirection(bool cancelWithLoadInProgress = false);

    // History.
    void goToItem(HistoryItem*, FrameLoadType);
    HistoryItem* currentHistoryItem() const { return m_currentHistoryItem.get(); }
    HistoryItem* previousHistoryItem() const { return m_previousHistoryItem.get(); }
    HistoryItem* provisionalHistoryItem() const { return m_provisionalHistoryItem.get(); }
    void saveScrollPositionAndViewStateToItem(HistoryItem*);
    void restoreScrollPositionAndViewState();
    // Scrolls to the fragment of url (the named element), as a same-page navigation does.
    void scrollToAnchor(const KURL&);

private:
    bool hasHeadroomForUnload() const;
    struct PolicyCheck {
        enum Kind { None,
            Navigation,
            NewWindow,
            Content };
        Kind kind { None };
        ResourceRequest request;
        NavigationPolicyDecision navigationDecision;
        std::function<void(PolicyAction)> contentDecision;
        NavigationAction action;
        String frameName;
        void clear()
        {
            kind = None;
            navigationDecision = nullptr;
            contentDecision = nullptr;
            action = NavigationAction();
        }
    };
    struct ScheduledRedirection {
        enum Type { redirection,
            locationChange,
            historyNavigation };
        Type type;
        double delay;
        String url;
        String referrer;
        int historySteps;
        bool lockHistory;
        bool wasUserGesture;
    };

    void setState(FrameState);
    void setProvisionalDocumentLoader(DocumentLoader*);
    void setDocumentLoader(DocumentLoader*);
    void continueLoadAfterNavigationPolicy(const ResourceRequest&, bool shouldContinue);
    void continueFragmentScrollAfterNavigationPolicy(const ResourceRequest&, bool shouldContinue);
    void cancelPolicyCheck();
    void checkNewWindowPolicy(const NavigationAction&, const ResourceRequest&, const String& frameName);
    void loadInNewWindow(const ResourceRequest&, const String& frameName);
    Frame* findFrameForNavigation(const AtomicString& target) const;
    bool shouldScrollToAnchor(bool isFormSubmission, FrameLoadType, const KURL&) const;
    void begin(const KURL&);
    void updateHistoryForCommit();
    void addHistoryItemForCurrentLoad();
    void clearProvisionalLoad();
    void completed();
    bool allChildrenAreComplete() const;
    void startRedirectionTimer();
    void stopRedirectionTimer();
    void redirectionTimerFired(Timer<FrameLoader>*);
    void checkCompletedTimerFired(Timer<FrameLoader>*);
    void finishedLoadingDocument(DocumentLoader*);
    bool isLocalFrameAncestorURL(const KURL&) const;

    Frame* m_frame;
    FrameLoaderClient* m_client;
    FrameState m_state { FrameStateCommittedPage };
    FrameLoadType m_loadType { FrameLoadTypeStandard };
    FrameLoadType m_policyLoadType { FrameLoadTypeStandard };
    RefPtr<DocumentLoader> m_documentLoader;
    RefPtr<DocumentLoader> m_provisionalDocumentLoader;
    RefPtr<DocumentLoader> m_policyDocumentLoader;
    PolicyCheck m_policyCheck;
    RefPtr<TextResourceDecoder> m_decoder;
    KURL m_URL;
    KURL m_iconURL;
    OwnPtr<IconLoader> m_iconLoader;
    String m_outgoingReferrer;
    RefPtr<HistoryItem> m_currentHistoryItem;
    RefPtr<HistoryItem> m_previousHistoryItem;
    RefPtr<HistoryItem> m_provisionalHistoryItem;
    OwnPtr<ScheduledRedirection> m_scheduledRedirection;
    Timer<FrameLoader> m_redirectionTimer;
    bool m_isComplete { true };
    bool m_committedFirstRealDocumentLoad { false };
    bool m_isStoppingLoad { false };
    bool m_firstData { false };
    bool m_progressStarted { false };
    bool m_binaryDocument { false };
    bool m_lockHistoryForPolicyLoad { false };
    bool m_inCheckCompleted { false };
};

} // namespace WebCore
