#pragma once

#include "engine/dom/Tokenizer.h"
#include "engine/wtf/RefPtr.h"
#include "engine/wtf/Vector.h"

#include <libxml/tree.h>

struct _xmlParserCtxt;
struct _xmlError;

namespace WebCore {

class ContainerNode;
class Document;

// Builds a document from XML (XHTML, WML, feeds) through libxml2's push parser, fed in pieces.
// No DTD and no external entity is ever loaded; the entities WML and XHTML pages use without
// declaring them are defined here. A binary deck (WBXML) arrives as raw data and is turned
// into XML text first.
class XMLTokenizer : public Tokenizer {
public:
    enum ErrorType { warning,
        nonFatal,
        fatal };
    static constexpr unsigned maximumRecordedErrors = 25;
    static constexpr unsigned chunkLength = 2048; // characters fed to libxml2 at a time
    static constexpr unsigned maximumNestingDepth = 1000;

    explicit XMLTokenizer(Document*);
    ~XMLTokenizer() override;

    bool write(const String&, bool appendData) override;
    bool writeRawData(const char*, size_t) override;
    void finish() override;
    void stopParsing() override;
    bool wellFormed() const override { return !m_sawFatalError; }
    int lineNumber() const override;
    int columnNumber() const override;

    void handleError(ErrorType, const String& message, int line, int column);
    const Vector<String>& errorMessages() const { return m_errorMessages; }
    unsigned errorCount() const { return m_errorCount; }

    // SAX callbacks.
    void startElementNs(const xmlChar* localName, const xmlChar* prefix, const xmlChar* uri, int namespaceCount, const xmlChar** namespaces, int attributeCount, const xmlChar** attributes);
    void endElementNs();
    void characters(const xmlChar*, int length);
    void processingInstruction(const xmlChar* target, const xmlChar* data);
    void cdataBlock(const xmlChar*, int length);
    void comment(const xmlChar*);
    void internalSubset(const xmlChar* name, const xmlChar* externalID, const xmlChar* systemID);
    xmlEntityPtr entity(const xmlChar* name);
    struct _xmlParserCtxt* context() const { return m_context; }

private:
    bool ensureContext();
    void feed(const char*, size_t, bool terminate);
    void flushText();
    ContainerNode* currentNode() const;
    void end();

    Document* m_document;
    struct _xmlParserCtxt* m_context { nullptr };
    Vector<RefPtr<ContainerNode>> m_nodeStack;
    String m_pendingText;
    Vector<char> m_rawData;
    Vector<String> m_errorMessages;
    unsigned m_errorCount { 0 };
    bool m_sawFatalError { false };
    bool m_finished { false };
    bool m_binary { false };
    xmlEntity m_builtinEntity;
    char m_builtinEntityText[8];
};

} // namespace WebCore
