#pragma once

namespace WebCore {

class Node;

// Told before a node leaves the tree, so that whoever points at it can let go.
class NodeObserver {
public:
    virtual void nodeWillBeRemoved(Node*) = 0;

protected:
    ~NodeObserver() = default;
};

} // namespace WebCore
