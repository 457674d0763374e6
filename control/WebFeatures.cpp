/*
 * Carries out host requests on one control: history, plug-in widgets, feeds, text search, zoom,
 * cache, cookies, scripts and named elements. Methods that work on the page, its main document or
 * the backing store fetch it again through m_control, so they follow navigation and can answer
 * early when it is absent. State kept between calls includes the collected feeds, the last match,
 * the focused plug-in, a posted name and the last script text. Feed lists and script text handed
 * to the host stay owned by this object. A name stored by postFeatureCall is consumed later by
 * runPostedCall.
 */
#include "control/WebFeatures.h"

#include "control/WebBackingStore.h"
#include "control/WebControl.h"
#include "control/WebMultiInstance.h"
#include "control/WebNavigation.h"
#include "control/WebTextCopy.h"
#include "engine/bindings/ScriptController.h"
#include "engine/dom/Document.h"
#include "engine/dom/Element.h"
#include "engine/dom/NodeList.h"
#include "engine/dom/Text.h"
#include "engine/history/BackForwardList.h"
#include "engine/html/HTMLCollection.h"
#include "engine/html/HTMLInputElement.h"
#include "engine/html/HTMLLinkElement.h"
#include "engine/html/HTMLMetaElement.h"
#include "engine/html/HTMLNames.h"
#include "engine/html/HTMLPlugInElement.h"
#include "engine/loader/FrameLoader.h"
#include "engine/page/CNavigation.h"
#include "engine/page/Frame.h"
#include "engine/page/FrameTree.h"
#include "engine/page/FrameView.h"
#include "engine/page/Page.h"
#include "engine/page/PageGroup.h"
#include "engine/page/SmartLinkMap.h"
#include "engine/platform/Widget.h"
#include "engine/platform/plugins/PluginView.h"
#include "engine/rendering/RenderObject.h"
#include "memory/InstanceScope.h"
#include "network/Cache/QVBCache.h"
#include "network/Cookie/QVBCookie.h"
#include "network/RequestMgr/QVBRm.h"
#include "platform/QVBalDebug.h"
#include "platform/QVBalEvent.h"
#include "platform/QVBalFile.h"
#include "platform/QVBalMemory.h"
#include "platform/QVBalString.h"
#include "port/loader/icon/IconStorageKrt.h"

#include <cstring>

using namespace WebCore;

namespace WebControl {

WebFeatures::WebFeatures(WebControl* control)
    : m_control(control)
{
}

// Frees the strings still held here and withdraws the notify event postFeatureCall may have queued
// with m_control as its argument, so that it does not arrive for a control that is going away.
WebFeatures::~WebFeatures()
{
    clearRssLinks();
    QVBalMemFree(m_scriptText);
    QVBalMemFree(m_postedName);
    QVBalRemoveEvent(BAL_APPID_BROWSER, BAL_EVENT_CONTROL_NOTIFY, m_control);
}

Document* WebFeatures::mainDocument() const
{
    Frame* frame = m_control->mainFrame();
    return frame ? frame->document() : nullptr;
}

static int32_t getHistoryCountOf(Page* page)
{
    return static_cast<int32_t>(page->backForwardList()->entries().size());
}

// Maps the host's index, counted from the oldest entry, to the list's offset from the current one.
// With three entries behind the current one, index 0 becomes offset -3, index 3 becomes 0 and
// index 4 becomes 1. An index outside the list, or a control without a page, gives null.
HistoryItem* WebFeatures::historyItem(int32_t index) const
{
    Page* page = m_control->page();
    if (!page || index < 0 || index >= getHistoryCountOf(page))
        return nullptr;
    return page->backForwardList()->itemAtIndex(index - page->backForwardList()->backListCount());
}

int32_t WebFeatures::showPluginWidgets(bool show)
{
    Document* document = mainDocument();
    if (!document)
        return 0;
    // Only the main document's embed and object elements are visited; plug-ins in subframes are
    // left as they are. An element without a renderer, or whose renderer has no widget, is
    // skipped.
    RefPtr<HTMLCollection> collections[] = { document->embeds(), document->objects() };
    for (auto& collection : collections) {
        for (unsigned i = 0; i < collection->length(); ++i) {
            RenderObject* renderer = collection->item(i)->renderer();
            Widget* widget = renderer && renderer->isWidget() ? renderer->widget() : nullptr;
            if (!widget)
                continue;
            if (show)
                widget->show();
            else
                widget->hide();
        }
    }
    return 0;
}

// 1 when the navigation's focused node is shown by a plug-in that takes navigation events;
// that plug-in is then kept for the pointer events.
int32_t WebFeatures::hasFocusedPlugin()
{
    // Forgetting the earlier plug-in first means that every early return below leaves none
    // remembered, so focusedPluginView cannot go on using one that has lost the focus.
    m_focusedPlugin = nullptr;
    Page* page = m_control->page();
    CNavigation* navigation = page ? page->navigation() : nullptr;
    Node* node = navigation ? navigation->focusedNode() : nullptr;
    if (!node || !node->renderer() || node->renderer()->kind() != RenderObject::Plugin)
        return 0;
    // The tag test is what permits the cast to HTMLPlugInElement below, and focusedPluginView
    // repeats that cast relying on the same test.
    if (!node->hasTagName(HTMLNames::embedTag) && !node->hasTagName(HTMLNames::objectTag))
        return 0;
    PluginView* view = static_cast<HTMLPlugInElement*>(node)->pluginView();
    if (!view || !view->takesNavigationEvents())
        return 0;
    m_focusedPlugin = node;
    return 1;
}

// The remembered node can outlive its place in the page, for instance when a script removes it, so
// it counts only while it is still in a document.
PluginView* WebFeatures::focusedPluginView() const
{
    if (!m_focusedPlugin || !m_focusedPlugin->inDocument())
        return nullptr;
    return static_cast<HTMLPlugInElement*>(m_focusedPlugin.get())->pluginView();
}

int32_t WebFeatures::getBackListCount()
{
    Page* page = m_control->page();
    return page ? page->backForwardList()->backListCount() : 0;
}

int32_t WebFeatures::getHistoryCount()
{
    Page* page = m_control->page();
    return page ? getHistoryCountOf(page) : 0;
}

int32_t WebFeatures::getHistoryItemURL(int32_t index, char* buffer, int32_t size)
{
    // Without a page the answer is OK and the buffer stays untouched; a bad index is reported only
    // once there is a page to check it against.
    if (!m_control->page())
        return WEBCONTROL_OK;
    HistoryItem* item = historyItem(index);
    if (!item)
        return WEBCONTROL_BAD_ARGUMENT;
    return copyWholeText(item->urlString(), buffer, size);
}

int32_t WebFeatures::getHistoryItemTitle(int32_t index, char* buffer, int32_t size)
{
    if (!m_control->page())
        return WEBCONTROL_OK;
    HistoryItem* item = historyItem(index);
    if (!item)
        return WEBCONTROL_BAD_ARGUMENT;
    return copyWholeText(item->title(), buffer, size);
}

int32_t WebFeatures::goToHistoryItem(int32_t index)
{
    Page* page = m_control->page();
    if (!page)
        return 0;
    // The reference keeps the entry alive through the navigation, which may change the history
    // list that holds it.
    RefPtr<HistoryItem> item = historyItem(index);
    if (!item)
        return WEBCONTROL_BAD_ARGUMENT;
    WMM::InstanceScope scope(m_control->instanceId());
    page->goToItem(item.get(), FrameLoadTypeIndexedBackForward);
    return WEBCONTROL_OK;
}

// Answers 1 when a path was copied and 0 for every failure, a bad index included, unlike the other
// history getters with their error codes. The entry's own icon URL is tried first, then the site's
// icon URL derived from the page address; the icon storage must also have a file for it.
int32_t WebFeatures::getFaviconPath(int32_t index, char* buffer, int32_t size)
{
    HistoryItem* item = historyItem(index);
    if (!item || !buffer || size <= 0)
        return 0;
    String iconURL = item->iconURL();
    if (iconURL.isEmpty())
        iconURL = FrameLoader::siteIconURL(item->url()).string();
    if (iconURL.isEmpty())
        return 0;
    String path = IconStorageKrt::instance()->iconFileForURL(iconURL);
    if (path.isEmpty())
        return 0;
    return copyCutText(path, buffer, size) == WEBCONTROL_OK;
}

// Works on the focused input element only. A null path clears the chosen file and counts as
// success; an invalid path also clears it, but notifies the listener and answers 0, so an earlier
// choice never survives a rejected one.
int32_t WebFeatures::setFileUploadPath(const char* path)
{
    Page* page = m_control->page();
    CNavigation* navigation = page ? page->navigation() : nullptr;
    Node* node = navigation ? navigation->focusedNode() : nullptr;
    if (!node || !node->hasTagName(HTMLNames::inputTag))
        return 0;
    HTMLInputElement* input = static_cast<HTMLInputElement*>(node);
    WMM::InstanceScope scope(m_control->instanceId());
    if (!path) {
        input->setFileName(String());
        return WEBCONTROL_OK;
    }
    if (!QVBalIsValidPathName(path, 1)) {
        if (IControlListener* listener = m_control->controlListener())
            listener->invalidFilePath();
        input->setFileName(String());
        return 0;
    }
    input->setFileName(String::fromUTF8(path));
    return WEBCONTROL_OK;
}

// Copies a meta element's content into a buffer of WEBCONTROL_URL_MAX + 1 bytes.
static void copyMetaContent(HTMLMetaElement* meta, char* buffer)
{
    if (!buffer)
        return;
    copyCutText(meta->content(), buffer, WEBCONTROL_URL_MAX + 1);
}

// Either buffer may be null when the host only wants to know whether the page is a feed page: the
// element still counts as found. If a name occurs more than once, the last element wins, because
// each copy overwrites the one before.
int32_t WebFeatures::isFeedPage(char* fileBuffer, char* urlBuffer)
{
    Document* document = mainDocument();
    if (!document)
        return 0;
    bool found = false;
    RefPtr<NodeList> metas = document->getElementsByTagName("meta");
    for (unsigned i = 0; i < metas->length(); ++i) {
        HTMLMetaElement* meta = static_cast<HTMLMetaElement*>(metas->item(i));
        if (meta->name() == "QVB-RSS-FILE") {
            copyMetaContent(meta, fileBuffer);
            found = true;
        } else if (meta->name() == "QVB-RSS-URL") {
            copyMetaContent(meta, urlBuffer);
            found = true;
        }
    }
    return found;
}

int32_t WebFeatures::getFeedXmlType()
{
    Document* document = mainDocument();
    if (!document)
        return 0;
    RefPtr<NodeList> metas = document->getElementsByTagName("meta");
    for (unsigned i = 0; i < metas->length(); ++i) {
        if (static_cast<HTMLMetaElement*>(metas->item(i))->name() == "QVB-XML-Type")
            return 1;
    }
    return 0;
}

static bool isFeedType(const String& type)
{
    return equalIgnoringCase(type, "application/rss+xml") || equalIgnoringCase(type, "application/atom+xml") || equalIgnoringCase(type, "application/rdf+xml");
}

// A platform-heap copy of text, or null for empty text.
static char* duplicateText(const String& text)
{
    if (text.isEmpty())
        return nullptr;
    return QVBalStrDup(text.utf8String().c_str());
}

// Appends one entry to the table getRssLinks allocated. Title and type may be null, since
// duplicateText gives null for empty text, but an entry needs a URL. Without one the two other
// copies are freed and the count stays put, so the next link reuses the slot.
bool WebFeatures::addFeedLink(const String& title, const String& url, const String& type)
{
    if (m_feedCount == m_feedCapacity)
        return false;
    FeedLink& link = m_feedLinks[m_feedCount];
    link.title = duplicateText(title);
    link.url = duplicateText(url);
    link.mimeType = duplicateText(type);
    if (!link.url) {
        QVBalMemFree(link.title);
        QVBalMemFree(link.mimeType);
        return false;
    }
    ++m_feedCount;
    return true;
}

// Collects the main document's feed links once and answers from the kept table afterwards. Until
// clearRssLinks runs, later calls get the same list whatever they pass for withAnchors. The list
// and title remain owned by this object, so the host must not free them or use them after that
// call.
int32_t WebFeatures::getRssLinks(FeedLink** list, int32_t* count, char** title, int32_t withAnchors)
{
    if (!list || !count)
        return WEBCONTROL_NULL_POINTER;
    // The title is set before any early return, so the caller gets the kept title or null instead
    // of an unset pointer.
    if (title)
        *title = m_feedTitle;
    if (m_feedsCollected) {
        *list = m_feedLinks;
        *count = m_feedCount;
        return m_feedCount > 0 ? WEBCONTROL_OK : 0;
    }
    *list = nullptr;
    *count = 0;
    Document* document = mainDocument();
    if (!document)
        return 0;
    QVBalDebug(8, "get RSS links start");
    RefPtr<NodeList> links = document->getElementsByTagName("link");
    RefPtr<HTMLCollection> anchors;
    if (withAnchors) {
        QVBalDebug(8, "RSS anchor tags start collection");
        anchors = document->links();
        QVBalDebug(8, "RSS anchor tags collection done");
    }
    unsigned anchorCount = anchors ? anchors->length() : 0;
    if (!links->length() && !anchorCount) {
        m_feedsCollected = !withAnchors;
        return 0;
    }
    // Room for the worst case, in which every link element and every anchor is a feed: 4 links and
    // 10 anchors reserve 14 entries. The table therefore never has to grow while it is being
    // filled, and pointers into it stay valid.
    m_feedLinks = static_cast<FeedLink*>(QVBalMemAlloc(sizeof(FeedLink) * (links->length() + anchorCount)));
    if (!m_feedLinks)
        return WEBCONTROL_NO_MEMORY;
    m_feedCapacity = static_cast<int32_t>(links->length() + anchorCount);
    for (unsigned i = 0; i < links->length(); ++i) {
        HTMLLinkElement* link = static_cast<HTMLLinkElement*>(links->item(i));
        // The whole rel value must be "alternate" once trimmed, in any letter case; a value with
        // several words, such as "alternate stylesheet", does not match.
        if (isFeedType(link->type()) && equalIgnoringCase(link->rel().stripWhiteSpace(), "alternate"))
            addFeedLink(link->title(), link->href().string(), link->type());
    }
    for (unsigned i = 0; i < anchorCount; ++i) {
        Element* anchor = anchors->item(i);
        // Anchors are judged by address, not by type: the href is completed against the document
        // first, so "rss" may also come from the base part of a relative link.
        String url = document->completeURL(anchor->getAttribute(HTMLNames::hrefAttr)).string();
        if (url.find("rss") >= 0)
            addFeedLink(anchor->innerText().stripWhiteSpace(), url, anchor->getAttribute(HTMLNames::typeAttr));
    }
    if (m_feedCount > 0 && !m_feedTitle)
        m_feedTitle = QVBalStrDup(document->title().utf8String().c_str());
    if (title)
        *title = m_feedTitle;
    *list = m_feedLinks;
    *count = m_feedCount;
    m_feedsCollected = true;
    QVBalDebug(8, "get RSS links end");
    return m_feedCount > 0 ? WEBCONTROL_OK : 0;
}

// Only the first m_feedCount entries are filled, so the loop stops there and not at the capacity.
// Resetting the pointers and the flag lets getRssLinks collect again and keeps a second clear from
// freeing the same memory twice.
int32_t WebFeatures::clearRssLinks()
{
    for (int32_t i = 0; i < m_feedCount; ++i) {
        QVBalMemFree(m_feedLinks[i].title);
        QVBalMemFree(m_feedLinks[i].url);
        QVBalMemFree(m_feedLinks[i].mimeType);
    }
    QVBalMemFree(m_feedLinks);
    QVBalMemFree(m_feedTitle);
    m_feedLinks = nullptr;
    m_feedTitle = nullptr;
    m_feedCount = 0;
    m_feedCapacity = 0;
    m_feedsCollected = false;
    return WEBCONTROL_OK;
}

int32_t WebFeatures::loadURLWithRequestMark(const char* url) { return m_control->loadURL(url); }

int32_t WebFeatures::setFindState(int32_t flag)
{
    m_findInProgress = flag;
    return WEBCONTROL_OK;
}

// Text nodes whose text is shown: not inside script, style or title elements.
static Node* nextShownText(Node* node, Node* root)
{
    // A null node starts at the root's first child; otherwise the walk continues after the given
    // node, so a caller passes the last result back in to advance.
    for (node = node ? node->traverseNextNode() : root->firstChild(); node; node = node->traverseNextNode()) {
        if (node->isElementNode() && (node->hasTagName(HTMLNames::scriptTag) || node->hasTagName(HTMLNames::styleTag) || node->hasTagName(HTMLNames::titleTag))) {
            // Jumping to the last descendant makes the loop's next step leave the skipped
            // element's subtree altogether.
            node = node->lastDescendant();
            continue;
        }
        if (node->isTextNode())
            return node;
    }
    return nullptr;
}

// Moves to the next or previous match, wrapping at the ends, then selects it and reports its
// position. The matches are gathered anew on each call, so changes to the page between two finds
// are taken into account. Only the main document is searched, and a match must lie within a single
// text node.
int32_t WebFeatures::find(const char* text, bool forward)
{
    Document* document = mainDocument();
    if (!document || !text || !*text)
        return 0;
    String pattern = String::fromUTF8(text);
    // A position from an earlier page means nothing in this document, so the search starts afresh.
    if (m_findNode && m_findNode->document() != document)
        m_findNode = nullptr;
    // The host's own flag value from setFindState is put back after the scan, before the result is
    // known.
    int32_t kept = m_findInProgress;
    m_findInProgress = 1;
    // Every match in document order; the next one after (or the last one before) the last find.
    Vector<std::pair<Node*, int>> matches;
    int current = -1;
    for (Node* node = nextShownText(nullptr, document); node; node = nextShownText(node, document)) {
        String data = node->nodeValue();
        // Stepping by the pattern's length yields matches that do not overlap: "aa" in "aaaa" is
        // found at 0 and 2, not at 1.
        for (int position = 0; (position = data.find(pattern, position, false)) >= 0; position += pattern.length()) {
            if (node == m_findNode.get() && position == m_findOffset)
                current = static_cast<int>(matches.size());
            matches.push_back({ node, position });
        }
    }
    m_findInProgress = kept;
    if (matches.empty())
        return 0;
    int count = static_cast<int>(matches.size());
    // With no current match, forward starts at the first and backward at the last. Otherwise
    // adding count - 1 steps back without a negative remainder: with 4 matches and current 0,
    // backward gives (0 + 3) % 4 = 3, and forward from 3 gives 4 % 4 = 0.
    int next = current < 0 ? (forward ? 0 : count - 1) : (current + (forward ? 1 : count - 1)) % count;
    m_findNode = matches[next].first;
    m_findOffset = matches[next].second;
    // The match becomes the selection of its frame, painted highlighted.
    if (Frame* frame = m_findNode->document()->frame()) {
        frame->setSelection(m_findNode.get(), m_findOffset, m_findOffset + pattern.length());
        repaintPage();
    }
    RenderObject* renderer = m_findNode->renderer();
    Vector<IntRect> rects = renderer ? renderer->rectsForRange(m_findOffset, m_findOffset + pattern.length()) : Vector<IntRect>();
    if (rects.empty())
        return WEBCONTROL_OK;
    // A match broken across lines has several rectangles; the first one is reported, which is
    // where the match begins.
    m_control->mainFrame()->reportSelectionRect(rects[0]);
    return WEBCONTROL_OK;
}

// Marks the text in the main frame and all its subframes and adds up the hits, for example 3 in
// the main frame and 2 in a subframe give 5. The count is zeroed before the frame check, so it is
// 0 when there is no frame.
int32_t WebFeatures::markAllMatches(const char* text, int32_t* count)
{
    if (!text || !count)
        return WEBCONTROL_NULL_POINTER;
    *count = 0;
    Frame* main = m_control->mainFrame();
    if (!main)
        return WEBCONTROL_MISSING;
    WMM::InstanceScope scope(m_control->instanceId());
    String pattern = String::fromUTF8(text);
    for (Frame* frame = main; frame; frame = frame->tree()->traverseNext()) {
        if (Document* document = frame->document())
            *count += static_cast<int32_t>(document->markAllMatchesForText(pattern, false));
    }
    repaintPage();
    return WEBCONTROL_OK;
}

int32_t WebFeatures::unmarkAllMatches()
{
    Frame* main = m_control->mainFrame();
    if (!main)
        return WEBCONTROL_MISSING;
    for (Frame* frame = main; frame; frame = frame->tree()->traverseNext()) {
        if (Document* document = frame->document())
            document->removeMarkers(DocumentMarker::TextMatch);
    }
    repaintPage();
    return WEBCONTROL_OK;
}

void WebFeatures::repaintPage()
{
    WebBackingStore* store = m_control->backingStore();
    if (!store)
        return;
    // The store is updated before the control's whole rectangle is queued for the window, so that
    // the window is given the new content.
    store->updateBackingStore(true);
    store->addWindowUpdateRect(store->controlRect(), false);
}

int32_t WebFeatures::goBack() { return m_control->goBack(); }

int32_t WebFeatures::goForward() { return m_control->goForward(); }

int32_t WebFeatures::getHistoryURLAt(int32_t offset, char* buffer)
{
    Page* page = m_control->page();
    if (!buffer)
        return WEBCONTROL_NULL_POINTER;
    // Here the offset is relative to the current entry, so -1 is the one before it, unlike the
    // index from the oldest entry that getHistoryItemURL takes.
    HistoryItem* item = page ? page->backForwardList()->itemAtIndex(offset) : nullptr;
    if (!item)
        return 0;
    copyCutText(item->urlString(), buffer, WEBCONTROL_URL_MAX + 1);
    return WEBCONTROL_OK;
}

int32_t WebFeatures::canGoBack()
{
    Page* page = m_control->page();
    return page && page->backForwardList()->backItem();
}

int32_t WebFeatures::canGoForward()
{
    Page* page = m_control->page();
    return page && page->backForwardList()->forwardItem();
}

// The cache of the control's load group; traces the caller's name without one.
static QVBCacheContext* loadGroupCache(WebControl* control, const char* caller)
{
    QVBCacheContext* cache = QVBRmGetCacheHandle(control->requestManagerClient());
    if (!cache)
        QVBalDebug(136, "WebFeatures::%s : QVB_INVALID_CACHE_HANDLE\n", caller);
    return cache;
}

int32_t WebFeatures::clearCache()
{
    QVBCacheContext* cache = loadGroupCache(m_control, "clearCache");
    if (!cache)
        return WEBCONTROL_MISSING;
    QVBClearAllCache(cache);
    return WEBCONTROL_OK;
}

int32_t WebFeatures::loadCache()
{
    QVBCacheContext* cache = loadGroupCache(m_control, "loadCache");
    if (!cache)
        return WEBCONTROL_MISSING;
    QVBLoadCache(cache);
    return WEBCONTROL_OK;
}

// Documents keep no port values yet: every pair answers 0.
int32_t WebFeatures::getDocumentValue(int32_t* out, int32_t, int32_t)
{
    if (!out)
        return WEBCONTROL_NULL_POINTER;
    *out = 0;
    return mainDocument() ? WEBCONTROL_OK : WEBCONTROL_MISSING;
}

int32_t WebFeatures::getWmlSoftkeyLabel(int32_t index, char* buffer, int32_t size)
{
    Document* document = mainDocument();
    if (!document || !document->isWMLDocument())
        return WEBCONTROL_MISSING;
    if (index < 0 || index >= document->softkeyCount())
        return WEBCONTROL_BAD_ARGUMENT;
    // The host counts softkeys from 0 and the document from 1: with two keys, index 1 asks for key
    // 2, and index 2 was refused above.
    return copyWholeText(document->softkeyLabel(index + 1), buffer, size);
}

int32_t WebFeatures::executeWmlSoftkey(int32_t index)
{
    // Activating a softkey may navigate away, so the reference keeps this document alive until the
    // call returns.
    RefPtr<Document> document = mainDocument();
    if (!document || !document->isWMLDocument())
        return WEBCONTROL_MISSING;
    if (index < 0 || index >= document->softkeyCount())
        return WEBCONTROL_BAD_ARGUMENT;
    WMM::InstanceScope scope(m_control->instanceId());
    document->activateSoftkey(index + 1);
    return WEBCONTROL_OK;
}

int32_t WebFeatures::emptyCookie()
{
    QVBCookieContext* cookies = QVBRmGetCookieHandle(m_control->requestManagerClient());
    if (!cookies) {
        QVBalDebug(136, "WebFeatures::emptyCookie : QVB_INVALID_COOKIE_HANDLE\n");
        return WEBCONTROL_MISSING;
    }
    QVBDeleteAllCookie(cookies);
    return WEBCONTROL_OK;
}

int32_t WebFeatures::savePage(const char* path) { return m_control->savePage(path); }

int32_t WebFeatures::setCookieEnable(int32_t flag)
{
    // The setting goes to every control in the instance list, not just this one; empty slots and
    // controls without a cookie context are passed over.
    for (int32_t i = 0; i < WebMultiInstance::count(); ++i) {
        WebControl* control = WebMultiInstance::at(i);
        if (QVBCookieContext* cookies = control ? QVBRmGetCookieHandle(control->requestManagerClient()) : nullptr)
            QVBSetCookieEnable(cookies, flag);
    }
    return WEBCONTROL_OK;
}

void WebFeatures::restartSmartLinks()
{
    // Smart links are restarted only on a fully loaded page and while m_pageValue is zero; frames
    // without a map are skipped.
    if (!m_control->isLoadComplete() || m_pageValue)
        return;
    for (Frame* frame = m_control->mainFrame(); frame; frame = frame->tree()->traverseNext()) {
        if (SmartLinkMap* map = frame->smartLinkMap())
            map->start();
    }
}

int32_t WebFeatures::setPageRenderingMode(int32_t mode)
{
    int32_t result = m_control->setPageRenderingMode(mode);
    if (result == WEBCONTROL_OK)
        repaintPage();
    return result;
}

int32_t WebFeatures::getPageRenderingMode(int32_t* out)
{
    if (!out)
        return WEBCONTROL_NULL_POINTER;
    Page* page = m_control->page();
    *out = page ? page->renderingMode() : 1;
    return WEBCONTROL_OK;
}

int32_t WebFeatures::setZoomPercent(int32_t percent)
{
    WebBackingStore* store = m_control->backingStore();
    if (!store || percent <= 0)
        return WEBCONTROL_MISSING;
    WMM::InstanceScope scope(m_control->instanceId());
    // The percentage becomes a factor, so 150 gives 1.5. Zoom mode, which zooming switches on for
    // each preview, is switched off afterwards.
    bool zoomed = store->setZoom(percent / 100.0f, -1, -1);
    if (WebNavigation* navigation = static_cast<WebNavigation*>(m_control->getNavigation())) {
        if (navigation->isZoomMode())
            navigation->setZoomMode(0);
    }
    restartSmartLinks();
    return zoomed ? WEBCONTROL_OK : WEBCONTROL_NO_MEMORY;
}

int32_t WebFeatures::zooming(int32_t percent)
{
    QVBalDebug(136, "WebControl::zooming : value(%d)\n", static_cast<int>(percent));
    WebBackingStore* store = m_control->backingStore();
    if (!store || percent <= 0)
        return WEBCONTROL_MISSING;
    if (INavigation* navigation = m_control->getNavigation())
        navigation->setZoomMode(1);
    // A preview around the window's centre; setZoomPercent settles it when the gesture ends.
    WMM::InstanceScope scope(m_control->instanceId());
    // The preview is anchored at half the control's width and height: a 480 by 320 control uses
    // the point 240, 160.
    IntRect control = store->controlRect();
    return store->liveZoom(percent / 100.0f, control.width() / 2, control.height() / 2) ? WEBCONTROL_OK : WEBCONTROL_NO_MEMORY;
}

int32_t WebFeatures::getZoomPercent(int32_t* out)
{
    if (!out)
        return WEBCONTROL_NULL_POINTER;
    // The cast cuts off fractions, so the small addition keeps a product just under a whole number
    // from losing one: 109.99999 still reads as 110. Without a store the zoom is reported as 100.
    WebBackingStore* store = m_control->backingStore();
    *out = store ? static_cast<int32_t>(store->zoom() * 100 + 0.0001f) : 100;
    return WEBCONTROL_OK;
}

int32_t WebFeatures::setControlValue(int32_t value)
{
    m_control->setUserEventWord(value);
    return WEBCONTROL_OK;
}

// Applies a host setting to the backing store: 1, or -6 without one.
template <typename Change>
static int32_t changeStore(WebControl* control, Change change)
{
    WebBackingStore* store = control->backingStore();
    if (!store)
        return WEBCONTROL_MISSING;
    change(store);
    return WEBCONTROL_OK;
}

int32_t WebFeatures::setLargeBackingStore(int32_t flag)
{
    return changeStore(m_control, [&](WebBackingStore* store) { store->setLarge(flag); });
}

int32_t WebFeatures::setMaximumZoom(float zoom)
{
    return changeStore(m_control, [&](WebBackingStore* store) { store->setMaximumZoom(zoom); });
}

int32_t WebFeatures::setMinimumZoom(float zoom)
{
    return changeStore(m_control, [&](WebBackingStore* store) { store->setMinimumZoom(zoom); });
}

int32_t WebFeatures::postFeatureCall(const char* name)
{
    if (!name)
        return WEBCONTROL_NULL_POINTER;
    // The copy is made before the old name is freed, so running out of memory leaves an earlier
    // posted call intact.
    char* copy = QVBalStrDup(name);
    if (!copy)
        return WEBCONTROL_NO_MEMORY;
    // The name stays here, so an event dropped with its control leaves nothing behind.
    QVBalMemFree(m_postedName);
    m_postedName = copy;
    // Removing the queued event before sending a new one keeps at most one pending per control;
    // after several quick calls only the last name is acted on.
    QVBalRemoveEvent(BAL_APPID_BROWSER, BAL_EVENT_CONTROL_NOTIFY, m_control);
    QVBalSendEvent(BAL_APPID_BROWSER, BAL_EVENT_CONTROL_NOTIFY, nullptr, 0, 0, m_control);
    return WEBCONTROL_OK;
}

void WebFeatures::runPostedCall()
{
    // The name is detached before the scroll, so a call posted while scrolling stores its own name
    // in the field and this one is still freed exactly once.
    char* name = m_postedName;
    m_postedName = nullptr;
    if (name)
        scrollToElementNamed(name);
    QVBalMemFree(name);
}

int32_t WebFeatures::hasElementNamed(const char* name)
{
    Document* document = mainDocument();
    if (!document || !name)
        return 0;
    // Looks at name attributes only, while scrollToElementNamed also tries the id when it picks
    // its target.
    return document->getElementsByName(String::fromUTF8(name))->length() > 0;
}

int32_t WebFeatures::setFitZoom(float zoom)
{
    return changeStore(m_control, [&](WebBackingStore* store) { store->setFitZoom(zoom); });
}

int32_t WebFeatures::setLayoutScale(float scale)
{
    return changeStore(m_control, [&](WebBackingStore* store) { store->setLayoutScale(scale); });
}

int32_t WebFeatures::getViewRect(int32_t* x, int32_t* y, int32_t* width, int32_t* height)
{
    if (!x || !y || !width || !height)
        return WEBCONTROL_NULL_POINTER;
    WebBackingStore* store = m_control->backingStore();
    if (!store)
        return WEBCONTROL_MISSING;
    IntRect view = store->viewRect();
    *x = view.x();
    *y = view.y();
    *width = view.width();
    *height = view.height();
    return WEBCONTROL_OK;
}

int32_t WebFeatures::evaluateScriptInFrame(const char** text, const char* script)
{
    if (!text)
        return WEBCONTROL_NULL_POINTER;
    *text = nullptr;
    Frame* frame = m_control->mainFrame();
    if (!frame)
        return WEBCONTROL_MISSING;
    if (!script)
        return WEBCONTROL_NULL_POINTER;
    WMM::InstanceScope scope(m_control->instanceId());
    // The script may remove or replace the frame it runs in, so a reference is held until the
    // result has been copied.
    RefPtr<Frame> protect(frame);
    ScriptController* controller = frame->script();
    if (!controller->haveWindowShell() && !controller->createWindowShell())
        return WEBCONTROL_NO_MEMORY;
    ScriptValue value = controller->executeScript(String::fromUTF8(script), true);
    // A script that yields no plain value still counts as a success and gets a copy of its own.
    char* copy = QVBalStrDup(value.kind() == ScriptValue::Value ? value.text().utf8String().c_str() : "");
    if (!copy)
        return WEBCONTROL_NO_MEMORY;
    // The previous text is released only once the new copy exists. A pointer handed out earlier
    // therefore ends with the next successful call, or with this object.
    QVBalMemFree(m_scriptText);
    m_scriptText = copy;
    *text = m_scriptText;
    return WEBCONTROL_OK;
}

int32_t WebFeatures::addVisitedLink(const char* url)
{
    if (!url)
        return WEBCONTROL_NULL_POINTER;
    PageGroup::shared().addVisitedLink(String::fromUTF8(url));
    return WEBCONTROL_OK;
}

int32_t WebFeatures::setFeatureValue(int32_t value)
{
    m_featureValue = value;
    return WEBCONTROL_OK;
}

int32_t WebFeatures::scrollToElementNamed(const char* name)
{
    Document* document = mainDocument();
    if (!document || !name)
        return WEBCONTROL_MISSING;
    WMM::InstanceScope scope(m_control->instanceId());
    String wanted = String::fromUTF8(name);
    bool found = document->focusAndScrollToNamedElement(wanted);
    // The backing store shows what the frame view scrolled to.
    RefPtr<NodeList> named = document->getElementsByName(wanted);
    Node* target = named->length() ? named->item(0) : document->getElementById(AtomicString(wanted));
    // The position is reported only for an element that was found and is rendered; the navigation
    // is refreshed in either case.
    if (found && target && target->renderer())
        m_control->mainFrame()->reportSelectionRect(target->renderer()->absoluteBoundingBoxRect());
    if (CNavigation* navigation = m_control->page()->navigation())
        navigation->refresh(false);
    return found ? WEBCONTROL_OK : 0;
}

} // namespace WebControl
