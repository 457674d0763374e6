// A fixture page of tests/fixtures/navigation shown in a 240 x 320 view, with the page's
// navigation object built for a mode and made current.
#pragma once

#include "engine/page/CNavigation.h"
#include "tests/engine/support/TestLoader.h"

#include <string>

namespace WebCore {
class Element;
class FrameView;
} // namespace WebCore

namespace navtest {

class NavigationPage : public EngineTest::TestPage {
public:
    // Serves every fixture under http://nav.test/, loads name and lays it out.
    void show(const std::string& name, int width = 240, int height = 320);
    // Builds, attaches, enables and activates the navigation object of mode.
    WebCore::CNavigation* navigate(uint8_t mode);
    // Presses and releases a key.
    int key(int code);
    // The id of the navigation's focused element ("" for none).
    std::string focusId();
    WebCore::FrameView* view() const;
    WebCore::Element* byId(const char*) const;
    // The URL of the last navigation the page asked for ("" for none).
    std::string navigatedTo() const;
    WebCore::CNavigation* navigation() const;
};

} // namespace navtest
