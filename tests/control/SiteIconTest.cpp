// Site icons of pages: fetched once from the page's link or the site's "/favicon.ico", kept in
// the icon store and found again after the engine restarts.
#include "tests/control/support/ControlFixture.h"

#include "tests/support/PlatformFiles.h"

#include "port/loader/icon/IconStorageKrt.h"

#include <string>

using namespace WebControl;

namespace controltest {

class SiteIconTest : public ControlTest {
protected:
    std::string iconPath(IControl* control)
    {
        IPageInfo* info = nullptr;
        if (control->getPageInfo(&info) != WEBCONTROL_OK)
            return "<no info>";
        char buffer[256] = "";
        int32_t result = info->getIconFilePath(buffer, sizeof buffer);
        info->release();
        return result == WEBCONTROL_OK ? buffer : "";
    }
    static std::string readFile(const std::string& path) { return qvbtest::readPlatformFile(path); }
    int requestsFor(const std::string& url)
    {
        int count = 0;
        for (auto& request : m_network->requests)
            count += request.url().string().utf8String() == url;
        return count;
    }
    bool loadAndWaitForIcon(IControl* control, const std::string& url)
    {
        if (!loadAndWait(control, host, url))
            return false;
        return runUntil([&] { return !iconPath(control).empty(); });
    }

    qvbtest::RecordingListener host;
};

TEST_F(SiteIconTest, LinkedAndSiteIconsAreFetchedStoredAndKeptAcrossARestart)
{
    page("http://a.test/page.html", "<html><head><link rel='icon' href='/img/a.ico'></head><body>a</body></html>");
    page("http://a.test/img/a.ico", "ICON-A", "image/x-icon");
    page("http://b.test:8080/page.html", "<html><body>b</body></html>");
    page("http://b.test:8080/favicon.ico", "ICON-B", "image/x-icon");
    page("http://c.test/page.html", "<html><body>c</body></html>");

    IControl* control = create();
    ASSERT_NE(control, nullptr);
    control->setControlListener(&host);
    ASSERT_TRUE(loadAndWaitForIcon(control, "http://a.test/page.html"));
    std::string a = iconPath(control);
    EXPECT_EQ("ICON-A", readFile(a));
    // The host hears once that the page's icon has its file.
    ASSERT_TRUE(runUntil([&] { return !host.linesOf("notify 9").empty(); }));
    EXPECT_EQ(1u, host.linesOf("notify 9").size());
    ASSERT_TRUE(loadAndWaitForIcon(control, "http://b.test:8080/page.html"));
    std::string b = iconPath(control);
    EXPECT_NE(a, b);
    EXPECT_EQ("ICON-B", readFile(b));
    ASSERT_TRUE(runUntil([&] { return host.linesOf("notify 9").size() == 2; })) << "each page tells its own icon";
    // A site without an icon gets the shared default one.
    ASSERT_TRUE(loadAndWaitForIcon(control, "http://c.test/page.html"));
    EXPECT_EQ(WebCore::IconStorageKrt::defaultIconFile, iconPath(control));
    EXPECT_EQ(1, requestsFor("http://c.test/favicon.ico"));
    // The history lists each page's icon file: the linked one, the site root's, the default.
    IFeatures* features = control->getFeatures();
    char path[256];
    const struct {
        int32_t index;
        int32_t size;
        int32_t result;
        std::string path;
    } entries[] = {
        { 0, sizeof path, 1, a },
        { 1, sizeof path, 1, b },
        { 2, sizeof path, 1, WebCore::IconStorageKrt::defaultIconFile },
        { 1, 6, 1, b.substr(0, 5) },
        { 3, sizeof path, 0, "" },
    };
    for (const auto& entry : entries) {
        SCOPED_TRACE(entry.index);
        path[0] = '\0';
        EXPECT_EQ(entry.result, features->getFaviconPath(entry.index, path, entry.size));
        EXPECT_EQ(entry.path, path);
    }
    // The request log lives in the control's instance.
    m_network->requests.clear();
    destroy(control);

    // A new engine start reads the map back: the fresh icon is used without a new fetch.
    control = create();
    control->setControlListener(&host);
    ASSERT_TRUE(loadAndWait(control, host, "http://a.test/page.html"));
    EXPECT_EQ(a, iconPath(control));
    EXPECT_EQ(0, requestsFor("http://a.test/img/a.ico"));
    // A reload fetches it again.
    control->reload();
    ASSERT_TRUE(runUntil([&] { return requestsFor("http://a.test/img/a.ico") == 1; }));
}

} // namespace controltest
