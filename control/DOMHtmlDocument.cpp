/*
 * Adds title, address and modification text to the document wrapper, each read from the engine at
 * the time of the call and copied into the host's buffer.
 */
#include "control/DOMHtmlDocument.h"

#include "control/WebTextCopy.h"
#include "engine/dom/Document.h"

namespace WebControl {

DOMHtmlDocument::DOMHtmlDocument(WebCore::Document* document)
    : DOMDocument(document)
{
}

// Null unless the held node is an HTML document; the getters turn that into WEBCONTROL_MISSING.
WebCore::Document* DOMHtmlDocument::htmlDocument() const
{
    WebCore::Document* document = DOMDocument::document();
    return document && document->isHTMLDocument() ? document : nullptr;
}

int32_t DOMHtmlDocument::getTitle(char* buffer, int32_t size)
{
    if (!htmlDocument())
        return WEBCONTROL_MISSING;
    return copyWholeText(htmlDocument()->title(), buffer, size);
}

int32_t DOMHtmlDocument::getURL(char* buffer, int32_t size)
{
    if (!htmlDocument())
        return WEBCONTROL_MISSING;
    return copyWholeText(htmlDocument()->url().string(), buffer, size);
}

int32_t DOMHtmlDocument::getLastModified(char* buffer, int32_t size)
{
    if (!htmlDocument())
        return WEBCONTROL_MISSING;
    return copyWholeText(htmlDocument()->lastModified(), buffer, size);
}

int32_t DOMHtmlDocument::queryHtmlDocument(IDOMHtmlDocument** out)
{
    if (!out)
        return WEBCONTROL_NULL_POINTER;
    *out = this;
    // The host gets this same object under its other interface, not a new one, so releasing the
    // wrapper ends both.
    return WEBCONTROL_OK;
}

} // namespace WebControl
