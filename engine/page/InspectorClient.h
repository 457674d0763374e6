/*
 * Lets the owner of a page take part in inspecting it. The notice that the page has ended must be
 * implemented; the other hooks have default bodies, so a client overrides what it supports.
 */
#pragma once

#include "engine/wtf/String.h"

namespace WebCore {

class Node;
class Page;

class InspectorClient {
public:
    virtual void inspectorDestroyed() = 0;

    virtual Page* createPage() { return nullptr; }
    virtual String localizedStringsURL() { return String(""); }
    virtual void showWindow() { }
    virtual void closeWindow() { }
    virtual void attachWindow() { }
    virtual void detachWindow() { }
    virtual void highlight(Node*) { }
    virtual void hideHighlight() { }
    virtual void inspectedURLChanged(const String&) { }

protected:
    // Protected, so code that holds this interface cannot delete the client through it.
    virtual ~InspectorClient() = default;
};

} // namespace WebCore
