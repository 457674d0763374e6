#pragma once

#include "engine/platform/plugins/npapi.h"

namespace WebCore {

class Frame;
class Node;

// The script objects a plug-in reaches the page's scripts through: page values wrapped as
// plug-in objects, and the browser functions that read, write, call and evaluate with them.
namespace NPRuntime {

    // The window object of the frame's scripts, retained for the caller; null without scripts.
    NPObject* windowObject(Frame*);
    // The script object of a node of the frame's document, retained; null without scripts.
    NPObject* nodeObject(Frame*, Node*);
    // Fills the script-object functions of the browser table.
    void fillBrowserFuncs(NPNetscapeFuncs&);

} // namespace NPRuntime

} // namespace WebCore
