#pragma once

#include "engine/wtf/PassRefPtr.h"
#include "engine/wtf/String.h"

namespace WebCore {

class Document;
class DOMImplementation;
class Frame;

typedef PassRefPtr<Document> (*DocumentFactoryFunction)(DOMImplementation*, Frame*);

class DOMImplementation {
public:
    static DOMImplementation* instance();

    // The document for content of a MIME type: HTML, XHTML, WML, XML and feeds, plain text and
    // images (shown through an HTML document). Null for a type no document can show.
    PassRefPtr<Document> createDocument(const String& MIMEType, Frame*, bool inViewSourceMode = false);
    PassRefPtr<Document> createHTMLDocument(Frame*);

    static bool isXMLMIMEType(const String&);
    static bool isWMLMIMEType(const String&); // text and binary decks
    static bool isTextMIMEType(const String&);
    static bool isImageMIMEType(const String&);
    static bool isFeedMIMEType(const String&);
    static bool canShowMIMEType(const String&);
    // Makes the documents of WML decks (set by the WML support; a plain WML-kind document without).
    static void setWMLDocumentFactory(DocumentFactoryFunction);
};

} // namespace WebCore
