#pragma once

struct duk_hthread;
typedef struct duk_hthread duk_context;

namespace WebCore {

class Event;
class Node;
class ScriptController;

// Puts the window (the global object), its document and the node prototype into a fresh
// script heap; false when the heap ran short while doing so.
bool installWindowObjects(duk_context*, ScriptController*);
// Pushes the script object of a node (null pushes null); the object keeps the node alive.
void pushNode(duk_context*, Node*);
// Pushes the script object of an event being dispatched.
void pushEvent(duk_context*, Event*);

} // namespace WebCore
