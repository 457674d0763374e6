/*
 * Defines a container node that stands for an entity reference and reports the entity's name as
 * its node name.
 */
#pragma once

#include "engine/dom/ContainerNode.h"

namespace WebCore {

class EntityReference : public ContainerNode {
public:
    static PassRefPtr<EntityReference> create(Document* document, const String& name) { return adoptRef(new EntityReference(document, name)); }
    String nodeName() const override { return m_entityName; }
    NodeType nodeType() const override { return ENTITY_REFERENCE_NODE; }
    // The deep flag is ignored: a clone carries the name and starts without children.
    PassRefPtr<Node> cloneNode(bool) override { return create(document(), m_entityName); }

private:
    EntityReference(Document* document, const String& name)
        : ContainerNode(document)
        , m_entityName(name)
    {
    }
    String m_entityName;
};

} // namespace WebCore
