#pragma once

#include "engine/dom/Node.h"

namespace WebCore {

// A node with children.
class ContainerNode : public Node {
public:
    ~ContainerNode() override;

    Node* firstChild() const override { return m_firstChild; }
    Node* lastChild() const override { return m_lastChild; }
    bool isContainerNode() const override { return true; }

    bool insertBefore(PassRefPtr<Node> newChild, Node* refChild, ExceptionCode&) override;
    bool replaceChild(PassRefPtr<Node> newChild, Node* oldChild, ExceptionCode&) override;
    bool removeChild(Node* oldChild, ExceptionCode&) override;
    bool appendChild(PassRefPtr<Node> newChild, ExceptionCode&) override;
    bool appendChild(PassRefPtr<Node> newChild)
    {
        ExceptionCode ec = 0;
        return appendChild(newChild, ec);
    }
    // The parser's append: no checks beyond the structural ones, no mutation events.
    void parserAppendChild(PassRefPtr<Node>);
    void removeChildren();
    void cloneChildNodes(ContainerNode* clone);

    void insertedIntoDocument() override;
    void removedFromDocument() override;

protected:
    explicit ContainerNode(Document* document)
        : Node(document)
    {
    }
    // Drops every child without events; the ones nobody else holds are deleted.
    void releaseChildren();

private:
    bool checkAddChild(Node* newChild, ExceptionCode&);
    void linkBefore(Node* child, Node* next);
    void unlink(Node* child);

    Node* m_firstChild { nullptr };
    Node* m_lastChild { nullptr };
};

} // namespace WebCore
