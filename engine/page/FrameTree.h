#pragma once

#include "engine/wtf/AtomicString.h"
#include "engine/wtf/RefPtr.h"

namespace WebCore {

class Frame;

// A frame's place among frames: its name, parent and children.
class FrameTree {
public:
    FrameTree(Frame* thisFrame, Frame* parentFrame)
        : m_thisFrame(thisFrame)
        , m_parent(parentFrame)
    {
    }
    ~FrameTree();

    const AtomicString& name() const { return m_name; }
    void setName(const AtomicString&);
    Frame* parent() const { return m_parent; }
    void setParent(Frame* parent) { m_parent = parent; }
    Frame* firstChild() const { return m_firstChild.get(); }
    Frame* lastChild() const { return m_lastChild; }
    Frame* nextSibling() const { return m_nextSibling.get(); }
    Frame* previousSibling() const { return m_previousSibling; }
    unsigned childCount() const { return m_childCount; }
    Frame* child(unsigned index) const;
    Frame* child(const AtomicString& name) const;
    bool isDescendantOf(const Frame* ancestor) const;
    Frame* top() const;
    unsigned depth() const;

    void appendChild(PassRefPtr<Frame>);
    void removeChild(Frame*);
    // Document order of the frames below stayWithin.
    Frame* traverseNext(const Frame* stayWithin = nullptr) const;
    // The frame a link target names as seen from this frame: _self, _parent, _top, or a name
    // searched in this tree, then in the page's other frames. Null when none (or _blank).
    Frame* find(const AtomicString& name) const;

private:
    Frame* m_thisFrame;
    Frame* m_parent;
    AtomicString m_name;
    RefPtr<Frame> m_nextSibling;
    Frame* m_previousSibling { nullptr };
    RefPtr<Frame> m_firstChild;
    Frame* m_lastChild { nullptr };
    unsigned m_childCount { 0 };
};

} // namespace WebCore
