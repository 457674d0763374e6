#include "engine/page/FrameView.h"

#include "engine/dom/Document.h"
#include "engine/page/Chrome.h"
#include "engine/page/ChromeClient.h"
#include "engine/page/Frame.h"
#include "engine/page/Page.h"

namespace WebCore {

FrameView::FrameView(Frame* frame)
    : m_frame(frame)
{
}

FrameView::~FrameView() = default;

void FrameView::layout()
{
    if (m_frame && m_frame->document())
        m_frame->document()->updateRendering();
    m_needsLayout = false;
    ++m_layoutCount;
}

void FrameView::repaintContentRectangle(const IntRect& rect, bool immediate)
{
    if (m_deferringRepaints && !immediate) {
        m_pendingRepaint = true;
        return;
    }
    ++m_repaintCount;
    if (m_frame && m_frame->page())
        m_frame->page()->chrome()->client()->repaint(contentsToWindow(rect), true, immediate, false);
}

void FrameView::endDeferredRepaints()
{
    if (!m_deferringRepaints || --m_deferringRepaints)
        return;
    if (m_pendingRepaint) {
        m_pendingRepaint = false;
        repaintAll();
    }
}

} // namespace WebCore
