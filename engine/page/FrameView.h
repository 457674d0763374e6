#pragma once

#include "engine/platform/ScrollView.h"
#include "engine/platform/Scrollbar.h"
#include "engine/wtf/RefCounted.h"

#include <memory>

namespace WebCore {

class Frame;
class GraphicsContext;

// The view of a frame's document. Layout and painting come from the render step; the view
// holds the geometry, margins and the flags the port reads.
class FrameView : public ScrollView, public ScrollbarClient {
public:
    explicit FrameView(Frame*);
    ~FrameView() override;

    Frame* frame() const { return m_frame; }
    bool isFrameView() const override { return true; }
    void clearFrame() { m_frame = nullptr; }

    int marginWidth() const { return m_marginWidth; }
    int marginHeight() const { return m_marginHeight; }
    void setMarginWidth(int width) { m_marginWidth = width; }
    void setMarginHeight(int height) { m_marginHeight = height; }
    bool isTransparent() const { return m_transparent; }
    void setTransparent(bool transparent) { m_transparent = transparent; }

    void setNeedsLayout() { m_needsLayout = true; }
    bool needsLayout() const { return m_needsLayout; }
    // Runs the render step's layout when one is installed; counts layouts either way.
    // Memory a layout must find in the control's instance (a widget control's, another's).
    static constexpr size_t widgetLayoutReserve = 0x20000;
    static constexpr size_t layoutReserve = 0x80000;
    void layout();
    unsigned layoutCount() const { return m_layoutCount; }
    // Paints the part of the view within rect (view coordinates): the background unless the
    // view is transparent, then the document scrolled to the current position.
    void paint(GraphicsContext*, const IntRect&);
    void repaintContentRectangle(const IntRect&, bool immediate = false);
    void repaintAll() { repaintContentRectangle(visibleContentRect()); }
    // While updates are deferred, repaints collect and go out together at the end.
    void beginDeferredRepaints() { ++m_deferringRepaints; }
    void endDeferredRepaints();
    bool isDeferringRepaints() const { return m_deferringRepaints; }
    bool hasPendingRepaint() const { return m_pendingRepaint; }
    // A completed load holds nothing back: the deferral ends and a held repaint goes out.
    void completeDeferredRepaints();
    unsigned repaintCount() const { return m_repaintCount; }

    // The view's scroll bars, sized and placed for its contents: a child frame's view shows
    // them over its right and bottom edges when its contents do not fit (the main frame's
    // bars are the control's). Null when the view has none on that axis.
    Scrollbar* verticalScrollbar();
    Scrollbar* horizontalScrollbar();
    void valueChanged(Scrollbar*) override;
    // Whether this view answers as an iframe's view (port).
    virtual bool isIFrameView() const { return false; }

private:
    bool hasMemoryForLayout() const;
    // Brings a bar of one axis into line with the contents, or drops it when not needed.
    Scrollbar* updateScrollbar(std::unique_ptr<Scrollbar>&, ScrollbarOrientation);
    void paintScrollbars(GraphicsContext*, const IntRect&);

    Frame* m_frame;
    std::unique_ptr<Scrollbar> m_verticalScrollbar;
    std::unique_ptr<Scrollbar> m_horizontalScrollbar;
    int m_marginWidth { -1 };
    int m_marginHeight { -1 };
    unsigned m_layoutCount { 0 };
    unsigned m_repaintCount { 0 };
    unsigned m_deferringRepaints { 0 };
    bool m_pendingRepaint { false };
    bool m_needsLayout { true };
    bool m_transparent { false };
};

} // namespace WebCore
