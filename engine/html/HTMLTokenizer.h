#pragma once

#include "engine/dom/Tokenizer.h"

struct GumboInternalOutput;

namespace WebCore {

class HTMLDocument;

// Builds an HTML document: the text is kept as it arrives and parsed by gumbo when the data
// is complete; the tree builder then turns gumbo's tree into the DOM. Its guards: elements
// nested deeper than maximumNestingDepth are put at that depth; a short of memory stops the
// build.
class HTMLTokenizer : public Tokenizer {
public:
    static constexpr unsigned maximumNestingDepth = 1000;

    explicit HTMLTokenizer(HTMLDocument*);
    ~HTMLTokenizer() override;

    bool write(const String&, bool appendData) override;
    void finish() override;
    bool processingData() const override { return m_building; }
    unsigned sourceLength() const { return m_source.length(); }
    // Whether the tree could not be built because memory ran out; the memory manager is then
    // in its out-of-memory state and the document is left without the page's content.
    bool ranOutOfMemory() const { return m_ranOutOfMemory; }

private:
    void buildTree(const char* utf8, size_t length);
    void buildFromOutput(const GumboInternalOutput&);
    void buildSyntheticDocument();

    HTMLDocument* m_document;
    String m_source;
    bool m_finished { false };
    bool m_building { false };
    bool m_ranOutOfMemory { false };
};

} // namespace WebCore
