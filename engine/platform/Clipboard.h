#pragma once

#include "engine/platform/DragImage.h"
#include "engine/platform/graphics/IntPoint.h"
#include "engine/wtf/HashSet.h"
#include "engine/wtf/PassRefPtr.h"
#include "engine/wtf/RefCounted.h"
#include "engine/wtf/String.h"

namespace WebCore {

class CachedImage;
class Element;
class Frame;
class KURL;
class Node;
class Range;

enum ClipboardAccessPolicy { ClipboardNumb,
    ClipboardImageWritable,
    ClipboardWritable,
    ClipboardTypesReadable,
    ClipboardReadable };

// The data of a copy, cut, paste or drag event as scripts see it; the port supplies the kind.
class Clipboard : public RefCounted<Clipboard> {
public:
    virtual ~Clipboard() = default;

    ClipboardAccessPolicy policy() const { return m_policy; }
    bool isForDragging() const { return m_forDragging; }

    virtual void clearData(const String& type) = 0;
    virtual void clearAllData() = 0;
    virtual String getData(const String& type, bool& success) const = 0;
    virtual bool setData(const String& type, const String& data) = 0;
    virtual HashSet<String> types() const = 0;

    virtual IntPoint dragLocation() const = 0;
    virtual CachedImage* dragImage() const = 0;
    virtual void setDragImage(CachedImage*, const IntPoint&) = 0;
    virtual Node* dragImageElement() = 0;
    virtual void setDragImageElement(Node*, const IntPoint&) = 0;
    virtual DragImageRef createDragImage(IntPoint& dragLocation) const = 0;
    virtual void declareAndWriteDragImage(Element*, const KURL&, const String& title, Frame*) = 0;
    virtual void writeURL(const KURL&, const String& title, Frame*) = 0;
    virtual void writeRange(Range*, Frame*) = 0;
    virtual bool hasData() = 0;

protected:
    Clipboard(ClipboardAccessPolicy policy, bool forDragging)
        : m_policy(policy)
        , m_forDragging(forDragging)
    {
    }

private:
    ClipboardAccessPolicy m_policy;
    bool m_forDragging;
};

// The clipboard of a copy, cut or paste event, with the given access (implemented by the port).
PassRefPtr<Clipboard> newGeneralClipboard(ClipboardAccessPolicy);

} // namespace WebCore
