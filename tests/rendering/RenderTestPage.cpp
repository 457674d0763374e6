/*
 * Loads test pages from an in-memory network and hands out their renderers. show() registers the
 * markup under its address, loads it and sizes the view, and resize() updates rendering, so a
 * shown page is already laid out. Later lookups through renderer() update again, so tests can
 * change the DOM and ask at once.
 */
#include "RenderTestPage.h"

#include "engine/dom/Document.h"
#include "engine/dom/Element.h"
#include "engine/page/Frame.h"
#include "engine/page/FrameView.h"
#include "engine/rendering/RenderView.h"
#include "tests/support/GlobalModuleSession.h"

#include <fstream>
#include <sstream>

using namespace WebCore;

namespace RenderTest {

// Fonts are read through the platform layer and cached for the whole program.
static const bool s_session = qvbtest::useGlobalModuleSession();

// A file that cannot be opened yields an empty string, not an error.
std::string fixture(const std::string& name)
{
    std::ifstream in(std::string(QVB_FIXTURES_DIR) + "/render/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void RenderTestPage::serveFixture(const std::string& name, const std::string& mimeType)
{
    network.fixtures["http://render.test/" + name] = { mimeType, fixture(name), "utf-8" };
}

void RenderTestPage::show(const std::string& html, int width, const std::string& url)
{
    network.fixtures[url] = { "text/html", html, "utf-8" };
    loadAndServe(url);
    resize(width);
}

void RenderTestPage::resize(int width, int height)
{
    view()->resize(width, height);
    document()->updateRendering();
}

FrameView* RenderTestPage::view() const { return mainFrame->view(); }

RenderView* RenderTestPage::renderView() const { return document()->renderView(); }

Element* RenderTestPage::byId(const char* id) const { return document()->getElementById(id); }

RenderObject* RenderTestPage::renderer(Node* node) const
{
    // The update comes first because it can create or drop the node's renderer.
    document()->updateRendering();
    return node ? node->renderer() : nullptr;
}

} // namespace RenderTest

namespace RenderTest {

// An unknown id passes null on, giving a null renderer.
RenderObject* RenderTestPage::renderer(const char* id) const { return renderer(byId(id)); }

} // namespace RenderTest
