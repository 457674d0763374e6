/*
 * Defines a text node that differs from Text in its reported name and type, and whose clone is
 * again a CDATA section with the same data, whatever the deep flag says.
 */
#pragma once

#include "engine/dom/Text.h"

namespace WebCore {

class CDATASection : public Text {
public:
    static PassRefPtr<CDATASection> create(Document* document, const String& data) { return adoptRef(new CDATASection(document, data)); }
    String nodeName() const override { return "#cdata-section"; }
    NodeType nodeType() const override { return CDATA_SECTION_NODE; }
    PassRefPtr<Node> cloneNode(bool) override { return create(document(), m_data); }

private:
    CDATASection(Document* document, const String& data)
        : Text(document, data)
    {
    }
};

} // namespace WebCore
