#include "engine/dom/DOMImplementation.h"
#include "engine/dom/Document.h"
#include "engine/platform/text/TextResourceDecoder.h"
#include "wap/wml/WMLBrowserContext.h"
#include "wap/wml/WMLDocument.h"
#include "wap/wml/WMLElementFactory.h"
#include "wap/wml/WmlCardElement.h"

#include <cstddef>
#include <cstdint>

using namespace WebCore;

// Variable substitution of the input with every conversion; parts of the input become
// variables, so that references between them (and cycles) come up.
static void substitute(const String& text)
{
    WMLBrowserContext context(nullptr, nullptr);
    Vector<String> words;
    text.split(' ', words);
    for (size_t i = 0; i + 1 < words.size() && i < 16; i += 2)
        context.addVariable(words[i], words[i + 1], WMLBrowserContext::NoConversion);
    context.addVariable("a", "$b");
    context.addVariable("b", "$(a)");
    for (auto conversion : { WMLBrowserContext::Escape, WMLBrowserContext::Unescape, WMLBrowserContext::NoEscape })
        substituteVariables(&context, text, conversion);
}

// A deck: parsed, its cards made by the element factory, the first card entered and each card
// entered in turn both ways.
static void runDeck(const char* bytes, size_t size)
{
    RefPtr<Document> document = DOMImplementation::instance()->createDocument("text/vnd.wap.wml", nullptr);
    WMLDocument* deck = WMLDocument::from(document.get());
    if (!deck)
        return;
    document->setURL(KURL("http://fuzz.test/deck.wml"));
    document->open();
    RefPtr<TextResourceDecoder> decoder = TextResourceDecoder::create("text/vnd.wap.wml");
    document->write(decoder->decode(bytes, size));
    document->write(decoder->flush());
    document->finishParsing();
    document->attach();
    for (Node* node = document.get(); node; node = node->traverseNextNode()) {
        if (!node->isElementNode() || static_cast<Element*>(node)->localName() != "card")
            continue;
        deck->setCurrentCard(static_cast<Element*>(node)->getAttribute(String("id")));
        deck->enterCurrentCard(true);
        deck->enterCurrentCard(false);
        static_cast<Element*>(node)->title();
    }
    deck->rerenderWML();
    deck->activateSoftkey(1);
    document->detach();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    WMLElementFactory::init();
    if (!size)
        return 0;
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    if (data[0] % 2)
        substitute(String::fromUTF8(bytes, size - 1));
    else
        runDeck(bytes, size - 1);
    return 0;
}
