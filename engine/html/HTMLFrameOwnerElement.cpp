/*
 * Ends the link between an element and its child frame: removal from the document detaches the
 * frame, and destruction disconnects a frame that is still linked, so it keeps no pointer to a
 * dead owner.
 */
#include "engine/html/HTMLFrameOwnerElement.h"

#include "engine/loader/FrameLoader.h"
#include "engine/page/Frame.h"

namespace WebCore {

HTMLFrameOwnerElement::~HTMLFrameOwnerElement()
{
    if (m_contentFrame)
        m_contentFrame->disconnectOwnerElement();
}

Document* HTMLFrameOwnerElement::contentDocument() const { return m_contentFrame ? m_contentFrame->document() : nullptr; }

void HTMLFrameOwnerElement::removedFromDocument()
{
    HTMLElement::removedFromDocument();
    // The frame goes with its element.
    if (Frame* frame = m_contentFrame)
        frame->loader()->detachFromParent();
}

} // namespace WebCore
