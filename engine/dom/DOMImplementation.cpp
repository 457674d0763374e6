/*
 * Sorts MIME types into families and makes the matching kind of document. The type tests ignore
 * case and build on one another, and createDocument asks them from the most specific to the most
 * general. One shared instance serves all callers, and a replaceable factory can take over the
 * making of WML documents.
 */
#include "engine/dom/DOMImplementation.h"

#include "engine/dom/Document.h"
#include "engine/html/HTMLDocument.h"
#include "engine/html/HTMLTokenizer.h"
#include "engine/wtf/RefPtr.h"

namespace WebCore {

static DocumentFactoryFunction s_wmlDocumentFactory = nullptr;

void DOMImplementation::setWMLDocumentFactory(DocumentFactoryFunction factory) { s_wmlDocumentFactory = factory; }

DOMImplementation* DOMImplementation::instance()
{
    // Made on first use, outside any single control's allocations, and kept for good.
    static DOMImplementation* implementation = [] {
        WTF::ProcessWideAllocationScope scope;
        return new DOMImplementation;
    }();
    return implementation;
}

bool DOMImplementation::isWMLMIMEType(const String& type)
{
    String t = type.lower();
    return t == "text/vnd.wap.wml" || t == "application/vnd.wap.wmlc";
}

bool DOMImplementation::isFeedMIMEType(const String& type)
{
    String t = type.lower();
    return t == "application/rss+xml" || t == "application/atom+xml" || t == "application/rdf+xml";
}

bool DOMImplementation::isXMLMIMEType(const String& type)
{
    String t = type.lower();
    if (t == "text/xml" || t == "application/xml" || t == "text/xsl")
        return true;
    int slash = t.find('/');
    // Accepts a +xml suffix after exactly one slash that is not the first character. In
    // application/rss+xml the slash is at 11 and no second one follows, so it passes; a/b/c+xml
    // fails.
    return slash > 0 && t.endsWith("+xml") && t.find('/', slash + 1) < 0;
}

bool DOMImplementation::isTextMIMEType(const String& type)
{
    String t = type.lower();
    // The other text/ types count as plain text, except those that have a document kind of their
    // own: HTML, XML, XSL and WML.
    return t == "text/plain" || t == "text/css" || t == "application/x-javascript" || t == "application/javascript" || t == "text/javascript" || (t.startsWith("text/") && t != "text/html" && t != "text/xml" && t != "text/xsl" && !isWMLMIMEType(t));
}

bool DOMImplementation::isImageMIMEType(const String& type)
{
    String t = type.lower();
    return t == "image/png" || t == "image/gif" || t == "image/jpeg" || t == "image/jpg" || t == "image/pjpeg" || t == "image/bmp" || t == "image/vnd.wap.wbmp" || t == "image/x-icon";
}

bool DOMImplementation::canShowMIMEType(const String& type)
{
    String t = type.lower();
    return t == "text/html" || t == "application/xhtml+xml" || t == "application/vnd.wap.xhtml+xml" || isXMLMIMEType(t) || isWMLMIMEType(t) || isTextMIMEType(t) || isImageMIMEType(t);
}

PassRefPtr<Document> DOMImplementation::createHTMLDocument(Frame* frame) { return HTMLDocument::create(this, frame); }

PassRefPtr<Document> DOMImplementation::createDocument(const String& MIMEType, Frame* frame, bool)
{
    String type = MIMEType.lower();
    // Content without a type is treated as HTML here, although canShowMIMEType refuses an empty
    // type.
    if (type == "text/html" || type.isEmpty())
        return createHTMLDocument(frame);
    // Must come before the XML test, which would also match these types by their +xml suffix and
    // give a document without the XHTML kind.
    if (type == "application/xhtml+xml" || type == "application/vnd.wap.xhtml+xml") {
        RefPtr<Document> document = Document::create(this, frame);
        document->setKind(Document::XHTMLKind);
        return document.release();
    }
    if (isWMLMIMEType(type)) {
        if (s_wmlDocumentFactory)
            return s_wmlDocumentFactory(this, frame);
        RefPtr<Document> document = Document::create(this, frame);
        document->setKind(Document::WMLKind);
        return document.release();
    }
    // Feeds end up here too, because their types end in +xml.
    if (isXMLMIMEType(type))
        return Document::create(this, frame);
    if (isTextMIMEType(type) || isImageMIMEType(type)) {
        // Text and images are wrapped in an HTML document told which kind of content it stands
        // for.
        RefPtr<HTMLDocument> document = HTMLDocument::create(this, frame);
        document->setSyntheticContent(isImageMIMEType(type) ? HTMLDocument::ImageContent : HTMLDocument::PlainTextContent);
        return document.release();
    }
    // Callers must be ready for null when the type fits no family.
    return nullptr;
}

} // namespace WebCore
