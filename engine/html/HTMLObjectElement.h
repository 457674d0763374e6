/*
 * Supplies the plug-in base with its two inputs: the data attribute becomes the URL and the type
 * attribute the service type, which pluginView() passes on to create a view. The values are read
 * from the attributes at each call, with no copy kept here.
 */
#pragma once

#include "engine/html/HTMLPlugInElement.h"

namespace WebCore {

// Embedded content; the plug-in support decides what shows it.
class HTMLObjectElement : public HTMLPlugInElement {
public:
    HTMLObjectElement(const QualifiedName& name, Document* document)
        : HTMLPlugInElement(name, document)
    {
    }
    String data() const { return getAttribute(HTMLNames::dataAttr); }
    String type() const { return getAttribute(HTMLNames::typeAttr); }
    String url() const override { return data(); }
    String serviceType() const override { return type(); }
    String classId() const { return getAttribute(HTMLNames::classidAttr); }
    String codeBase() const { return getAttribute(HTMLNames::codebaseAttr); }
    String width() const { return getAttribute(HTMLNames::widthAttr); }
    String height() const { return getAttribute(HTMLNames::heightAttr); }
};

} // namespace WebCore
