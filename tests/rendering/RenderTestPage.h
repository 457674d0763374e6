// A page of the test network shown in a frame view of a given width, for render-step tests.
#pragma once

#include "tests/engine/support/TestLoader.h"

#include <string>

namespace WebCore {
class Document;
class Element;
class FrameView;
class Node;
class RenderObject;
class RenderView;
} // namespace WebCore

namespace RenderTest {

// The text of a file under tests/fixtures/render.
std::string fixture(const std::string& name);

class RenderTestPage : public EngineTest::TestPage {
public:
    // Serves html at url, loads it and lays it out at width.
    void show(const std::string& html, int width = 240, const std::string& url = "http://render.test/index.html");
    // Serves a fixture file under its own name next to the page.
    void serveFixture(const std::string& name, const std::string& mimeType = "text/html");
    void resize(int width, int height = 320);

    WebCore::Document* document() const { return TestPage::document(); }
    WebCore::FrameView* view() const;
    WebCore::RenderView* renderView() const;
    WebCore::Element* byId(const char*) const;
    // The element's renderer, with the render step brought up to date first.
    WebCore::RenderObject* renderer(WebCore::Node*) const;
    WebCore::RenderObject* renderer(const char* id) const;
};

} // namespace RenderTest
