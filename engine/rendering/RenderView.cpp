/*
 * Turns a document into a litehtml tree and answers for its layout, painting, hit testing and text
 * dump. update() is the gate: it compares the DOM version, settings, width and arrived resources
 * with what the last build and layout used, then rebuilds, lays out again or only restyles the
 * focus. build() makes a RenderObject for each node it shows, and m_byElement leads from litehtml
 * elements back to them. Painting and the point and rect queries call update() first, since a
 * rebuild replaces the renderers. Loads that finish later set flags and ask the frame view for a
 * layout or a repaint.
 */
#include "engine/rendering/RenderView.h"

#include "engine/dom/CharacterData.h"
#include "engine/dom/Document.h"
#include "engine/dom/Element.h"
#include "engine/html/HTMLFrameOwnerElement.h"
#include "engine/html/HTMLLinkElement.h"
#include "engine/html/HTMLNames.h"
#include "engine/html/HTMLStyleElement.h"
#include "engine/loader/CachedCSSStyleSheet.h"
#include "engine/loader/CachedImage.h"
#include "engine/loader/DocLoader.h"
#include "engine/page/CNavigation.h"
#include "engine/page/Frame.h"
#include "engine/page/FrameView.h"
#include "engine/page/Page.h"
#include "engine/page/Settings.h"
#include "engine/page/SmartLinkMap.h"
#include "engine/platform/Scrollbar.h"
#include "engine/platform/graphics/FloatRect.h"
#include "engine/platform/graphics/GraphicsContext.h"
#include "engine/rendering/HitTestResult.h"
#include "engine/rendering/RenderReplaced.h"
#include "engine/rendering/SmallScreenLayout.h"
#include "engine/rendering/SmallScreenStyleSheet.h"
#include "engine/rendering/TextPieceElement.h"
#include "engine/rendering/UserAgentStyleSheet.h"

#include <litehtml.h>

#include <el_space.h>
#include <el_text.h>

namespace WebCore {

using namespace HTMLNames;

// One context for every document of a mode: it holds the parsed master sheet.
static litehtml::context& masterContext(bool smallScreen)
{
    // Both contexts are made on the first call, whichever mode asks, and are never deleted, so
    // documents may keep referring to them for as long as they live.
    static litehtml::context* context = [] {
        auto* created = new litehtml::context;
        created->load_master_stylesheet(userAgentStyleSheet());
        return created;
    }();
    static litehtml::context* smallScreenContext = [] {
        auto* created = new litehtml::context;
        created->load_master_stylesheet(smallScreenMasterStyleSheet().c_str());
        return created;
    }();
    return smallScreen ? *smallScreenContext : *context;
}

// Elements that never make a box (their content is data, not text to show).
static bool isNeverRendered(const Element& element)
{
    if (!element.rendererIsNeeded())
        return true;
    static const QualifiedName* const tags[] = { &headTag, &scriptTag, &styleTag, &titleTag, &metaTag, &linkTag,
        &baseTag, &noscriptTag, &noframesTag, &noembedTag, &paramTag, &mapTag };
    for (const QualifiedName* tag : tags) {
        if (element.hasTagName(*tag))
            return true;
    }
    return false;
}

// The no-break space is not in this list, so it stays inside a word and gives no place to break a
// line.
static bool isCollapsibleSpace(UChar c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// Each character in this range becomes a text piece of its own, which lets a line break between
// any two of them. Kana and hangul fall outside it and are gathered into words.
static bool isIdeograph(UChar c) { return c >= 0x4E00 && c <= 0x9FCC; }

RenderView::RenderView(Document* document)
    : m_document(document)
    , m_container(this)
{
    m_document->registerNodeObserver(this);
}

RenderView::~RenderView()
{
    // clear() leaves m_images alone, because image registrations outlive a rebuild. They are given
    // up only here, one removeClient() for the one addClient() made per entry.
    clear();
    for (auto& entry : m_images)
        entry.second->removeClient(this);
    m_document->unregisterNodeObserver(this);
}

FrameView* RenderView::frameView() const { return m_document->frame() ? m_document->frame()->view() : nullptr; }

int RenderView::layoutWidth() const
{
    FrameView* view = frameView();
    return view ? std::max(0, view->visibleWidth()) : 0;
}

int RenderView::viewportHeight() const
{
    FrameView* view = frameView();
    return view ? std::max(0, view->visibleHeight()) : 0;
}

void RenderView::clear()
{
    // A node may have been given another renderer since, so its pointer is reset only if it still
    // leads to this one. Left in place, it would dangle once m_renderers is emptied below.
    for (auto& renderer : m_renderers) {
        if (renderer->node() && renderer->node()->renderer() == renderer.get())
            renderer->node()->setRenderer(nullptr);
    }
    for (CachedCSSStyleSheet* sheet : m_watched)
        sheet->removeClient(this);
    m_watched.clear();
    m_byElement.clear();
    m_renderers.clear();
    m_litehtml.reset();
    // The awaited lists hold plain pointers to the renderers just destroyed, so they must go in
    // the same step. The image map, the style images and the failed sheets stay for the next
    // build.
    m_sizedImages.clear();
    m_awaitedImages.clear();
    m_styledFocus = nullptr;
    // No real width is negative, so -1 makes the next update() see a changed width and lay out.
    m_layoutWidth = -1;
}

void RenderView::watch(CachedCSSStyleSheet* sheet)
{
    // A sheet is registered once however often it is met, to match the single removeClient() in
    // clear().
    if (std::find(m_watched.begin(), m_watched.end(), sheet) != m_watched.end())
        return;
    sheet->addClient(this);
    m_watched.push_back(sheet);
}

void RenderView::notifyFinished(CachedResource* resource)
{
    if (resource->type() == CachedResource::ImageResource) {
        // The decoded size changes what the layout reserved for an image it measured; an
        // image whose box the page fixed only needs painting.
        auto* image = static_cast<CachedImage*>(resource);
        bool measured = m_sizedImages.count(image);
        if (measured)
            m_imageArrived = true;
        std::vector<RenderObject*> boxes;
        auto awaited = m_awaitedImages.find(image);
        if (awaited != m_awaitedImages.end()) {
            // The list is moved out and its entry erased before any box repaints, so a repaint
            // that waits for the image again starts a new list and does not disturb the loop
            // below.
            boxes.swap(awaited->second);
            m_awaitedImages.erase(awaited);
        }
        FrameView* view = frameView();
        if (!view)
            return;
        if (measured)
            view->setNeedsLayout();
        // Repainting the whole view covers the waiting boxes too. A style image takes this path
        // because it may be drawn by boxes that never asked to wait for it.
        if (measured || m_styleImages.count(image)) {
            view->repaintAll();
            return;
        }
        for (RenderObject* box : boxes)
            box->repaint();
        return;
    }
    // A sheet that failed is not asked for again by the rebuilds of this view.
    if (resource->errorOccurred())
        m_failedSheets.insert(resource->url());
    // Makes needsRebuild() answer true: a new sheet can change any style, so the tree is built
    // again, not just laid out. A failed sheet sets it too, and the set above keeps that rebuild
    // from requesting it once more.
    m_sheetArrived = true;
    if (FrameView* view = frameView())
        view->setNeedsLayout();
}

void RenderView::imageChanged(CachedResource*)
{
    if (FrameView* view = frameView())
        view->repaintAll();
}

// The map is keyed by the address as the page wrote it, so two spellings of one address make two
// entries, each with its own client registration. A failed lookup is not recorded, and the next
// call tries again.
CachedImage* RenderView::image(const std::string& src)
{
    auto known = m_images.find(src);
    if (known != m_images.end())
        return known->second;
    DocLoader* loader = m_document->docLoader();
    String relative = String::fromUTF8(src.c_str()).stripWhiteSpace();
    if (!loader || relative.isEmpty())
        return nullptr;
    KURL complete = m_document->completeURL(relative);
    if (complete.isEmpty())
        return nullptr;
    CachedImage* image = loader->requestImage(complete.string());
    if (!image)
        return nullptr;
    m_images[src] = image;
    image->addClient(this);
    return image;
}

CachedImage* RenderView::styleImage(const std::string& src)
{
    CachedImage* cached = image(src);
    if (cached)
        m_styleImages.insert(cached);
    return cached;
}

// Files a picture an element already holds under its src, so that a later image() call finds it
// without asking the loader. An entry that exists is kept, which also keeps registrations at one
// per key.
void RenderView::adoptImage(const std::string& src, CachedImage* image)
{
    if (!image || src.empty() || m_images.count(src))
        return;
    // An element taken out of its document keeps the picture of an earlier address.
    if (image->url() != m_document->completeURL(String::fromUTF8(src.c_str())).string())
        return;
    m_images[src] = image;
    image->addClient(this);
}

void RenderView::awaitImage(CachedImage* image, RenderObject* box)
{
    if (!image || !box)
        return;
    std::vector<RenderObject*>& boxes = m_awaitedImages[image];
    if (std::find(boxes.begin(), boxes.end(), box) == boxes.end())
        boxes.push_back(box);
}

void RenderView::nodeWillBeRemoved(Node* node)
{
    // Walks the node and its descendants only. Their RenderObjects stay in m_renderers without a
    // node until the next build, which is why the other methods test node() before using it.
    for (Node* n = node; n; n = n->traverseNextNode(node)) {
        // Tested before the renderer, because a focused node without one must be forgotten as
        // well; restyleFocus() would otherwise follow a stale pointer.
        if (n == m_styledFocus)
            m_styledFocus = nullptr;
        RenderObject* renderer = n->renderer();
        if (!renderer || renderer->view() != this)
            continue;
        renderer->clearNode();
        n->setRenderer(nullptr);
    }
}

// Text nodes pass no element here, as they map to several litehtml pieces; buildText() enters each
// piece in m_byElement itself.
RenderObject* RenderView::addRenderer(Node* node, RenderObject::Kind kind, std::shared_ptr<litehtml::element> element)
{
    m_renderers.push_back(std::make_unique<RenderObject>(this, node, kind, element));
    RenderObject* renderer = m_renderers.back().get();
    if (element)
        m_byElement[element.get()] = renderer;
    node->setRenderer(renderer);
    return renderer;
}

RenderObject* RenderView::rendererFor(const litehtml::element* element) const
{
    auto found = m_byElement.find(element);
    return found == m_byElement.end() ? nullptr : found->second;
}

void RenderView::collectAuthorSheets(std::vector<AuthorSheet>& sheets)
{
    // Document order matters: the sheets are parsed in the order collected, and between rules of
    // equal weight the later one wins.
    for (Node* n = m_document->documentElement(); n; n = n->traverseNextNode()) {
        if (!n->isElementNode())
            continue;
        if (n->hasTagName(styleTag)) {
            auto* style = static_cast<HTMLStyleElement*>(n);
            // Relative addresses in a style element resolve against the document's base, while
            // those in a linked sheet resolve against the sheet's own address.
            sheets.push_back({ style->sheetText().utf8String(), m_document->baseURL().string().utf8String(), style->media().utf8String() });
            continue;
        }
        if (!n->hasTagName(linkTag))
            continue;
        auto* link = static_cast<HTMLLinkElement*>(n);
        CachedCSSStyleSheet* sheet = link->isStyleSheet() ? link->styleSheet() : nullptr;
        if (!sheet)
            continue;
        if (sheet->isLoading()) {
            // A sheet still loading is left out of this build; its arrival comes through
            // notifyFinished() and brings a rebuild that includes it.
            watch(sheet);
            continue;
        }
        if (!sheet->errorOccurred())
            sheets.push_back({ sheet->sheetText().utf8String(), link->href().string().utf8String(), link->getAttribute(mediaAttr).string().utf8String() });
    }
}

// Returns the text of an imported sheet, or nothing when it is failed, unavailable or still
// loading. sheetURL is filled in before those checks, so the caller gets the completed address
// either way.
std::string RenderView::importedSheet(const std::string& url, const std::string& baseURL, std::string& sheetURL)
{
    // litehtml hands quoted addresses over with their quotes.
    std::string unquoted = url;
    // 'a.css' with its quotes is 7 characters, and substr(1, 5) leaves a.css. The size test keeps
    // a lone quote from matching itself as both ends.
    if (unquoted.size() >= 2 && (unquoted[0] == '\'' || unquoted[0] == '"') && unquoted.back() == unquoted[0])
        unquoted = unquoted.substr(1, unquoted.size() - 2);
    String relative = String::fromUTF8(unquoted.c_str()).stripWhiteSpace();
    KURL complete = baseURL.empty() ? m_document->completeURL(relative) : KURL(KURL(String::fromUTF8(baseURL.c_str())), relative);
    sheetURL = complete.string().utf8String();
    DocLoader* loader = m_document->docLoader();
    // Without the check for failed sheets, a missing import would loop: request, failure, rebuild,
    // and the same request again.
    if (!loader || complete.isEmpty() || m_failedSheets.count(complete.string()))
        return std::string();
    CachedResource* resource = loader->cachedResource(complete.string());
    if (!resource || resource->type() != CachedResource::CSSStyleSheet)
        resource = loader->requestCSSStyleSheet(complete.string(), String());
    if (!resource || resource->errorOccurred())
        return std::string();
    auto* sheet = static_cast<CachedCSSStyleSheet*>(resource);
    if (sheet->isLoading()) {
        // Watched and skipped for now; the rebuild on its arrival asks again and then gets the
        // text.
        watch(sheet);
        return std::string();
    }
    return sheet->sheetText().utf8String();
}

// Cuts a text node into pieces of words, single spaces and single ideographs, each knowing its
// start and length. "Hi", a space, two ideographs, a space and "a" make seven characters and six
// pieces: (0,2), (2,1), (3,1), (4,1), (5,1) and (6,1). All of them map to the one renderer.
void RenderView::buildText(Node* node, const std::shared_ptr<litehtml::element>& parent)
{
    // Piece offsets count in this display text, not in the node's raw data; dumpElement() calls
    // displayText() again so that its substrings line up.
    const String data = m_document->displayText(static_cast<CharacterData*>(node)->data());
    RenderObject* renderer = addRenderer(node, RenderObject::Text, nullptr);
    const UChar* characters = data.characters();
    unsigned length = data.length();
    // When the small-screen layout finds the whole text blank, every character is added as a
    // space, even one isCollapsibleSpace() does not list.
    bool spacesOnly = m_document->smallScreenLayout() && SmallScreenLayout::isWhiteSpaceOnly(characters, length);
    auto addPiece = [&](unsigned start, unsigned count, bool space) {
        std::string text = String(characters + start, count).utf8String();
        auto piece = std::make_shared<TextPieceElement>(text.c_str(), m_litehtml, space, node, start, count);
        parent->appendChild(piece);
        renderer->addTextPiece(piece, start, count);
        m_byElement[piece.get()] = renderer;
    };
    // In the small-screen mode long words are cut so that a line may break inside them.
    auto addWord = [&](unsigned start, unsigned count) {
        unsigned piece = m_document->smallScreenLayout() && count > SmallScreenLayout::longWord ? SmallScreenLayout::wordPiece : count;
        // The last piece takes what is left of the word. Both callers pass a count above zero, so
        // the step is never zero.
        for (unsigned at = 0; at < count; at += piece)
            addPiece(start + at, std::min(piece, count - at), false);
    };
    unsigned wordStart = 0;
    for (unsigned i = 0; i < length; ++i) {
        UChar c = characters[i];
        bool space = isCollapsibleSpace(c) || spacesOnly;
        if (!space && !isIdeograph(c))
            continue;
        if (i > wordStart)
            addWord(wordStart, i - wordStart);
        addPiece(i, 1, space);
        wordStart = i + 1;
    }
    // The loop adds a word only when a space or an ideograph ends it, so a word that runs to the
    // end of the text is added here.
    if (length > wordStart)
        addWord(wordStart, length - wordStart);
}

void RenderView::buildChildren(Node* parent, const std::shared_ptr<litehtml::element>& to)
{
    for (Node* child = parent->firstChild(); child; child = child->nextSibling()) {
        if (child->isTextNode()) {
            // Frames tile their frameset: the white space between them takes no room.
            if (!parent->hasTagName(framesetTag))
                buildText(child, to);
            continue;
        }
        if (!child->isElementNode())
            continue;
        auto* element = static_cast<Element*>(child);
        // The whole subtree is passed over, so nothing inside such an element gets a renderer
        // either.
        if (isNeverRendered(*element))
            continue;
        // Outside the small-screen layout no display is remembered, so a choice kept from that
        // mode does not carry over.
        if (!m_document->smallScreenLayout())
            element->setRememberedDisplay(Element::RememberedDisplayNone);
        litehtml::string_map attributes;
        for (unsigned i = 0; i < element->attributeCount(); ++i) {
            const Attribute* attribute = element->attributes()->attributeItem(i);
            attributes[attribute->localName().lower().string().utf8String()] = attribute->value().string().utf8String();
        }
        // Written after the page's attributes so that one of the same name on the element cannot
        // replace the node's id.
        attributes["data-n"] = std::to_string(element->nodeId());
        // create_element() is given only a name and attributes; this member lets code running
        // inside the call reach the DOM element. It is valid for that call alone.
        m_buildingElement = element;
        std::shared_ptr<litehtml::element> created = m_litehtml->create_element(element->localName().lower().string().utf8String().c_str(), attributes);
        m_buildingElement = nullptr;
        if (!created)
            continue;
        to->appendChild(created);
        auto* replaced = dynamic_cast<RenderReplaced*>(created.get());
        addRenderer(element, replaced ? replaced->kind() : RenderObject::Block, created);
        // A replaced element draws its own content, so its DOM children get no boxes.
        if (!replaced)
            buildChildren(element, created);
    }
}

// Goes from DOM to styled tree in a fixed order: old tree away, sheets collected and parsed,
// elements created, then styles applied to the finished tree. It computes no positions; layout()
// must follow.
void RenderView::build()
{
    clear();
    ++m_buildCount;
    // The version, the settings and the cleared flags are recorded before the work starts, so a
    // sheet or a change that comes in during the build still causes another one.
    m_builtTreeVersion = m_document->domTreeVersion();
    m_builtSettings = settingsKey();
    m_sheetArrived = false;
    m_needsRebuild = false;
    m_sheets.clear();
    Element* html = m_document->documentElement();
    // With no root element m_litehtml stays null, which makes needsRebuild() true on each update
    // until the document has one.
    if (!html)
        return;
    bool smallScreen = m_document->smallScreenMode();
    m_litehtml = litehtml::document::createFromString("", &m_container, &masterContext(smallScreen));
    std::shared_ptr<litehtml::element> root = m_litehtml ? m_litehtml->root() : nullptr;
    if (!root) {
        m_litehtml.reset();
        return;
    }
    root->clearRecursive();
    // Author sheets are parsed before the tree exists, so that settling their media queries
    // restyles nothing.
    collectAuthorSheets(m_sheets);
    litehtml::css author;
    for (const AuthorSheet& sheet : m_sheets) {
        // A sheet the control's instance has no room to parse is left out.
        if (!WTF::precheckMemory(14 * sheet.text.size(), false))
            continue;
        litehtml::media_query_list::ptr media = sheet.media.empty() ? nullptr : litehtml::media_query_list::create_from_string(sheet.media, m_litehtml);
        author.parse_stylesheet(sheet.text.c_str(), sheet.baseURL.c_str(), m_litehtml, media);
    }
    // Selectors of all author sheets are ranked together by specificity and order, so this has to
    // wait for the last sheet and come before the rules are applied.
    author.sort_selectors();
    m_litehtml->media_changed();
    m_builtWidth = layoutWidth();
    // A plain text search is enough: "@media" inside a CSS comment counts too, and costs no more
    // than a rebuild when the width changes.
    m_hasMediaQueries = std::any_of(m_sheets.begin(), m_sheets.end(), [](const AuthorSheet& sheet) { return !sheet.media.empty() || sheet.text.find("@media") != std::string::npos; });

    for (unsigned i = 0; i < html->attributeCount(); ++i) {
        const Attribute* attribute = html->attributes()->attributeItem(i);
        root->set_attr(attribute->localName().lower().string().utf8String().c_str(), attribute->value().string().utf8String().c_str());
    }
    root->set_attr("data-n", std::to_string(html->nodeId()).c_str());
    // The renderer of a parent is added before those of its children, which leaves m_renderers in
    // document order; nodesInRect() returns nodes in that order.
    addRenderer(html, RenderObject::Block, root);
    buildChildren(html, root);

    // Each step may override the one before: master sheet, then presentational attributes, then
    // author rules, then the small-screen changes and the root width. parse_styles() turns the
    // collected properties into computed values, so anything added after it would have no effect
    // on this build.
    root->apply_stylesheet(masterContext(smallScreen).master_css());
    root->parse_attributes();
    root->apply_stylesheet(author);
    if (m_document->smallScreenLayout())
        SmallScreenLayout::applyStyles(*this, *root);
    if (int width = SmallScreenLayout::messengerRootWidth(*m_document))
        root->add_style("width: " + std::to_string(width) + "px", "");
    root->parse_styles();
    root->init();
    // clear() forgot the styled focus, so the focused node gets its :focus rules again on the new
    // tree.
    restyleFocus();
}

void RenderView::layout()
{
    if (!m_litehtml)
        return;
    int width = layoutWidth();
    // Reset before rendering, so an image that finishes while the layout runs is noticed by the
    // next update().
    m_imageArrived = false;
    m_measuring = true;
    m_litehtml->render(width);
    // Tables too wide for a small screen are built again as blocks.
    if (m_document->smallScreenLayout() && SmallScreenLayout::rememberWideTables(*m_document, width)) {
        // build() throws away the tree that was just rendered, so the new one must be checked and
        // rendered in turn. This happens at most once per layout, without a second look at the
        // tables.
        build();
        if (m_litehtml)
            m_litehtml->render(width);
    }
    m_measuring = false;
    if (!m_litehtml)
        return;
    // Stores the width the render used, not the present one: should the view's width change during
    // the layout, the next update() sees the difference.
    m_layoutWidth = width;
    ++m_layoutCount;
    placeChildFrames();
    // In the small-screen mode frames take the height of their contents, which their own
    // layout at the size just given tells.
    if (m_document->smallScreenLayout() && layoutChildFrames()) {
        // The first placement gave the frames their size, their own layout gave their content
        // heights, and this second render can use those heights. The frames then have to be placed
        // again, since boxes may have moved.
        m_litehtml->render(width);
        placeChildFrames();
    }
    if (FrameView* view = frameView())
        view->setContentsSize(documentSize());
    // The numbers found in the text moved with it.
    if (Frame* frame = m_document->frame())
        frame->smartLinkMap()->scheduleRemeasure();
}

void RenderView::placeChildFrames()
{
    for (auto& renderer : m_renderers) {
        if (renderer->kind() != RenderObject::Frame)
            continue;
        Widget* child = renderer->widget();
        if (!child)
            continue;
        litehtml::position box = renderer->element()->get_placement();
        child->setFrameRect(IntRect(box.x, box.y, box.width, box.height));
    }
}

bool RenderView::layoutChildFrames()
{
    bool any = false;
    for (auto& renderer : m_renderers) {
        if (renderer->kind() != RenderObject::Frame || !renderer->node())
            continue;
        Document* content = static_cast<HTMLFrameOwnerElement*>(renderer->node())->contentDocument();
        // A frame whose content is this very document would send updateRendering() back into this
        // layout without end.
        if (!content || content == m_document)
            continue;
        content->updateRendering();
        any = true;
    }
    return any;
}

int RenderView::contentsWidth() const { return isLaidOut() ? m_litehtml->width() : 0; }

int RenderView::contentsHeight() const { return isLaidOut() ? m_litehtml->height() : 0; }

int RenderView::contentsLineHeight() const { return isLaidOut() && m_litehtml->root() ? m_litehtml->root()->line_height() : 0; }

void RenderView::restyleFocus()
{
    Node* focused = m_document->focusedNode();
    if (focused == m_styledFocus || !m_litehtml)
        return;
    // Takes :focus from the old node and gives it to the new one in a single pass. Either may be
    // null, unrendered or drawn by another view, and is then passed over.
    for (Node* node : { m_styledFocus, focused }) {
        RenderObject* renderer = node ? node->renderer() : nullptr;
        if (renderer && renderer->view() == this && renderer->element())
            renderer->element()->set_pseudo_class("focus", node == focused);
    }
    m_styledFocus = focused;
    litehtml::position::vector boxes;
    // Setting the pseudo-class only marks the elements; this walk applies the rules that depend on
    // it. A change of focus alone thus costs a restyle, not a rebuild.
    m_litehtml->root()->find_styles_changes(boxes, 0, 0);
    ++m_restyleCount;
}

std::string RenderView::settingsKey() const
{
    Settings* settings = m_document->settings();
    if (!settings)
        return std::string();
    // Joins the settings that styles depend on into one string, so that a single comparison finds
    // a change in any of them. Small-screen mode on, its layout off, sizes 16 and 9, family serif
    // and no messenger width give "10 16 9 serif 0".
    return std::to_string(m_document->smallScreenMode()) + std::to_string(m_document->smallScreenLayout()) + " " + std::to_string(settings->defaultFontSize()) + " " + std::to_string(settings->minimumFontSize()) + " " + settings->standardFontFamily().string().utf8String() + " " + std::to_string(SmallScreenLayout::messengerRootWidth(*m_document));
}

bool RenderView::needsRebuild()
{
    if (!m_litehtml || m_needsRebuild || m_sheetArrived || m_document->domTreeVersion() != m_builtTreeVersion || settingsKey() != m_builtSettings)
        return true;
    // Media queries were settled for the width of the build.
    if (m_hasMediaQueries && layoutWidth() != m_builtWidth)
        return true;
    return false;
}

void RenderView::update()
{
    if (needsRebuild()) {
        build();
        layout();
        return;
    }
    restyleFocus();
    // Reached only when the tree is current: a new width or a newly sized image moves boxes but
    // changes no rule, so the tree is kept and measured again.
    if (layoutWidth() != m_layoutWidth || m_imageArrived)
        layout();
}

IntSize RenderView::documentSize()
{
    if (!m_litehtml)
        return IntSize(layoutWidth(), 0);
    // Never narrower than the view: contents 200 wide in a view of 240 count as 240. The height is
    // that of the contents alone, and hitTest() allows for a taller view itself.
    return IntSize(std::max(m_litehtml->width(), layoutWidth()), m_litehtml->height());
}

void RenderView::paint(GraphicsContext* context, const IntRect& rect)
{
    update();
    if (!m_litehtml || !context || context->paintingDisabled())
        return;
    litehtml::position clip(rect.x(), rect.y(), rect.width(), rect.height());
    context->save();
    context->clip(FloatRect(rect.x(), rect.y(), rect.width(), rect.height()));
    m_container.beginPaint(context);
    // litehtml passes the context through as an opaque handle to the container's drawing calls.
    // beginPaint() and endPaint() must enclose it, and matches and scroll bars follow so that they
    // lie on top.
    m_litehtml->draw(reinterpret_cast<litehtml::uint_ptr>(context), 0, 0, &clip);
    m_container.endPaint();
    paintTextMatches(context);
    paintOverflowScrollbars(context, rect);
    context->restore();
}

// Found text matches are highlighted over the painted text.
void RenderView::paintTextMatches(GraphicsContext* context)
{
    const Color highlight(255, 200, 0, 128);
    for (const DocumentMarker& marker : m_document->markers()) {
        if (marker.type != DocumentMarker::TextMatch || !marker.node->renderer())
            continue;
        for (const IntRect& box : marker.node->renderer()->rectsForRange(marker.startOffset, marker.endOffset))
            context->fillRect(FloatRect(box.x(), box.y(), box.width(), box.height()), highlight);
    }
}

// The right and bottom edges of everything inside element, in its coordinates.
static IntSize overflowExtent(const litehtml::element& element)
{
    IntSize extent;
    for (size_t i = 0; i < element.get_children_count(); ++i) {
        litehtml::element::ptr child = element.get_child(static_cast<int>(i));
        litehtml::position box = child->get_position();
        IntSize inner = overflowExtent(*child);
        // Child positions are relative to the parent, so extents add up on the way out: a child at
        // x 10, 50 wide, with contents reaching 80 and a right margin of 5, reaches 10 + 80 + 5 =
        // 95.
        extent = extent.expandedTo(IntSize(box.x + std::max(box.width, inner.width()) + child->margin_right(), box.y + std::max(box.height, inner.height()) + child->margin_bottom()));
    }
    return extent;
}

void RenderView::paintOverflowScrollbars(GraphicsContext* context, const IntRect& rect)
{
    const int thickness = 5;
    for (auto& renderer : m_renderers) {
        litehtml::element* element = renderer->element();
        if (!element)
            continue;
        litehtml::overflow overflow = element->get_overflow();
        if (overflow != litehtml::overflow_scroll && overflow != litehtml::overflow_auto)
            continue;
        litehtml::position box = element->get_placement();
        // The placement is the content box, and adding the padding gives the area the bars sit in.
        // Contents 100 wide at x 20 with 5 of padding on both sides give x 15 and width 110, so
        // the vertical bar starts at 125 - 5 = 120.
        IntRect inside(box.x - element->padding_left(), box.y - element->padding_top(), box.width + element->padding_left() + element->padding_right(),
            box.height + element->padding_top() + element->padding_bottom());
        IntSize extent = overflowExtent(*element);
        bool always = overflow == litehtml::overflow_scroll;
        // overflow: scroll shows the vertical bar even when everything fits; the total is then
        // raised to the box height, so the proportion never exceeds the whole. The horizontal bar
        // appears only for contents that are too wide.
        if (always || extent.height() > box.height) {
            Scrollbar bar(nullptr, VerticalScrollbar, RegularScrollbar);
            bar.setFrameRect(IntRect(inside.right() - thickness, inside.y(), thickness, inside.height()));
            bar.setProportion(box.height, std::max(box.height, extent.height()));
            bar.paint(context, rect);
        }
        if (extent.width() > box.width) {
            Scrollbar bar(nullptr, HorizontalScrollbar, RegularScrollbar);
            bar.setFrameRect(IntRect(inside.x(), inside.bottom() - thickness, inside.width(), thickness));
            bar.setProportion(box.width, extent.width());
            bar.paint(context, rect);
        }
    }
}

void RenderView::paintChildFrame(GraphicsContext* context, Element* owner, const IntRect& box)
{
    Frame* frame = static_cast<HTMLFrameOwnerElement*>(owner)->contentFrame();
    FrameView* view = frame ? frame->view() : nullptr;
    if (!view || box.isEmpty())
        return;
    context->save();
    // The clip is in this document's coordinates and so comes before the translation, after which
    // the child view paints from its own origin.
    context->clip(FloatRect(box.x(), box.y(), box.width(), box.height()));
    context->translate(box.x(), box.y());
    view->paint(context, IntRect(0, 0, box.width(), box.height()));
    context->restore();
}

bool RenderView::hitTest(const IntPoint& point, HitTestResult& result)
{
    update();
    if (!m_litehtml)
        return false;
    IntSize size = documentSize();
    // The right and bottom edges are outside. Below a short page the view still counts: with 100
    // of contents in a view 300 high, y 250 is accepted and, if no element lies there, falls to
    // the root.
    if (point.x() < 0 || point.y() < 0 || point.x() >= size.width() || point.y() >= std::max(size.height(), viewportHeight()))
        return false;
    std::shared_ptr<litehtml::element> hit = m_litehtml->root()->get_element_by_point(point.x(), point.y(), point.x(), point.y());
    // litehtml stops at the element; the word under the point gives the text node.
    for (size_t i = 0; hit && i < hit->get_children_count(); ++i) {
        std::shared_ptr<litehtml::element> child = hit->get_child(static_cast<int>(i));
        // Only visible leaf text qualifies; a point on white space between words stays with the
        // element around it.
        if (child->skip() || child->is_white_space() || child->get_children_count() || !dynamic_cast<litehtml::el_text*>(child.get()))
            continue;
        litehtml::position p = child->get_placement();
        if (IntRect(p.x, p.y, p.width, p.height).contains(point)) {
            hit = child;
            break;
        }
    }
    RenderObject* renderer = nullptr;
    // Boxes litehtml adds on its own have no renderer, so the search climbs to the nearest
    // ancestor that has one.
    for (litehtml::element* el = hit.get(); el && !renderer; el = el->parent().get())
        renderer = rendererFor(el);
    if (!renderer)
        renderer = rendererFor(m_litehtml->root().get());
    // The node may have been removed from the document after the build, which leaves a renderer
    // with nothing to report.
    if (!renderer || !renderer->node())
        return false;
    result.setInnerNode(renderer->node());
    return true;
}

Element* RenderView::elementFromPoint(int x, int y)
{
    HitTestResult result(IntPoint(x, y));
    if (!hitTest(result.point(), result))
        return nullptr;
    Node* node = result.innerNode();
    // hitTest() may answer with a text node, whose nearest element ancestor is what the caller
    // wants.
    while (node && !node->isElementNode())
        node = node->parentNode();
    return static_cast<Element*>(node);
}

Vector<Node*> RenderView::nodesInRect(const IntRect& rect)
{
    update();
    Vector<Node*> nodes;
    for (auto& renderer : m_renderers) {
        if (renderer->isText() || !renderer->node())
            continue;
        for (const IntRect& box : renderer->lineBoxes()) {
            // One touching box is enough, and the break keeps a node that spans several lines from
            // being listed twice.
            if (box.intersects(rect)) {
                nodes.push_back(renderer->node());
                break;
            }
        }
    }
    return nodes;
}

static void appendRect(std::string& out, const IntRect& r)
{
    // A rect at (8, 10) sized 100 by 20 is written as " 8,10 100x20".
    out += " " + std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" + std::to_string(r.height());
}

// The node the page's navigation has focused, marked in the dump.
static Node* navigationFocus(Document* document)
{
    Frame* frame = document ? document->frame() : nullptr;
    Page* page = frame ? frame->page() : nullptr;
    CNavigation* navigation = page ? page->navigation() : nullptr;
    return navigation ? navigation->focusedNode() : nullptr;
}

void RenderView::dumpElement(const litehtml::element& element, int depth, std::string& out)
{
    RenderObject* renderer = rendererFor(&element);
    // A hidden element, or one without a renderer or node, ends the descent, so its children are
    // not dumped either.
    if (!renderer || !renderer->node() || !renderer->isShown())
        return;
    std::string indent(2 * depth, ' ');
    out += indent + renderer->node()->nodeName().lower().utf8String();
    appendRect(out, renderer->absoluteBoundingBoxRect());
    if (renderer->node() == navigationFocus(m_document))
        out += " [focused]";
    out += "\n";
    RenderObject* lastText = nullptr;
    for (size_t i = 0; i < element.get_children_count(); ++i) {
        std::shared_ptr<litehtml::element> child = element.get_child(static_cast<int>(i));
        RenderObject* childRenderer = rendererFor(child.get());
        if (!childRenderer || !childRenderer->isText()) {
            dumpElement(*child, depth + 1, out);
            continue;
        }
        // The pieces of one text node are neighbours that share a renderer; the first of them
        // writes all its lines and the rest are passed over.
        if (childRenderer == lastText || !childRenderer->node())
            continue;
        lastText = childRenderer;
        // A text node: one line per line box, with the text that lies on it.
        const String data = m_document->displayText(static_cast<CharacterData*>(childRenderer->node())->data());
        Vector<IntRect> lines = childRenderer->lineBoxes();
        for (const IntRect& line : lines) {
            int first = -1;
            int last = -1;
            for (const RenderObject::TextPiece& piece : childRenderer->textPieces()) {
                if (piece.element->skip() || piece.element->is_white_space())
                    continue;
                litehtml::position p = piece.element->get_placement();
                // A piece belongs to the line that holds its top left corner. Pieces (0,2), a
                // space (2,1) and (3,4) on one line give first 0 and last 7, so spaces between
                // words are kept while those at the line's ends are dropped.
                if (!line.contains(p.x, p.y))
                    continue;
                if (first < 0)
                    first = piece.start;
                last = piece.start + piece.length;
            }
            out += indent + "  text";
            appendRect(out, line);
            out += " \"" + (first < 0 ? std::string() : data.substring(first, last - first).utf8String()) + "\"\n";
        }
    }
}

String RenderView::treeAsText()
{
    update();
    std::string out;
    if (m_litehtml)
        dumpElement(*m_litehtml->root(), 0, out);
    return String::fromUTF8(out.c_str());
}

} // namespace WebCore
