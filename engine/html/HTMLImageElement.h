#pragma once

#include "engine/html/HTMLElement.h"
#include "engine/loader/CachedResourceClient.h"
#include "engine/platform/KURL.h"
#include "engine/platform/graphics/IntSize.h"

namespace WebCore {

class CachedImage;

class HTMLImageElement : public HTMLElement, public CachedResourceClient {
public:
    HTMLImageElement(const QualifiedName&, Document*);
    ~HTMLImageElement() override;

    KURL src() const;
    // The src text as shown (a WML deck substitutes its variables).
    String sourceText() const;
    String alt() const { return getAttribute(HTMLNames::altAttr); }
    String useMap() const { return getAttribute(HTMLNames::usemapAttr); }
    bool isMap() const { return hasAttribute(HTMLNames::ismapAttr); }
    CachedImage* cachedImage() const { return m_cachedImage; }
    // The image's own size once its header has arrived; 0x0 before.
    IntSize intrinsicSize() const;
    // Width and height attributes, or the intrinsic size where they are missing.
    int width() const;
    int height() const;
    bool complete() const;

    void parseMappedAttribute(MappedAttribute*) override;
    bool isURLAttribute(Attribute*) const override;
    void insertedIntoDocument() override;
    void notifyFinished(CachedResource*) override;

private:
    void updateFromElement();
    void setCachedImage(CachedImage*);

    CachedImage* m_cachedImage { nullptr };
    String m_loadedURL;
};

} // namespace WebCore
