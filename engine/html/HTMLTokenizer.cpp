#include "engine/html/HTMLTokenizer.h"

#include "engine/bindings/JSEventListener.h"
#include "engine/bindings/ScriptController.h"
#include "engine/dom/Comment.h"
#include "engine/dom/DocumentFragment.h"
#include "engine/dom/DocumentType.h"
#include "engine/dom/Element.h"
#include "engine/dom/Text.h"
#include "engine/html/HTMLDocument.h"
#include "engine/html/HTMLNames.h"
#include "engine/html/HTMLParserArena.h"
#include "engine/html/HTMLScriptElement.h"
#include "engine/page/Frame.h"
#include "engine/wtf/CurrentTime.h"
#include "platform/QVBalDebug.h"

#include "memory/Allocator.h"

#include <cstring>
#include <gumbo.h>
#include <new>

namespace WebCore {

using namespace HTMLNames;

namespace {

    const AtomicString& namespaceFor(GumboNamespaceEnum ns)
    {
        static const AtomicString* svg = [] {
            WTF::ProcessWideAllocationScope scope;
            return new AtomicString("http://www.w3.org/2000/svg");
        }();
        static const AtomicString* mathml = [] {
            WTF::ProcessWideAllocationScope scope;
            return new AtomicString("http://www.w3.org/1998/Math/MathML");
        }();
        switch (ns) {
        case GUMBO_NAMESPACE_SVG:
            return *svg;
        case GUMBO_NAMESPACE_MATHML:
            return *mathml;
        default:
            return xhtmlNamespaceURI;
        }
    }

    // The names of gumbo's known tags are made once for the process and shared by every element.
    AtomicString tagNameOf(const GumboElement& element)
    {
        if (element.tag != GUMBO_TAG_UNKNOWN && element.tag < GUMBO_TAG_LAST) {
            static AtomicString* known = [] {
                WTF::ProcessWideAllocationScope scope;
                return new AtomicString[GUMBO_TAG_LAST];
            }();
            AtomicString& name = known[element.tag];
            if (name.isNull()) {
                WTF::ProcessWideAllocationScope scope;
                name = AtomicString(gumbo_normalized_tagname(element.tag));
            }
            return name;
        }
        GumboStringPiece piece = element.original_tag;
        gumbo_tag_from_original_text(&piece);
        String name = String::fromUTF8(piece.data, piece.length);
        return element.tag_namespace == GUMBO_NAMESPACE_HTML ? name.lower() : name;
    }

    // Short texts come again and again in one build (attribute names and values, white space
    // between tags): each is converted once and shared, since a String copies itself before it
    // changes. A text whose slot holds another one takes the slot.
    class RepeatedStrings {
    public:
        RepeatedStrings()
            : m_slots(slotCount)
        {
        }

        String get(const char* utf8)
        {
            size_t length = std::strlen(utf8);
            if (length > maximumLength)
                return String::fromUTF8(utf8, length);
            uint32_t hash = 2166136261u;
            for (size_t i = 0; i < length; ++i)
                hash = (hash ^ (unsigned char)utf8[i]) * 16777619u;
            Slot& slot = m_slots[hash % slotCount];
            if (slot.length == length && !slot.text.isNull() && !std::memcmp(slot.bytes, utf8, length))
                return slot.text;
            slot.text = String::fromUTF8(utf8, length);
            slot.length = length;
            std::memcpy(slot.bytes, utf8, length);
            return slot.text;
        }

    private:
        static constexpr size_t maximumLength = 32;
        static constexpr size_t slotCount = 509;
        struct Slot {
            char bytes[maximumLength];
            size_t length { 0 };
            String text;
        };
        Vector<Slot> m_slots;
    };

    struct BuildFrame {
        const GumboVector* children;
        unsigned next;
        RefPtr<ContainerNode> parent;
        unsigned listItems { 0 };
    };

} // namespace

HTMLTokenizer::HTMLTokenizer(HTMLDocument* document)
    : m_document(document)
{
}

HTMLTokenizer::~HTMLTokenizer() = default;

bool HTMLTokenizer::write(const String& text, bool)
{
    if (m_finished || m_parserStopped)
        return false;
    // Text written by a script while the page is read lands where the reading has got to,
    // which, with the tree built at the end, is the end of what has arrived.
    if (m_source.isEmpty() && !text.isNull())
        m_source = text; // shared, not copied: the first write is usually all of the page
    else
        m_source.append(text);
    return true;
}

void HTMLTokenizer::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    if (m_document->syntheticContent() != HTMLDocument::NoSyntheticContent) {
        buildSyntheticDocument();
        return;
    }
    if (m_parserStopped)
        return;
    CString utf8 = m_source.utf8();
    m_source = String();
    buildTree(utf8.data(), utf8.length());
}

void HTMLTokenizer::buildSyntheticDocument()
{
    RefPtr<Element> html = m_document->createElement(htmlTag, true);
    m_document->parserAppendChild(html);
    RefPtr<Element> head = m_document->createElement(headTag, true);
    html->parserAppendChild(head);
    RefPtr<Element> body = m_document->createElement(bodyTag, true);
    html->parserAppendChild(body);
    if (m_document->syntheticContent() == HTMLDocument::ImageContent) {
        RefPtr<Element> image = m_document->createElement(imgTag, true);
        Vector<Attribute> attributes;
        attributes.push_back(Attribute(srcAttr, m_document->url().string()));
        image->setAttributesFromParser(attributes);
        body->parserAppendChild(image);
    } else {
        RefPtr<Element> pre = m_document->createElement(preTag, true);
        body->parserAppendChild(pre);
        pre->parserAppendChild(m_document->createTextNode(m_source));
    }
    m_source = String();
}

void HTMLTokenizer::parseFailed(bool outOfMemory)
{
    m_ranOutOfMemory = outOfMemory;
    if (outOfMemory && WMM::Allocator::exists())
        WMM::Allocator::setOOMState();
}

void HTMLTokenizer::buildTree(const char* utf8, size_t length)
{
    HTMLParserArena arena;
    GumboOptions options = arena.options();
    GumboOutput* output = arena.parse(options, utf8, length);
    if (!output) {
        // The arena frees what gumbo had built; the page ends short of memory.
        parseFailed(arena.failed());
        return;
    }
    m_building = true;

    // An engine allocation the control's instance cannot supply ends the build where it got
    // to; what was built stays a consistent tree.
    m_buildStart = currentTime();
    const GumboDocument& gumboDocument = output->document->v.document;
    if (gumboDocument.has_doctype) {
        m_document->parserAppendChild(DocumentType::create(m_document, String::fromUTF8(gumboDocument.name), String::fromUTF8(gumboDocument.public_identifier), String::fromUTF8(gumboDocument.system_identifier)));
    }
    m_document->setInQuirksMode(gumboDocument.doc_type_quirks_mode == GUMBO_DOCTYPE_QUIRKS);
    try {
        buildChildren(gumboDocument.children, m_document);
        runDeferredScripts();
    } catch (const std::bad_alloc&) {
        m_ranOutOfMemory = true;
        if (WMM::Allocator::exists())
            WMM::Allocator::setOOMState();
    }
    m_building = false;
}

unsigned HTMLTokenizer::s_writeDepth = 0;

bool HTMLTokenizer::parseFragment(const String& markup, ContainerNode* context, DocumentFragment* into)
{
    CString utf8 = markup.utf8();
    HTMLParserArena arena;
    GumboOptions options = arena.options();
    options.fragment_context = GUMBO_TAG_BODY;
    if (context && context->isElementNode()) {
        GumboTag tag = gumbo_tag_enum(static_cast<Element*>(context)->localName().string().utf8().data());
        if (tag != GUMBO_TAG_UNKNOWN && tag != GUMBO_TAG_HTML)
            options.fragment_context = tag;
    }
    m_buildStart = currentTime();
    GumboOutput* output = arena.parse(options, utf8.data(), utf8.length());
    if (!output) {
        parseFailed(arena.failed());
        return false;
    }
    // A fragment's nodes are the children of gumbo's html element.
    if (output->root && output->root->type == GUMBO_NODE_ELEMENT)
        buildChildren(output->root->v.element.children, into);
    return true;
}

bool HTMLTokenizer::insertMarkup(Document* document, ContainerNode* parent, Node* before, const String& markup)
{
    if (!document->isHTMLDocument())
        return false;
    HTMLTokenizer builder(static_cast<HTMLDocument*>(document));
    RefPtr<DocumentFragment> fragment = DocumentFragment::create(document);
    try {
        if (!builder.parseFragment(markup, parent, fragment.get()))
            return false;
    } catch (const std::bad_alloc&) {
        if (WMM::Allocator::exists())
            WMM::Allocator::setOOMState();
        return false;
    }
    ExceptionCode code = 0;
    parent->insertBefore(fragment, before, code);
    builder.runDeferredScripts();
    return !code;
}

void HTMLTokenizer::attachInlineHandlers(Element* element, const Vector<Attribute>& attributes)
{
    Frame* frame = m_document->frame();
    if (!frame)
        return;
    for (const Attribute& attribute : attributes) {
        const AtomicString& name = attribute.name().localName();
        if (name.length() <= 2 || !name.startsWith("on"))
            continue;
        AtomicString type(name.string().substring(2));
        RefPtr<JSEventListener> listener = JSEventListener::createInline(frame->script(), attribute.value().string());
        // The load and unload handlers of body and frameset belong to the window.
        bool windowEvent = (element->hasTagName(bodyTag) || element->hasTagName(framesetTag)) && (type == "load" || type == "unload");
        if (windowEvent)
            m_document->setWindowEventListener(type, listener);
        else
            element->setHTMLEventListener(type, listener);
    }
}

void HTMLTokenizer::scriptElementFinished(Element* element)
{
    if (!element->hasTagName(scriptTag) || !element->isHTMLElement())
        return;
    HTMLScriptElement* script = static_cast<HTMLScriptElement*>(element);
    if (!script->src().isEmpty())
        return;
    if (script->defer() || currentTime() - m_buildStart > scriptDeferralSeconds) {
        if (!script->defer() && m_deferredScripts.empty())
            QVBalDebug(184, " ****** Script execution differed on a timer  *****\n");
        m_deferredScripts.push_back(script);
        return;
    }
    runScript(script);
}

void HTMLTokenizer::runScript(HTMLScriptElement* script)
{
    Frame* frame = m_document->frame();
    if (!frame || isOutOfMemory())
        return;
    ScriptController* controller = frame->script();
    String source = script->scriptContent();
    if (source.isEmpty())
        return;
    controller->beginParserScript();
    controller->executeScript(source);
    String written = controller->endParserScript();
    ContainerNode* parent = script->parentNode();
    if (written.isEmpty() || !parent || s_writeDepth >= maximumWriteDepth)
        return;
    // Markup a script writes while the page is read goes right after the script; markup that
    // writes itself again stops at the depth limit.
    ++s_writeDepth;
    insertMarkup(m_document, parent, script->nextSibling(), written);
    --s_writeDepth;
}

void HTMLTokenizer::runDeferredScripts()
{
    Vector<RefPtr<HTMLScriptElement>> scripts;
    scripts.swap(m_deferredScripts);
    for (auto& script : scripts)
        runScript(script.get());
}

// A long list goes on in a new list right after it, so that no list grows without bound.
ContainerNode* HTMLTokenizer::splitList(RefPtr<ContainerNode>& current, unsigned& items)
{
    ContainerNode* list = current.get();
    ContainerNode* container = list->parentNode();
    if (!container)
        return list;
    list->finishParsingChildren();
    RefPtr<Element> next = m_document->createElement(ulTag, true);
    next->beginParsingChildren();
    container->parserAppendChild(next);
    current = next;
    items = 0;
    return next.get();
}

void HTMLTokenizer::buildChildren(const GumboVector& children, ContainerNode* root)
{
    RepeatedStrings repeated;
    // One list for every element's attributes: it keeps its room from one element to the next.
    Vector<Attribute> attributes;
    Vector<BuildFrame> stack;
    stack.push_back({ &children, 0, root });
    while (!stack.empty()) {
        if (isOutOfMemory() || m_parserStopped)
            break;
        BuildFrame& frame = stack.back();
        if (frame.next >= frame.children->length) {
            RefPtr<ContainerNode> finished = frame.parent;
            stack.pop_back();
            if (finished.get() != root && (stack.empty() || stack.back().parent != finished)) {
                finished->finishParsingChildren();
                if (finished->isElementNode())
                    scriptElementFinished(static_cast<Element*>(finished.get()));
            }
            continue;
        }
        const GumboNode* node = static_cast<const GumboNode*>(frame.children->data[frame.next++]);
        ContainerNode* parent = frame.parent.get();
        switch (node->type) {
        case GUMBO_NODE_TEXT:
        case GUMBO_NODE_WHITESPACE:
        case GUMBO_NODE_CDATA: {
            if (parent->isDocumentNode())
                break;
            String text = repeated.get(node->v.text.text);
            Node* last = parent->lastChild();
            if (last && last->nodeType() == Node::TEXT_NODE)
                static_cast<Text*>(last)->parserAppendData(text);
            else
                parent->parserAppendChild(m_document->createTextNode(text));
            break;
        }
        case GUMBO_NODE_COMMENT:
            parent->parserAppendChild(m_document->createComment(String::fromUTF8(node->v.text.text)));
            break;
        case GUMBO_NODE_ELEMENT:
        case GUMBO_NODE_TEMPLATE: {
            const GumboElement& gumboElement = node->v.element;
            if (gumboElement.tag == GUMBO_TAG_LI && parent->hasTagName(ulTag)) {
                if (frame.listItems >= maximumListItems)
                    parent = splitList(frame.parent, frame.listItems);
                ++frame.listItems;
            }
            QualifiedName name(nullAtom, tagNameOf(gumboElement), namespaceFor(gumboElement.tag_namespace));
            RefPtr<Element> element = m_document->createElement(name, true);
            attributes.clear();
            for (unsigned i = 0; i < gumboElement.attributes.length; ++i) {
                const GumboAttribute* attribute = static_cast<const GumboAttribute*>(gumboElement.attributes.data[i]);
                attributes.push_back(Attribute(QualifiedName(nullAtom, repeated.get(attribute->name), nullAtom), repeated.get(attribute->value)));
            }
            element->beginParsingChildren();
            element->setAttributesFromParser(attributes);
            attachInlineHandlers(element.get(), attributes);
            parent->parserAppendChild(element);
            if (!gumboElement.children.length) {
                element->finishParsingChildren();
                scriptElementFinished(element.get());
                break;
            }
            // Past the nesting limit, children go into the deepest allowed element.
            if (stack.size() > maximumNestingDepth) {
                element->finishParsingChildren();
                stack.push_back({ &gumboElement.children, 0, parent });
                break;
            }
            stack.push_back({ &gumboElement.children, 0, element.get() });
            break;
        }
        case GUMBO_NODE_DOCUMENT:
            break;
        }
    }
}

} // namespace WebCore
