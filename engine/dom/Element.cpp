/*
 * Implements elements: their name, their attributes and what derives from these, such as the
 * cached id, focusability and visible text. Attribute writes from script and from the parser both
 * end in attributeChanged, which refreshes the cached id, calls the parseMappedAttribute hook,
 * marks the style as changed and bumps the document's tree version. The attribute map is created
 * on the first write, so readers must cope with a null map. String overloads look names up without
 * regard to case in HTML documents and then hand over to the QualifiedName overloads.
 */
#include "engine/dom/Element.h"

#include "engine/dom/Document.h"
#include "engine/dom/Text.h"
#include "engine/html/HTMLNames.h"
#include "engine/wtf/RefPtr.h"

#include <algorithm>

namespace WebCore {

using namespace HTMLNames;

// Attributes past this number on one element are dropped: real pages never come near it and
// hostile ones must not make every attribute lookup slow.
static const unsigned maximumAttributesPerElement = 1024;

// Placement new takes the memory from the document's node arena; adoptRef takes over the initial
// reference.
PassRefPtr<Element> Element::create(const QualifiedName& name, Document* document) { return adoptRef(new (document) Element(name, document)); }

Element::Element(const QualifiedName& name, Document* document)
    : ContainerNode(document)
    , m_tagName(name)
{
}

Element::~Element() = default;

// Upper case applies only to XHTML-namespace elements in an HTML document, so "div" reads "DIV"
// there, while an element of another namespace keeps its case.
String Element::nodeName() const
{
    String name = m_tagName.toString();
    if (document() && document()->isHTMLDocument() && m_tagName.namespaceURI() == xhtmlNamespaceURI)
        return name.upper();
    return name;
}

bool Element::childTypeAllowed(NodeType type) const
{
    switch (type) {
    case ELEMENT_NODE:
    case TEXT_NODE:
    case COMMENT_NODE:
    case PROCESSING_INSTRUCTION_NODE:
    case CDATA_SECTION_NODE:
    case ENTITY_REFERENCE_NODE:
        return true;
    default:
        return false;
    }
}

// The clone is made by the document's createElementNS, not by the constructor, which lets the
// document pick the class. A null result there makes the clone null too.
PassRefPtr<Node> Element::cloneNode(bool deep)
{
    ExceptionCode ec = 0;
    RefPtr<Element> clone = document()->createElementNS(m_tagName.namespaceURI(), m_tagName.toString(), ec);
    if (!clone)
        return nullptr;
    if (m_attributes) {
        // The attributes go through setAttributesFromParser so that the clone reacts to them as a
        // parsed element would, filling its own cached id among other things.
        Vector<Attribute> attributes;
        for (unsigned i = 0; i < m_attributes->length(); ++i)
            attributes.push_back(*m_attributes->attributeItem(i));
        clone->setAttributesFromParser(attributes);
    }
    if (deep)
        cloneChildNodes(clone.get());
    return clone.release();
}

const AtomicString& Element::getAttribute(const QualifiedName& name) const
{
    if (!m_attributes)
        return nullAtom;
    Attribute* attribute = m_attributes->getAttributeItem(name);
    return attribute ? attribute->value() : nullAtom;
}

const AtomicString& Element::getAttribute(const String& name) const
{
    if (!m_attributes)
        return nullAtom;
    // Names are folded only in HTML documents; elsewhere "ID" and "id" are different attributes.
    bool caseInsensitive = document() && document()->isHTMLDocument();
    Attribute* attribute = m_attributes->getAttributeItem(name, caseInsensitive);
    return attribute ? attribute->value() : nullAtom;
}

void Element::setAttribute(const QualifiedName& name, const AtomicString& value, ExceptionCode& ec)
{
    ec = 0;
    if (!m_attributes)
        m_attributes.reset(new NamedAttrMap);
    Attribute* attribute = m_attributes->getAttributeItem(name);
    // Setting a null value means removal; an empty string is an ordinary value and is stored.
    if (value.isNull()) {
        removeAttribute(name, ec);
        return;
    }
    // The limit applies to new names only. On a full element an existing attribute can still
    // change, while a new one is dropped with ec left at 0 and no notification.
    if (!attribute) {
        if (m_attributes->length() >= maximumAttributesPerElement)
            return;
        m_attributes->addAttribute(Attribute(name, value));
        attribute = m_attributes->attributeItem(m_attributes->length() - 1);
    } else
        attribute->setValue(value);
    // The hook gets a copy because an override may add or remove attributes, which would leave a
    // pointer into the map's vector dangling.
    Attribute copy = *attribute;
    attributeChanged(&copy);
}

void Element::setAttribute(const String& name, const AtomicString& value, ExceptionCode& ec)
{
    // An empty name, or one with a space or '<', is refused before anything changes.
    if (name.isEmpty() || name.find(' ') >= 0 || name.find('<') >= 0) {
        ec = INVALID_CHARACTER_ERR;
        return;
    }
    bool html = document() && document()->isHTMLDocument();
    String localName = html ? name.lower() : name;
    if (m_attributes) {
        // An attribute that already matches is written under its own stored name, so its prefix
        // and namespace survive and no second entry appears.
        if (Attribute* existing = m_attributes->getAttributeItem(name, html)) {
            // Copied, since a null value makes the call below erase the attribute that holds this
            // name.
            QualifiedName existingName = existing->name();
            setAttribute(existingName, value, ec);
            return;
        }
    }
    setAttribute(QualifiedName(nullAtom, localName, nullAtom), value, ec);
}

// Removing an absent attribute is no error and notifies nobody.
void Element::removeAttribute(const QualifiedName& name, ExceptionCode& ec)
{
    ec = 0;
    if (!m_attributes || !m_attributes->removeAttribute(name))
        return;
    // Handlers learn of a removal as a change to the null value, which also resets the cached id
    // when the id goes.
    Attribute removed(name, nullAtom);
    attributeChanged(&removed);
}

void Element::removeAttribute(const String& name, ExceptionCode& ec)
{
    if (!m_attributes)
        return;
    Attribute* attribute = m_attributes->getAttributeItem(name, document() && document()->isHTMLDocument());
    if (!attribute)
        return;
    // Copied before the call, as the removal destroys the attribute it is read from.
    QualifiedName qualified = attribute->name();
    removeAttribute(qualified, ec);
}

void Element::setAttributesFromParser(const Vector<Attribute>& attributes)
{
    if (attributes.empty())
        return;
    if (!m_attributes)
        m_attributes.reset(new NamedAttrMap);
    // Reserves once, capped at the limit: 3 present plus 5 new reserves 8, while 2000 new ones on
    // an empty map reserve 1024.
    m_attributes->reserve(std::min<size_t>(m_attributes->length() + attributes.size(), maximumAttributesPerElement));
    for (const Attribute& attribute : attributes) {
        if (m_attributes->length() >= maximumAttributesPerElement)
            break;
        if (m_attributes->getAttributeItem(attribute.name()))
            continue;
        m_attributes->addAttribute(attribute);
    }
    // Notifications wait until the whole set is stored, so a handler for one attribute can already
    // read the others. The loop covers attributes present before the call as well, and reads the
    // length afresh on each pass because a handler may change the map.
    for (unsigned i = 0; i < m_attributes->length(); ++i) {
        Attribute copy = *m_attributes->attributeItem(i);
        attributeChanged(&copy);
    }
}

void Element::attributeChanged(Attribute* attribute, bool)
{
    // The id is cached before the hook runs, so an override of parseMappedAttribute already sees
    // the new idValue.
    if (attribute->name().matches(idAttr) || (attribute->name().localName() == "id" && attribute->name().namespaceURI().isNull()))
        m_idValue = attribute->value();
    parseMappedAttribute(attribute);
    setChanged(InlineStyleChange);
    if (Document* doc = document())
        doc->incDOMTreeVersion();
}

void Element::parseMappedAttribute(MappedAttribute*) { }

static bool isBlockForInnerText(const Node* n)
{
    static const char* blocks[] = { "p", "div", "li", "tr", "h1", "h2", "h3", "h4", "h5", "h6", "table", "ul", "ol", "pre", "blockquote", "form", "dt", "dd", "address", "card", "title" };
    if (!n->isElementNode())
        return false;
    const AtomicString& name = n->localName();
    for (const char* block : blocks) {
        if (equalIgnoringCase(name, block))
            return true;
    }
    return false;
}

// Walks the subtree in document order, joining text nodes and adding line breaks for br and block
// elements. A break goes before a block, not after it: "a", then a p holding "b", then "c" gives
// "a\nbc".
String Element::innerText() const
{
    String result("");
    for (Node* n = firstChild(); n; n = n->traverseNextNode(this)) {
        if (n->isElementNode()) {
            const AtomicString& name = n->localName();
            if (equalIgnoringCase(name, "script") || equalIgnoringCase(name, "style")) {
                // Jumps to the end of the script or style subtree so that the next step leaves it;
                // for an empty one this is the element itself.
                n = n->lastDescendant();
                continue;
            }
            // A br always adds a break. A block adds one only when there is text before it that
            // does not already end in a newline, so nested blocks do not pile up blank lines.
            if (equalIgnoringCase(name, "br"))
                result.append('\n');
            else if (isBlockForInnerText(n) && !result.isEmpty() && result[result.length() - 1] != '\n')
                result.append('\n');
            continue;
        }
        if (n->isTextNode())
            result.append(n->nodeValue());
    }
    return result;
}

String Element::title() const { return getAttribute(titleAttr); }

bool Element::matchesNamedAnchor(const String& name) const
{
    if (m_idValue == name)
        return true;
    return hasTagName(aTag) && getAttribute(nameAttr) == name;
}

// Having the attribute is enough, even if its value is not a number; tabIndex then gives 0.
bool Element::supportsFocus() const { return hasAttribute(tabindexAttr); }

bool Element::isFocusable() const { return supportsFocus() && tabIndex() >= 0; }

// Missing or unparsable values give 0. Others are clamped to the range of short before the cast:
// 40000 becomes 32767, where a bare cast would wrap to -25536.
short Element::tabIndex() const
{
    bool ok = false;
    int value = getAttribute(tabindexAttr).string().toInt(&ok);
    if (!ok)
        return 0;
    return static_cast<short>(std::max(-32768, std::min(32767, value)));
}

} // namespace WebCore
