#include "engine/html/HTMLBaseElement.h"

#include "engine/dom/Document.h"

namespace WebCore {

using namespace HTMLNames;

void HTMLBaseElement::insertedIntoDocument()
{
    HTMLElement::insertedIntoDocument();
    process();
}

void HTMLBaseElement::parseMappedAttribute(MappedAttribute* attribute)
{
    if (attribute->name().matches(hrefAttr) || attribute->name().matches(targetAttr)) {
        if (inDocument())
            process();
        return;
    }
    HTMLElement::parseMappedAttribute(attribute);
}

void HTMLBaseElement::process()
{
    Document* doc = document();
    String base = href().stripWhiteSpace();
    if (!base.isEmpty()) {
        KURL url(doc->url(), base);
        // A page may not move its base to another scheme family it could not load from.
        if (url.isValid() && !(url.isLocalFile() && !doc->url().isLocalFile()))
            doc->setBaseURL(url);
    }
    if (!target().isEmpty())
        doc->setBaseTarget(target());
}

} // namespace WebCore
