/*
 * Implements the page helper of the navigation tests. show() registers the fixtures, loads one and
 * lays it out, and navigate() then builds the navigation object that key(), focusId() and
 * navigation() work on. Requested navigations are read back from the log of the test page rather
 * than from the document.
 */
#include "NavigationPage.h"

#include "engine/dom/Document.h"
#include "engine/dom/Element.h"
#include "engine/html/HTMLNames.h"
#include "engine/page/Frame.h"
#include "engine/page/FrameView.h"
#include "engine/page/Page.h"
#include "engine/page/Settings.h"
#include "navigation/NavigationFactory.h"
#include "tests/support/GlobalModuleSession.h"

#include <dirent.h>
#include <fstream>
#include <sstream>

using namespace WebCore;

namespace navtest {

// Fonts are read through the platform layer and cached for the whole program.
static const bool s_session = qvbtest::useGlobalModuleSession();

// A file that cannot be opened gives an empty string, not an error. Binary mode keeps the bytes as
// they are on disk.
static std::string readFixture(const std::string& name)
{
    std::ifstream in(std::string(QVB_FIXTURES_DIR) + "/navigation/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void NavigationPage::show(const std::string& name, int width, int height)
{
    // Every fixture is registered before the load, so links from one page to another can be
    // served. A missing directory skips the loop and the close.
    DIR* dir = opendir((std::string(QVB_FIXTURES_DIR) + "/navigation").c_str());
    while (dirent* entry = dir ? readdir(dir) : nullptr) {
        std::string file = entry->d_name;
        if (file.size() > 5 && file.compare(file.size() - 5, 5, ".html") == 0)
            network.fixtures["http://nav.test/" + file] = { "text/html", readFixture(file), "utf-8" };
    }
    if (dir)
        closedir(dir);
    loadAndServe("http://nav.test/" + name);
    // The size has to be set before the rendering update, which lays the page out for it.
    view()->resize(width, height);
    document()->updateRendering();
}

CNavigation* NavigationPage::navigate(uint8_t mode)
{
    // The factory and the mode must be in place before create(), which is given only the page. The
    // frame is attached before the object is enabled and activated.
    installNavigationFactory();
    page->settings()->setNavigationMode(mode);
    CNavigation* navigation = CNavigation::create(page);
    navigation->setFrame(mainFrame);
    navigation->makeCurrent();
    navigation->setEnabled(true);
    navigation->activate();
    return navigation;
}

int NavigationPage::key(int code)
{
    // The result of the press is returned; that of the release is dropped.
    int result = navigation()->handleKey(code, false);
    navigation()->handleKey(code, true);
    return result;
}

std::string NavigationPage::focusId()
{
    Node* node = navigation()->focusedNode();
    // A focused node that is not an element, such as text, also gives "".
    if (!node || !node->isElementNode())
        return "";
    return static_cast<Element*>(node)->getAttribute(HTMLNames::idAttr).string().utf8String();
}

FrameView* NavigationPage::view() const { return mainFrame->view(); }

Element* NavigationPage::byId(const char* id) const { return document()->getElementById(id); }

std::string NavigationPage::navigatedTo() const
{
    static const std::string prefix = "main: policy-navigation ";
    // Searched from the end, so the latest request wins over earlier ones, including the load of
    // the page itself.
    for (auto it = log.rbegin(); it != log.rend(); ++it) {
        if (it->compare(0, prefix.size(), prefix) == 0)
            return it->substr(prefix.size());
    }
    return "";
}

CNavigation* NavigationPage::navigation() const { return page->navigation(); }

} // namespace navtest
