/*
 * Supplies the general clipboard and the bodies of its operations. Clearing everything and writing
 * a URL are passed on to the general pasteboard, so their effect does not belong to one clipboard
 * object. The other operations call notImplemented() and, where they answer something, give an
 * empty, null or false result.
 */
#include "port/platform/qvb/ClipboardKrt.h"

#include "engine/platform/Pasteboard.h"
#include "port/platform/qvb/NotImplemented.h"

namespace WebCore {

PassRefPtr<Clipboard> newGeneralClipboard(ClipboardAccessPolicy policy)
{
    // The false marks the clipboard as not made for dragging.
    return ClipboardKrt::create(policy, false);
}

void ClipboardKrt::clearData(const String&) { notImplemented(); }

void ClipboardKrt::clearAllData() { Pasteboard::generalPasteboard()->clear(); }

String ClipboardKrt::getData(const String&, bool& success) const
{
    notImplemented();
    // Callers must look at this flag, since the empty string alone does not say that the read
    // failed.
    success = false;
    return String("");
}

bool ClipboardKrt::setData(const String&, const String&)
{
    notImplemented();
    return false;
}

HashSet<String> ClipboardKrt::types() const
{
    notImplemented();
    return HashSet<String>();
}

IntPoint ClipboardKrt::dragLocation() const
{
    notImplemented();
    return IntPoint();
}

CachedImage* ClipboardKrt::dragImage() const
{
    notImplemented();
    return nullptr;
}

void ClipboardKrt::setDragImage(CachedImage*, const IntPoint&) { notImplemented(); }

Node* ClipboardKrt::dragImageElement()
{
    notImplemented();
    return nullptr;
}

void ClipboardKrt::setDragImageElement(Node*, const IntPoint&) { notImplemented(); }

DragImageRef ClipboardKrt::createDragImage(IntPoint&) const
{
    notImplemented();
    return nullptr;
}

void ClipboardKrt::declareAndWriteDragImage(Element*, const KURL&, const String&, Frame*) { notImplemented(); }

void ClipboardKrt::writeURL(const KURL& url, const String& title, Frame* frame)
{
    Pasteboard::generalPasteboard()->writeURL(url, title, frame);
}

void ClipboardKrt::writeRange(Range*, Frame*) { notImplemented(); }

bool ClipboardKrt::hasData()
{
    notImplemented();
    return false;
}

} // namespace WebCore
