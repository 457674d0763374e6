/*
 * Turns a DOM tree into indented text, measures its depth and loads fixture files for the parser
 * tests. dumpTree() and treeDepth() walk the nodes below a root in document order and find each
 * node's depth by climbing its parents. There are no end tags in the output: nesting shows in the
 * indentation alone.
 */
#include "tests/engine/support/DOMDump.h"

#include "engine/dom/DocumentType.h"
#include "engine/dom/Element.h"
#include "engine/dom/ProcessingInstruction.h"

#include <fstream>
#include <sstream>

using namespace WebCore;

namespace EngineTest {

static void dumpNode(Node* node, unsigned depth, std::string& out)
{
    std::string indent(depth * 2, ' ');
    switch (node->nodeType()) {
    case Node::ELEMENT_NODE: {
        Element* element = static_cast<Element*>(node);
        out += indent + "<" + element->localName().string().utf8String();
        for (unsigned i = 0; i < element->attributeCount(); ++i) {
            const Attribute* attribute = element->attributes()->attributeItem(i);
            out += " " + attribute->name().toString().utf8String() + "=\"" + attribute->value().string().utf8String() + "\"";
        }
        out += ">\n";
        break;
    }
    case Node::TEXT_NODE:
    case Node::CDATA_SECTION_NODE: {
        // White space is collapsed and blank text is left out, so trees that differ only in that
        // dump the same. Comments below are printed exactly.
        String text = node->nodeValue().simplifyWhiteSpace();
        if (!text.isEmpty())
            out += indent + "\"" + text.utf8String() + "\"\n";
        break;
    }
    case Node::COMMENT_NODE:
        out += indent + "<!--" + node->nodeValue().utf8String() + "-->\n";
        break;
    case Node::PROCESSING_INSTRUCTION_NODE:
        out += indent + "<?" + node->nodeName().utf8String() + " " + node->nodeValue().utf8String() + "?>\n";
        break;
    case Node::DOCUMENT_TYPE_NODE: {
        DocumentType* type = static_cast<DocumentType*>(node);
        // The system identifier is not printed, so a dump cannot show a difference there.
        out += indent + "<!DOCTYPE " + type->name().utf8String() + " \"" + type->publicId().utf8String() + "\">\n";
        break;
    }
    default:
        break;
    }
}

std::string dumpTree(Node* root)
{
    std::string out;
    for (Node* n = root->firstChild(); n; n = n->traverseNextNode(root)) {
        unsigned depth = 0;
        // The root is neither printed nor counted: its children have depth 0, their children 1.
        for (Node* p = n->parentNode(); p && p != root; p = p->parentNode())
            ++depth;
        dumpNode(n, depth, out);
    }
    return out;
}

unsigned treeDepth(Node* root)
{
    unsigned deepest = 0;
    for (Node* n = root->firstChild(); n; n = n->traverseNextNode(root)) {
        unsigned depth = 0;
        // Counting starts at the node itself, so a child of the root has depth 1 and an empty tree
        // gives 0.
        for (Node* p = n; p && p != root; p = p->parentNode())
            ++depth;
        deepest = std::max(deepest, depth);
    }
    return deepest;
}

std::string readFixture(const char* relativePath)
{
    // Binary mode keeps line ends and binary decks byte for byte. A file that cannot be opened
    // gives an empty string without an error.
    std::ifstream file(std::string(QVB_ENGINE_FIXTURES) + "/" + relativePath, std::ios::binary);
    std::ostringstream contents;
    contents << file.rdbuf();
    return contents.str();
}

} // namespace EngineTest
