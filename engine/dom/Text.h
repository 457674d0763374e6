#pragma once

#include "engine/dom/CharacterData.h"

namespace WebCore {

class Text : public CharacterData {
public:
    static PassRefPtr<Text> create(Document*, const String&);
    String nodeName() const override { return "#text"; }
    NodeType nodeType() const override { return TEXT_NODE; }
    PassRefPtr<Node> cloneNode(bool deep) override;
    // Splits the text at offset; the second half becomes the next sibling.
    PassRefPtr<Text> splitText(unsigned offset, ExceptionCode&);

protected:
    Text(Document* document, const String& data)
        : CharacterData(document, data)
    {
    }
};

} // namespace WebCore
