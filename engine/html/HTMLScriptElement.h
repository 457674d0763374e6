#pragma once

#include "engine/html/HTMLElement.h"
#include "engine/loader/CachedResourceClient.h"

namespace WebCore {

class CachedScript;

// A script: inline text or a source fetched through the document's loader. Running it is the
// script controller's business.
class HTMLScriptElement : public HTMLElement, public CachedResourceClient {
public:
    HTMLScriptElement(const QualifiedName&, Document*);
    ~HTMLScriptElement() override;

    String text() const { return textContent(); }
    String src() const { return getAttribute(HTMLNames::srcAttr); }
    String type() const { return getAttribute(HTMLNames::typeAttr); }
    String language() const { return getAttribute(HTMLNames::languageAttr); }
    String charset() const { return getAttribute(HTMLNames::charsetAttr); }
    bool defer() const { return hasAttribute(HTMLNames::deferAttr); }
    CachedScript* cachedScript() const { return m_cachedScript; }
    bool isLoading() const;
    // The source as the script controller should run it: the fetched text or the inline one.
    String scriptContent() const;

    void insertedIntoDocument() override;
    void notifyFinished(CachedResource*) override;

private:
    CachedScript* m_cachedScript { nullptr };
};

} // namespace WebCore
