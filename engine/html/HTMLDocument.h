#pragma once

#include "engine/dom/Document.h"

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

private:
    HTMLDocument(DOMImplementation*, Frame*);
    bool m_inQuirksMode { false };
    SyntheticContent m_syntheticContent { NoSyntheticContent };
};

} // namespace WebCore
