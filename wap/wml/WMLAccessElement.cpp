#include "wap/wml/WMLAccessElement.h"

#include "engine/dom/Attribute.h"
#include "engine/history/BackForwardList.h"
#include "engine/loader/FrameLoader.h"
#include "engine/page/Frame.h"
#include "engine/page/Page.h"
#include "wap/wml/WMLBrowserContext.h"
#include "wap/wml/WMLDocument.h"

namespace WebCore {

static WMLBrowserContext* contextOf(Document* document) { return document->frame() ? document->frame()->wmlBrowserContext() : nullptr; }

WMLAccessElement::WMLAccessElement(const QualifiedName& name, Document* document)
    : WMLElement(name, document)
{
    // Until the attributes say otherwise, the deck's own host, every path.
    if (WMLBrowserContext* context = contextOf(document)) {
        context->setAccessDomain(document->url().host());
        context->setAccessPath("/");
    }
}

void WMLAccessElement::parseMappedAttribute(MappedAttribute* attribute)
{
    WMLBrowserContext* context = contextOf(document());
    if (context && attribute->localName() == "domain")
        context->setAccessDomain(attribute->value().string().stripWhiteSpace());
    else if (context && attribute->localName() == "path")
        context->setAccessPath(attribute->value().string().stripWhiteSpace());
    WMLElement::parseMappedAttribute(attribute);
}

// The page the current load came from: the back item for ordinary loads, the forward item for
// a step back; none for jumps and replacements.
static HistoryItem* referringItem(Frame* frame)
{
    BackForwardList* list = frame->page() ? frame->page()->backForwardList() : nullptr;
    if (!list)
        return nullptr;
    switch (frame->loader()->loadType()) {
    case FrameLoadTypeStandard:
    case FrameLoadTypeForward:
    case FrameLoadTypeReload:
    case FrameLoadTypeRedirectWithLockedHistory:
        return list->backItem();
    case FrameLoadTypeBack:
        return list->forwardItem();
    default:
        return nullptr;
    }
}

bool WMLAccessElement::checkAccess() const
{
    WMLBrowserContext* context = contextOf(document());
    if (!context)
        return true;
    HistoryItem* item = referringItem(document()->frame());
    // A deck opened without a referring page is checked against its own address, so that a
    // bare access element admits the deck's own domain.
    return context->checkAccess(item ? item->url() : document()->url());
}

void WMLAccessElement::finishParsingChildren()
{
    WMLElement::finishParsingChildren();
    WMLBrowserContext* context = contextOf(document());
    if (!context)
        return;
    bool allowed = checkAccess();
    context->setAccessAllowed(allowed);
    if (WMLDocument* document = wmlDocument())
        document->setAccessDenied(!allowed);
}

} // namespace WebCore
