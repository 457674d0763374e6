/*
 * Runs an HTML document together with an optional shadow document, which receives the same open,
 * URL, decoder and attach steps as the main one. The constructor creates the shadow when the frame
 * qualifies; close() and the destructor call releaseShadowDocument(), which holds it back while
 * scripts are pending or memory is short. A release schedules a zero-delay timer that asks the
 * chrome client to lay out its backing store again.
 */
#include "engine/html/HTMLDocument.h"

#include "engine/bindings/JSGlobalState.h"
#include "engine/dom/Element.h"
#include "engine/html/HTMLNames.h"
#include "engine/html/HTMLShadowDocument.h"
#include "engine/html/HTMLTokenizer.h"
#include "engine/loader/FrameLoader.h"
#include "engine/loader/FrameLoaderClient.h"
#include "engine/page/Chrome.h"
#include "engine/page/ChromeClient.h"
#include "engine/page/Frame.h"
#include "engine/page/FrameTree.h"
#include "engine/page/Page.h"
#include "engine/platform/text/TextResourceDecoder.h"
#include "memory/MemoryState.h"

namespace WebCore {

HTMLDocument::HTMLDocument(DOMImplementation* implementation, Frame* frame)
    : Document(implementation, frame, HTMLKind)
    , m_refitTimer(this, &HTMLDocument::refitTimerFired)
{
    if (wantsShadowDocument())
        m_shadowDocument = HTMLShadowDocument::create(implementation);
}

HTMLDocument::~HTMLDocument() { releaseShadowDocument(); }

// The top frame of a page shown by a control that is no widget, whose loader client allows it.
bool HTMLDocument::wantsShadowDocument() const
{
    Frame* frame = this->frame();
    Page* page = frame ? frame->page() : nullptr;
    if (!page || frame->tree()->parent() || page->mainFrame() != frame)
        return false;
    if (page->chrome()->client() && page->chrome()->client()->isWidget())
        return false;
    return frame->loader()->client() && frame->loader()->client()->allowsShadowDocument();
}

int HTMLDocument::releaseShadowDocument()
{
    Frame* frame = this->frame();
    if (frame && frame->document() && frame->document()->tokenizer()) {
        // Once the load is complete, pending scripts no longer hold the shadow back. Without a
        // tokenizer the earlier m_keepShadow stays as it was.
        bool finalPhase = frame->loader()->state() == FrameStateComplete;
        m_keepShadow = !finalPhase && frame->document()->tokenizer()->isWaitingForScripts();
    }
    if (!m_shadowDocument)
        return -1;
    if (m_keepShadow)
        return 0;
    // Short of memory the mirror is what the page still has to show.
    if (WMM::MemoryState::instance() && WMM::MemoryState::instance()->isOutOfMemory())
        return 0;
    // The member is emptied first, so calls made during finishing and detaching find no shadow;
    // the local reference keeps it alive until the end.
    RefPtr<Document> shadow = m_shadowDocument.release();
    shadow->finishParsing();
    if (shadow->attached())
        shadow->detach();
    // The relayout runs from the timer, not inside this call; one that is already pending is
    // enough.
    if (!m_refitTimer.isActive())
        m_refitTimer.startOneShot(0);
    return 0;
}

void HTMLDocument::refitTimerFired(Timer<HTMLDocument>*)
{
    Frame* frame = this->frame();
    Page* page = frame ? frame->page() : nullptr;
    if (page && page->chrome()->client())
        page->chrome()->client()->relayoutBackingStore();
}

void HTMLDocument::attach()
{
    Document::attach();
    if (m_shadowDocument && !m_shadowDocument->attached())
        m_shadowDocument->attach();
}

void HTMLDocument::detach()
{
    // The shadow is detached first, and the timer is stopped last so that a pending relayout does
    // not outlive the detach.
    if (m_shadowDocument && m_shadowDocument->attached())
        m_shadowDocument->detach();
    Document::detach();
    m_refitTimer.stop();
}

void HTMLDocument::open()
{
    if (m_shadowDocument)
        m_shadowDocument->open();
    Document::open();
}

void HTMLDocument::close()
{
    releaseShadowDocument();
    // Scripts stop only while memory really is short, not because a shadow was kept.
    if (m_shadowDocument && WMM::MemoryState::instance() && WMM::MemoryState::instance()->isOutOfMemory())
        JSC::JSGlobalState::instance()->notifyShortage();
    Document::close();
}

void HTMLDocument::setURL(const KURL& url)
{
    if (m_shadowDocument)
        m_shadowDocument->setURL(url);
    Document::setURL(url);
}

void HTMLDocument::setDecoder(PassRefPtr<TextResourceDecoder> decoder)
{
    // A PassRefPtr gives up its reference when it is read, so a RefPtr holds the decoder for both
    // documents.
    RefPtr<TextResourceDecoder> shared = decoder;
    if (m_shadowDocument)
        m_shadowDocument->setDecoder(shared);
    Document::setDecoder(shared);
}

PassRefPtr<Element> HTMLDocument::createElement(const String& tagName, ExceptionCode& ec)
{
    // The probe only checks the name; the element returned is made anew with the name in lower
    // case, "DIV" as "div", in the XHTML namespace.
    RefPtr<Element> probe = Document::createElement(tagName, ec);
    if (!probe)
        return nullptr;
    return Document::createElement(QualifiedName(nullAtom, tagName.lower(), HTMLNames::xhtmlNamespaceURI), false);
}

Tokenizer* HTMLDocument::createTokenizer() { return new HTMLTokenizer(this); }

} // namespace WebCore
