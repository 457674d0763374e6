/*
 * Provides the one pasteboard object, whose operations store nothing and read back nothing.
 */
#include "engine/platform/Pasteboard.h"

#include "engine/dom/DocumentFragment.h"
#include "port/platform/qvb/NotImplemented.h"

namespace WebCore {

Pasteboard* Pasteboard::generalPasteboard()
{
    // Made on the first call and shared by later ones; callers must not delete it.
    static Pasteboard* pasteboard = nullptr;
    if (pasteboard)
        return pasteboard;
    // Charged to the process: the pasteboard outlives the control that first asks for it.
    WTF::ProcessWideAllocationScope scope;
    pasteboard = new Pasteboard;
    return pasteboard;
}

void Pasteboard::clear() { notImplemented(); }

void Pasteboard::writeSelection(Range*, bool, Frame*)
{
    // clear() has its own once-flag, so a first call here can log two operations.
    clear();
    notImplemented();
}

void Pasteboard::writeURL(const KURL&, const String&, Frame*) { notImplemented(); }

void Pasteboard::writeImage(Node*, const KURL&, const String&) { notImplemented(); }

bool Pasteboard::canSmartReplace()
{
    notImplemented();
    return false;
}

PassRefPtr<DocumentFragment> Pasteboard::documentFragment(Frame*, Range*, bool, bool& chosePlainText)
{
    notImplemented();
    // Set explicitly so that the caller has a defined value beside the null fragment.
    chosePlainText = false;
    return nullptr;
}

String Pasteboard::plainText(Frame*)
{
    notImplemented();
    return String("");
}

} // namespace WebCore
