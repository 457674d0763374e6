/*
 * Holds one moment of a drag as a record with no setters: the constructor fixes two points and the
 * operation mask, and the inline accessors hand them back. The content queries are const members
 * that the port defines, so a caller can ask what is dragged before it fetches it in some form.
 */
#pragma once

#include "engine/platform/Clipboard.h"
#include "engine/platform/graphics/Color.h"
#include "engine/platform/graphics/IntPoint.h"
#include "engine/wtf/PassRefPtr.h"
#include "engine/wtf/String.h"
#include "engine/wtf/Vector.h"

namespace WebCore {

class Document;
class DocumentFragment;

// Each value but none is a single bit, so they combine: copy and move together are 1 | 16 = 17.
// The result of | is an int and needs a cast back to DragOperation.
enum DragOperation { DragOperationNone = 0,
    DragOperationCopy = 1,
    DragOperationLink = 2,
    DragOperationGeneric = 4,
    DragOperationMove = 16 };

// What is being dragged over a page: positions and allowed operations here, the content from
// the port.
class DragData {
public:
    DragData(const IntPoint& clientPosition, const IntPoint& globalPosition, DragOperation sourceOperationMask)
        : m_clientPosition(clientPosition)
        , m_globalPosition(globalPosition)
        , m_sourceOperationMask(sourceOperationMask)
    {
    }

    const IntPoint& clientPosition() const { return m_clientPosition; }
    const IntPoint& globalPosition() const { return m_globalPosition; }
    // May hold several bits at once, so test it with & rather than ==.
    DragOperation draggingSourceOperationMask() const { return m_sourceOperationMask; }

    PassRefPtr<Clipboard> createClipboard(ClipboardAccessPolicy) const;
    bool containsURL() const;
    bool containsPlainText() const;
    bool containsCompatibleContent() const;
    bool containsColor() const;
    bool containsFiles() const;
    bool canSmartReplace() const;
    // title may be null, the default, when the caller wants only the URL.
    String asURL(String* title = nullptr) const;
    String asPlainText() const;
    void asFilenames(Vector<String>&) const;
    Color asColor() const;
    PassRefPtr<DocumentFragment> asFragment(Document*) const;

private:
    IntPoint m_clientPosition;
    IntPoint m_globalPosition;
    DragOperation m_sourceOperationMask;
};

} // namespace WebCore
