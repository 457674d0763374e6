/*
 * Finds telephone numbers in the rendered text of a frame and keeps their rectangles for hit
 * testing and stepping. Work runs in slices driven by a browser event: each update() works until
 * its deadline and posts the next event if something is left. Detection walks the text nodes once
 * and then becomes Finished; from then on update() measures the stored items again. Both phases
 * share the item list and the cancel flag, and items point to nodes without owning them, so
 * removeItemsForNode() must run before a node leaves the tree.
 */
#include "engine/page/SmartLinkMap.h"

#include "engine/dom/CharacterData.h"
#include "engine/dom/Document.h"
#include "engine/dom/Element.h"
#include "engine/page/Frame.h"
#include "engine/rendering/RenderObject.h"
#include "engine/wtf/CurrentTime.h"
#include "platform/QVBalDebug.h"
#include "platform/QVBalEvent.h"
#include "platform/SmartLinkCutLink.h"

namespace WebCore {

std::unique_ptr<SmartLinkMap> SmartLinkMap::create(Frame* frame) { return std::make_unique<SmartLinkMap>(frame); }

SmartLinkMap::SmartLinkMap(Frame* frame)
    : m_frame(frame)
{
}

SmartLinkMap::~SmartLinkMap() { clear(); }

// Milliseconds to seconds. Dividing by 1000.0 keeps the fraction: a budget of 50 would give 0.05,
// where integer division would give 0.
double SmartLinkMap::sliceSeconds() { return QVBAL_DEFAULT_QUEUE_BUDGET_MS / 1000.0; }

void SmartLinkMap::clear()
{
    // The queued event carries the frame pointer. Removing it here, also on destruction, keeps a
    // slice from arriving for a map that is gone.
    QVBalRemoveEvent(BAL_APPID_BROWSER, BAL_EVENT_SMARTLINK_UPDATE, m_frame);
    m_queued = false;
    m_state = Detecting;
    m_items.clear();
    m_updateIndex = 0;
    m_cursor = nullptr;
    m_started = false;
    m_cancel = false;
}

void SmartLinkMap::start()
{
    clear();
    post();
}

void SmartLinkMap::post()
{
    // A result other than 1 counts as not queued, so isRunning() then answers false.
    m_queued = QVBalSendEvent(BAL_APPID_BROWSER, BAL_EVENT_SMARTLINK_UPDATE, nullptr, 0, 0, m_frame) == 1;
}

void SmartLinkMap::scheduleRemeasure()
{
    // While detection still runs the request is dropped. Afterwards the queued event is removed
    // before posting, so at most one slice waits and it starts at the first item.
    if (m_state != Finished)
        return;
    m_updateIndex = 0;
    QVBalRemoveEvent(BAL_APPID_BROWSER, BAL_EVENT_SMARTLINK_UPDATE, m_frame);
    post();
}

void SmartLinkMap::update()
{
    // Slices stop within the event queue's budget; what is left continues in the next one.
    double deadline = currentTime() + sliceSeconds();
    // The event that led here is used up; post() sets the flag again if more work remains.
    m_queued = false;
    if (m_state == Finished) {
        if (remeasureSlice(deadline))
            post();
        return;
    }
    for (;;) {
        // Cancelling ends the slice without queueing another. The state stays Detecting and the
        // cursor is kept, so a later update() would go on from there, while start() begins anew.
        if (m_cancel) {
            m_cancel = false;
            return;
        }
        // Checked between steps only, so one long text node can run past the deadline.
        if (currentTime() >= deadline) {
            post();
            return;
        }
        if (!detectStep()) {
            m_state = Finished;
            return;
        }
    }
}

Node* SmartLinkMap::nextTextNode()
{
    Document* document = m_frame->document();
    if (!document)
        return nullptr;
    Node* node = document->documentElement();
    // A null cursor means both "not begun" and "reached the end"; m_started tells them apart, so a
    // finished walk does not return to the top.
    if (m_started)
        node = m_cursor ? m_cursor->traverseNextNode() : nullptr;
    m_started = true;
    for (; node; node = node->traverseNextNode()) {
        // Text without a renderer is not drawn and has no rectangles, so it is passed over.
        if (node->isTextNode() && node->renderer())
            break;
    }
    m_cursor = node;
    return node;
}

Vector<IntRect> SmartLinkMap::rectsOf(Node* node, int start, int end) const
{
    if (!node->renderer())
        return Vector<IntRect>();
    return node->renderer()->rectsForRange(start, end);
}

bool SmartLinkMap::detectStep()
{
    if (m_items.size() > maximumItems)
        return false;
    // Renderers must be current before the walk, which skips text without one, and before the
    // rectangles are read.
    if (Document* document = m_frame->document())
        document->updateRendering();
    Node* node = nextTextNode();
    if (!node)
        return false;
    String text = static_cast<CharacterData*>(node)->data();
    // Numbers beyond this length of one text node are not found.
    if (text.length() > SMARTLINK_MAX_TEXT)
        text = text.substring(0, SMARTLINK_MAX_TEXT);
    // Latin-1 has one byte per character, so the parser's byte offsets also index text.
    CString bytes = text.latin1();
    QVBalDebug(QVBAL_TRACE_UI, "SmartLink Parsing: Start");
    SmartLinkList* list = SmartLinkUiUtilCreateList();
    if (!list)
        return true;
    SmartLinkUiUtilParse(list, bytes.data(), static_cast<int32_t>(bytes.length()), SMARTLINK_TYPE_TELEPHONE, SMARTLINK_MODE_PLAIN);
    int32_t count = SmartLinkUiUtilListCount(list);
    QVBalDebug(QVBAL_TRACE_UI, "SmartLink Parsing: End");
    QVBalDebug(QVBAL_TRACE_UI, "SmartLink GetRectArray for %d: Start", count);
    // Limits how many links of this node are looked at: with 60 items stored, room is 4 and a
    // fifth link is ignored. The check inside the loop covers links drawn as several rectangles.
    size_t room = maximumItems > m_items.size() ? maximumItems - m_items.size() : 0;
    bool full = false;
    for (int32_t i = 0; i < count && static_cast<size_t>(i) < room && !full; ++i) {
        SmartLinkTextLinkInfo* link = SmartLinkUiUtilListItem(list, i);
        // The link's end is inclusive. Start 5 and end 16 give 12 characters, and the range passed
        // to rectsOf() ends at 17, one past the last.
        String displayed = text.substring(link->start, link->end - link->start + 1);
        for (const IntRect& rect : rectsOf(node, link->start, link->end + 1)) {
            if (m_items.size() > maximumItems) {
                full = true;
                break;
            }
            auto item = std::make_unique<SmartLinkItem>();
            item->displayedText = displayed;
            item->linkText = String(link->textLink);
            item->rect = rect;
            item->type = link->type;
            item->element = node;
            addItem(std::move(item));
        }
    }
    QVBalDebug(QVBAL_TRACE_UI, "SmartLink GetRectArray: End");
    QVBalDebug(QVBAL_TRACE_UI, "SmartLink Parsing end");
    SmartLinkUiUtilDestroyList(list);
    return !full;
}

// Keeps one item per spot on a line. Overlapping rectangles with equal top and height compete:
// against an old width of 80, a new 60 is dropped, while 80 or more takes the old item's place.
void SmartLinkMap::addItem(std::unique_ptr<SmartLinkItem> item)
{
    for (auto& existing : m_items) {
        const IntRect& old = existing->rect;
        if (!old.intersects(item->rect) || old.y() != item->rect.y() || old.height() != item->rect.height())
            continue;
        if (item->rect.width() < old.width())
            return;
        existing = std::move(item);
        return;
    }
    m_items.push_back(std::move(item));
}

// Measures items from m_updateIndex on and returns true if time ran out with items left. The index
// keeps the position between slices.
bool SmartLinkMap::remeasureSlice(double deadline)
{
    QVBalDebug(QVBAL_TRACE_UI, "UpdateSmartLinkMap:START");
    if (Document* document = m_frame->document())
        document->updateRendering();
    while (m_updateIndex < m_items.size() && currentTime() < deadline && !m_cancel) {
        SmartLinkItem* current = m_items[m_updateIndex].get();
        QVBalDebug(QVBAL_TRACE_UI, "SmartLink GetRectArray for: START");
        // The cast holds because detection stores text nodes only.
        String data = static_cast<CharacterData*>(current->element)->data();
        int start = data.find(current->displayedText);
        Vector<IntRect> rects = start < 0 ? Vector<IntRect>() : rectsOf(current->element, start, start + static_cast<int>(current->displayedText.length()));
        QVBalDebug(QVBAL_TRACE_UI, "SmartLink GetRectArray for: END");
        // The text changed or is no longer drawn. After the erase the next item sits at the same
        // index, so the index must not advance.
        if (rects.empty()) {
            m_items.erase(m_items.begin() + m_updateIndex);
            continue;
        }
        // The leftovers of the previous measurement of the same number go.
        size_t after = m_updateIndex + 1;
        while (after < m_items.size() && m_items[after]->element == current->element && m_items[after]->linkText == current->linkText)
            m_items.erase(m_items.begin() + after);
        current->rect = rects[0];
        for (size_t i = 1; i < rects.size(); ++i) {
            auto piece = std::make_unique<SmartLinkItem>(*current);
            piece->rect = rects[i];
            m_items.insert(m_items.begin() + m_updateIndex + i, std::move(piece));
        }
        // Steps over all pieces of this number: at index 4 with three rectangles they fill 4, 5
        // and 6, and measuring goes on at 7.
        m_updateIndex += rects.size();
    }
    QVBalDebug(QVBAL_TRACE_UI, "UpdateSmartLinkMap: END");
    if (m_cancel) {
        m_cancel = false;
        m_updateIndex = 0;
        return false;
    }
    if (m_updateIndex < m_items.size())
        return true;
    m_updateIndex = 0;
    return false;
}

void SmartLinkMap::removeItemsForNode(Node* node)
{
    for (size_t i = 0; i < m_items.size();) {
        Node* element = m_items[i]->element;
        if (element == node || element->isDescendantOf(node)) {
            m_items.erase(m_items.begin() + i);
            // Keeps the index on the same item when an earlier one goes: removing item 1 turns
            // index 3 into 2.
            if (m_updateIndex > i)
                --m_updateIndex;
            continue;
        }
        ++i;
    }
    if (m_cursor && (m_cursor == node || m_cursor->isDescendantOf(node))) {
        // Moves the cursor out of the subtree, so the walk resumes with what follows it. With no
        // previous node, m_started becomes false and the walk begins at the document element.
        m_cursor = node->traversePreviousNode();
        m_started = m_cursor;
    }
}

SmartLinkItem* SmartLinkMap::hitTest(const IntRect& rect) const
{
    for (auto& item : m_items) {
        if (item->rect.intersects(rect))
            return item.get();
    }
    return nullptr;
}

SmartLinkItem* SmartLinkMap::next(int type)
{
    // With telephone items at 0 and 2 and an e-mail item at 1, repeated calls for telephones give
    // 0, 2, null and then 0 again.
    for (int i = m_cursorIndex + 1; i < static_cast<int>(m_items.size()); ++i) {
        if (m_items[i]->type == type) {
            m_cursorIndex = i;
            return m_items[i].get();
        }
    }
    m_cursorIndex = -1;
    return nullptr;
}

SmartLinkItem* SmartLinkMap::previous(int type)
{
    // An index of -1 starts one past the last item, so the walk begins at the end.
    int from = m_cursorIndex < 0 ? static_cast<int>(m_items.size()) : m_cursorIndex;
    for (int i = from - 1; i >= 0; --i) {
        if (m_items[i]->type == type) {
            m_cursorIndex = i;
            return m_items[i].get();
        }
    }
    m_cursorIndex = -1;
    return nullptr;
}

} // namespace WebCore
