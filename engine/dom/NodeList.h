#pragma once

#include "engine/dom/Node.h"
#include "engine/wtf/RefCounted.h"

#include <functional>

namespace WebCore {

// A live list of the nodes below a root that match a test, in document order. The list is
// cached and rebuilt when the document's tree changes.
class NodeList : public RefCounted<NodeList> {
public:
    typedef std::function<bool(Node*)> Filter;
    static PassRefPtr<NodeList> create(Node* root, Filter filter) { return adoptRef(new NodeList(root, std::move(filter))); }
    // All elements below root with the tag name ("*" for all), case-insensitive in HTML documents.
    static PassRefPtr<NodeList> createTagList(Node* root, const String& name);

    unsigned length() const;
    Node* item(unsigned index) const;
    Node* rootNode() const { return m_root.get(); }

private:
    NodeList(Node* root, Filter filter);
    void update() const;

    RefPtr<Node> m_root;
    Filter m_filter;
    mutable Vector<Node*> m_cache;
    mutable uint64_t m_version { ~0ULL };
};

} // namespace WebCore
