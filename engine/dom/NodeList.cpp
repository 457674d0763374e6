/*
 * Walks the nodes below a root and caches those a filter accepts. Both length and item go through
 * update first, which compares the document's tree version with the one the cache was built at and
 * walks again when they differ. A tag-name list is the same class with a filter that accepts
 * elements only.
 */
#include "engine/dom/NodeList.h"

#include "engine/dom/Document.h"
#include "engine/dom/Element.h"

namespace WebCore {

NodeList::NodeList(Node* root, Filter filter)
    : m_root(root)
    , m_filter(std::move(filter))
{
}

PassRefPtr<NodeList> NodeList::createTagList(Node* root, const String& name)
{
    bool html = root->document() && root->document()->isHTMLDocument();
    String wanted = html ? name.lower() : name;
    return create(root, [wanted, html](Node* n) {
        if (!n->isElementNode())
            return false;
        if (wanted == "*")
            return true;
        const AtomicString& local = n->localName();
        return html ? equalIgnoringCase(local, wanted) : local == wanted;
    });
}

void NodeList::update() const
{
    // Version 0, which also stands for a root without a document, never counts as cached, so the
    // walk is repeated at each call.
    uint64_t version = m_root->document() ? m_root->document()->domTreeVersion() : 0;
    if (version == m_version && version)
        return;
    m_cache.clear();
    for (Node* n = m_root->firstChild(); n; n = n->traverseNextNode(m_root.get())) {
        if (m_filter(n))
            m_cache.push_back(n);
    }
    m_version = version;
}

unsigned NodeList::length() const
{
    update();
    return static_cast<unsigned>(m_cache.size());
}

Node* NodeList::item(unsigned index) const
{
    update();
    return index < m_cache.size() ? m_cache[index] : nullptr;
}

} // namespace WebCore
