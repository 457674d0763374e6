#pragma once

#include "engine/platform/ScrollView.h"
#include "engine/wtf/RefCounted.h"

namespace WebCore {

class Frame;
class GraphicsContext;

// The view of a frame's document. Layout and painting come from the render step; the view
// holds the geometry, margins and the flags the port reads.
class FrameView : public ScrollView {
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
    unsigned repaintCount() const { return m_repaintCount; }

private:
    Frame* m_frame;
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
