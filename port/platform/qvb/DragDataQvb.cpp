/*
 * Answers queries about a drag as if it held no data: the yes-or-no questions give false, objects
 * come back null and text comes back empty. Each function first reports its call through
 * notImplemented().
 */
#include "engine/platform/DragData.h"

#include "engine/dom/DocumentFragment.h"
#include "port/platform/qvb/NotImplemented.h"

namespace WebCore {

// The handset has no drag and drop: a drag carries nothing.

PassRefPtr<Clipboard> DragData::createClipboard(ClipboardAccessPolicy) const
{
    notImplemented();
    return nullptr;
}

bool DragData::containsURL() const
{
    notImplemented();
    return false;
}

bool DragData::containsPlainText() const
{
    notImplemented();
    return false;
}

bool DragData::containsCompatibleContent() const
{
    notImplemented();
    return false;
}

bool DragData::containsColor() const
{
    notImplemented();
    return false;
}

bool DragData::containsFiles() const
{
    notImplemented();
    return false;
}

bool DragData::canSmartReplace() const
{
    notImplemented();
    return false;
}

// The String out-parameter is not written, so a caller must give it a value beforehand.
String DragData::asURL(String*) const
{
    notImplemented();
    return String("");
}

String DragData::asPlainText() const
{
    notImplemented();
    return String("");
}

// The vector is neither cleared nor filled: names already in it stay.
void DragData::asFilenames(Vector<String>&) const { notImplemented(); }

// containsColor() is what says there is no colour; this value is just a default.
Color DragData::asColor() const
{
    notImplemented();
    return Color();
}

PassRefPtr<DocumentFragment> DragData::asFragment(Document*) const
{
    notImplemented();
    return nullptr;
}

} // namespace WebCore
