/*
 * Declares an element that is also a client of the style sheet it loads. The attribute getters
 * read the current attributes on each call, while the sheet is state that process() brings up to
 * date. Insertion and removal start and end the hold on it.
 */
#pragma once

#include "engine/html/HTMLElement.h"
#include "engine/loader/CachedResourceClient.h"
#include "engine/platform/KURL.h"

namespace WebCore {

class CachedCSSStyleSheet;

// Style sheets, site icons and feed announcements of a page.
class HTMLLinkElement : public HTMLElement, public CachedResourceClient {
public:
    HTMLLinkElement(const QualifiedName&, Document*);
    ~HTMLLinkElement() override;

    String rel() const { return getAttribute(HTMLNames::relAttr); }
    String type() const { return getAttribute(HTMLNames::typeAttr); }
    String media() const { return getAttribute(HTMLNames::mediaAttr); }
    String title() const override { return getAttribute(HTMLNames::titleAttr); }
    KURL href() const;
    bool isStyleSheet() const;
    bool isIcon() const;
    // rel=alternate with an RSS or Atom type.
    bool isFeed() const;
    CachedCSSStyleSheet* styleSheet() const { return m_sheet; }
    bool isLoading() const;

    void parseMappedAttribute(MappedAttribute*) override;
    void insertedIntoDocument() override;
    void removedFromDocument() override;
    void notifyFinished(CachedResource*) override;

private:
    bool relContains(const char*) const;
    void process();
    void setSheet(CachedCSSStyleSheet*);

    // Null until a sheet is requested, and again after removal. Change it only through setSheet(),
    // which pairs addClient() with removeClient().
    CachedCSSStyleSheet* m_sheet { nullptr };
};

} // namespace WebCore
