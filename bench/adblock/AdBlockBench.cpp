// Matches 10,000 URLs against the full EasyList and reports the time per URL.
#include "network/AdBlock/AdBlocker.h"
#include "platform/QVBalService.h"
#include "sim/Platform.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

static const char* const s_easyList = "/usr/share/mozilla/extensions/{ec8030f7-c20a-464f-9b0e-13a3a9e97384}/"
                                      "uBlock0@raymondhill.net/assets/thirdparties/easylist/easylist.txt";

int main()
{
    std::ifstream in(s_easyList, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "EasyList is not installed (package webext-ublock-origin-firefox)\n");
        return 1;
    }
    krtsim::PlatformSettings settings;
    settings.traceEnabled = false;
    krtsim::Platform platform(settings);
    QVBalSetServiceTable(platform.table(), 1);
    std::filesystem::create_directories(platform.root() + "/User/Br");
    std::ofstream(platform.root() + "/User/Br/EasyList.ini", std::ios::binary) << in.rdbuf();

    auto loadStart = std::chrono::steady_clock::now();
    initAdBlocker();
    double loadMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - loadStart).count();

    // A mix of ordinary page resources and advertising addresses, in the shapes real pages use.
    const char* const hosts[] = { "www.example.com", "cdn.news-site.org", "static.shop.net", "pagead2.googlesyndication.com",
        "ads.doubleclick.net", "img.photos.io", "api.weather.gov", "tracker.metrics.biz" };
    const char* const paths[] = { "/index.html", "/images/logo%d.png", "/js/app.%d.min.js", "/pagead/show_ads.js",
        "/banner/%d/ad.gif", "/css/site%d.css", "/api/v1/items?id=%d", "/sponsor/pixel.gif?u=%d" };
    const char* const types[] = { "DOCUMENT", "IMAGE", "SCRIPT", "SCRIPT", "IMAGE", "STYLESHEET", "XMLHTTPREQUEST", "IMAGE" };
    std::vector<std::string> urls;
    std::vector<const char*> urlTypes;
    for (int i = 0; i < 10000; ++i) {
        char path[128];
        std::snprintf(path, sizeof(path), paths[(i / 8) % 8], i);
        urls.push_back(std::string("http://") + hosts[i % 8] + path);
        urlTypes.push_back(types[(i / 8) % 8]);
    }
    int blocked = 0;
    auto start = std::chrono::steady_clock::now();
    for (size_t i = 0; i < urls.size(); ++i)
        blocked += isAd_Banner(urls[i].c_str(), urlTypes[i], "news-site.org");
    double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    std::printf("rules: %zu blocking (%zu without shortcut), %zu exceptions; list load %.1f ms\n",
        AdBlocker::instance()->blackList().ruleCount(), AdBlocker::instance()->blackList().rulesWithoutShortcut(),
        AdBlocker::instance()->whiteList().ruleCount(), loadMs);
    std::printf("urls: %zu, blocked: %d, total %.1f ms\n", urls.size(), blocked, us / 1000);
    exitAdBlocker();
    QVBalSetServiceTable(nullptr, 0);
    std::printf("ratio adblock_us_per_url %.3f\n", us / (double)urls.size());
    return 0;
}
