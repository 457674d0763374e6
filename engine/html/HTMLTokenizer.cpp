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
#include "engine/loader/CachedScript.h"
#include "engine/page/Frame.h"
#include "engine/wtf/CurrentTime.h"
#include "platform/QVBalDebug.h"

#include "memory/Allocator.h"
#include "memory/InstanceScope.h"

#include <algorithm>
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

} // namespace

HTMLTokenizer::HTMLTokenizer(HTMLDocument* document)
    : m_document(document)
{
}

HTMLTokenizer::~HTMLTokenizer() { stopWaiting(); }

bool HTMLTokenizer::write(const String& text, bool)
{
    if (m_finished || m_parserStopped)
        return false;
    if (!text.isEmpty())
        takeUTF8Source();
    // Text written by a script while the page is read lands where the reading has got to,
    // which, with the tree built at the end, is the end of what has arrived.
    if (m_source.isEmpty() && !text.isNull())
        m_source = text; // shared, not copied: the first write is usually all of the page
    else
        m_source.append(text);
    return true;
}

bool HTMLTokenizer::writeUTF8(Vector<char>& bytes)
{
    if (!m_source.isEmpty())
        return write(String::fromUTF8(bytes.data(), bytes.size()), true);
    if (m_finished || m_parserStopped)
        return false;
    // The first piece is taken as it is; it usually is the whole page.
    if (m_utf8Source.empty()) {
        m_utf8Source.swap(bytes);
        bytes.clear();
        if (m_utf8Source.capacity() == m_utf8Source.size())
            m_utf8Source.reserve(m_utf8Source.size() + 1);
        return true;
    }
    const char* data = bytes.data();
    size_t length = bytes.size();
    // Room for the terminator finish() adds, so that the page is not copied once more then.
    size_t needed = m_utf8Source.size() + length + 1;
    if (m_utf8Source.capacity() < needed)
        m_utf8Source.reserve(std::max(needed, 2 * m_utf8Source.capacity()));
    m_utf8Source.insert(m_utf8Source.end(), data, data + length);
    return true;
}

// The bytes kept so far become the start of the text, which a String write goes on from.
void HTMLTokenizer::takeUTF8Source()
{
    if (m_utf8Source.empty())
        return;
    String text = String::fromUTF8(m_utf8Source.data(), m_utf8Source.size());
    Vector<char>().swap(m_utf8Source);
    text.append(m_source);
    m_source = text;
}

void HTMLTokenizer::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    if (m_document->syntheticContent() != HTMLDocument::NoSyntheticContent) {
        takeUTF8Source();
        buildSyntheticDocument();
        return;
    }
    if (m_parserStopped)
        return;
    // The parse tree points into its input (the original text of tags): the input stays until
    // the build is over, which may be after a wait for a script.
    if (m_source.isEmpty() && !m_utf8Source.empty()) {
        m_utf8Source.push_back('\0');
        m_parseInput = CString(std::move(m_utf8Source));
    } else
        m_parseInput = m_source.utf8();
    m_source = String();
    buildTree(m_parseInput.data(), m_parseInput.length());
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
    m_arena.reset(new HTMLParserArena);
    GumboOptions options = m_arena->options();
    GumboOutput* output = m_arena->parse(options, utf8, length);
    if (!output) {
        // The arena frees what gumbo had built; the page ends short of memory.
        parseFailed(m_arena->failed());
        m_arena.reset();
        m_parseInput = CString();
        return;
    }
    m_building = true;
    m_buildStart = currentTime();
    const GumboDocument& gumboDocument = output->document->v.document;
    if (gumboDocument.has_doctype) {
        m_document->parserAppendChild(DocumentType::create(m_document, String::fromUTF8(gumboDocument.name), String::fromUTF8(gumboDocument.public_identifier), String::fromUTF8(gumboDocument.system_identifier)));
    }
    m_document->setInQuirksMode(gumboDocument.doc_type_quirks_mode == GUMBO_DOCTYPE_QUIRKS);
    m_root = m_document;
    m_stack.push_back({ &gumboDocument.children, 0, nullptr });
    continueBuild();
}

void HTMLTokenizer::continueBuild()
{
    // An engine allocation the control's instance cannot supply ends the build where it got
    // to; what was built stays a consistent tree.
    try {
        for (;;) {
            if (!runPendingScripts())
                return;
            if (!m_stack.empty() && !isOutOfMemory() && !m_parserStopped) {
                buildChildren();
                continue;
            }
            if (m_deferredScripts.empty())
                break;
            for (auto& script : m_deferredScripts)
                m_pendingScripts.push_back({ script, 0 });
            m_deferredScripts.clear();
        }
    } catch (const std::bad_alloc&) {
        m_ranOutOfMemory = true;
        if (WMM::Allocator::exists())
            WMM::Allocator::setOOMState();
    }
    endBuild();
}

void HTMLTokenizer::endBuild()
{
    stopWaiting();
    m_stack.clear();
    m_pendingScripts.clear();
    m_deferredScripts.clear();
    m_arena.reset();
    m_parseInput = CString();
    m_building = false;
}

bool HTMLTokenizer::runPendingScripts()
{
    while (!m_pendingScripts.empty()) {
        if (isOutOfMemory() || m_parserStopped) {
            m_pendingScripts.clear();
            return true;
        }
        PendingScript next = m_pendingScripts.front();
        if (next.script->isLoading()) {
            waitFor(next.script.get());
            return false;
        }
        m_pendingScripts.erase(m_pendingScripts.begin());
        m_insertAt = 0;
        m_runningDepth = next.writeDepth;
        runScript(next.script.get(), next.writeDepth);
    }
    m_insertAt = 0;
    m_runningDepth = 0;
    return true;
}

void HTMLTokenizer::waitFor(HTMLScriptElement* script)
{
    if (m_waitingFor == script)
        return;
    stopWaiting();
    m_waitingFor = script;
    m_waitStart = currentTime();
    script->cachedScript()->addClient(this);
}

void HTMLTokenizer::stopWaiting()
{
    RefPtr<HTMLScriptElement> script = m_waitingFor;
    m_waitingFor = nullptr;
    if (!script)
        return;
    // Time spent waiting for the network is not time the build took.
    m_buildStart += currentTime() - m_waitStart;
    if (CachedScript* cached = script->cachedScript())
        cached->removeClient(this);
}

void HTMLTokenizer::notifyFinished(CachedResource* resource)
{
    if (!m_waitingFor || resource != m_waitingFor->cachedScript())
        return;
    resumeBuild();
}

void HTMLTokenizer::loadsCancelled()
{
    // A cancelled source is one that failed: the build goes on without it.
    if (m_waitingFor)
        resumeBuild();
}

void HTMLTokenizer::resumeBuild()
{
    RefPtr<Document> protect(m_document);
    stopWaiting();
    Frame* frame = m_document->frame();
    WMM::InstanceScope scope(frame ? frame->script()->allocatorInstance() : WMM::Allocator::currentInstance());
    continueBuild();
    if (!m_building && m_finished)
        m_document->finishParsing();
}

HTMLTokenizer* HTMLTokenizer::documentBuilder() const
{
    Tokenizer* tokenizer = m_document->tokenizer();
    if (!tokenizer || tokenizer == this)
        return nullptr;
    HTMLTokenizer* builder = static_cast<HTMLTokenizer*>(tokenizer);
    return builder->m_building ? builder : nullptr;
}

void HTMLTokenizer::queueScript(HTMLScriptElement* script, unsigned writeDepth)
{
    m_pendingScripts.insert(m_pendingScripts.begin() + m_insertAt, PendingScript { script, writeDepth });
    ++m_insertAt;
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
    if (output->root && output->root->type == GUMBO_NODE_ELEMENT) {
        m_root = into;
        m_stack.push_back({ &output->root->v.element.children, 0, nullptr });
        buildChildren();
        m_stack.clear();
    }
    return true;
}

bool HTMLTokenizer::insertMarkup(Document* document, ContainerNode* parent, Node* before, const String& markup)
{
    if (!document->isHTMLDocument())
        return false;
    HTMLTokenizer builder(static_cast<HTMLDocument*>(document));
    // Scripts in markup written while the page is built run in the page's order.
    builder.m_documentBuilder = builder.documentBuilder();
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
    if (!builder.m_documentBuilder)
        builder.runPendingScripts();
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
        // Compared in place: a String made of "on" for every attribute would cost a block each.
        if (name.length() <= 2 || name[0] != 'o' || name[1] != 'n')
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
    HTMLTokenizer* owner = m_documentBuilder ? m_documentBuilder : this;
    if (script->defer() || currentTime() - owner->m_buildStart > scriptDeferralSeconds) {
        if (!script->defer() && owner->m_deferredScripts.empty())
            QVBalDebug(184, " ****** Script execution differed on a timer  *****\n");
        owner->m_deferredScripts.push_back(script);
        return;
    }
    owner->queueScript(script, m_documentBuilder ? owner->m_runningDepth + 1 : 0);
}

void HTMLTokenizer::runScript(HTMLScriptElement* script, unsigned writeDepth)
{
    Frame* frame = m_document->frame();
    if (!frame || isOutOfMemory())
        return;
    // A source that could not be asked for or fetched runs nothing (nor the inline text).
    CachedScript* cached = script->cachedScript();
    if (!script->src().isEmpty() && (!cached || cached->errorOccurred()))
        return;
    ScriptController* controller = frame->script();
    String source = script->scriptContent();
    if (source.isEmpty())
        return;
    controller->beginParserScript();
    controller->executeScript(source);
    String written = controller->endParserScript();
    ContainerNode* parent = script->parentNode();
    if (written.isEmpty() || !parent || s_writeDepth >= maximumWriteDepth || writeDepth >= maximumWriteDepth)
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
    for (auto& script : scripts) {
        if (!script->isLoading())
            runScript(script.get());
    }
}

// A long list goes on in a new list right after it, so that no list grows without bound.
ContainerNode* HTMLTokenizer::splitList(BuildFrame& frame)
{
    ContainerNode* list = parentOf(frame);
    ContainerNode* container = list->parentNode();
    if (!container)
        return list;
    list->finishParsingChildren();
    RefPtr<Element> next = m_document->createElement(ulTag, true);
    next->beginParsingChildren();
    container->parserAppendChild(next);
    frame.parent = next;
    frame.listItems = 0;
    return next.get();
}

void HTMLTokenizer::buildChildren()
{
    RepeatedStrings repeated;
    // One list for every element's attributes: it keeps its room from one element to the next.
    Vector<Attribute> attributes;
    Vector<BuildFrame>& stack = m_stack;
    // The build stops at each script, which runs before what follows it is built.
    while (!stack.empty() && m_pendingScripts.empty()) {
        if (isOutOfMemory() || m_parserStopped)
            break;
        BuildFrame& frame = stack.back();
        if (frame.next >= frame.children->length) {
            RefPtr<ContainerNode> finished = frame.parent;
            stack.pop_back();
            if (finished && (stack.empty() || stack.back().parent != finished)) {
                finished->finishParsingChildren();
                if (finished->isElementNode())
                    scriptElementFinished(static_cast<Element*>(finished.get()));
            }
            continue;
        }
        const GumboNode* node = static_cast<const GumboNode*>(frame.children->data[frame.next++]);
        // The parse tree is cold by now: the next sibling is fetched while this node is built.
        if (frame.next < frame.children->length)
            __builtin_prefetch(frame.children->data[frame.next]);
        ContainerNode* parent = parentOf(frame);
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
                    parent = splitList(frame);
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
                RefPtr<ContainerNode> deepest = frame.parent;
                stack.push_back({ &gumboElement.children, 0, deepest });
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
