#pragma once

#include "engine/dom/NodeObserver.h"
#include "engine/loader/CachedResourceClient.h"
#include "engine/platform/graphics/IntRect.h"
#include "engine/rendering/RenderContainer.h"
#include "engine/rendering/RenderObject.h"
#include "engine/wtf/HashSet.h"
#include "engine/wtf/String.h"

#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace litehtml {
class document;
class element;
} // namespace litehtml

namespace WebCore {

class CachedCSSStyleSheet;
class CachedImage;
class Document;
class Element;
class FrameView;
class GraphicsContext;
class HitTestResult;
class Node;

// The render step of one document: a litehtml document built from the DOM, laid out at the
// frame view's width and painted through the engine's graphics context. Changes to the DOM,
// the style sheets, the focus or the width mark it; it brings itself up to date before the
// next paint or geometry query.
class RenderView final : public NodeObserver, public CachedResourceClient {
    WTF_MAKE_FAST_ALLOCATED;

public:
    explicit RenderView(Document*);
    ~RenderView() override;

    Document* document() const { return m_document; }
    FrameView* frameView() const;

    // Rebuilds after DOM or style sheet changes, restyles after a focus change and lays out
    // again after a width change; nothing when up to date.
    void update();
    // The DOM or the styles changed in a way only a new build shows.
    void setNeedsRebuild() { m_needsRebuild = true; }
    bool isLaidOut() const { return m_litehtml && m_layoutWidth >= 0; }
    int layoutWidth() const;
    int viewportHeight() const;
    // The size of the laid-out contents (at least the view's).
    IntSize documentSize();
    // The laid-out contents' own size and the line height of their root (0 before a layout).
    int contentsWidth() const;
    int contentsHeight() const;
    int contentsLineHeight() const;

    // Paints the part of the contents within rect (contents coordinates) into the context.
    void paint(GraphicsContext*, const IntRect&);
    // Paints a child frame's view into box (contents coordinates of this document).
    void paintChildFrame(GraphicsContext*, Element* owner, const IntRect& box);

    // The innermost node at a point of the contents; false when the point meets nothing.
    bool hitTest(const IntPoint&, HitTestResult&);
    Element* elementFromPoint(int x, int y);
    // Every element whose box meets the rectangle, in document order.
    Vector<Node*> nodesInRect(const IntRect&);
    // One line per box: tag or text, absolute rectangle, and the text of text runs.
    String treeAsText();

    RenderObject* rendererFor(const litehtml::element*) const;
    // The container litehtml documents of this view draw and measure through.
    RenderContainer& container() { return m_container; }
    // The element being turned into a litehtml element during a build.
    Element* buildingElement() const { return m_buildingElement; }
    // The text of a style sheet for litehtml's imports: fetched through the document's loader,
    // empty until it has arrived (its arrival rebuilds).
    std::string importedSheet(const std::string& url, const std::string& baseURL, std::string& sheetURL);

    // The image an element or a style names by its raw address, fetched through the
    // document's loader; its arrival lays the page out again when the layout asked for its
    // size (else it only repaints), and each new frame of an animation repaints it. Null
    // when it cannot be asked for.
    CachedImage* image(const std::string& src);
    // The same for a picture a style draws (a background, a list marker): its arrival
    // repaints the whole view, since no one box is known to show it.
    CachedImage* styleImage(const std::string& src);
    // Takes an image element's own picture as the one src names, so that a picture the
    // element already fetched (or failed to) is not asked for again.
    void adoptImage(const std::string& src, CachedImage*);
    // An image box was painted while its picture was still loading: the picture's arrival
    // repaints that box alone.
    void awaitImage(CachedImage*, RenderObject*);
    // The container was asked for the image's size: when that was during layout, its
    // arrival may move things (sizes asked while painting move nothing).
    void imageSizeAsked(CachedImage* image)
    {
        if (m_measuring)
            m_sizedImages.insert(image);
    }

    unsigned buildCount() const { return m_buildCount; }
    unsigned layoutCount() const { return m_layoutCount; }
    unsigned restyleCount() const { return m_restyleCount; }

    void nodeWillBeRemoved(Node*) override;
    void notifyFinished(CachedResource*) override;
    void imageChanged(CachedResource*) override;

private:
    struct AuthorSheet {
        std::string text;
        std::string baseURL;
        std::string media;
        bool operator==(const AuthorSheet& o) const { return text == o.text && baseURL == o.baseURL && media == o.media; }
    };

    bool needsRebuild();
    // What of the settings the build used: font sizes and families.
    std::string settingsKey() const;
    void collectAuthorSheets(std::vector<AuthorSheet>&);
    void clear();
    void build();
    void buildChildren(Node* parent, const std::shared_ptr<litehtml::element>&);
    void buildText(Node*, const std::shared_ptr<litehtml::element>& parent);
    void layout();
    void restyleFocus();
    void placeChildFrames();
    // Lays out the documents of child frames at their new sizes; true when there were any.
    bool layoutChildFrames();
    // The theme's scroll bars over blocks whose overflow scrolls.
    void paintOverflowScrollbars(GraphicsContext*, const IntRect&);
    void paintTextMatches(GraphicsContext*);
    void watch(CachedCSSStyleSheet*);
    RenderObject* addRenderer(Node*, RenderObject::Kind, std::shared_ptr<litehtml::element>);
    void dumpElement(const litehtml::element&, int depth, std::string&);

    Document* m_document;
    RenderContainer m_container;
    std::shared_ptr<litehtml::document> m_litehtml;
    std::vector<std::unique_ptr<RenderObject>> m_renderers;
    std::unordered_map<const litehtml::element*, RenderObject*> m_byElement;
    std::vector<AuthorSheet> m_sheets;
    std::string m_builtSettings;
    std::vector<CachedCSSStyleSheet*> m_watched;
    std::unordered_map<std::string, CachedImage*> m_images;
    std::unordered_set<CachedImage*> m_sizedImages;
    std::unordered_set<CachedImage*> m_styleImages;
    std::unordered_map<CachedImage*, std::vector<RenderObject*>> m_awaitedImages;
    bool m_measuring { false };
    HashSet<String> m_failedSheets;
    Element* m_buildingElement { nullptr };
    Node* m_styledFocus { nullptr };
    uint64_t m_builtTreeVersion { 0 };
    int m_layoutWidth { -1 };
    int m_builtWidth { -1 };
    bool m_hasMediaQueries { false };
    bool m_sheetArrived { false };
    bool m_imageArrived { false };
    bool m_needsRebuild { false };
    unsigned m_buildCount { 0 };
    unsigned m_layoutCount { 0 };
    unsigned m_restyleCount { 0 };
};

} // namespace WebCore
