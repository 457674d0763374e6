/*
 * Makes text nodes in their document's arena and splits one in two.
 */
#include "engine/dom/Text.h"

#include "engine/dom/ContainerNode.h"
#include "engine/wtf/RefPtr.h"

namespace WebCore {

PassRefPtr<Text> Text::create(Document* document, const String& data) { return adoptRef(new (document) Text(document, data)); }

PassRefPtr<Node> Text::cloneNode(bool) { return create(document(), m_data); }

PassRefPtr<Text> Text::splitText(unsigned offset, ExceptionCode& ec)
{
    if (offset > length()) {
        ec = INDEX_SIZE_ERR;
        return nullptr;
    }
    // The tail is copied before setData drops it: "abcd" split at 1 leaves "a" here and "bcd" in
    // the new node. An offset equal to the length gives an empty second node.
    RefPtr<Text> second = create(document(), m_data.substring(offset));
    setData(m_data.left(offset));
    if (parentNode())
        parentNode()->insertBefore(second, nextSibling(), ec);
    return second.release();
}

} // namespace WebCore
