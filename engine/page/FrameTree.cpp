/*
 * Links frames into a tree and searches it. Ownership runs one way: a parent holds a reference to
 * its first child, and a child holds one to its next sibling, while the parent, previous and last
 * links are plain pointers. Insertion and removal therefore have to keep both directions and the
 * child count in step. Lookup by name rests on traverseNext, which visits a frame before its
 * children.
 */
#include "engine/page/FrameTree.h"

#include "engine/page/Frame.h"
#include "engine/page/Page.h"

namespace WebCore {

FrameTree::~FrameTree()
{
    // A child may be referenced elsewhere and live on, so its view is taken away here.
    for (Frame* child = firstChild(); child; child = child->tree()->nextSibling())
        child->setView(nullptr);
}

void FrameTree::setName(const AtomicString& name) { m_name = name; }

Frame* FrameTree::child(unsigned index) const
{
    Frame* result = firstChild();
    for (unsigned i = 0; result && i < index; ++i)
        result = result->tree()->nextSibling();
    // Null when index is at or past the number of children.
    return result;
}

Frame* FrameTree::child(const AtomicString& name) const
{
    for (Frame* child = firstChild(); child; child = child->tree()->nextSibling()) {
        if (child->tree()->name() == name)
            return child;
    }
    return nullptr;
}

bool FrameTree::isDescendantOf(const Frame* ancestor) const
{
    // Starts at the parent, so a frame is not its own descendant.
    for (Frame* frame = m_parent; frame; frame = frame->tree()->parent()) {
        if (frame == ancestor)
            return true;
    }
    return false;
}

Frame* FrameTree::top() const
{
    Frame* frame = m_thisFrame;
    while (frame->tree()->parent())
        frame = frame->tree()->parent();
    return frame;
}

unsigned FrameTree::depth() const
{
    unsigned depth = 0;
    for (Frame* frame = m_parent; frame; frame = frame->tree()->parent())
        ++depth;
    return depth;
}

void FrameTree::appendChild(PassRefPtr<Frame> passedChild)
{
    RefPtr<Frame> child = passedChild;
    child->tree()->m_parent = m_thisFrame;
    Frame* oldLast = m_lastChild;
    m_lastChild = child.get();
    if (oldLast) {
        child->tree()->m_previousSibling = oldLast;
        oldLast->tree()->m_nextSibling = child;
    } else
        m_firstChild = child;
    ++m_childCount;
}

void FrameTree::removeChild(Frame* child)
{
    if (!child || child->tree()->parent() != m_thisFrame)
        return;
    // The link about to be overwritten may hold the last reference to the child, whose tree is
    // still written to below.
    RefPtr<Frame> protect(child);
    FrameTree* tree = child->tree();
    Frame* previous = tree->m_previousSibling;
    RefPtr<Frame> next = tree->m_nextSibling;
    if (previous)
        previous->tree()->m_nextSibling = next;
    else
        m_firstChild = next;
    if (next)
        next->tree()->m_previousSibling = previous;
    else
        m_lastChild = previous;
    tree->m_previousSibling = nullptr;
    tree->m_nextSibling = nullptr;
    tree->m_parent = nullptr;
    --m_childCount;
}

Frame* FrameTree::traverseNext(const Frame* stayWithin) const
{
    if (Frame* child = firstChild())
        return child;
    if (m_thisFrame == stayWithin)
        return nullptr;
    const Frame* frame = m_thisFrame;
    // Climbs until an ancestor has a next sibling. Take a root with children A and B, and A1 under
    // A: from A1 the climb reaches A and returns B, but with stayWithin set to A it ends with
    // null.
    while (frame) {
        if (Frame* sibling = frame->tree()->nextSibling())
            return sibling;
        frame = frame->tree()->parent();
        if (frame == stayWithin)
            return nullptr;
    }
    return nullptr;
}

Frame* FrameTree::find(const AtomicString& name) const
{
    // Reserved names are tested before the search, so a frame that bears one of them is not found
    // by it.
    if (name == "_self" || name == "_current" || name.isEmpty())
        return m_thisFrame;
    if (name == "_top")
        return top();
    if (name == "_parent")
        return m_parent ? m_parent : m_thisFrame;
    if (name == "_blank")
        return nullptr;
    // This frame's own subtree goes first, so with duplicate names a match below this frame wins
    // over one elsewhere.
    for (Frame* frame = m_thisFrame; frame; frame = frame->tree()->traverseNext(m_thisFrame)) {
        if (frame->tree()->name() == name)
            return frame;
    }
    Frame* root = top();
    for (Frame* frame = root; frame; frame = frame->tree()->traverseNext(root)) {
        if (frame->tree()->name() == name)
            return frame;
    }
    return nullptr;
}

} // namespace WebCore
