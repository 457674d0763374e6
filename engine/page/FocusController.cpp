/*
 * Moves keyboard focus through one document in tree order. The walk starts beside the focused node
 * of the focused frame, or of the page's main frame when none has been set, and stops at the first
 * node that accepts keyboard focus. It does not wrap round: when it runs out, the chrome client is
 * asked to take the focus.
 */
#include "engine/page/FocusController.h"

#include "engine/dom/Document.h"
#include "engine/page/Chrome.h"
#include "engine/page/ChromeClient.h"
#include "engine/page/Frame.h"
#include "engine/page/Page.h"

namespace WebCore {

FocusController::FocusController(Page* page)
    : m_page(page)
{
}

void FocusController::setFocusedFrame(Frame* frame) { m_focusedFrame = frame; }

Frame* FocusController::focusedOrMainFrame() const { return m_focusedFrame ? m_focusedFrame.get() : m_page->mainFrame(); }

bool FocusController::advanceFocus(FocusDirection direction, KeyboardEvent* event)
{
    Frame* frame = focusedOrMainFrame();
    if (!frame || !frame->document())
        return false;
    Document* document = frame->document();
    Node* start = document->focusedNode();
    Node* candidate = nullptr;
    if (direction == FocusDirectionForward) {
        // Without a focused node the walk covers the whole document, from its first child here or
        // from its last descendant when going backward.
        for (Node* n = start ? start->traverseNextNode() : document->firstChild(); n; n = n->traverseNextNode()) {
            if (n->isKeyboardFocusable(event)) {
                candidate = n;
                break;
            }
        }
    } else {
        for (Node* n = start ? start->traversePreviousNode() : document->lastDescendant(); n; n = n->traversePreviousNode()) {
            if (n->isKeyboardFocusable(event)) {
                candidate = n;
                break;
            }
        }
    }
    if (!candidate) {
        ChromeClient* client = m_page->chrome()->client();
        if (client && client->canTakeFocus(direction)) {
            // The document gives up its focused node before the client takes over; if the client
            // declines, the node keeps the focus and the answer is false.
            document->setFocusedNode(nullptr);
            client->takeFocus(direction);
            return true;
        }
        return false;
    }
    return document->setFocusedNode(candidate);
}

} // namespace WebCore
