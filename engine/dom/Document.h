#pragma once

#include "engine/dom/ContainerNode.h"
#include "engine/dom/DocumentMarker.h"
#include "engine/dom/QualifiedName.h"
#include "engine/platform/KURL.h"
#include "engine/wtf/HashSet.h"
#include "engine/wtf/OwnPtr.h"

namespace WebCore {

class Attr;
class CDATASection;
class Comment;
class DocLoader;
class DocumentFragment;
class DocumentType;
class DOMImplementation;
class Element;
class EntityReference;
class Frame;
class HTMLCollection;
class HTMLElement;
class NodeList;
class NodeObserver;
class Page;
class ProcessingInstruction;
class RenderView;
class Settings;
class Text;
class TextResourceDecoder;
class Tokenizer;

typedef PassRefPtr<Element> (*ElementFactoryFunction)(const QualifiedName&, Document*, bool createdByParser);
// Finds the innermost element at a point of a document's contents in place of the render step.
typedef Element* (*ElementFromPointFunction)(Document*, int x, int y);

class Document : public ContainerNode {
public:
    // The kind byte: what the document was made from.
    enum Kind : unsigned char { XMLKind = 0,
        HTMLKind = 1,
        XHTMLKind = 2,
        WMLKind = 3 };
    enum StyleChange { NoChange,
        NoInherit,
        Inherit,
        Detach,
        Force };

    static PassRefPtr<Document> create(DOMImplementation*, Frame*);
    ~Document() override;

    void selfOnlyRef() { ++m_selfOnlyRefCount; }
    // Where the document's nodes are allocated (Node's operator new with the document).
    NodeArena* nodeArena();
    void selfOnlyDeref();

    String nodeName() const override { return "#document"; }
    NodeType nodeType() const override { return DOCUMENT_NODE; }
    bool childTypeAllowed(NodeType) const override;
    PassRefPtr<Node> cloneNode(bool deep) override;

    Kind kind() const { return m_kind; }
    void setKind(Kind kind) { m_kind = kind; }
    bool isHTMLDocument() const { return m_kind == HTMLKind; }
    bool isXHTMLDocument() const { return m_kind == XHTMLKind; }
    bool isWMLDocument() const { return m_kind == WMLKind; }
    DOMImplementation* implementation() const { return m_implementation; }

    DocumentType* doctype() const;
    Element* documentElement() const;
    HTMLElement* body() const;
    Element* head() const;

    // Node creation.
    virtual PassRefPtr<Element> createElement(const String& tagName, ExceptionCode&);
    PassRefPtr<Element> createElementNS(const String& namespaceURI, const String& qualifiedName, ExceptionCode&);
    PassRefPtr<Element> createElement(const QualifiedName&, bool createdByParser);
    PassRefPtr<Text> createTextNode(const String&);
    PassRefPtr<Comment> createComment(const String&);
    PassRefPtr<CDATASection> createCDATASection(const String&, ExceptionCode&);
    PassRefPtr<ProcessingInstruction> createProcessingInstruction(const String& target, const String& data, ExceptionCode&);
    PassRefPtr<DocumentFragment> createDocumentFragment();
    PassRefPtr<EntityReference> createEntityReference(const String& name, ExceptionCode&);
    PassRefPtr<Attr> createAttribute(const String& name, ExceptionCode&);
    PassRefPtr<Node> importNode(Node*, bool deep, ExceptionCode&);
    // The element factory for elements of WML documents (set by the WML support).
    static void setWMLElementFactory(ElementFactoryFunction);

    // Addresses.
    const KURL& url() const { return m_url; }
    virtual void setURL(const KURL&);
    const KURL& baseURL() const { return m_baseURL.isEmpty() ? m_url : m_baseURL; }
    void setBaseURL(const KURL&);
    const String& baseTarget() const { return m_baseTarget; }
    void setBaseTarget(const String& target) { m_baseTarget = target; }
    KURL completeURL(const String&) const;
    String domain() const { return m_url.host(); }
    String referrer() const;

    // The softkeys a WML deck offers, numbered from 1; activating one runs its task.
    virtual int softkeyCount() const { return 0; }
    virtual bool activateSoftkey(int) { return false; }
    // A step back the document takes itself (a WML deck switches to an earlier card in place);
    // false leaves the step to the page's history.
    virtual bool goBackInHistory() { return false; }
    // The label of a card's softkey (WML decks); empty elsewhere.
    virtual String softkeyLabel(int) const { return String(); }

    // The text shown for a text node's data (a WML deck substitutes its variables).
    virtual String displayText(const String& data) const { return data; }

    // Title, kept from the first title element (or set by a script or a WML card).
    const String& title() const { return m_title; }
    void setTitle(const String&, Element* titleElement = nullptr);
    void removeTitle(Element* titleElement);
    // The last-modified date as "MM/DD/YYYY hh:mm:ss", from the response or now.
    String lastModified() const;

    // Cookies through the frame's loader bridge.
    String cookie() const;
    void setCookie(const String&);
    // Acts on <meta http-equiv>: refresh, set-cookie, cache directives.
    void processHttpEquiv(const String& equiv, const String& content);
    bool noCache() const { return m_noCache; }
    double expires() const { return m_expires; }

    // Parsing.
    virtual Tokenizer* createTokenizer();
    Tokenizer* tokenizer() const { return m_tokenizer.get(); }
    virtual void open();
    void write(const String& text);
    // Text from the network as valid UTF-8 (TextResourceDecoder::decodeAsUTF8); the parser
    // may take the vector's storage.
    void writeUTF8(WTF::Vector<char>&);
    void writeRawData(const char*, size_t);
    virtual void close();
    void finishParsing();
    void implicitClose();
    bool parsing() const { return m_parsing; }
    bool loadEventFinished() const { return m_loadEventFinished; }
    bool processingLoadEvent() const { return m_processingLoadEvent; }
    virtual void setDecoder(PassRefPtr<TextResourceDecoder>);
    // The second document of a page's top frame that mirrors this one, or null.
    virtual Document* shadowDocument() const { return nullptr; }
    virtual bool isShadowDocument() const { return false; }
    // Lets the shadow go unless the page still needs it: 0, or -1 without a shadow.
    virtual int releaseShadowDocument() { return -1; }
    TextResourceDecoder* decoder() const { return m_decoder.get(); }
    String inputEncoding() const;
    // Set by the XML parser when the source was not well formed.
    void setParseErrors(bool errors) { m_hadParseErrors = errors; }
    bool hadParseErrors() const { return m_hadParseErrors; }

    Frame* frame() const { return m_frame; }
    void setFrame(Frame* frame) { m_frame = frame; }
    Page* page() const;
    Settings* settings() const;
    DocLoader* docLoader() const { return m_docLoader.get(); }

    // Focus and pointer state.
    Node* focusedNode() const { return m_focusedNode.get(); }
    // Moves the focus, with blur, focus and change events; false when a handler moved it away.
    bool setFocusedNode(PassRefPtr<Node>);
    Node* hoverNode() const { return m_hoverNode.get(); }
    void setHoverNode(PassRefPtr<Node>);
    Node* activeNode() const { return m_activeNode.get(); }
    void setActiveNode(PassRefPtr<Node>);
    void nodeDetached(Node*);
    void focusedNodeRemoved();

    // Collections (live).
    PassRefPtr<HTMLCollection> images();
    PassRefPtr<HTMLCollection> links();
    PassRefPtr<HTMLCollection> anchors();
    PassRefPtr<HTMLCollection> embeds();
    PassRefPtr<HTMLCollection> objects();
    PassRefPtr<HTMLCollection> forms();
    PassRefPtr<HTMLCollection> applets();
    Element* getElementById(const AtomicString&) const;
    PassRefPtr<NodeList> getElementsByTagName(const String&);
    PassRefPtr<NodeList> getElementsByName(const String&);
    // The element a fragment names (id, or a named anchor); focuses it when it can take focus
    // and remembers it as the element to scroll to. False when none matches.
    bool focusAndScrollToNamedElement(const String& name);
    Element* scrollTargetElement() const { return m_scrollTarget.get(); }
    // The element at a point of the contents: the installed function's answer, else the render
    // step's (null when the document has no view or nothing lies there).
    Element* elementFromPoint(int x, int y);
    static void setElementFromPointFunction(ElementFromPointFunction);

    // Style and rendering: a change marks the document; the render step recalculates.
    void setNeedsStyleRecalc() { m_styleRecalcNeeded = true; }
    bool needsStyleRecalc() const { return m_styleRecalcNeeded; }
    void recalcStyle(StyleChange = NoChange);
    // Brings the render step up to date (build, restyle, layout) when the document has a view.
    void updateRendering();
    // The render step of a document shown in a frame view; null otherwise.
    RenderView* renderView();
    // 1 while the document is shown in the small-screen mode, 0 otherwise.
    int smallScreenMode() const { return m_smallScreenMode; }
    // The small-screen mode with its layout rules (the settings may leave it a restyling).
    bool smallScreenLayout() const;
    // Restyles and lays the document out again for the mode (0 or 1).
    void setSmallScreenMode(int);
    void attach() override;
    void detach() override;
    unsigned styleRecalcCount() const { return m_styleRecalcCount; }

    // Tree version: moves on every change, so caches know when to rebuild.
    uint64_t domTreeVersion() const { return m_domTreeVersion; }
    void incDOMTreeVersion() { ++m_domTreeVersion; }

    // Observers of node removal.
    void registerNodeObserver(NodeObserver*);
    void unregisterNodeObserver(NodeObserver*);
    void nodeWillBeRemoved(Node*);
    void nodeRemovedFromDocument(Node*);

    // Text-match markers.
    // Marks every occurrence of text; answers the number of matches (limit 0: no limit).
    unsigned markAllMatchesForText(const String&, bool caseSensitive, unsigned limit = 0);
    void removeMarkers(DocumentMarker::MarkerType = DocumentMarker::AllMarkers);
    const Vector<DocumentMarker>& markers() const { return m_markers; }

    // Window-level listeners of the document (onload of body and frameset).
    void setWindowEventListener(const AtomicString& type, PassRefPtr<EventListener>);
    EventListener* windowEventListener(const AtomicString& type) const;
    void dispatchWindowEvent(const AtomicString& type, bool canBubble, bool cancelable);

    // Subresource and child-frame bookkeeping of the loader.
    bool hasPendingSubresources() const;

protected:
    Document(DOMImplementation*, Frame*, Kind);
    void removedLastRef() override;

private:
    void passCacheDirective(const String& name, const String& content);
    void clearFocusAndHover(Node* removed);

    Kind m_kind;
    DOMImplementation* m_implementation;
    Frame* m_frame;
    int m_selfOnlyRefCount { 0 };
    NodeArena* m_nodeArena { nullptr };
    bool m_deleting { false };
    KURL m_url;
    KURL m_baseURL;
    String m_baseTarget;
    String m_title;
    RefPtr<Node> m_titleElement;
    OwnPtr<Tokenizer> m_tokenizer;
    RefPtr<TextResourceDecoder> m_decoder;
    OwnPtr<DocLoader> m_docLoader;
    OwnPtr<RenderView> m_renderView;
    RefPtr<Node> m_focusedNode;
    RefPtr<Node> m_hoverNode;
    RefPtr<Node> m_activeNode;
    RefPtr<Element> m_scrollTarget;
    Vector<NodeObserver*> m_nodeObservers;
    Vector<DocumentMarker> m_markers;
    Vector<RegisteredEventListener> m_windowListeners;
    uint64_t m_domTreeVersion { 1 };
    unsigned m_styleRecalcCount { 0 };
    double m_expires { 0 };
    uint8_t m_smallScreenMode { 0 };
    bool m_parsing { false };
    bool m_closed { false };
    bool m_loadEventFinished { false };
    bool m_processingLoadEvent { false };
    bool m_styleRecalcNeeded { false };
    bool m_noCache { false };
    bool m_hadParseErrors { false };
};

} // namespace WebCore
