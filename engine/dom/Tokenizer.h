#pragma once

#include "engine/wtf/FastMalloc.h"
#include "engine/wtf/String.h"
#include "engine/wtf/Vector.h"

namespace WebCore {

// Turns the text of a document, arriving in pieces, into its tree.
class Tokenizer {
    WTF_MAKE_FAST_ALLOCATED;

public:
    virtual ~Tokenizer() = default;

    // appendData: the text comes from the network (true) or from a script's document.write
    // (false, inserted at the current position).
    virtual bool write(const String&, bool appendData) = 0;
    // Text from the network given as valid UTF-8; a parser that reads UTF-8 keeps the bytes,
    // and may take the vector's storage (leaving it empty) instead of copying it.
    virtual bool writeUTF8(WTF::Vector<char>& bytes) { return write(String::fromUTF8(bytes.data(), bytes.size()), true); }
    // Raw bytes for documents that are not text (binary WML decks); false when not taken.
    virtual bool writeRawData(const char*, size_t) { return false; }
    virtual void finish() = 0;
    virtual bool isWaitingForScripts() const { return false; }
    virtual void stopParsing() { m_parserStopped = true; }
    // The document's subresource loads were cancelled: nothing it waits for will arrive.
    virtual void loadsCancelled() { }
    virtual bool processingData() const { return false; }
    virtual int executingScript() const { return 0; }
    virtual bool wellFormed() const { return true; }
    virtual int lineNumber() const { return -1; }
    virtual int columnNumber() const { return -1; }
    bool parserStopped() const { return m_parserStopped; }

protected:
    bool m_parserStopped { false };
};

} // namespace WebCore
