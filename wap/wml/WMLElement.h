#pragma once

#include "engine/html/HTMLElement.h"

namespace WebCore {

class WMLDocument;

// The WML event kinds of Node::handleWMLEvent.
enum WMLEventKind {
    WMLEnterCardEvent = 0, // flag: 1 forward, 0 backward
    WMLPickEvent = 1,
    WMLTimerEvent = 2,
    WMLTaskEvent = 3, // a task runs: the card is left
    WMLRefreshEvent = 4,
    WMLSoftkeyEvent = 5
};

// The base of the WML structural elements.
class WMLElement : public HTMLElement {
public:
    bool isWMLElement() const override { return true; }
    // Structure, events and tasks are not content: only cards (the current one) are shown.
    bool rendererIsNeeded() const override { return false; }
    // The document as a WML document; null when the element is in another kind of document.
    WMLDocument* wmlDocument() const;
    // An attribute by local name, with variables substituted (no escaping).
    String substitutedAttribute(const char* name) const;

    // Sends a WML event to every child of parent.
    static void dispatchWMLEventToChildren(Node* parent, int kind, bool flag, bool* handled);

protected:
    WMLElement(const QualifiedName& name, Document* document)
        : HTMLElement(name, document)
    {
    }
};

} // namespace WebCore
