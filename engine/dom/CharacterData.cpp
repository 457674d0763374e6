/*
 * Changes character data through a single path: appendData builds the joined string and calls
 * setData, which turns null into empty, marks the node changed and tells the parent.
 */
#include "engine/dom/CharacterData.h"

#include "engine/dom/ContainerNode.h"
#include "engine/dom/Document.h"

namespace WebCore {

void CharacterData::setData(const String& data)
{
    m_data = data.isNull() ? String("") : data;
    setChanged();
    if (parentNode())
        parentNode()->childrenChanged();
}

void CharacterData::appendData(const String& data) { setData(m_data + data); }

} // namespace WebCore
