#pragma once

#include "engine/wtf/FastMalloc.h"
#include "engine/wtf/PassRefPtr.h"
#include "engine/wtf/String.h"

namespace WebCore {

class DocumentFragment;
class Frame;
class KURL;
class Node;
class Range;

// The system pasteboard behind copy and paste (implemented by the port).
class Pasteboard {
    WTF_MAKE_FAST_ALLOCATED;

public:
    // The single pasteboard, made on first use.
    static Pasteboard* generalPasteboard();

    void clear();
    void writeSelection(Range*, bool canSmartCopyOrDelete, Frame*);
    void writeURL(const KURL&, const String& title, Frame*);
    void writeImage(Node*, const KURL&, const String& title);
    bool canSmartReplace();
    PassRefPtr<DocumentFragment> documentFragment(Frame*, Range*, bool allowPlainText, bool& chosePlainText);
    String plainText(Frame*);

private:
    Pasteboard() = default;
};

} // namespace WebCore
