#pragma once

namespace WebCore {

class Node;

// A marked range of one text node (a found text match).
struct DocumentMarker {
    enum MarkerType { Spelling = 1,
        Grammar = 2,
        TextMatch = 4,
        AllMarkers = 7 };
    MarkerType type;
    Node* node;
    unsigned startOffset;
    unsigned endOffset;
};

} // namespace WebCore
