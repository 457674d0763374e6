/*
 * An HTML document that adds quirks mode, synthetic content and a shadow document to the base
 * class. Attach, detach, open, URL and decoder changes are passed on to the shadow while one
 * exists, so callers drive only the main document.
 */
#pragma once

#include "engine/dom/Document.h"
#include "engine/platform/Timer.h"

namespace WebCore {

class HTMLDocument : public Document {
public:
    static PassRefPtr<HTMLDocument> create(DOMImplementation* implementation, Frame* frame) { return adoptRef(new HTMLDocument(implementation, frame)); }

    using Document::createElement;
    PassRefPtr<Element> createElement(const String& tagName, ExceptionCode&) override;
    Tokenizer* createTokenizer() override;
    // Plain text and images are shown through a document made for them.
    enum SyntheticContent { NoSyntheticContent,
        PlainTextContent,
        ImageContent };
    SyntheticContent syntheticContent() const { return m_syntheticContent; }
    void setSyntheticContent(SyntheticContent content) { m_syntheticContent = content; }
    String compatMode() const { return m_inQuirksMode ? "BackCompat" : "CSS1Compat"; }
    bool inQuirksMode() const { return m_inQuirksMode; }
    void setInQuirksMode(bool quirks) { m_inQuirksMode = quirks; }

    ~HTMLDocument() override;
    Document* shadowDocument() const override { return m_shadowDocument.get(); }
    // Returns -1 when there is no shadow, and 0 whether it was released or kept; shadowDocument()
    // tells the two apart.
    int releaseShadowDocument() override;
    bool keepsShadow() const { return m_keepShadow; }
    void attach() override;
    void detach() override;
    void open() override;
    void close() override;
    void setURL(const KURL&) override;
    void setDecoder(PassRefPtr<TextResourceDecoder>) override;

protected:
    // Protected, so outside code goes through create(), which adopts the first reference.
    HTMLDocument(DOMImplementation*, Frame*);

private:
    bool wantsShadowDocument() const;
    void refitTimerFired(Timer<HTMLDocument>*);

    RefPtr<Document> m_shadowDocument;
    // Set while an unfinished load waits for scripts; worked out again by releaseShadowDocument()
    // when the frame's document has a tokenizer.
    bool m_keepShadow { false };
    Timer<HTMLDocument> m_refitTimer;
    bool m_inQuirksMode { false };
    SyntheticContent m_syntheticContent { NoSyntheticContent };
};

} // namespace WebCore
