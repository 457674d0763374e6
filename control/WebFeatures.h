/*
 * Answers the host's page-feature calls for one control and keeps the state that has to last
 * between those calls. Simple requests are settled inline, with a fixed result, with a stored
 * value such as the find flag, or by passing a flag to a shared private helper. A find continues
 * from the stored text node and offset, so its result depends on where the last one stopped. The
 * focused plug-in takes two steps: hasFocusedPlugin looks it up and focusedPluginView then gives
 * the view, the order WebNavigation uses for pointer events.
 */
#pragma once

#include "engine/dom/Node.h"
#include "engine/wtf/String.h"
#include "memory/CObjectBase.h"
#include "qvb/WebControl.h"

#include <stdint.h>

namespace WebCore {
class Document;
class Frame;
class HistoryItem;
class PluginView;
} // namespace WebCore

namespace WebControl {

class WebControl;

// The control's page features the host calls: history lists, site icons, feed links, find in
// page, cache and cookie maintenance, WML softkeys, the rendering mode, zoom and scripts.
class WebFeatures final : public IFeatures, public WMM::CObjectBase {
public:
    explicit WebFeatures(WebControl*);
    ~WebFeatures();

    // The numbered slots do no work and return a constant. Some answer 0 and others
    // WEBCONTROL_NOT_SUPPORTED, so a slot has to keep its own answer for a host that tests it.
    int32_t reservedFeatures0() override { return 0; }
    int32_t reservedFeatures1() override { return 0; }
    int32_t hidePlugins() override { return showPluginWidgets(false); }
    int32_t showPlugins() override { return showPluginWidgets(true); }
    // Call this before focusedPluginView, which reports the result of the last lookup.
    int32_t hasFocusedPlugin() override;
    // The plug-in view the last hasFocusedPlugin found; null once its element lost it.
    WebCore::PluginView* focusedPluginView() const;
    int32_t getBackListCount() override;
    int32_t getHistoryCount() override;
    int32_t getHistoryItemURL(int32_t index, char* buffer, int32_t size) override;
    int32_t getHistoryItemTitle(int32_t index, char* buffer, int32_t size) override;
    int32_t goToHistoryItem(int32_t index) override;
    int32_t getFaviconPath(int32_t index, char* buffer, int32_t size) override;
    int32_t setFileUploadPath(const char* path) override;
    int32_t getPageFlag() override { return m_pageValue; }
    int32_t reservedFeatures13() override { return WEBCONTROL_NOT_SUPPORTED; }
    int32_t reservedFeatures14() override { return 0; }
    int32_t reservedFeatures15() override { return 0; }
    int32_t reservedFeatures16() override { return WEBCONTROL_NOT_SUPPORTED; }
    int32_t reservedFeatures17() override { return WEBCONTROL_NOT_SUPPORTED; }
    int32_t reservedFeatures18() override { return 0; }
    int32_t reservedFeatures19() override { return 0; }
    int32_t reservedFeatures20() override { return 0; }
    int32_t isFeedPage(char* fileBuffer, char* urlBuffer) override;
    int32_t getFeedXmlType() override;
    // Looks only at the number of links in the list and does not search the page, so the answer is
    // 0 as long as nothing has been added.
    int32_t hasRssLinks() override { return m_feedCount != 0; }
    int32_t getRssLinks(FeedLink** list, int32_t* count, char** title, int32_t withAnchors) override;
    int32_t clearRssLinks() override;
    int32_t loadURLWithRequestMark(const char* url) override;
    int32_t getFindState() override { return m_findInProgress; }
    int32_t setFindState(int32_t flag) override;
    int32_t reservedFeatures29() override { return WEBCONTROL_NOT_SUPPORTED; }
    int32_t reservedFeatures30() override { return WEBCONTROL_NOT_SUPPORTED; }
    // findNext and findPrevious differ only in the direction flag, so a change to find affects
    // both.
    int32_t findNext(const char* text) override { return find(text, true); }
    int32_t markAllMatches(const char* text, int32_t* count) override;
    int32_t unmarkAllMatches() override;
    int32_t findPrevious(const char* text) override { return find(text, false); }
    int32_t goBack() override;
    // Offset 0 of getHistoryURLAt is the back entry, whereas index 0 of historyItem is the oldest
    // entry of the list.
    int32_t getBackURL(char* buffer) override { return getHistoryURLAt(0, buffer); }
    int32_t getHistoryURLAt(int32_t offset, char* buffer) override;
    int32_t goForward() override;
    int32_t canGoBack() override;
    int32_t canGoForward() override;
    int32_t reservedFeatures41() override { return WEBCONTROL_NOT_SUPPORTED; }
    int32_t clearCache() override;
    int32_t loadCache() override;
    int32_t reservedFeatures44() override { return 0; }
    int32_t getDocumentValue(int32_t* out, int32_t a, int32_t b) override;
    int32_t getWmlSoftkeyLabel(int32_t index, char* buffer, int32_t size) override;
    int32_t executeWmlSoftkey(int32_t index) override;
    int32_t emptyCookie() override;
    int32_t savePage(const char* path) override;
    int32_t addVisitedLink(const char* url) override;
    int32_t setCookieEnable(int32_t flag) override;
    int32_t reservedFeatures52() override { return WEBCONTROL_NOT_SUPPORTED; }
    int32_t reservedFeatures53() override { return WEBCONTROL_NOT_SUPPORTED; }
    int32_t reservedFeatures54() override { return WEBCONTROL_NOT_SUPPORTED; }
    int32_t setPageRenderingMode(int32_t mode) override;
    int32_t getPageRenderingMode(int32_t* out) override;
    int32_t setZoomPercent(int32_t percent) override;
    int32_t zooming(int32_t percent) override;
    int32_t getZoomPercent(int32_t* out) override;
    int32_t setControlValue(int32_t value) override;
    int32_t setLargeBackingStore(int32_t flag) override;
    int32_t setMaximumZoom(float zoom) override;
    int32_t setMinimumZoom(float zoom) override;
    int32_t postFeatureCall(const char* name) override;
    int32_t hasElementNamed(const char* name) override;
    int32_t setFitZoom(float zoom) override;
    int32_t setLayoutScale(float scale) override;
    int32_t getViewRect(int32_t* x, int32_t* y, int32_t* width, int32_t* height) override;
    int32_t evaluateScript(const char** text, const char* script) override { return evaluateScriptInFrame(text, script); }
    int32_t evaluateScriptInFrame(const char** text, const char* script) override;
    int32_t setFocusedFrameValue(int32_t) override { return 0; }
    int32_t setFeatureValue(int32_t value) override;
    int32_t scrollToElementNamed(const char* name) override;

    // Overrides nothing in the host interface, so only code that holds a WebFeatures can read the
    // value; it starts at 0.
    int32_t featureValue() const { return m_featureValue; }
    // Runs the call postFeatureCall posted.
    void runPostedCall();

private:
    WebCore::Document* mainDocument() const;
    // The history entry index counts from the oldest entry; null outside the list.
    WebCore::HistoryItem* historyItem(int32_t index) const;
    int32_t showPluginWidgets(bool show);
    int32_t find(const char* text, bool forward);
    bool addFeedLink(const WebCore::String& title, const WebCore::String& url, const WebCore::String& type);
    // The smart links of the page are looked for again after a mode or zoom change.
    void restartSmartLinks();
    // Repaints the whole page (after the highlights changed).
    void repaintPage();

    // A plain pointer that does not keep the control alive, so the control has to outlive the use
    // of this object.
    WebControl* m_control;
    int32_t m_findInProgress { 0 };
    int32_t m_pageValue { 0 };
    // The list, its used length and its room belong together. hasRssLinks reads the count alone,
    // so emptying the list without setting the count to 0 would still report links.
    FeedLink* m_feedLinks { nullptr };
    int32_t m_feedCount { 0 };
    int32_t m_feedCapacity { 0 };
    char* m_feedTitle { nullptr };
    bool m_feedsCollected { false };
    int32_t m_featureValue { 0 };
    char* m_scriptText { nullptr };
    // Null at first, as no call has been posted. The name has to last from postFeatureCall until
    // runPostedCall, since the run comes later.
    char* m_postedName { nullptr };
    // Where the last find stopped: the text node and the match's first character.
    WTF::RefPtr<WebCore::Node> m_findNode;
    // Held by its element, which owns the view: a view destroyed with it cannot be reached.
    WTF::RefPtr<WebCore::Node> m_focusedPlugin;
    // Goes with m_findNode. -1 is no character position, so it marks that there is no match to
    // continue from; 0 is a real match at the start of the node.
    int m_findOffset { -1 };
};

} // namespace WebControl
