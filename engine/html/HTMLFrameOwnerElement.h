#pragma once

#include "engine/html/HTMLElement.h"

namespace WebCore {

class Frame;

// An element that holds a child frame (frame, iframe, object).
class HTMLFrameOwnerElement : public HTMLElement {
public:
    ~HTMLFrameOwnerElement() override;

    Frame* contentFrame() const { return m_contentFrame; }
    Document* contentDocument() const;
    // Set by the child frame when it is created for this element and cleared when it goes.
    void setContentFrame(Frame* frame) { m_contentFrame = frame; }
    virtual bool isFrameOwnerElement() const { return true; }
    void removedFromDocument() override;

protected:
    HTMLFrameOwnerElement(const QualifiedName& name, Document* document)
        : HTMLElement(name, document)
    {
    }

private:
    Frame* m_contentFrame { nullptr };
};

} // namespace WebCore
