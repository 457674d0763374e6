#pragma once

#include "engine/dom/DOMImplementation.h"
#include "engine/dom/Document.h"
#include "engine/platform/text/TextResourceDecoder.h"

#include <cstddef>
#include <cstdint>

// Builds a document of the MIME type from fuzz input, fed in pieces whose size the first byte
// picks, and walks the result.
inline void parseFuzzDocument(const char* mimeType, const uint8_t* data, size_t size)
{
    using namespace WebCore;
    if (!size)
        return;
    size_t piece = 1 + data[0] % 64;
    ++data;
    --size;
    RefPtr<Document> document = DOMImplementation::instance()->createDocument(mimeType, nullptr);
    document->setURL(KURL("http://fuzz.test/doc"));
    document->open();
    bool binary = String(mimeType) == "application/vnd.wap.wmlc";
    RefPtr<TextResourceDecoder> decoder = TextResourceDecoder::create(mimeType);
    for (size_t i = 0; i < size; i += piece) {
        size_t n = size - i < piece ? size - i : piece;
        const char* bytes = reinterpret_cast<const char*>(data + i);
        if (binary)
            document->writeRawData(bytes, n);
        else
            document->write(decoder->decode(bytes, n));
    }
    if (!binary)
        document->write(decoder->flush());
    document->finishParsing();
    unsigned nodes = 0;
    for (Node* n = document.get(); n; n = n->traverseNextNode())
        nodes += n->nodeName().length() > 0;
    (void)nodes;
    document->title();
    document->markAllMatchesForText("a", false, 100);
}
