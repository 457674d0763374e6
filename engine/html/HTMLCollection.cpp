/*
 * Finds the elements for one kind of collection and caches them in tree order. Each query first
 * calls update(), which compares the document's tree version with that of the cached list and
 * walks the tree again only when they differ; matches() decides which elements enter.
 */
#include "engine/html/HTMLCollection.h"

#include "engine/dom/Document.h"
#include "engine/html/HTMLFormControlElement.h"
#include "engine/html/HTMLFormElement.h"
#include "engine/html/HTMLNames.h"

namespace WebCore {

using namespace HTMLNames;

HTMLCollection::HTMLCollection(Node* base, Type type)
    : m_base(base)
    , m_type(type)
{
}

bool HTMLCollection::matches(Element* e) const
{
    switch (m_type) {
    case DocImages:
        return e->hasTagName(imgTag);
    case DocForms:
        return e->hasTagName(formTag);
    case DocLinks:
        // An anchor without href is no link here, though with a name it is still listed under
        // DocAnchors.
        return (e->hasTagName(aTag) || e->hasTagName(areaTag)) && e->hasAttribute(hrefAttr);
    case DocAnchors:
        return e->hasTagName(aTag) && e->hasAttribute(nameAttr);
    case DocEmbeds:
        return e->hasTagName(embedTag);
    case DocObjects:
        return e->hasTagName(objectTag);
    case DocApplets:
        return e->hasTagName(appletTag);
    case FormElements:
        // Since the walk covers the whole document, the owner check keeps other forms' controls
        // out.
        return e->isFormControlElement() && static_cast<HTMLFormControlElement*>(e)->form() == m_base.get();
    case SelectOptions:
        return e->hasTagName(optionTag);
    case NodeChildren:
        return e->parentNode() == m_base.get();
    }
    return false;
}

void HTMLCollection::update() const
{
    uint64_t version = m_base->document()->domTreeVersion();
    if (version == m_version)
        return;
    m_items.clear();
    // Form elements may sit outside the form's subtree when the parser moved them.
    Node* root = m_type == FormElements ? static_cast<Node*>(m_base->document()) : m_base.get();
    // NodeChildren steps through siblings only; the other types descend through the whole subtree,
    // without the root itself.
    for (Node* n = root->firstChild(); n; n = m_type == NodeChildren ? n->nextSibling() : n->traverseNextNode(root)) {
        if (n->isElementNode() && matches(static_cast<Element*>(n)))
            m_items.push_back(static_cast<Element*>(n));
    }
    m_version = version;
}

unsigned HTMLCollection::length() const
{
    update();
    return static_cast<unsigned>(m_items.size());
}

Element* HTMLCollection::item(unsigned index) const
{
    update();
    return index < m_items.size() ? m_items[index] : nullptr;
}

Element* HTMLCollection::namedItem(const AtomicString& name) const
{
    update();
    for (Element* e : m_items) {
        if (e->idValue() == name)
            return e;
    }
    // Names are tried only after no id matched, so an id late in the list beats an earlier name.
    for (Element* e : m_items) {
        if (e->getAttribute(nameAttr) == name)
            return e;
    }
    return nullptr;
}

} // namespace WebCore
