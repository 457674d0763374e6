/*
 * Holds the parsed state that frame and iframe elements share, for others to read through plain
 * getters. Changing the location of an element in a document also triggers a load.
 */
#pragma once

#include "engine/html/HTMLFrameOwnerElement.h"

namespace WebCore {

// Auto is the default and also covers unrecognised scrolling values.
enum ScrollbarMode { ScrollbarAuto,
    ScrollbarAlwaysOff,
    ScrollbarAlwaysOn };

// What frame and iframe share: the address, the frame name, scrolling and margins.
class HTMLFrameElementBase : public HTMLFrameOwnerElement {
public:
    String location() const { return m_URL; }
    void setLocation(const String&);
    const AtomicString& frameName() const { return m_frameName; }
    ScrollbarMode scrollingMode() const { return m_scrolling; }
    int marginWidth() const { return m_marginWidth; }
    int marginHeight() const { return m_marginHeight; }
    bool noResize() const { return m_noResize; }
    // Focus needs a child frame to go to, so an element that has none cannot take it.
    bool isFocusable() const override { return contentFrame(); }

    void parseMappedAttribute(MappedAttribute*) override;
    void insertedIntoDocument() override;

protected:
    HTMLFrameElementBase(const QualifiedName& name, Document* document)
        : HTMLFrameOwnerElement(name, document)
    {
    }
    void openURL();

private:
    String m_URL;
    AtomicString m_frameName;
    ScrollbarMode m_scrolling { ScrollbarAuto };
    // For both margins -1 means no attribute has been parsed; parsed values are 0 or more.
    int m_marginWidth { -1 };
    int m_marginHeight { -1 };
    bool m_noResize { false };
};

} // namespace WebCore
