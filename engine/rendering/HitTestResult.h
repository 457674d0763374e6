#pragma once

#include "engine/platform/KURL.h"
#include "engine/platform/graphics/IntPoint.h"
#include "engine/wtf/RefPtr.h"

namespace WebCore {

class Element;
class Node;

// What lies under a point of a document's contents: the innermost node, the link around it,
// and the image it shows.
class HitTestResult {
public:
    HitTestResult() = default;
    explicit HitTestResult(const IntPoint& point)
        : m_point(point)
    {
    }

    const IntPoint& point() const { return m_point; }
    // The innermost node (a text node over text).
    Node* innerNode() const { return m_innerNode.get(); }
    // The innermost node that is not shared content; the same node here.
    Node* innerNonSharedNode() const { return m_innerNonSharedNode.get(); }
    // The link element (a or area with href) containing the node.
    Element* URLElement() const { return m_URLElement.get(); }
    bool isOverLink() const { return m_URLElement; }
    KURL absoluteLinkURL() const;
    // The image element under the point (img or input type=image).
    Element* image() const { return m_image.get(); }
    KURL absoluteImageURL() const;

    // Fills the result from the innermost node found at the point.
    void setInnerNode(Node*);

private:
    IntPoint m_point;
    RefPtr<Node> m_innerNode;
    RefPtr<Node> m_innerNonSharedNode;
    RefPtr<Element> m_URLElement;
    RefPtr<Element> m_image;
};

} // namespace WebCore
