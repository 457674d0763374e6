#pragma once

#include "engine/platform/graphics/IntRect.h"
#include "engine/wtf/FastMalloc.h"
#include "engine/wtf/String.h"

#include <memory>
#include <vector>

namespace WebCore {

class Frame;
class Node;

// One telephone number (or e-mail address) found in a frame's text, with one rectangle of it as
// drawn (document pixels).
struct SmartLinkItem {
    WTF_MAKE_FAST_ALLOCATED;

public:
    enum Type { Telephone = 0,
        Email = 1 };
    String displayedText;
    String linkText;
    IntRect rect;
    int type { Telephone };
    Node* element { nullptr };
};

// The numbers found in the text of a frame's document. Detection runs in slices of the engine
// event queue, one text node at a time, and a second kind of slice measures the rectangles again
// after the layout changed.
class SmartLinkMap {
    WTF_MAKE_FAST_ALLOCATED;

public:
    enum State { Detecting = 0,
        Finished = 1 };
    // A map holds at most this many items (a last number drawn on several lines can pass it).
    static constexpr size_t maximumItems = 64;

    static std::unique_ptr<SmartLinkMap> create(Frame*);
    explicit SmartLinkMap(Frame*);
    ~SmartLinkMap();

    // Drops the queued slices and every item; detection starts again from the top.
    void clear();
    // Starts detection over: clears and queues the first slice.
    void start();
    // One slice: detection while detecting, otherwise measuring again; queues the next slice
    // when the time budget ran out before the work was done.
    void update();
    // Measuring again starts with the next slice.
    void scheduleRemeasure();
    void cancel() { m_cancel = true; }
    // Removes every item of the node and of the nodes inside it.
    void removeItemsForNode(Node*);
    // The first item whose rectangle meets rect, or null.
    SmartLinkItem* hitTest(const IntRect&) const;
    // The next or previous item of a type after the cursor; null once at either end, after which
    // the walk starts again from the other end.
    SmartLinkItem* next(int type);
    SmartLinkItem* previous(int type);

    State state() const { return m_state; }
    // Whether a slice is queued (detection or measuring goes on).
    bool isRunning() const { return m_queued; }
    size_t itemCount() const { return m_items.size(); }
    SmartLinkItem* item(size_t index) const { return m_items[index].get(); }

    // The time one slice may take (the event queue's budget).
    static double sliceSeconds();

private:
    bool detectStep();
    bool remeasureSlice(double deadline);
    Node* nextTextNode();
    Vector<IntRect> rectsOf(Node*, int start, int end) const;
    void addItem(std::unique_ptr<SmartLinkItem>);
    void post();

    Frame* m_frame;
    std::vector<std::unique_ptr<SmartLinkItem>> m_items;
    size_t m_updateIndex { 0 };
    State m_state { Detecting };
    bool m_cancel { false };
    bool m_started { false };
    bool m_queued { false };
    // The text node after which detection continues; the node removal hook keeps it valid.
    Node* m_cursor { nullptr };
    int m_cursorIndex { -1 };
};

} // namespace WebCore
