#pragma once

#include "engine/dom/Attribute.h"
#include "engine/dom/Tokenizer.h"

#include "engine/wtf/RefPtr.h"
#include "engine/wtf/Vector.h"

#include <gumbo.h>

namespace WebCore {

class ContainerNode;
class Document;
class DocumentFragment;
class Element;
class HTMLDocument;
class HTMLScriptElement;
class Node;

// Builds an HTML document: the text is kept as it arrives and parsed by gumbo when the data
// is complete; the tree builder then turns gumbo's tree into the DOM. Its guards: elements
// nested deeper than maximumNestingDepth are put at that depth; a short of memory stops the
// build.
class HTMLTokenizer : public Tokenizer {
public:
    static constexpr unsigned maximumNestingDepth = 1000;
    // Scripts that would start later than this after the build began run once it is done.
    static constexpr double scriptDeferralSeconds = 8.0;
    static constexpr unsigned maximumWriteDepth = 20;
    // A list with more items goes on in a new list.
    static constexpr unsigned maximumListItems = 100;

    explicit HTMLTokenizer(HTMLDocument*);
    ~HTMLTokenizer() override;

    bool write(const String&, bool appendData) override;
    void finish() override;
    bool processingData() const override { return m_building; }
    unsigned sourceLength() const { return m_source.length(); }
    // Whether the tree could not be built because memory ran out; the memory manager is then
    // in its out-of-memory state and the document is left without the page's content.
    bool ranOutOfMemory() const { return m_ranOutOfMemory; }

    // Parses `markup` as content of `parent` and inserts it before `before` (null: at the end);
    // scripts in it run. False when nothing was inserted.
    static bool insertMarkup(Document*, ContainerNode* parent, Node* before, const String& markup);

private:
    void buildTree(const char* utf8, size_t length);
    // A parse that gave no tree: short of memory, the out-of-memory state is entered.
    void parseFailed(bool outOfMemory);
    void buildChildren(const GumboVector& children, ContainerNode* root);
    // Parses markup as the content of `context` into `into`; false short of memory.
    bool parseFragment(const String& markup, ContainerNode* context, DocumentFragment* into);
    ContainerNode* splitList(RefPtr<ContainerNode>& current, unsigned& items);
    void attachInlineHandlers(Element*, const Vector<Attribute>&);
    void scriptElementFinished(Element*);
    void runScript(HTMLScriptElement*);
    void runDeferredScripts();
    void buildSyntheticDocument();

    HTMLDocument* m_document;
    String m_source;
    bool m_finished { false };
    bool m_building { false };
    bool m_ranOutOfMemory { false };
    double m_buildStart { 0 };
    Vector<RefPtr<HTMLScriptElement>> m_deferredScripts;
    static unsigned s_writeDepth;
};

} // namespace WebCore
