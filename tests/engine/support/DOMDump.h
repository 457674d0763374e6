#pragma once

#include "engine/wtf/String.h"

#include <string>

namespace WebCore {
class Node;
}

namespace EngineTest {

// The tree below node, one line per node with two spaces of indent per level: elements with
// their attributes in source order, text with white space collapsed (white-space-only text left
// out), comments, processing instructions and the doctype.
std::string dumpTree(WebCore::Node*);
// The deepest element nesting below node.
unsigned treeDepth(WebCore::Node*);
// Reads a fixture file below tests/fixtures/engine.
std::string readFixture(const char* relativePath);

} // namespace EngineTest
