/*
 * Implements what the nodes of the tree share: lifetime, traversal, attachment, focus, text,
 * listeners and event dispatch. A node lives while it has references or a parent, and it holds a
 * special reference on its document in turn. Changes to style or children are passed on to the
 * document, which tracks recalculation and the tree version. Dispatch fixes the path of ancestors
 * first, runs the capturing, target and bubbling listeners along it, and then offers the event to
 * the default handlers. The mouse, UI and simulated click helpers build an event and send it down
 * that same route.
 */
#include "engine/dom/Node.h"

#include "engine/dom/ContainerNode.h"
#include "engine/dom/Document.h"
#include "engine/dom/Element.h"
#include "engine/dom/Event.h"
#include "engine/dom/EventListener.h"
#include "engine/dom/EventNames.h"
#include "engine/dom/MouseEvent.h"
#include "engine/dom/UIEvent.h"

namespace WebCore {

// Raised before use, so the first node gets id 1.
static unsigned s_lastNodeId = 0;

// Without a document the arena argument is null.
void* Node::operator new(size_t size, Document* document) { return NodeArena::allocate(document ? document->nodeArena() : nullptr, size); }

Node::Node(Document* document)
    : m_document(document)
    , m_nodeId(++s_lastNodeId)
    , m_styleChange(FullStyleChange)
    , m_attached(false)
    , m_inDocument(false)
    , m_isLink(false)
    , m_focused(false)
    , m_hovered(false)
    , m_active(false)
{
    // Keeps the document's memory valid for as long as the node exists; the destructor gives the
    // reference back.
    if (m_document)
        m_document->selfOnlyRef();
}

Node::~Node()
{
    // A document that points to itself as m_document holds no such reference on itself, so there
    // is none to return.
    if (m_document && static_cast<Node*>(m_document) != this)
        m_document->selfOnlyDeref();
}

// Takes no selfOnlyRef, which fits a node that is its own document and for which the destructor
// returns none.
void Node::setDocumentForNewNode(Document* document) { m_document = document; }

void Node::deref()
{
    if (--m_refCount > 0)
        return;
    // With a parent the node stays alive at a count of zero, because the tree keeps it; whoever
    // unlinks it must then see to its deletion.
    if (!m_parent)
        removedLastRef();
}

void Node::removedLastRef() { delete this; }

String Node::nodeValue() const { return String(); }

void Node::setNodeValue(const String&, ExceptionCode&) { }

const AtomicString& Node::localName() const { return nullAtom; }
const AtomicString& Node::namespaceURI() const { return nullAtom; }
const AtomicString& Node::prefix() const { return nullAtom; }

Element* Node::parentElement() const
{
    return m_parent && m_parent->isElementNode() ? static_cast<Element*>(static_cast<Node*>(m_parent)) : nullptr;
}

// The DOM defines a document's own ownerDocument as null, although m_document may be set.
Document* Node::ownerDocument() const { return isDocumentNode() ? nullptr : m_document; }

unsigned Node::childNodeCount() const
{
    unsigned count = 0;
    for (Node* n = firstChild(); n; n = n->nextSibling())
        ++count;
    return count;
}

Node* Node::childNode(unsigned index) const
{
    // Walks the sibling list, so the cost grows with the index; an index past the end gives null.
    Node* n = firstChild();
    for (unsigned i = 0; n && i < index; ++i)
        n = n->nextSibling();
    return n;
}

unsigned Node::nodeIndex() const
{
    unsigned index = 0;
    for (Node* n = m_previous; n; n = n->m_previous)
        ++index;
    return index;
}

Node* Node::lastDescendant() const
{
    // For a node without children the result is the node itself.
    Node* n = const_cast<Node*>(this);
    while (n->lastChild())
        n = n->lastChild();
    return n;
}

// Steps in document order: first child, else next sibling, else the next sibling of the nearest
// ancestor that has one. For an a holding b (which holds c) and d, starting at a gives b, c, d,
// then null when a is stayWithin.
Node* Node::traverseNextNode(const Node* stayWithin) const
{
    if (firstChild())
        return firstChild();
    return traverseNextSibling(stayWithin);
}

Node* Node::traverseNextSibling(const Node* stayWithin) const
{
    // Without this check a walk that starts at a childless root would run on into the root's
    // siblings.
    if (this == stayWithin)
        return nullptr;
    if (m_next)
        return m_next;
    const Node* n = this;
    // Climbs until a node has a next sibling or sits directly under stayWithin. In the second case
    // that node has no next sibling, so the return below gives null and the walk ends inside the
    // subtree.
    while (n && !n->nextSibling() && (!stayWithin || n->parentNode() != stayWithin))
        n = n->parentNode();
    return n ? n->nextSibling() : nullptr;
}

Node* Node::traversePreviousNode(const Node* stayWithin) const
{
    if (this == stayWithin)
        return nullptr;
    // The node before this one in document order is the deepest last descendant of the previous
    // sibling, or the parent when there is no such sibling.
    if (m_previous) {
        Node* n = m_previous;
        while (n->lastChild())
            n = n->lastChild();
        return n;
    }
    return parentNode();
}

bool Node::isDescendantOf(const Node* other) const
{
    if (!other)
        return false;
    // Starts at the parent, so a node does not count as its own descendant.
    for (const Node* n = parentNode(); n; n = n->parentNode()) {
        if (n == other)
            return true;
    }
    return false;
}

// Default for nodes that cannot hold children: inserting, replacing and appending fail with a
// hierarchy error. Container nodes supply working versions.
bool Node::insertBefore(PassRefPtr<Node>, Node*, ExceptionCode& ec)
{
    ec = HIERARCHY_REQUEST_ERR;
    return false;
}

bool Node::replaceChild(PassRefPtr<Node>, Node*, ExceptionCode& ec)
{
    ec = HIERARCHY_REQUEST_ERR;
    return false;
}

bool Node::removeChild(Node*, ExceptionCode& ec)
{
    // A node without children cannot contain the one named, so the error is "not found" rather
    // than a hierarchy error.
    ec = NOT_FOUND_ERR;
    return false;
}

bool Node::appendChild(PassRefPtr<Node>, ExceptionCode& ec)
{
    ec = HIERARCHY_REQUEST_ERR;
    return false;
}

void Node::remove(ExceptionCode& ec)
{
    // Leaving the parent may drop what keeps this node alive; the extra reference holds it until
    // the call returns.
    RefPtr<Node> protect(this);
    if (!m_parent) {
        ec = NOT_FOUND_ERR;
        return;
    }
    m_parent->removeChild(this, ec);
}

bool Node::hasTagName(const QualifiedName& name) const
{
    // The type check must come first, as the cast is valid for elements only.
    return isElementNode() && static_cast<const Element*>(this)->tagQName().matches(name);
}

bool Node::handleWMLEvent(int, bool, bool*) { return false; }

void Node::attach()
{
    // Marked before the children, so a child that looks at its parent while attaching finds it
    // attached. Children already attached are skipped.
    m_attached = true;
    for (Node* child = firstChild(); child; child = child->nextSibling()) {
        if (!child->attached())
            child->attach();
    }
}

void Node::detach()
{
    // Children go first, so a parent gives up its renderer only after its descendants have.
    for (Node* child = firstChild(); child; child = child->nextSibling())
        child->detach();
    m_attached = false;
    m_renderer = nullptr;
    if (m_document) {
        // The document is told only when the node is hovered, active or focused, the states in
        // which it may still be pointing at this node.
        if (m_hovered || m_active || m_focused)
            m_document->nodeDetached(this);
    }
}

void Node::setChanged(StyleChangeType type)
{
    // The pending change can only grow here: a smaller request does not replace a larger one that
    // is still waiting. The document is notified either way.
    if (type > m_styleChange)
        m_styleChange = type;
    if (m_document)
        m_document->setNeedsStyleRecalc();
}

void Node::focus(bool)
{
    // Nodes without a document or not focusable are ignored silently; the current focus then stays
    // where it is.
    if (!m_document || !isFocusable())
        return;
    m_document->setFocusedNode(this);
}

void Node::blur()
{
    // Clears the focus only if this node has it, so a late blur cannot take it from another node.
    if (m_document && m_document->focusedNode() == this)
        m_document->setFocusedNode(nullptr);
}

// Character data returns its own value, documents and doctypes a null String, and the rest the
// joined text of their descendants. A p with "a", a comment and a b holding "c" gives "ac"; an
// element without text gives an empty String, not a null one.
String Node::textContent() const
{
    switch (nodeType()) {
    case TEXT_NODE:
    case CDATA_SECTION_NODE:
    case COMMENT_NODE:
    case PROCESSING_INSTRUCTION_NODE:
        return nodeValue();
    case DOCUMENT_NODE:
    case DOCUMENT_TYPE_NODE:
    case NOTATION_NODE:
        return String();
    default:
        break;
    }
    String result("");
    for (Node* n = firstChild(); n; n = n->traverseNextNode(this)) {
        if (n->isTextNode())
            result.append(n->nodeValue());
    }
    return result;
}

void Node::setTextContent(const String& text, ExceptionCode& ec) { setNodeValue(text, ec); }

void Node::insertedIntoDocument() { m_inDocument = true; }

void Node::removedFromDocument()
{
    // Cleared before the document is told, so code reached from there already sees the node as out
    // of the document.
    m_inDocument = false;
    if (m_document)
        m_document->nodeRemovedFromDocument(this);
}

void Node::childrenChanged(bool)
{
    if (m_document)
        m_document->incDOMTreeVersion();
}

void Node::addEventListener(const AtomicString& type, PassRefPtr<EventListener> listener, bool useCapture)
{
    // A PassRefPtr gives up its pointer when it is copied from, so the listener is moved into a
    // RefPtr before being used several times.
    RefPtr<EventListener> added = listener;
    if (!added)
        return;
    for (const RegisteredEventListener& r : m_listeners) {
        // Type, listener and capture flag together identify a registration; adding the same trio
        // again has no effect, so the listener runs once.
        if (r.type == type && r.listener == added && r.useCapture == useCapture)
            return;
    }
    m_listeners.push_back({ type, added, useCapture });
}

void Node::removeEventListener(const AtomicString& type, EventListener* listener, bool useCapture)
{
    for (auto it = m_listeners.begin(); it != m_listeners.end(); ++it) {
        if (it->type == type && it->listener.get() == listener && it->useCapture == useCapture) {
            // Returns at once, since the iterator is no longer valid after the erase.
            m_listeners.erase(it);
            return;
        }
    }
}

void Node::removeAllEventListeners() { m_listeners.clear(); }

bool Node::hasEventListeners(const AtomicString& type) const
{
    for (const RegisteredEventListener& r : m_listeners) {
        if (r.type == type)
            return true;
    }
    return false;
}

// The attribute handler (onclick="...") of a type; there is at most one.
EventListener* Node::getHTMLEventListener(const AtomicString& type) const
{
    for (const RegisteredEventListener& r : m_listeners) {
        if (r.type == type && r.isAttribute)
            return r.listener.get();
    }
    return nullptr;
}

// Replaces the attribute handler of this type. The old one is removed first and the new one goes
// to the end of the list, so it runs after listeners already there; a null listener just removes.
void Node::setHTMLEventListener(const AtomicString& type, PassRefPtr<EventListener> listener)
{
    for (auto it = m_listeners.begin(); it != m_listeners.end(); ++it) {
        if (it->type == type && it->isAttribute) {
            m_listeners.erase(it);
            break;
        }
    }
    RefPtr<EventListener> added = listener;
    if (added)
        m_listeners.push_back({ type, added, false, true });
}

void Node::handleLocalEvents(Event* event, bool useCapture)
{
    if (m_listeners.empty())
        return;
    // A listener may add or remove listeners; run over a copy.
    Vector<RegisteredEventListener> listeners = m_listeners;
    for (const RegisteredEventListener& r : listeners) {
        if (r.type != event->type() || r.useCapture != useCapture)
            continue;
        r.listener->handleEvent(event, false);
        // At the target, stopPropagation lets the remaining listeners of this pass run; on an
        // ancestor it ends the loop at once. Because of the copy, a listener removed during the
        // pass is still called in it.
        if (event->propagationStopped() && event->eventPhase() != Event::AT_TARGET)
            return;
    }
}

bool Node::dispatchEvent(PassRefPtr<Event> e)
{
    ExceptionCode ec = 0;
    return dispatchEvent(e, ec);
}

bool Node::dispatchEvent(PassRefPtr<Event> e, ExceptionCode& ec)
{
    // Held here because the event is needed after the listeners have run, when the caller may have
    // kept no reference.
    RefPtr<Event> event = e;
    if (!event || event->type().isEmpty()) {
        ec = INVALID_STATE_ERR;
        return false;
    }
    // A listener may remove this node from the tree and drop the last reference; this keeps it
    // alive for the later phases.
    RefPtr<Node> protect(this);
    event->setTarget(this);

    // The route is fixed before the first listener runs, so moving nodes meanwhile does not alter
    // it, and the references keep removed ancestors alive. The parent comes first: for a span in a
    // div in the body it starts div, body.
    Vector<RefPtr<Node>> path;
    for (Node* n = parentNode(); n; n = n->parentNode())
        path.push_back(n);

    event->setEventPhase(Event::CAPTURING_PHASE);
    // Read backwards, so capturing goes from the outermost ancestor in towards the target.
    for (auto it = path.rbegin(); it != path.rend() && !event->propagationStopped(); ++it) {
        event->setCurrentTarget(it->get());
        (*it)->handleLocalEvents(event.get(), true);
    }
    // The target gets both kinds of listener in one phase, capturing ones first. If one of those
    // stops propagation, the others are skipped.
    if (!event->propagationStopped()) {
        event->setEventPhase(Event::AT_TARGET);
        event->setCurrentTarget(this);
        handleLocalEvents(event.get(), true);
        if (!event->propagationStopped())
            handleLocalEvents(event.get(), false);
    }
    // A non-bubbling event ends at the target, though ancestors could already see it while
    // capturing.
    if (event->bubbles()) {
        event->setEventPhase(Event::BUBBLING_PHASE);
        for (auto it = path.begin(); it != path.end() && !event->propagationStopped(); ++it) {
            event->setCurrentTarget(it->get());
            (*it)->handleLocalEvents(event.get(), false);
        }
    }
    event->setCurrentTarget(nullptr);
    // Marks the dispatch as over, so initEvent works again, and with it a later dispatch of the
    // same event.
    event->setEventPhase(0);

    // Stopping propagation does not suppress default handling; preventDefault or an earlier
    // handler does. The target is asked first, then for bubbling events the ancestors outwards
    // until one handles or prevents it.
    if (!event->defaultPrevented() && !event->defaultHandled()) {
        defaultEventHandler(event.get());
        if (event->bubbles()) {
            for (auto it = path.begin(); it != path.end() && !event->defaultHandled() && !event->defaultPrevented(); ++it)
                (*it)->defaultEventHandler(event.get());
        }
    }
    // False tells the caller to skip its own default action. An event that was handled but not
    // prevented still gives true.
    return !event->defaultPrevented();
}

bool Node::dispatchHTMLEvent(const AtomicString& type, bool canBubble, bool cancelable)
{
    return dispatchEvent(Event::create(type, canBubble, cancelable));
}

bool Node::dispatchUIEvent(const AtomicString& type, int detail, PassRefPtr<Event> underlyingEvent)
{
    // Of the events sent through here, only DOMActivate can be cancelled; focus changes, for
    // instance, merely report.
    bool cancelable = type == eventNames().DOMActivateEvent;
    RefPtr<UIEvent> event = UIEvent::create(type, true, cancelable, detail);
    event->setUnderlyingEvent(underlyingEvent);
    return dispatchEvent(event.release());
}

bool Node::dispatchMouseEvent(const AtomicString& type, int button, int clickCount, int pageX, int pageY, int screenX, int screenY, bool ctrlKey, bool altKey, bool shiftKey, bool metaKey, Node* relatedTarget)
{
    // Mouse events sent from here can be cancelled, except mousemove.
    bool cancelable = type != eventNames().mousemoveEvent;
    // The page position is handed over as the client position. The event stays in a RefPtr because
    // its flags are read after the dispatch.
    RefPtr<MouseEvent> event = MouseEvent::create(type, true, cancelable, clickCount, screenX, screenY, pageX, pageY, ctrlKey, altKey, shiftKey, metaKey, button, relatedTarget);
    bool result = dispatchEvent(event);
    // A click also activates, as a keyboard activation does.
    if (type == eventNames().clickEvent && !event->defaultPrevented() && !event->defaultHandled())
        dispatchUIEvent(eventNames().DOMActivateEvent, clickCount, event);
    // Reports on the mouse event itself; the outcome of a following DOMActivate is not included.
    return result;
}

// Plays the sequence of a real click: mousedown, mouseup, click and then DOMActivate. Preventing
// the first two does not hold back the click; preventing or handling the click does hold back
// DOMActivate.
bool Node::dispatchSimulatedClick(PassRefPtr<Event> underlyingEvent)
{
    // Held in a RefPtr because three events in turn refer to it; a PassRefPtr would be empty after
    // the first.
    RefPtr<Event> underlying = underlyingEvent;
    RefPtr<Node> protect(this);
    dispatchEvent(MouseEvent::createSimulated(eventNames().mousedownEvent, underlying));
    dispatchEvent(MouseEvent::createSimulated(eventNames().mouseupEvent, underlying));
    RefPtr<MouseEvent> click = MouseEvent::createSimulated(eventNames().clickEvent, underlying);
    bool result = dispatchEvent(click);
    if (!click->defaultPrevented() && !click->defaultHandled())
        dispatchUIEvent(eventNames().DOMActivateEvent, 1, click);
    return result;
}

} // namespace WebCore
