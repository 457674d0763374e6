/*
 * Defines the comment node: character data with its own name and type, allocated through an
 * operator new that takes the document. Cloning ignores the deep flag, as there are no children.
 */
#pragma once

#include "engine/dom/CharacterData.h"

namespace WebCore {

class Comment : public CharacterData {
public:
    static PassRefPtr<Comment> create(Document* document, const String& data) { return adoptRef(new (document) Comment(document, data)); }
    String nodeName() const override { return "#comment"; }
    NodeType nodeType() const override { return COMMENT_NODE; }
    PassRefPtr<Node> cloneNode(bool) override { return create(document(), m_data); }

private:
    Comment(Document* document, const String& data)
        : CharacterData(document, data)
    {
    }
};

} // namespace WebCore
