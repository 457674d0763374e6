#pragma once

#include "control/DOMDocument.h"

namespace WebControl {

// An HTML document handed to the host, with its title, address and modification text.
class DOMHtmlDocument : public DOMDocument, public IDOMHtmlDocument {
public:
    explicit DOMHtmlDocument(WebCore::Document*);

    int32_t getTitle(char* buffer, int32_t size) override;
    int32_t getURL(char* buffer, int32_t size) override;
    int32_t getLastModified(char* buffer, int32_t size) override;
    int32_t queryHtmlDocument(IDOMHtmlDocument** out) override;

private:
    WebCore::Document* htmlDocument() const;
};

} // namespace WebControl
