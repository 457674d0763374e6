/*
 * A character-data node that also carries a target, set once at construction and answered as its
 * node name too.
 */
#pragma once

#include "engine/dom/CharacterData.h"

namespace WebCore {

class ProcessingInstruction : public CharacterData {
public:
    static PassRefPtr<ProcessingInstruction> create(Document* document, const String& target, const String& data) { return adoptRef(new ProcessingInstruction(document, target, data)); }
    const String& target() const { return m_target; }
    String nodeName() const override { return m_target; }
    NodeType nodeType() const override { return PROCESSING_INSTRUCTION_NODE; }
    // The deep flag is ignored: target and data are all that is copied, into a new node of the
    // same document.
    PassRefPtr<Node> cloneNode(bool) override { return create(document(), m_target, m_data); }

private:
    ProcessingInstruction(Document* document, const String& target, const String& data)
        : CharacterData(document, data)
        , m_target(target)
    {
    }
    String m_target;
};

} // namespace WebCore
