/*
 * Lays out and paints a frame's document and passes repaint requests to the chrome. Painting first
 * runs a pending layout, then draws background, scrolled contents and scroll bars in that order.
 * Bars are brought up to date whenever they are asked for, and their movements come back through
 * valueChanged as scrolling. Repaint requests are held while the deferral count is above zero and
 * then go out as one repaint of the visible area.
 */
#include "engine/page/FrameView.h"

#include "engine/bindings/ScriptController.h"
#include "engine/dom/Document.h"
#include "engine/page/Chrome.h"
#include "engine/page/ChromeClient.h"
#include "engine/page/Frame.h"
#include "engine/page/FrameTree.h"
#include "engine/page/Page.h"
#include "engine/platform/graphics/FloatRect.h"
#include "engine/platform/graphics/GraphicsContext.h"
#include "engine/rendering/RenderView.h"
#include "engine/wtf/FastMalloc.h"

namespace WebCore {

FrameView::FrameView(Frame* frame)
    : m_frame(frame)
{
}

FrameView::~FrameView() = default;

// Layout takes memory of the frame's control: without the room for it the page keeps its
// last layout and tries again at the next paint.
bool FrameView::hasMemoryForLayout() const
{
    Page* page = m_frame->page();
    // Opened before the check so that it applies to the allocator instance of this frame's script.
    WMM::InstanceScope scope(m_frame->script()->allocatorInstance());
    return WTF::precheckMemory(page && page->isWidget() ? widgetLayoutReserve : layoutReserve, false);
}

void FrameView::layout()
{
    if (m_frame && m_frame->document()) {
        // Leaves m_needsLayout set, which is what makes the next paint try again.
        if (!hasMemoryForLayout())
            return;
        m_frame->document()->updateRendering();
    }
    m_needsLayout = false;
    ++m_layoutCount;
}

void FrameView::paint(GraphicsContext* context, const IntRect& rect)
{
    if (!context || context->paintingDisabled() || rect.isEmpty())
        return;
    Document* document = m_frame ? m_frame->document() : nullptr;
    if (m_needsLayout)
        layout();
    if (!m_transparent)
        context->fillRect(FloatRect(rect.x(), rect.y(), rect.width(), rect.height()), Color(255, 255, 255));
    RenderView* view = document ? document->renderView() : nullptr;
    if (!view)
        return;
    context->save();
    context->translate(-scrollX(), -scrollY());
    // The rectangle moves opposite to the context: scrolled down by 100, view row 20 asks for
    // contents row 120, which the translation draws at 20.
    view->paint(context, IntRect(rect.x() + scrollX(), rect.y() + scrollY(), rect.width(), rect.height()));
    context->restore();
    // Comes after restore, because bars are placed in view coordinates and must not scroll with
    // the contents.
    paintScrollbars(context, rect);
}

// A view narrower than this along a bar shows no bar.
static const int s_minimumScrollbarExtent = 5;

Scrollbar* FrameView::updateScrollbar(std::unique_ptr<Scrollbar>& bar, ScrollbarOrientation orientation)
{
    bool vertical = orientation == VerticalScrollbar;
    int visible = vertical ? visibleHeight() : visibleWidth();
    int total = vertical ? contentsSize().height() : contentsSize().width();
    bool isChild = m_frame && m_frame->tree()->parent();
    // Contents that fit exactly need no bar: 300 in a visible 300 drops it, 301 keeps it.
    if (!isChild || !canHaveScrollbars() || scrollbarsSuppressed() || total <= visible || visible < s_minimumScrollbarExtent) {
        bar.reset();
        return nullptr;
    }
    if (!bar)
        bar = std::make_unique<Scrollbar>(this, orientation, RegularScrollbar);
    const int thickness = 5;
    bar->setFrameRect(vertical ? IntRect(width() - thickness, 0, thickness, height()) : IntRect(0, height() - thickness, width(), thickness));
    bar->setProportion(visible, total);
    // The larger step leaves 40 of the previous extent in sight: 300 visible gives 260, while 30
    // visible is held at 1 instead of going negative.
    bar->setSteps(40, std::max(1, visible - 40));
    bar->setValue(vertical ? scrollY() : scrollX());
    return bar.get();
}

Scrollbar* FrameView::verticalScrollbar() { return updateScrollbar(m_verticalScrollbar, VerticalScrollbar); }

Scrollbar* FrameView::horizontalScrollbar() { return updateScrollbar(m_horizontalScrollbar, HorizontalScrollbar); }

void FrameView::valueChanged(Scrollbar* bar)
{
    IntPoint position = bar->isVertical() ? IntPoint(scrollX(), bar->value()) : IntPoint(bar->value(), scrollY());
    // A bar set to the position the view already has, as updateScrollbar does, must not cause
    // another repaint.
    if (position == scrollPosition())
        return;
    setScrollPosition(position);
    repaintAll();
}

void FrameView::paintScrollbars(GraphicsContext* context, const IntRect& rect)
{
    if (Scrollbar* bar = verticalScrollbar())
        bar->paint(context, rect);
    if (Scrollbar* bar = horizontalScrollbar())
        bar->paint(context, rect);
}

void FrameView::repaintContentRectangle(const IntRect& rect, bool immediate)
{
    // The rectangle itself is not kept, just the fact that something is due; an immediate request
    // goes through despite the deferral.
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
    // Deferrals nest, so two begins need two ends. The zero test comes first to keep an unmatched
    // end from wrapping the unsigned count.
    if (!m_deferringRepaints || --m_deferringRepaints)
        return;
    if (m_pendingRepaint) {
        m_pendingRepaint = false;
        repaintAll();
    }
}

void FrameView::completeDeferredRepaints()
{
    // Ends the deferral at whatever depth it stands; ends still to come for earlier begins then
    // find zero and do nothing.
    m_deferringRepaints = 0;
    if (!m_pendingRepaint)
        return;
    m_pendingRepaint = false;
    repaintAll();
}

} // namespace WebCore
