#pragma once

#include "engine/dom/ExceptionCode.h"
#include "engine/dom/NodeArena.h"
#include "engine/wtf/AtomicString.h"
#include "engine/wtf/PassRefPtr.h"
#include "engine/wtf/RefPtr.h"
#include "engine/wtf/Vector.h"

namespace WebCore {

class ContainerNode;
class Document;
class Element;
class Event;
class EventListener;
class KeyboardEvent;
class NamedAttrMap;
class QualifiedName;
class RenderObject;

enum StyleChangeType { NoStyleChange,
    InlineStyleChange,
    FullStyleChange };

struct RegisteredEventListener {
    AtomicString type;
    RefPtr<EventListener> listener;
    bool useCapture;
    bool isAttribute { false }; // set from an onxxx attribute
};

// A node of the document tree. A parent holds a reference on each child; every node keeps its
// document alive (the document's own count of nodes), so a node held outside the tree stays usable.
class Node {
public:
    // A node's block comes from its document's node arena when it is made with the document
    // (new (document) T(...)), else it is a block of its own; either goes back on delete.
    void* operator new(size_t size) { return NodeArena::allocate(nullptr, size); }
    void* operator new(size_t, Document*);
    void operator delete(void* block) { NodeArena::deallocate(block); }
    void operator delete(void* block, Document*) { NodeArena::deallocate(block); }

    enum NodeType {
        ELEMENT_NODE = 1,
        ATTRIBUTE_NODE = 2,
        TEXT_NODE = 3,
        CDATA_SECTION_NODE = 4,
        ENTITY_REFERENCE_NODE = 5,
        ENTITY_NODE = 6,
        PROCESSING_INSTRUCTION_NODE = 7,
        COMMENT_NODE = 8,
        DOCUMENT_NODE = 9,
        DOCUMENT_TYPE_NODE = 10,
        DOCUMENT_FRAGMENT_NODE = 11,
        NOTATION_NODE = 12
    };

    virtual ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    void ref() { ++m_refCount; }
    void deref();
    int refCount() const { return m_refCount; }

    virtual String nodeName() const = 0;
    virtual String nodeValue() const;
    virtual void setNodeValue(const String&, ExceptionCode&);
    virtual NodeType nodeType() const = 0;
    virtual const AtomicString& localName() const;
    virtual const AtomicString& namespaceURI() const;
    virtual const AtomicString& prefix() const;

    ContainerNode* parentNode() const { return m_parent; }
    ContainerNode* parent() const { return m_parent; }
    Element* parentElement() const;
    Node* previousSibling() const { return m_previous; }
    Node* nextSibling() const { return m_next; }
    virtual Node* firstChild() const { return nullptr; }
    virtual Node* lastChild() const { return nullptr; }
    bool hasChildNodes() const { return firstChild(); }
    unsigned childNodeCount() const;
    Node* childNode(unsigned index) const;
    unsigned nodeIndex() const;
    Node* lastDescendant() const;

    // Document order: the next node after this one, staying inside stayWithin when given.
    Node* traverseNextNode(const Node* stayWithin = nullptr) const;
    // As traverseNextNode, skipping this node's children.
    Node* traverseNextSibling(const Node* stayWithin = nullptr) const;
    Node* traversePreviousNode(const Node* stayWithin = nullptr) const;
    bool isDescendantOf(const Node*) const;
    Node* shadowAncestorNode() { return this; }

    // The editing-style tree operations; ContainerNode does them, the rest refuse.
    virtual bool insertBefore(PassRefPtr<Node> newChild, Node* refChild, ExceptionCode&);
    virtual bool replaceChild(PassRefPtr<Node> newChild, Node* oldChild, ExceptionCode&);
    virtual bool removeChild(Node* oldChild, ExceptionCode&);
    virtual bool appendChild(PassRefPtr<Node> newChild, ExceptionCode&);
    void remove(ExceptionCode&);
    virtual PassRefPtr<Node> cloneNode(bool deep) = 0;
    virtual bool childTypeAllowed(NodeType) const { return false; }

    Document* document() const { return m_document; }
    Document* ownerDocument() const;
    bool inDocument() const { return m_inDocument; }

    bool isElementNode() const { return nodeType() == ELEMENT_NODE; }
    bool isTextNode() const { return nodeType() == TEXT_NODE || nodeType() == CDATA_SECTION_NODE; }
    bool isCommentNode() const { return nodeType() == COMMENT_NODE; }
    bool isDocumentNode() const { return nodeType() == DOCUMENT_NODE; }
    virtual bool isContainerNode() const { return false; }
    virtual bool isHTMLElement() const { return false; }
    virtual bool isWMLElement() const { return false; }
    virtual bool isFormControlElement() const { return false; }
    bool hasTagName(const QualifiedName&) const;

    // WML events (enter a card, pick, card timer, task, refresh finished, softkey) reach WML
    // elements here. handled is shared by everything one event reaches: an element that acts
    // sets it. Answers whether the node acted on it.
    virtual bool handleWMLEvent(int eventKind, bool flag, bool* handled);

    // Rendering state; the render step sets the renderer, a change marks the node.
    RenderObject* renderer() const { return m_renderer; }
    void setRenderer(RenderObject* renderer) { m_renderer = renderer; }
    virtual void attach();
    virtual void detach();
    bool attached() const { return m_attached; }
    void setChanged(StyleChangeType = FullStyleChange);
    bool changed() const { return m_styleChange != NoStyleChange; }
    StyleChangeType styleChangeType() const { return static_cast<StyleChangeType>(m_styleChange); }
    void clearChanged() { m_styleChange = NoStyleChange; }

    bool isLink() const { return m_isLink; }
    void setIsLink(bool link) { m_isLink = link; }
    bool focused() const { return m_focused; }
    virtual void setFocus(bool focused = true) { m_focused = focused; }
    bool hovered() const { return m_hovered; }
    virtual void setHovered(bool hovered = true) { m_hovered = hovered; }
    bool active() const { return m_active; }
    virtual void setActive(bool active = true) { m_active = active; }
    virtual bool isFocusable() const { return false; }
    virtual bool isKeyboardFocusable(KeyboardEvent*) const { return isFocusable(); }
    virtual bool isMouseFocusable() const { return isFocusable(); }
    // Blur and focus handlers of elements.
    virtual void focus(bool restorePreviousSelection = true);
    virtual void blur();

    String textContent() const;
    virtual void setTextContent(const String&, ExceptionCode&);

    // A stable number naming the node to the render step.
    unsigned nodeId() const { return m_nodeId; }

    // Tree notifications.
    virtual void insertedIntoDocument();
    virtual void removedFromDocument();
    virtual void insertedIntoTree() { }
    virtual void removedFromTree() { }
    virtual void childrenChanged(bool changedByParser = false);
    // The parser finished this element's children.
    virtual void finishParsingChildren() { }
    virtual void beginParsingChildren() { }

    // Events.
    void addEventListener(const AtomicString& type, PassRefPtr<EventListener>, bool useCapture);
    void removeEventListener(const AtomicString& type, EventListener*, bool useCapture);
    void removeAllEventListeners();
    bool hasEventListeners(const AtomicString& type) const;
    EventListener* getHTMLEventListener(const AtomicString& type) const;
    void setHTMLEventListener(const AtomicString& type, PassRefPtr<EventListener>);
    // Runs capture, target and bubble phases and the default handlers; answers whether the
    // default action was not prevented.
    bool dispatchEvent(PassRefPtr<Event>, ExceptionCode&);
    bool dispatchEvent(PassRefPtr<Event>);
    bool dispatchHTMLEvent(const AtomicString& type, bool canBubble, bool cancelable);
    bool dispatchUIEvent(const AtomicString& type, int detail = 0, PassRefPtr<Event> underlyingEvent = nullptr);
    bool dispatchMouseEvent(const AtomicString& type, int button, int clickCount, int pageX, int pageY, int screenX, int screenY, bool ctrlKey, bool altKey, bool shiftKey, bool metaKey, Node* relatedTarget = nullptr);
    bool dispatchSimulatedClick(PassRefPtr<Event> underlyingEvent);
    virtual void defaultEventHandler(Event*) { }
    void handleLocalEvents(Event*, bool useCapture);
    const Vector<RegisteredEventListener>& eventListeners() const { return m_listeners; }

protected:
    explicit Node(Document*);
    virtual void removedLastRef();
    void setDocumentForNewNode(Document*);

private:
    friend class ContainerNode;
    friend class Document;

    int m_refCount { 1 }; // the creator's reference, taken over by adoptRef
    Document* m_document { nullptr };
    ContainerNode* m_parent { nullptr };
    Node* m_previous { nullptr };
    Node* m_next { nullptr };
    RenderObject* m_renderer { nullptr };
    Vector<RegisteredEventListener> m_listeners;
    unsigned m_nodeId;
    unsigned m_styleChange : 2;
    bool m_attached : 1;
    bool m_inDocument : 1;
    bool m_isLink : 1;
    bool m_focused : 1;
    bool m_hovered : 1;
    bool m_active : 1;
};

} // namespace WebCore
