#pragma once

#include "engine/platform/Clipboard.h"

namespace WebCore {

// The handset keeps no clipboard data: reads find nothing and writes are dropped, except that
// clearing everything or writing a URL reaches the pasteboard.
class ClipboardKrt : public Clipboard {
public:
    static PassRefPtr<ClipboardKrt> create(ClipboardAccessPolicy policy, bool forDragging)
    {
        return adoptRef(new ClipboardKrt(policy, forDragging));
    }

    void clearData(const String& type) override;
    void clearAllData() override;
    String getData(const String& type, bool& success) const override;
    bool setData(const String& type, const String& data) override;
    HashSet<String> types() const override;

    IntPoint dragLocation() const override;
    CachedImage* dragImage() const override;
    void setDragImage(CachedImage*, const IntPoint&) override;
    Node* dragImageElement() override;
    void setDragImageElement(Node*, const IntPoint&) override;
    DragImageRef createDragImage(IntPoint& dragLocation) const override;
    void declareAndWriteDragImage(Element*, const KURL&, const String& title, Frame*) override;
    void writeURL(const KURL&, const String& title, Frame*) override;
    void writeRange(Range*, Frame*) override;
    bool hasData() override;

private:
    ClipboardKrt(ClipboardAccessPolicy policy, bool forDragging)
        : Clipboard(policy, forDragging)
    {
    }
};

} // namespace WebCore
