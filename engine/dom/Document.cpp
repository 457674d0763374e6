/*
 * Owns the node tree and the state that points into it: focus, hover, scroll target, text markers,
 * window listeners and the render view. Text enters through open and the write methods, a
 * tokenizer builds the tree, finishParsing attaches it and implicitClose sends the load event.
 * Changes mark nodes, and updateRendering turns those marks into a new render tree when needed.
 * Before a node leaves, nodeWillBeRemoved clears whatever refers to it. Two counts decide the
 * lifetime: ordinary references keep the tree, self-only ones keep just the document object.
 */
#include "engine/dom/Document.h"

#include "engine/dom/Attr.h"
#include "engine/dom/CDATASection.h"
#include "engine/dom/Comment.h"
#include "engine/dom/DOMImplementation.h"
#include "engine/dom/DocumentFragment.h"
#include "engine/dom/DocumentType.h"
#include "engine/dom/Element.h"
#include "engine/dom/EntityReference.h"
#include "engine/dom/Event.h"
#include "engine/dom/EventListener.h"
#include "engine/dom/EventNames.h"
#include "engine/dom/NodeList.h"
#include "engine/dom/NodeObserver.h"
#include "engine/dom/ProcessingInstruction.h"
#include "engine/dom/Text.h"
#include "engine/dom/Tokenizer.h"
#include "engine/dom/XMLTokenizer.h"
#include "engine/html/HTMLCollection.h"
#include "engine/html/HTMLElement.h"
#include "engine/html/HTMLElementFactory.h"
#include "engine/html/HTMLNames.h"
#include "engine/loader/DocLoader.h"
#include "engine/loader/DocumentLoader.h"
#include "engine/loader/FrameLoader.h"
#include "engine/page/Frame.h"
#include "engine/page/FrameBridge.h"
#include "engine/page/FrameView.h"
#include "engine/page/Page.h"
#include "engine/page/Settings.h"
#include "engine/page/SmartLinkMap.h"
#include "engine/platform/network/HTTPParsers.h"
#include "engine/platform/text/TextResourceDecoder.h"
#include "engine/rendering/RenderView.h"
#include "engine/wtf/CurrentTime.h"

#include <cmath>
#include <ctime>

namespace WebCore {

using namespace HTMLNames;

static ElementFactoryFunction s_wmlElementFactory = nullptr;
static ElementFromPointFunction s_elementFromPoint = nullptr;

void Document::setElementFromPointFunction(ElementFromPointFunction function) { s_elementFromPoint = function; }

Element* Document::elementFromPoint(int x, int y)
{
    // Pending changes are applied first, so the point is tested against the current tree. An
    // installed function replaces the render view's own test.
    updateRendering();
    if (s_elementFromPoint)
        return s_elementFromPoint(this, x, y);
    RenderView* view = renderView();
    return view ? view->elementFromPoint(x, y) : nullptr;
}

void Document::setWMLElementFactory(ElementFactoryFunction factory) { s_wmlElementFactory = factory; }

PassRefPtr<Document> Document::create(DOMImplementation* implementation, Frame* frame) { return adoptRef(new Document(implementation, frame, XMLKind)); }

Document::Document(DOMImplementation* implementation, Frame* frame, Kind kind)
    : ContainerNode(nullptr)
    , m_kind(kind)
    , m_implementation(implementation)
    , m_frame(frame)
    , m_docLoader(new DocLoader(frame, this))
{
    // The base class was given no document, since this one was not yet built; now it becomes its
    // own document.
    setDocumentForNewNode(this);
    // A document made while its page is in the small-screen rendering mode starts in it.
    m_smallScreenMode = frame && frame->page() && frame->page()->renderingMode() == 2;
    m_url = KURL(String(""));
    insertedIntoDocument();
}

Document::~Document()
{
    // From here on renderView returns null and selfOnlyDeref does not delete, so nothing rebuilds
    // the view or deletes the document twice during teardown.
    m_deleting = true;
    m_renderView.reset();
    m_tokenizer.reset();
    m_docLoader.reset();
    // Done here and not left to the base destructor, which runs only after this body: the children
    // must go before the arena is told that its owner is gone.
    releaseChildren();
    if (m_nodeArena)
        m_nodeArena->ownerDestroyed();
}

NodeArena* Document::nodeArena()
{
    // Made when first asked for. The document never deletes the arena, but tells it in the
    // destructor that the owner has gone.
    if (!m_nodeArena)
        m_nodeArena = new NodeArena;
    return m_nodeArena;
}

void Document::removedLastRef()
{
    // No outside nodes hold the document, so the destructor does all the work.
    if (!m_selfOnlyRefCount) {
        delete this;
        return;
    }
    // Nodes held from outside keep the document; its tree and everything pointing into it go.
    m_deleting = true;
    m_renderView.reset();
    m_focusedNode = nullptr;
    m_hoverNode = nullptr;
    m_activeNode = nullptr;
    m_titleElement = nullptr;
    m_scrollTarget = nullptr;
    m_markers.clear();
    m_windowListeners.clear();
    m_tokenizer.reset();
    if (attached())
        detach();
    releaseChildren();
    // While the flag was set, selfOnlyDeref only counted down. If the last outside node went
    // during the teardown, deletion falls to the check below; otherwise the later selfOnlyDeref
    // that reaches zero does it.
    m_deleting = false;
    if (!m_selfOnlyRefCount)
        delete this;
}

void Document::selfOnlyDeref()
{
    // Deletes only when both counts are zero and no teardown is running.
    if (--m_selfOnlyRefCount || refCount() || m_deleting)
        return;
    delete this;
}

// Allows one element and one doctype at the top level, and any number of comments and processing
// instructions. Text is refused there.
bool Document::childTypeAllowed(NodeType type) const
{
    switch (type) {
    case ELEMENT_NODE:
        return !documentElement();
    case DOCUMENT_TYPE_NODE:
        return !doctype();
    case PROCESSING_INSTRUCTION_NODE:
    case COMMENT_NODE:
        return true;
    default:
        return false;
    }
}

// A document cannot be cloned, so callers get null.
PassRefPtr<Node> Document::cloneNode(bool) { return nullptr; }

DocumentType* Document::doctype() const
{
    for (Node* n = firstChild(); n; n = n->nextSibling()) {
        if (n->nodeType() == DOCUMENT_TYPE_NODE)
            return static_cast<DocumentType*>(n);
    }
    return nullptr;
}

Element* Document::documentElement() const
{
    for (Node* n = firstChild(); n; n = n->nextSibling()) {
        if (n->isElementNode())
            return static_cast<Element*>(n);
    }
    return nullptr;
}

HTMLElement* Document::body() const
{
    Element* root = documentElement();
    if (!root)
        return nullptr;
    for (Node* n = root->firstChild(); n; n = n->nextSibling()) {
        // A frameset counts as the body; whichever of the two comes first under the root wins.
        if (n->hasTagName(bodyTag) || n->hasTagName(framesetTag))
            return static_cast<HTMLElement*>(n);
    }
    return nullptr;
}

Element* Document::head() const
{
    Element* root = documentElement();
    if (!root)
        return nullptr;
    for (Node* n = root->firstChild(); n; n = n->nextSibling()) {
        if (n->hasTagName(headTag))
            return static_cast<Element*>(n);
    }
    return nullptr;
}

// Refuses an empty name, control characters, spaces and markup characters anywhere, and a digit,
// hyphen or dot at the start. So h1 passes and 1h does not. A colon is let through, as
// createElementNS splits on it.
static bool isValidName(const String& name)
{
    if (name.isEmpty())
        return false;
    for (unsigned i = 0; i < name.length(); ++i) {
        UChar c = name[i];
        if (c <= ' ' || c == '<' || c == '>' || c == '"' || c == '\'' || c == '/' || c == '=' || c == '&')
            return false;
        if (!i && (c == '-' || c == '.' || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}

PassRefPtr<Element> Document::createElement(const String& tagName, ExceptionCode& ec)
{
    if (!isValidName(tagName)) {
        ec = INVALID_CHARACTER_ERR;
        return nullptr;
    }
    // Only the XHTML kind puts the element in the XHTML namespace, which is what leads the call
    // below to the HTML element factory.
    if (m_kind == XHTMLKind)
        return createElement(QualifiedName(nullAtom, tagName, xhtmlNamespaceURI), false);
    return createElement(QualifiedName(nullAtom, tagName, nullAtom), false);
}

PassRefPtr<Element> Document::createElementNS(const String& namespaceURI, const String& qualifiedName, ExceptionCode& ec)
{
    if (!isValidName(qualifiedName)) {
        ec = INVALID_CHARACTER_ERR;
        return nullptr;
    }
    String prefix;
    String local = qualifiedName;
    // For svg:rect the colon is at 3, giving prefix svg and local name rect. An empty half, or a
    // prefix without a namespace, is a namespace error.
    int colon = qualifiedName.find(':');
    if (colon >= 0) {
        prefix = qualifiedName.left(colon);
        local = qualifiedName.substring(colon + 1);
        if (prefix.isEmpty() || local.isEmpty() || namespaceURI.isEmpty()) {
            ec = NAMESPACE_ERR;
            return nullptr;
        }
    }
    return createElement(QualifiedName(prefix, local, namespaceURI.isEmpty() ? String() : namespaceURI), false);
}

// The namespace is tried first, then the WML factory for WML documents. When no factory was asked,
// or the one asked returned null, a plain Element is made, so an unknown name still yields an
// element.
PassRefPtr<Element> Document::createElement(const QualifiedName& name, bool createdByParser)
{
    RefPtr<Element> element;
    if (name.namespaceURI() == xhtmlNamespaceURI)
        element = HTMLElementFactory::createHTMLElement(name, this, nullptr, createdByParser);
    else if (m_kind == WMLKind && s_wmlElementFactory)
        element = s_wmlElementFactory(name, this, createdByParser);
    if (!element)
        element = Element::create(name, this);
    return element.release();
}

PassRefPtr<Text> Document::createTextNode(const String& data) { return Text::create(this, data); }

PassRefPtr<Comment> Document::createComment(const String& data) { return Comment::create(this, data); }

PassRefPtr<CDATASection> Document::createCDATASection(const String& data, ExceptionCode& ec)
{
    // HTML documents have no CDATA sections. importNode comes through here as well, so importing
    // one into an HTML document fails the same way.
    if (isHTMLDocument()) {
        ec = NOT_SUPPORTED_ERR;
        return nullptr;
    }
    return CDATASection::create(this, data);
}

PassRefPtr<ProcessingInstruction> Document::createProcessingInstruction(const String& target, const String& data, ExceptionCode& ec)
{
    if (!isValidName(target)) {
        ec = INVALID_CHARACTER_ERR;
        return nullptr;
    }
    return ProcessingInstruction::create(this, target, data);
}

PassRefPtr<DocumentFragment> Document::createDocumentFragment() { return DocumentFragment::create(this); }

PassRefPtr<EntityReference> Document::createEntityReference(const String& name, ExceptionCode& ec)
{
    if (!isValidName(name)) {
        ec = INVALID_CHARACTER_ERR;
        return nullptr;
    }
    return EntityReference::create(this, name);
}

PassRefPtr<Attr> Document::createAttribute(const String& name, ExceptionCode& ec)
{
    if (!isValidName(name)) {
        ec = INVALID_CHARACTER_ERR;
        return nullptr;
    }
    // The attribute starts without an owner and holds its own value. HTML documents fold the name
    // to lower case, others keep it as written.
    return Attr::create(nullptr, this, QualifiedName(nullAtom, isHTMLDocument() ? name.lower() : name, nullAtom));
}

// Makes a copy that belongs to this document and leaves the source where it is. Attributes are
// copied even when deep is false. The caller must pass ec as 0, because the child loop stops as
// soon as it is set.
PassRefPtr<Node> Document::importNode(Node* node, bool deep, ExceptionCode& ec)
{
    if (!node) {
        ec = NOT_SUPPORTED_ERR;
        return nullptr;
    }
    switch (node->nodeType()) {
    case TEXT_NODE:
        return createTextNode(node->nodeValue());
    case CDATA_SECTION_NODE:
        return createCDATASection(node->nodeValue(), ec);
    case COMMENT_NODE:
        return createComment(node->nodeValue());
    case ELEMENT_NODE: {
        Element* old = static_cast<Element*>(node);
        RefPtr<Element> element = createElement(old->tagQName(), false);
        if (NamedAttrMap* map = old->attributes()) {
            Vector<Attribute> attributes;
            for (unsigned i = 0; i < map->length(); ++i)
                attributes.push_back(*map->attributeItem(i));
            element->setAttributesFromParser(attributes);
        }
        if (deep) {
            for (Node* child = old->firstChild(); child && !ec; child = child->nextSibling()) {
                RefPtr<Node> imported = importNode(child, true, ec);
                if (imported)
                    element->appendChild(imported, ec);
            }
        }
        return element.release();
    }
    // Other node types, documents and fragments among them, cannot be imported.
    default:
        ec = NOT_SUPPORTED_ERR;
        return nullptr;
    }
}

void Document::setURL(const KURL& url)
{
    m_url = url;
    incDOMTreeVersion();
}

void Document::setBaseURL(const KURL& url) { m_baseURL = url; }

KURL Document::completeURL(const String& url) const
{
    // A null address gives a default KURL, whereas an empty one is still resolved against the
    // base.
    if (url.isNull())
        return KURL();
    return KURL(baseURL(), url);
}

String Document::referrer() const
{
    if (m_frame)
        return m_frame->loader()->referrer();
    return String("");
}

// A null titleElement means the title does not come from an element, so the first-element rule
// below is skipped and the title element stays as it was.
void Document::setTitle(const String& title, Element* titleElement)
{
    if (titleElement) {
        // The first title element of the document is the one that counts.
        if (m_titleElement && m_titleElement != titleElement && m_titleElement->inDocument())
            return;
        m_titleElement = titleElement;
    }
    // Comparing after the white space is simplified keeps the loader from being told of a change
    // that would not show.
    String simplified = title.simplifyWhiteSpace();
    if (m_title == simplified)
        return;
    m_title = simplified;
    if (m_frame)
        m_frame->loader()->setTitle(m_title);
}

void Document::removeTitle(Element* titleElement)
{
    // Removing a later title element, which never counted, leaves the title alone.
    if (m_titleElement != titleElement)
        return;
    m_titleElement = nullptr;
    m_title = String("");
}

// Uses the Last-Modified header, or the current time when it is missing or cannot be parsed, and
// prints it in local time. The month counts from 0 and the year from 1900, so 0 and 109 print as
// 01 and 2009.
String Document::lastModified() const
{
    double seconds = NAN;
    if (m_frame && m_frame->loader()->documentLoader())
        seconds = parseDate(m_frame->loader()->documentLoader()->response().httpHeaderField("Last-Modified"));
    if (std::isnan(seconds))
        seconds = currentTime();
    time_t t = static_cast<time_t>(seconds);
    struct tm tm;
    localtime_r(&t, &tm);
    return String::format("%02d/%02d/%04d %02d:%02d:%02d", tm.tm_mon + 1, tm.tm_mday, tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
}

String Document::cookie() const
{
    if (!m_frame || !m_frame->bridge())
        return String("");
    return m_frame->bridge()->cookies(m_url);
}

void Document::setCookie(const String& value)
{
    if (!m_frame || !m_frame->bridge())
        return;
    // The cookie is set for this document's address, but the policy address is that of the page's
    // main document, so a subframe is judged by the page it sits in. Without a main document, its
    // own address serves.
    KURL policy = m_frame->page() && m_frame->page()->mainFrame()->document() ? m_frame->page()->mainFrame()->document()->url() : m_url;
    m_frame->bridge()->setCookies(m_url, policy, value);
}

// The directive goes to the cached copy of this page too, with the name as the page wrote it.
void Document::passCacheDirective(const String& name, const String& content)
{
    if (!m_frame || !m_frame->bridge() || m_url.string().isNull() || name.isNull() || content.isNull())
        return;
    // The converted strings live only until the end of this statement, so the pointers are valid
    // for the length of the call.
    m_frame->bridge()->updateCacheMetaData(m_url.string().utf8().data(), name.utf8().data(), content.utf8().data());
}

void Document::processHttpEquiv(const String& equiv, const String& content)
{
    if (equalIgnoringCase(equiv, "refresh")) {
        double delay = 0;
        String url;
        // Without a frame there is nothing to redirect, and content that does not parse is
        // ignored.
        if (!m_frame || !parseHTTPRefresh(content, true, delay, url))
            return;
        // A refresh that names no address loads this page again.
        KURL target = url.isEmpty() ? m_url : completeURL(url);
        m_frame->loader()->scheduleRedirection(delay, target.string());
        return;
    }
    if (equalIgnoringCase(equiv, "set-cookie")) {
        setCookie(content);
        return;
    }
    // This block does not return: the same directives go on to the tests below, which set the
    // document's own expiry and no-cache state.
    if (equalIgnoringCase(equiv, "cache-control") || equalIgnoringCase(equiv, "pragma") || equalIgnoringCase(equiv, "expires"))
        passCacheDirective(equiv, content);
    if (equalIgnoringCase(equiv, "expires")) {
        double date = parseDate(content);
        // An unparsable date means already expired, as for the header.
        m_expires = std::isnan(date) ? 0 : date;
        if (std::isnan(date) || date <= currentTime())
            m_noCache = true;
        return;
    }
    if (equalIgnoringCase(equiv, "cache-control") || equalIgnoringCase(equiv, "pragma")) {
        String value = content.lower();
        if (value.contains("no-cache") || value.contains("no-store") || value.contains("must-revalidate"))
            m_noCache = true;
        return;
    }
}

Tokenizer* Document::createTokenizer() { return new XMLTokenizer(this); }

// Empties the document and starts a new parse. The tokenizer goes first, then the render view,
// then the tree, so that nothing is left working on nodes already released. Clearing m_closed and
// m_loadEventFinished lets close and implicitClose run again for the new content.
void Document::open()
{
    m_tokenizer.reset();
    // The render tree points into the tree that goes.
    m_renderView.reset();
    releaseChildren();
    // Markers name nodes of the old tree and must not outlast it.
    m_markers.clear();
    m_focusedNode = nullptr;
    m_hoverNode = nullptr;
    m_activeNode = nullptr;
    m_titleElement = nullptr;
    m_title = String("");
    m_tokenizer.reset(createTokenizer());
    m_parsing = true;
    m_closed = false;
    m_loadEventFinished = false;
    incDOMTreeVersion();
}

void Document::write(const String& text)
{
    // The first write opens the document by itself, as do the two byte variants below.
    if (!m_tokenizer)
        open();
    m_tokenizer->write(text, true);
}

void Document::writeUTF8(WTF::Vector<char>& bytes)
{
    if (!m_tokenizer)
        open();
    m_tokenizer->writeUTF8(bytes);
}

void Document::writeRawData(const char* data, size_t length)
{
    if (!m_tokenizer)
        open();
    m_tokenizer->writeRawData(data, length);
}

void Document::setDecoder(PassRefPtr<TextResourceDecoder> decoder) { m_decoder = decoder; }

String Document::inputEncoding() const { return m_decoder ? m_decoder->encoding().name() : String("UTF-8"); }

// May run more than once for one parse: close, implicitClose and a tokenizer that waited for
// scripts can all lead here. m_parsing makes sure the end of the parse is handled once.
void Document::finishParsing()
{
    if (!m_parsing)
        return;
    if (m_tokenizer)
        m_tokenizer->finish();
    // A tokenizer waiting for a script's source finishes the parse again once it has run.
    if (m_tokenizer && m_tokenizer->isWaitingForScripts())
        return;
    m_parsing = false;
    // Attaching comes before the loader is told, so the loader meets an attached document.
    if (!attached() && m_frame)
        attach();
    if (m_frame)
        m_frame->loader()->finishedParsing();
}

// Only the first call after open counts. If scripts are still awaited, m_parsing stays set and the
// tokenizer completes the parse later.
void Document::close()
{
    if (m_closed)
        return;
    m_closed = true;
    finishParsing();
}

// Sends the load event at most once for each open. The first flag stops a handler from starting it
// again, the second stops later calls.
void Document::implicitClose()
{
    if (m_processingLoadEvent || m_loadEventFinished)
        return;
    m_processingLoadEvent = true;
    // A load handler may drop the last other reference to the document.
    RefPtr<Document> protect(this);
    if (m_parsing)
        finishParsing();
    dispatchWindowEvent(eventNames().loadEvent, false, false);
    m_processingLoadEvent = false;
    m_loadEventFinished = true;
    if (m_frame)
        m_frame->loader()->didHandleOnloadEvents();
}

Page* Document::page() const { return m_frame ? m_frame->page() : nullptr; }

Settings* Document::settings() const { return m_frame ? m_frame->settings() : nullptr; }

// Moves the focus and sends blur, focus-out, focus and focus-in in that order; null only takes the
// focus away. Returns false if the node belongs to another document or a handler moved the focus
// during the change.
bool Document::setFocusedNode(PassRefPtr<Node> passedNode)
{
    RefPtr<Node> newNode = passedNode;
    if (newNode && newNode->document() != this)
        return false;
    if (m_focusedNode == newNode)
        return true;
    RefPtr<Document> protect(this);
    RefPtr<Node> oldNode = m_focusedNode;
    // Cleared before any event goes out. A node found here after a handler ran was therefore put
    // there by that handler, and its choice stands.
    m_focusedNode = nullptr;
    if (oldNode) {
        oldNode->setFocus(false);
        // A form control that changed while focused commits its value now.
        if (oldNode->isFormControlElement())
            static_cast<HTMLElement*>(oldNode.get())->dispatchChangeIfNeeded();
        oldNode->dispatchHTMLEvent(eventNames().blurEvent, false, false);
        if (m_focusedNode)
            return false;
        oldNode->dispatchUIEvent(eventNames().DOMFocusOutEvent);
        if (m_focusedNode)
            return false;
    }
    // Asked only after the blur events, whose handlers may have taken the new node out of the
    // document. In that case nothing gets the focus.
    if (newNode && newNode->inDocument()) {
        m_focusedNode = newNode;
        newNode->setFocus(true);
        newNode->dispatchHTMLEvent(eventNames().focusEvent, false, false);
        if (m_focusedNode != newNode)
            return false;
        newNode->dispatchUIEvent(eventNames().DOMFocusInEvent);
        if (m_focusedNode != newNode)
            return false;
    }
    setNeedsStyleRecalc();
    return true;
}

void Document::setHoverNode(PassRefPtr<Node> node) { m_hoverNode = node; }

void Document::setActiveNode(PassRefPtr<Node> node) { m_activeNode = node; }

void Document::nodeDetached(Node*) { }

void Document::focusedNodeRemoved() { setFocusedNode(nullptr); }

// Must run while the removed node is still linked, because both the descendant tests and the
// parent lookup follow its links. Focus is dropped without events; hover and active move up to the
// parent.
void Document::clearFocusAndHover(Node* removed)
{
    if (m_focusedNode && (m_focusedNode == removed || m_focusedNode->isDescendantOf(removed))) {
        m_focusedNode->setFocus(false);
        m_focusedNode = nullptr;
    }
    if (m_hoverNode && (m_hoverNode == removed || m_hoverNode->isDescendantOf(removed)))
        m_hoverNode = removed->parentNode();
    if (m_activeNode && (m_activeNode == removed || m_activeNode->isDescendantOf(removed)))
        m_activeNode = removed->parentNode();
    if (m_scrollTarget && (m_scrollTarget == removed || m_scrollTarget->isDescendantOf(removed)))
        m_scrollTarget = nullptr;
    for (size_t i = 0; i < m_markers.size();) {
        Node* marked = m_markers[i].node;
        if (marked == removed || marked->isDescendantOf(removed))
            m_markers.erase(m_markers.begin() + i);
        else
            ++i;
    }
}

void Document::registerNodeObserver(NodeObserver* observer)
{
    // An observer is listed once, however often it registers, so a single unregister is enough.
    for (NodeObserver* o : m_nodeObservers) {
        if (o == observer)
            return;
    }
    m_nodeObservers.push_back(observer);
}

void Document::unregisterNodeObserver(NodeObserver* observer)
{
    for (auto it = m_nodeObservers.begin(); it != m_nodeObservers.end(); ++it) {
        if (*it == observer) {
            m_nodeObservers.erase(it);
            return;
        }
    }
}

// ContainerNode::removeChild calls this before it unlinks the node, so observers still see it in
// its old place.
void Document::nodeWillBeRemoved(Node* node)
{
    clearFocusAndHover(node);
    if (m_frame && m_frame->document() == this)
        m_frame->smartLinkMap()->removeItemsForNode(node);
    // A copy is walked, because an observer may register or unregister while it is being told.
    Vector<NodeObserver*> observers = m_nodeObservers;
    for (NodeObserver* observer : observers)
        observer->nodeWillBeRemoved(node);
}

void Document::nodeRemovedFromDocument(Node*) { }

// These calls each make a new collection object for the document.
PassRefPtr<HTMLCollection> Document::images() { return HTMLCollection::create(this, HTMLCollection::DocImages); }
PassRefPtr<HTMLCollection> Document::links() { return HTMLCollection::create(this, HTMLCollection::DocLinks); }
PassRefPtr<HTMLCollection> Document::anchors() { return HTMLCollection::create(this, HTMLCollection::DocAnchors); }
PassRefPtr<HTMLCollection> Document::embeds() { return HTMLCollection::create(this, HTMLCollection::DocEmbeds); }
PassRefPtr<HTMLCollection> Document::objects() { return HTMLCollection::create(this, HTMLCollection::DocObjects); }
PassRefPtr<HTMLCollection> Document::forms() { return HTMLCollection::create(this, HTMLCollection::DocForms); }
PassRefPtr<HTMLCollection> Document::applets() { return HTMLCollection::create(this, HTMLCollection::DocApplets); }

// Walks the tree in document order on each call and returns the first match, so with duplicate ids
// the earlier element wins. An empty id matches nothing.
Element* Document::getElementById(const AtomicString& id) const
{
    if (id.isEmpty())
        return nullptr;
    for (Node* n = firstChild(); n; n = n->traverseNextNode()) {
        if (n->isElementNode() && static_cast<Element*>(n)->idValue() == id)
            return static_cast<Element*>(n);
    }
    return nullptr;
}

PassRefPtr<NodeList> Document::getElementsByTagName(const String& name) { return NodeList::createTagList(this, name); }

PassRefPtr<NodeList> Document::getElementsByName(const String& name)
{
    // The name is captured by value, so the test still works once the argument is gone. Only
    // elements have attributes, hence the type test before the cast.
    return NodeList::create(this, [name](Node* n) { return n->isElementNode() && static_cast<Element*>(n)->getAttribute(nameAttr) == name; });
}

// An element with a matching id wins over a named anchor, even one that comes earlier. Returns
// false, with focus and scroll target unchanged, when neither exists.
bool Document::focusAndScrollToNamedElement(const String& name)
{
    Element* target = getElementById(name);
    if (!target) {
        for (Node* n = firstChild(); n; n = n->traverseNextNode()) {
            if (n->isElementNode() && static_cast<Element*>(n)->matchesNamedAnchor(name)) {
                target = static_cast<Element*>(n);
                break;
            }
        }
    }
    if (!target)
        return false;
    m_scrollTarget = target;
    if (target->isFocusable())
        setFocusedNode(target);
    else
        setFocusedNode(nullptr);
    return true;
}

// Does nothing unless forced or marked as needed. The walk starts at the document itself and
// visits every node even once a change is found, because each changed flag has to be cleared.
void Document::recalcStyle(StyleChange change)
{
    if (change != Force && !m_styleRecalcNeeded)
        return;
    bool nodesChanged = change == Force;
    for (Node* n = this; n; n = n->traverseNextNode()) {
        nodesChanged = nodesChanged || n->changed();
        n->clearChanged();
    }
    // A focus move alone restyles in place; any node change needs a new render tree.
    if (nodesChanged && m_renderView)
        m_renderView->setNeedsRebuild();
    m_styleRecalcNeeded = false;
    ++m_styleRecalcCount;
}

void Document::updateRendering()
{
    // Styles come first: they decide whether the view must rebuild, and update then acts on it.
    recalcStyle(NoChange);
    if (RenderView* view = renderView())
        view->update();
}

// Creates the view on first use. Returns null during teardown, without a frame or frame view, or
// when the frame already shows another document, so callers must check.
RenderView* Document::renderView()
{
    if (m_deleting || !m_frame || !m_frame->view() || m_frame->document() != this)
        return nullptr;
    if (!m_renderView)
        m_renderView.reset(new RenderView(this));
    return m_renderView.get();
}

bool Document::smallScreenLayout() const
{
    Settings* settings = this->settings();
    // The document's mode and the setting must both agree; without settings the mode alone
    // decides.
    return m_smallScreenMode && (!settings || settings->smallScreenLayout());
}

void Document::setSmallScreenMode(int mode)
{
    // Any nonzero mode switches it on. The render tree was built for the old mode, so it has to be
    // rebuilt and laid out again.
    m_smallScreenMode = mode ? 1 : 0;
    if (m_renderView)
        m_renderView->setNeedsRebuild();
    if (m_frame && m_frame->view())
        m_frame->view()->setNeedsLayout();
}

void Document::attach() { ContainerNode::attach(); }

// Lets go of focus, hover and active nodes without sending events, and drops the render view
// before the nodes themselves are detached.
void Document::detach()
{
    m_focusedNode = nullptr;
    m_hoverNode = nullptr;
    m_activeNode = nullptr;
    m_renderView.reset();
    ContainerNode::detach();
}

// Adds one marker for each match and returns how many were added. Text nodes are searched one by
// one, so a match that runs across two of them is not found. Earlier markers are kept;
// removeMarkers takes them away.
unsigned Document::markAllMatchesForText(const String& text, bool caseSensitive, unsigned limit)
{
    if (text.isEmpty())
        return 0;
    unsigned count = 0;
    for (Node* n = firstChild(); n; n = n->traverseNextNode()) {
        if (n->isElementNode() && (n->hasTagName(scriptTag) || n->hasTagName(styleTag) || n->hasTagName(titleTag))) {
            // Jumping to the last descendant makes the next step leave the whole element, so
            // script, style and title text is not searched.
            n = n->lastDescendant();
            continue;
        }
        if (!n->isTextNode())
            continue;
        String data = n->nodeValue();
        int position = 0;
        while ((position = data.find(text, position, caseSensitive)) >= 0) {
            m_markers.push_back({ DocumentMarker::TextMatch, n, static_cast<unsigned>(position), static_cast<unsigned>(position) + text.length() });
            // Going on after the match keeps matches from overlapping: aa in aaaa is marked at 0
            // to 2 and 2 to 4.
            position += text.length();
            // The count is at least 1 here, so a limit of 0 means no limit.
            if (++count == limit)
                return count;
        }
    }
    return count;
}

void Document::removeMarkers(DocumentMarker::MarkerType type)
{
    for (size_t i = 0; i < m_markers.size();) {
        // Types are bits, so one call can remove several kinds at once.
        if (m_markers[i].type & type)
            m_markers.erase(m_markers.begin() + i);
        else
            ++i;
    }
}

// Keeps at most one listener set this way for a type. The old one is removed first, and a null
// listener only removes.
void Document::setWindowEventListener(const AtomicString& type, PassRefPtr<EventListener> listener)
{
    for (auto it = m_windowListeners.begin(); it != m_windowListeners.end(); ++it) {
        if (it->type == type) {
            m_windowListeners.erase(it);
            break;
        }
    }
    RefPtr<EventListener> added = listener;
    if (added)
        m_windowListeners.push_back({ type, added, false, true });
}

EventListener* Document::windowEventListener(const AtomicString& type) const
{
    for (const RegisteredEventListener& r : m_windowListeners) {
        if (r.type == type)
            return r.listener.get();
    }
    return nullptr;
}

void Document::dispatchWindowEvent(const AtomicString& type, bool canBubble, bool cancelable)
{
    RefPtr<Event> event = Event::create(type, canBubble, cancelable);
    event->setTarget(this);
    event->setCurrentTarget(this);
    event->setEventPhase(Event::AT_TARGET);
    // A handler may set or remove window listeners, which would upset a walk over the live list. A
    // listener removed during the event is still called from this copy.
    Vector<RegisteredEventListener> listeners = m_windowListeners;
    for (const RegisteredEventListener& r : listeners) {
        if (r.type == type)
            r.listener->handleEvent(event.get(), true);
    }
    event->setEventPhase(0);
}

// The loader is missing once teardown has reset it, and then nothing is pending.
bool Document::hasPendingSubresources() const { return m_docLoader && m_docLoader->requestCount(); }

} // namespace WebCore
