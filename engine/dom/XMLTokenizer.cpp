/*
 * Turns XML text into DOM nodes by feeding it in pieces to a libxml2 push parser, whose callbacks
 * come back into the tokenizer while a piece is being parsed. Static handlers recover the
 * tokenizer from the closure pointer and forward to its methods, which create nodes and append
 * them to the top of a stack of open containers. Character data gathers in a pending string that
 * must be flushed before another node is added, or document order would be lost. Binary input is
 * held back and converted when the input is finished. A fatal error stops the parse but keeps the
 * nodes already built.
 */
#include "engine/dom/XMLTokenizer.h"

#include "engine/dom/CDATASection.h"
#include "engine/dom/Comment.h"
#include "engine/dom/Document.h"
#include "engine/dom/DocumentType.h"
#include "engine/dom/Element.h"
#include "engine/dom/ProcessingInstruction.h"
#include "engine/dom/Text.h"
#include "engine/dom/WBXMLDecoder.h"

#include <cstring>
#include <libxml/HTMLparser.h>
#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <unicode/utf16.h>

namespace WebCore {

static const AtomicString& xmlnsNamespaceURI()
{
    // Built on the first call and not deleted, so the returned reference stays valid until the
    // process ends.
    static const AtomicString* uri = [] {
        WTF::ProcessWideAllocationScope scope;
        return new AtomicString("http://www.w3.org/2000/xmlns/");
    }();
    return *uri;
}

static String toString(const xmlChar* text, int length = -1)
{
    // Null input gives a null String, not an empty one; startElementNs tells the two apart. A
    // negative length means the text is NUL-terminated, so text that is not must come with its
    // length.
    if (!text)
        return String();
    return String::fromUTF8(reinterpret_cast<const char*>(text), length < 0 ? std::strlen(reinterpret_cast<const char*>(text)) : length);
}

static XMLTokenizer* tokenizerFor(void* closure) { return static_cast<XMLTokenizer*>(closure); }

// The unnamed int is libxml2's count of attributes defaulted from a DTD.
static void startElementNsHandler(void* closure, const xmlChar* localName, const xmlChar* prefix, const xmlChar* uri, int namespaceCount, const xmlChar** namespaces, int attributeCount, int, const xmlChar** attributes)
{
    tokenizerFor(closure)->startElementNs(localName, prefix, uri, namespaceCount, namespaces, attributeCount, attributes);
}

static void endElementNsHandler(void* closure, const xmlChar*, const xmlChar*, const xmlChar*) { tokenizerFor(closure)->endElementNs(); }

static void charactersHandler(void* closure, const xmlChar* text, int length) { tokenizerFor(closure)->characters(text, length); }

static void processingInstructionHandler(void* closure, const xmlChar* target, const xmlChar* data) { tokenizerFor(closure)->processingInstruction(target, data); }

static void cdataBlockHandler(void* closure, const xmlChar* text, int length) { tokenizerFor(closure)->cdataBlock(text, length); }

static void commentHandler(void* closure, const xmlChar* text) { tokenizerFor(closure)->comment(text); }

static void internalSubsetHandler(void* closure, const xmlChar* name, const xmlChar* externalID, const xmlChar* systemID) { tokenizerFor(closure)->internalSubset(name, externalID, systemID); }

static xmlEntityPtr getEntityHandler(void* closure, const xmlChar* name) { return tokenizerFor(closure)->entity(name); }

// Nothing outside the document is ever read: every external entity resolves to nothing.
static xmlParserInputPtr resolveEntityHandler(void*, const xmlChar*, const xmlChar*) { return nullptr; }

static void structuredErrorHandler(void* closure, xmlErrorPtr error)
{
    if (!error)
        return;
    XMLTokenizer::ErrorType type = error->level == XML_ERR_FATAL ? XMLTokenizer::fatal : error->level == XML_ERR_ERROR ? XMLTokenizer::nonFatal
                                                                                                                       : XMLTokenizer::warning;
    // libxml2 ends its messages with a newline, which stripping removes before the text is stored.
    String message = String::fromUTF8(error->message ? error->message : "").stripWhiteSpace();
    // For parser errors libxml2 puts the column in int2.
    tokenizerFor(closure)->handleError(type, message, error->line, error->int2);
}

XMLTokenizer::XMLTokenizer(Document* document)
    : m_document(document)
{
    // The document sits at the bottom of the stack as the parent of top-level nodes; endElementNs
    // keeps it there.
    m_nodeStack.push_back(document);
    std::memset(&m_builtinEntity, 0, sizeof(m_builtinEntity));
}

XMLTokenizer::~XMLTokenizer()
{
    if (m_context) {
        // libxml2 keeps declarations of the internal subset in a document of its own.
        if (m_context->myDoc)
            xmlFreeDoc(m_context->myDoc);
        // xmlFreeParserCtxt does not free myDoc, which is why the document is released separately,
        // before the context.
        m_context->myDoc = nullptr;
        xmlFreeParserCtxt(m_context);
        m_context = nullptr;
    }
}

bool XMLTokenizer::ensureContext()
{
    // The context is made on first use. When creation fails this returns false and feed() drops
    // its data.
    if (m_context)
        return true;
    // One handler table serves all tokenizers, since it holds only function pointers; the instance
    // travels as the closure passed to xmlCreatePushParserCtxt.
    static xmlSAXHandler handler;
    static bool initialized = false;
    if (!initialized) {
        std::memset(&handler, 0, sizeof(handler));
        // Without this marker libxml2 ignores the namespace-aware element callbacks and the
        // structured error handler.
        handler.initialized = XML_SAX2_MAGIC;
        handler.startElementNs = startElementNsHandler;
        handler.endElementNs = endElementNsHandler;
        handler.characters = charactersHandler;
        // Whitespace that libxml2 deems ignorable takes the same path as other text, so it is kept
        // in the tree.
        handler.ignorableWhitespace = charactersHandler;
        handler.processingInstruction = processingInstructionHandler;
        handler.cdataBlock = cdataBlockHandler;
        handler.comment = commentHandler;
        handler.internalSubset = internalSubsetHandler;
        handler.getEntity = getEntityHandler;
        handler.resolveEntity = resolveEntityHandler;
        handler.serror = structuredErrorHandler;
        initialized = true;
    }
    m_context = xmlCreatePushParserCtxt(&handler, this, nullptr, 0, nullptr);
    if (!m_context)
        return false;
    // Never load a DTD or fetch from the network; the text arrives as UTF-8 whatever the
    // declaration says, since the decoder has already turned it into characters.
    xmlCtxtUseOptions(m_context, XML_PARSE_NONET | XML_PARSE_IGNORE_ENC);
    // These fields are set after xmlCtxtUseOptions because that call derives them from its option
    // flags and would overwrite them. Replacing entities makes their content arrive as characters.
    m_context->replaceEntities = 1;
    m_context->loadsubset = 0;
    m_context->validate = 0;
    xmlSwitchEncoding(m_context, XML_CHAR_ENCODING_UTF8);
    return true;
}

void XMLTokenizer::feed(const char* data, size_t length, bool terminate)
{
    if (m_parserStopped || !ensureContext())
        return;
    // Callbacks run inside this call, so parsing may have been stopped by the time it returns.
    // Pieces from write() fit the int: 2048 UTF-16 units give at most 6144 bytes of UTF-8.
    xmlParseChunk(m_context, data, static_cast<int>(length), terminate);
}

bool XMLTokenizer::write(const String& text, bool)
{
    if (m_parserStopped || m_finished)
        return false;
    unsigned position = 0;
    // The stop flag is tested on each round because a callback during feed() can set it.
    while (position < text.length() && !m_parserStopped) {
        // Short of memory, the rest of the document is dropped rather than half-built.
        if (isOutOfMemory()) {
            stopParsing();
            break;
        }
        // A text of 5000 characters goes out as 2048, 2048 and 904. If a lead surrogate falls at
        // index 2047, the first piece is cut to 2047 and the pair opens the next one; converted
        // apart, the halves would not give the character.
        unsigned length = std::min(chunkLength, text.length() - position);
        // A surrogate pair stays in one piece.
        if (position + length < text.length() && U16_IS_LEAD(text[position + length - 1]) && length > 1)
            --length;
        CString bytes = text.substring(position, length).utf8();
        feed(bytes.data(), bytes.length(), false);
        // Advances by UTF-16 units, not by the UTF-8 bytes that were fed.
        position += length;
    }
    return true;
}

bool XMLTokenizer::writeRawData(const char* data, size_t length)
{
    // Only buffers: the conversion needs the whole deck, so nothing is parsed until finish().
    m_binary = true;
    m_rawData.insert(m_rawData.end(), data, data + length);
    return true;
}

void XMLTokenizer::finish()
{
    if (m_finished)
        return;
    if (m_binary) {
        m_binary = false;
        String error;
        String xml = WBXMLDecoder::toXML(m_rawData.data(), m_rawData.size(), error);
        m_rawData.clear();
        // A failed conversion still passes through end(), so the document learns of the error.
        if (xml.isNull()) {
            handleError(fatal, "WBXML: " + error, 0, 0);
            end();
            return;
        }
        write(xml, true);
    }
    // The empty terminating chunk lets libxml2 report what is still incomplete, such as unclosed
    // elements. It must come before end(), which clears the stack the callbacks rely on.
    if (!m_parserStopped && ensureContext())
        feed(nullptr, 0, true);
    end();
}

void XMLTokenizer::end()
{
    // Flushing needs the current node, so it comes before the stack is cleared.
    flushText();
    m_finished = true;
    m_nodeStack.clear();
    m_document->setParseErrors(m_sawFatalError);
}

void XMLTokenizer::stopParsing()
{
    Tokenizer::stopParsing();
    // Makes an xmlParseChunk already under way give up. There is no context yet if parsing stops
    // before the first feed.
    if (m_context)
        xmlStopParser(m_context);
}

int XMLTokenizer::lineNumber() const { return m_context ? xmlSAX2GetLineNumber(m_context) : -1; }

int XMLTokenizer::columnNumber() const { return m_context ? xmlSAX2GetColumnNumber(m_context) : -1; }

void XMLTokenizer::handleError(ErrorType type, const String& message, int line, int column)
{
    if (type == warning)
        return;
    // The count goes on after the message list is full: 30 errors leave a count of 30 and 25
    // messages.
    ++m_errorCount;
    if (m_errorMessages.size() < maximumRecordedErrors)
        m_errorMessages.push_back(String::format("line %d, column %d: ", line, column) + message);
    if (type != fatal)
        return;
    // What was built up to the error stays; nothing after it is trusted.
    m_sawFatalError = true;
    // Flushed before stopping so that text read just ahead of the error still reaches the tree.
    flushText();
    stopParsing();
}

ContainerNode* XMLTokenizer::currentNode() const { return m_nodeStack.empty() ? nullptr : m_nodeStack.back().get(); }

void XMLTokenizer::flushText()
{
    // libxml2 may deliver one run of text in several calls, for instance around an entity or a
    // chunk border; joining them here yields one text node.
    if (m_pendingText.isEmpty())
        return;
    String text = m_pendingText;
    m_pendingText = String();
    ContainerNode* parent = currentNode();
    // Text directly under the document, such as stray whitespace around the root element, is
    // dropped because a document cannot hold text nodes.
    if (!parent || parent->isDocumentNode())
        return;
    // If the last child is already a text node it is extended, so adjacent text nodes do not
    // arise. CDATA sections have another node type and stay separate.
    if (parent->lastChild() && parent->lastChild()->nodeType() == Node::TEXT_NODE) {
        static_cast<Text*>(parent->lastChild())->parserAppendData(text);
        return;
    }
    parent->parserAppendChild(m_document->createTextNode(text));
}

void XMLTokenizer::startElementNs(const xmlChar* localName, const xmlChar* prefix, const xmlChar* uri, int namespaceCount, const xmlChar** namespaces, int attributeCount, const xmlChar** attributes)
{
    if (m_parserStopped)
        return;
    if (isOutOfMemory()) {
        stopParsing();
        return;
    }
    flushText();
    ContainerNode* parent = currentNode();
    if (!parent)
        return;
    // The stack also counts the document: at size 1001 there are 1000 open elements, and the next
    // one is refused.
    if (m_nodeStack.size() > maximumNestingDepth) {
        handleError(fatal, "elements nested too deeply", lineNumber(), columnNumber());
        return;
    }
    QualifiedName name(toString(prefix), toString(localName), toString(uri));
    RefPtr<Element> element = m_document->createElement(name, true);
    Vector<Attribute> list;
    // libxml2 reports namespace declarations apart from the attributes, as prefix and URI pairs,
    // so they are turned back into attributes here. The pair (a, u) becomes xmlns:a="u"; a null
    // prefix becomes plain xmlns.
    for (int i = 0; i < namespaceCount; ++i) {
        String namespacePrefix = toString(namespaces[i * 2]);
        String namespaceURI = toString(namespaces[i * 2 + 1]);
        QualifiedName attributeName = namespacePrefix.isEmpty() ? QualifiedName(nullAtom, "xmlns", xmlnsNamespaceURI()) : QualifiedName("xmlns", namespacePrefix, xmlnsNamespaceURI());
        list.push_back(Attribute(attributeName, namespaceURI.isNull() ? String("") : namespaceURI));
    }
    for (int i = 0; i < attributeCount; ++i) {
        // Each attribute takes five pointers: local name, prefix, URI, start and end of the value.
        // The value is not NUL-terminated, so its length is the difference; for i = 1 it runs from
        // attributes[8] to attributes[9].
        const xmlChar** a = attributes + i * 5;
        String value = toString(a[3], static_cast<int>(a[4] - a[3]));
        QualifiedName attributeName(toString(a[1]), toString(a[0]), toString(a[2]));
        list.push_back(Attribute(attributeName, value.isNull() ? String("") : value));
    }
    element->beginParsingChildren();
    // Attributes are set before the element is appended, so it enters the tree complete. The
    // beginParsingChildren above is paired with finishParsingChildren in endElementNs.
    element->setAttributesFromParser(list);
    parent->parserAppendChild(element);
    m_nodeStack.push_back(element.get());
}

void XMLTokenizer::endElementNs()
{
    if (m_parserStopped)
        return;
    flushText();
    // Only the document is left, and it must not be popped.
    if (m_nodeStack.size() <= 1)
        return;
    // Holds a reference across the pop, which may drop the stack's own.
    RefPtr<ContainerNode> node = m_nodeStack.back();
    m_nodeStack.pop_back();
    node->finishParsingChildren();
}

void XMLTokenizer::characters(const xmlChar* text, int length)
{
    if (m_parserStopped)
        return;
    m_pendingText.append(toString(text, length));
}

void XMLTokenizer::processingInstruction(const xmlChar* target, const xmlChar* data)
{
    if (m_parserStopped)
        return;
    flushText();
    if (ContainerNode* parent = currentNode())
        parent->parserAppendChild(ProcessingInstruction::create(m_document, toString(target), toString(data)));
}

void XMLTokenizer::cdataBlock(const xmlChar* text, int length)
{
    if (m_parserStopped)
        return;
    flushText();
    ContainerNode* parent = currentNode();
    if (parent && !parent->isDocumentNode())
        parent->parserAppendChild(CDATASection::create(m_document, toString(text, length)));
}

void XMLTokenizer::comment(const xmlChar* text)
{
    if (m_parserStopped)
        return;
    flushText();
    if (ContainerNode* parent = currentNode())
        parent->parserAppendChild(Comment::create(m_document, toString(text)));
}

void XMLTokenizer::internalSubset(const xmlChar* name, const xmlChar* externalID, const xmlChar* systemID)
{
    // The first doctype wins; a later one is ignored.
    if (m_parserStopped || m_document->doctype())
        return;
    m_document->parserAppendChild(DocumentType::create(m_document, toString(name), toString(externalID), toString(systemID)));
}

// The entities a document may use without declaring them: XML's five, the ones WML decks
// rely on, and for XHTML the HTML set. Declarations in the document's own DTD are not read.
xmlEntityPtr XMLTokenizer::entity(const xmlChar* name)
{
    if (xmlEntityPtr predefined = xmlGetPredefinedEntity(name))
        return predefined;
    uint32_t codePoint = 0;
    const char* n = reinterpret_cast<const char*>(name);
    if (!std::strcmp(n, "nbsp"))
        codePoint = 0xA0;
    else if (!std::strcmp(n, "shy"))
        codePoint = 0xAD;
    else if (m_document->isXHTMLDocument()) {
        if (const htmlEntityDesc* entry = htmlEntityLookup(name))
            codePoint = entry->value;
    }
    // Zero stands for "not found"; libxml2 then treats the entity as undeclared.
    if (!codePoint)
        return nullptr;
    String text;
    if (codePoint >= 0x10000) {
        text.append(static_cast<UChar>(U16_LEAD(codePoint)));
        text.append(static_cast<UChar>(U16_TRAIL(codePoint)));
    } else
        text.append(static_cast<UChar>(codePoint));
    CString bytes = text.utf8();
    std::memset(&m_builtinEntity, 0, sizeof(m_builtinEntity));
    // One code point takes at most four UTF-8 bytes, five with the NUL, which fits the eight-byte
    // buffer. For nbsp it is C2 A0 and a length of 2.
    std::memcpy(m_builtinEntityText, bytes.data(), bytes.length() + 1);
    m_builtinEntity.type = XML_ENTITY_DECL;
    // Marked as predefined so libxml2 takes the content as literal characters and does not parse
    // it as markup.
    m_builtinEntity.etype = XML_INTERNAL_PREDEFINED_ENTITY;
    m_builtinEntity.name = name;
    m_builtinEntity.content = reinterpret_cast<xmlChar*>(m_builtinEntityText);
    m_builtinEntity.orig = m_builtinEntity.content;
    m_builtinEntity.length = static_cast<int>(bytes.length());
    // The same member is refilled on each such lookup, so the result holds only until the next one
    // and must not be freed.
    return &m_builtinEntity;
}

} // namespace WebCore
