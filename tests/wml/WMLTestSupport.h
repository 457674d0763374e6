// What the deck tests share: fixture decks, running a task as its softkey does, and the card
// shown as render-tree text.
#pragma once

#include "engine/dom/Document.h"
#include "engine/dom/Element.h"
#include "engine/page/Frame.h"
#include "engine/page/FrameView.h"
#include "engine/rendering/RenderView.h"
#include "tests/engine/support/TestLoader.h"
#include "wap/wml/WMLElement.h"

#include <fstream>
#include <sstream>
#include <string>

namespace WMLTest {

inline std::string text(const WebCore::String& s) { return s.utf8().toStdString(); }

// The bytes of a file of tests/fixtures/wml.
inline std::string readFixture(const std::string& name)
{
    std::ifstream in(std::string(QVB_WML_FIXTURES) + "/" + name, std::ios::binary);
    std::stringstream data;
    data << in.rdbuf();
    return data.str();
}

// Sends the element with id the event a softkey sends its do element; false when there is none.
inline bool runTask(WebCore::Document* document, const char* id)
{
    WebCore::Element* element = document ? document->getElementById(id) : nullptr;
    if (!element)
        return false;
    bool handled = false;
    element->handleWMLEvent(WebCore::WMLSoftkeyEvent, true, &handled);
    return true;
}

// The page laid out on a 240x320 screen, as render-tree text.
inline std::string renderTree(EngineTest::TestPage& page)
{
    page.mainFrame->view()->resize(240, 320);
    page.document()->updateRendering();
    WebCore::RenderView* view = page.document()->renderView();
    return view ? text(view->treeAsText()) : std::string();
}

} // namespace WMLTest
