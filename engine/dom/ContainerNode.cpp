/*
 * Keeps a node's children as a doubly linked list in which the parent holds one reference to each
 * child. Insertions first check the child, then take it from its old parent, link it and send the
 * notifications; removals notify before unlinking, while the links can still be followed.
 * Destruction goes through a shared queue instead of recursion.
 */
#include "engine/dom/ContainerNode.h"

#include "engine/dom/Document.h"
#include "engine/wtf/FastMalloc.h"

namespace WebCore {

// The nodes an insertion adds: a fragment's children, or the node itself.
static Vector<RefPtr<Node>> nodesToInsert(Node* newChild)
{
    // The list is a snapshot, because taking a child out of the fragment clears its sibling links.
    // Its references also keep each child alive between the old parent and the new one.
    Vector<RefPtr<Node>> children;
    if (newChild->nodeType() == Node::DOCUMENT_FRAGMENT_NODE) {
        for (Node* n = newChild->firstChild(); n; n = n->nextSibling())
            children.push_back(n);
    } else
        children.push_back(newChild);
    return children;
}

// Removes a node that is about to move from its old parent; false with ec set on failure.
static bool takeFromOldParent(Node* child, ExceptionCode& ec)
{
    ContainerNode* parent = child->parentNode();
    if (!parent)
        return true;
    parent->removeChild(child, ec);
    return !ec;
}

// Children released by a dying container are deleted here one at a time, so that tearing down
// a deep tree does not recurse once per level.
static Vector<Node*>& deletionQueue()
{
    static Vector<Node*>* queue = [] {
        WTF::ProcessWideAllocationScope scope;
        return new Vector<Node*>;
    }();
    return *queue;
}
// Set while an outer releaseChildren is draining the queue. Deleting a node runs releaseChildren
// for its own children, which then only queues them and returns, so a tree 1000 levels deep needs
// no 1000 nested destructors.
static bool s_drainingDeletionQueue = false;

ContainerNode::~ContainerNode() { releaseChildren(); }

void ContainerNode::releaseChildren()
{
    Vector<Node*>& queue = deletionQueue();
    for (Node* child = m_firstChild; child;) {
        Node* next = child->m_next;
        child->m_parent = nullptr;
        child->m_previous = child->m_next = nullptr;
        // The count is lowered by hand so that deletion waits for the queue. A child still held
        // elsewhere lives on, without parent or siblings.
        if (!--child->m_refCount) {
            // The queue outlives every control, so it grows outside their instances.
            WTF::ProcessWideAllocationScope scope;
            queue.push_back(child);
        }
        child = next;
    }
    m_firstChild = m_lastChild = nullptr;
    if (s_drainingDeletionQueue)
        return;
    s_drainingDeletionQueue = true;
    while (!queue.empty()) {
        Node* node = queue.back();
        queue.pop_back();
        node->removedLastRef();
    }
    s_drainingDeletionQueue = false;
}

bool ContainerNode::checkAddChild(Node* newChild, ExceptionCode& ec)
{
    if (!newChild) {
        ec = NOT_FOUND_ERR;
        return false;
    }
    // A document also accepts nodes that name it as their document, whatever its own document()
    // returns.
    if (newChild->document() != document() && !(isDocumentNode() && newChild->document() == this)) {
        ec = WRONG_DOCUMENT_ERR;
        return false;
    }
    // Putting a node into itself or its own subtree would make a cycle.
    if (newChild == this || isDescendantOf(newChild)) {
        ec = HIERARCHY_REQUEST_ERR;
        return false;
    }
    if (newChild->nodeType() == DOCUMENT_FRAGMENT_NODE) {
        for (Node* n = newChild->firstChild(); n; n = n->nextSibling()) {
            if (!childTypeAllowed(n->nodeType())) {
                ec = HIERARCHY_REQUEST_ERR;
                return false;
            }
        }
        return true;
    }
    if (!childTypeAllowed(newChild->nodeType())) {
        ec = HIERARCHY_REQUEST_ERR;
        return false;
    }
    return true;
}

// Takes the parent's reference and links the child before next, or at the end when next is null.
// With A and C in the list, linking B before C sets B's neighbours to A and C, then A's next and
// C's previous to B.
void ContainerNode::linkBefore(Node* child, Node* next)
{
    child->ref();
    child->m_parent = this;
    child->m_next = next;
    child->m_previous = next ? next->m_previous : m_lastChild;
    if (child->m_previous)
        child->m_previous->m_next = child;
    else
        m_firstChild = child;
    if (next)
        next->m_previous = child;
    else
        m_lastChild = child;
}

// Only repairs the links; the caller must drop the reference taken by linkBefore.
void ContainerNode::unlink(Node* child)
{
    if (child->m_previous)
        child->m_previous->m_next = child->m_next;
    else
        m_firstChild = child->m_next;
    if (child->m_next)
        child->m_next->m_previous = child->m_previous;
    else
        m_lastChild = child->m_previous;
    child->m_previous = child->m_next = nullptr;
    child->m_parent = nullptr;
}

// Tells a subtree that entered the document, walking it without recursion.
static void notifyInserted(Node* root)
{
    for (Node* n = root; n; n = n->traverseNextNode(root))
        n->insertedIntoDocument();
}

static void notifyRemoved(Node* root)
{
    for (Node* n = root; n; n = n->traverseNextNode(root))
        n->removedFromDocument();
}

bool ContainerNode::insertBefore(PassRefPtr<Node> passedChild, Node* refChild, ExceptionCode& ec)
{
    RefPtr<Node> newChild = passedChild;
    ec = 0;
    if (!refChild)
        return appendChild(newChild, ec);
    if (!checkAddChild(newChild.get(), ec))
        return false;
    if (refChild->parentNode() != this) {
        ec = NOT_FOUND_ERR;
        return false;
    }
    // A node placed before itself is already where it belongs.
    if (refChild == newChild)
        return true;
    RefPtr<Node> next = refChild;
    Vector<RefPtr<Node>> children = nodesToInsert(newChild.get());
    for (RefPtr<Node>& child : children) {
        if (isOutOfMemory())
            break;
        if (!takeFromOldParent(child.get(), ec))
            return false;
        // Taking the child out runs observers, which may have moved the reference node away.
        // Linking before it would then corrupt both lists.
        if (next->parentNode() != this) {
            ec = NOT_FOUND_ERR;
            return false;
        }
        // Each child goes before the same node, so a fragment's X and Y placed before C give X, Y,
        // C.
        linkBefore(child.get(), next.get());
        if (inDocument())
            notifyInserted(child.get());
        child->insertedIntoTree();
        if (attached() && !child->attached())
            child->attach();
    }
    childrenChanged();
    return true;
}

bool ContainerNode::replaceChild(PassRefPtr<Node> passedChild, Node* oldChild, ExceptionCode& ec)
{
    RefPtr<Node> newChild = passedChild;
    ec = 0;
    if (!oldChild || oldChild->parentNode() != this) {
        ec = NOT_FOUND_ERR;
        return false;
    }
    if (oldChild == newChild)
        return true;
    if (!checkAddChild(newChild.get(), ec))
        return false;
    // Read before the removal, which clears the sibling links. If the new child is itself the next
    // sibling, as when B replaces A in A, B, insertBefore finds B before B and leaves it in place.
    RefPtr<Node> next = oldChild->nextSibling();
    RefPtr<Node> protectOld(oldChild);
    if (!removeChild(oldChild, ec))
        return false;
    if (next && next->parentNode() != this)
        next = nullptr;
    return next ? insertBefore(newChild, next.get(), ec) : appendChild(newChild, ec);
}

bool ContainerNode::removeChild(Node* oldChild, ExceptionCode& ec)
{
    ec = 0;
    if (!oldChild || oldChild->parentNode() != this) {
        ec = NOT_FOUND_ERR;
        return false;
    }
    // Keeps the node alive after the parent's reference is dropped below.
    RefPtr<Node> child(oldChild);
    if (Document* doc = document())
        doc->nodeWillBeRemoved(child.get());
    // An observer may have moved the node already.
    if (child->parentNode() != this)
        return true;
    if (child->attached())
        child->detach();
    unlink(child.get());
    child->deref();
    if (child->inDocument())
        notifyRemoved(child.get());
    child->removedFromTree();
    childrenChanged();
    return true;
}

bool ContainerNode::appendChild(PassRefPtr<Node> passedChild, ExceptionCode& ec)
{
    RefPtr<Node> newChild = passedChild;
    ec = 0;
    if (!checkAddChild(newChild.get(), ec))
        return false;
    Vector<RefPtr<Node>> children = nodesToInsert(newChild.get());
    for (RefPtr<Node>& child : children) {
        if (isOutOfMemory())
            break;
        if (!takeFromOldParent(child.get(), ec))
            return false;
        linkBefore(child.get(), nullptr);
        if (inDocument())
            notifyInserted(child.get());
        child->insertedIntoTree();
        if (attached() && !child->attached())
            child->attach();
    }
    childrenChanged();
    return true;
}

void ContainerNode::parserAppendChild(PassRefPtr<Node> passedChild)
{
    RefPtr<Node> child = passedChild;
    // A null child, or one that already has a parent, is ignored.
    if (!child || child->parentNode())
        return;
    linkBefore(child.get(), nullptr);
    if (inDocument())
        notifyInserted(child.get());
    child->insertedIntoTree();
    if (Document* doc = document())
        doc->incDOMTreeVersion();
}

void ContainerNode::removeChildren()
{
    ExceptionCode ec = 0;
    while (m_firstChild) {
        // Stopping on failure keeps this from looping forever on a child that will not go.
        if (!removeChild(m_firstChild, ec))
            break;
    }
}

void ContainerNode::cloneChildNodes(ContainerNode* clone)
{
    ExceptionCode ec = 0;
    // A child whose cloneNode returns null makes appendChild set ec, which ends the copying.
    for (Node* n = firstChild(); n && !ec; n = n->nextSibling())
        clone->appendChild(n->cloneNode(true), ec);
}

void ContainerNode::insertedIntoDocument() { Node::insertedIntoDocument(); }

void ContainerNode::removedFromDocument() { Node::removedFromDocument(); }

} // namespace WebCore
