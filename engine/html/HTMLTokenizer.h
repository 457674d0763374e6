#pragma once

#include "engine/dom/Attribute.h"
#include "engine/dom/Tokenizer.h"
#include "engine/loader/CachedResourceClient.h"

#include "engine/wtf/RefPtr.h"
#include "engine/wtf/Vector.h"

#include <gumbo.h>
#include <memory>

namespace WebCore {

class ContainerNode;
class Document;
class DocumentFragment;
class Element;
class HTMLDocument;
class HTMLScriptElement;
class Node;
class HTMLParserArena;

// Builds an HTML document: the text is kept as it arrives and parsed by gumbo when the data
// is complete; the tree builder then turns gumbo's tree into the DOM. Scripts run in document
// order as their elements are built: at a script whose source is still loading the build
// waits and goes on once it has arrived (or failed). Its guards: elements nested deeper than
// maximumNestingDepth are put at that depth; a short of memory stops the build.
class HTMLTokenizer : public Tokenizer, public CachedResourceClient {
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
    bool writeUTF8(WTF::Vector<char>&) override;
    void finish() override;
    bool processingData() const override { return m_building; }
    bool isWaitingForScripts() const override { return m_waitingFor.get(); }
    void loadsCancelled() override;
    // Whether the tree could not be built because memory ran out; the memory manager is then
    // in its out-of-memory state and the document is left without the page's content.
    bool ranOutOfMemory() const { return m_ranOutOfMemory; }

    // Parses `markup` as content of `parent` and inserts it before `before` (null: at the end);
    // scripts in it run. False when nothing was inserted.
    static bool insertMarkup(Document*, ContainerNode* parent, Node* before, const String& markup);

private:
    struct BuildFrame {
        const GumboVector* children;
        unsigned next;
        // Null for the root of the build, which the builder does not hold.
        RefPtr<ContainerNode> parent;
        unsigned listItems { 0 };
    };
    struct PendingScript {
        RefPtr<HTMLScriptElement> script;
        // How many scripts wrote the markup that holds it.
        unsigned writeDepth;
    };

    void notifyFinished(CachedResource*) override;
    void buildTree(const char* utf8, size_t length);
    // Runs scripts and builds until the tree is done or a script's source is awaited.
    void continueBuild();
    void endBuild();
    // Runs the queued scripts in order; false when the first one's source is still loading.
    bool runPendingScripts();
    void waitFor(HTMLScriptElement*);
    // The awaited source has arrived or failed: the build goes on from where it waited.
    void resumeBuild();
    void stopWaiting();
    // Queues a script of this build or of markup a running script wrote.
    void queueScript(HTMLScriptElement*, unsigned writeDepth);
    // The document's own tokenizer while it builds the tree, for builds of written markup.
    HTMLTokenizer* documentBuilder() const;
    // A parse that gave no tree: short of memory, the out-of-memory state is entered.
    void parseFailed(bool outOfMemory);
    void buildChildren();
    ContainerNode* parentOf(const BuildFrame& frame) const { return frame.parent ? frame.parent.get() : m_root; }
    // Parses markup as the content of `context` into `into`; false short of memory.
    bool parseFragment(const String& markup, ContainerNode* context, DocumentFragment* into);
    ContainerNode* splitList(BuildFrame&);
    void attachInlineHandlers(Element*, const Vector<Attribute>&);
    void scriptElementFinished(Element*);
    void runScript(HTMLScriptElement*, unsigned writeDepth = 0);
    void runDeferredScripts();
    void buildSyntheticDocument();
    void takeUTF8Source();

    HTMLDocument* m_document;
    String m_source;
    // What has arrived as UTF-8 while no text came as a String; it goes to the parser as it is.
    Vector<char> m_utf8Source;
    CString m_parseInput;
    bool m_finished { false };
    bool m_building { false };
    bool m_ranOutOfMemory { false };
    double m_buildStart { 0 };
    double m_waitStart { 0 };
    std::unique_ptr<HTMLParserArena> m_arena;
    Vector<BuildFrame> m_stack;
    ContainerNode* m_root { nullptr };
    // Scripts met by the build, in the order they run; m_insertAt is where the scripts of
    // markup written by the running one go, so that they run before those queued after it.
    Vector<PendingScript> m_pendingScripts;
    size_t m_insertAt { 0 };
    unsigned m_runningDepth { 0 };
    RefPtr<HTMLScriptElement> m_waitingFor;
    HTMLTokenizer* m_documentBuilder { nullptr };
    Vector<RefPtr<HTMLScriptElement>> m_deferredScripts;
    static unsigned s_writeDepth;
};

} // namespace WebCore
