// Matches two request sets against the full EasyList and reports the time per URL: a fixed mix
// of resource and advertising addresses, and the requests of generated page loads.
#include "network/AdBlock/AdBlocker.h"
#include "platform/QVBalService.h"
#include "sim/Platform.h"
#include "tests/adblock/PageLoadRequests.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// Copies the installed EasyList into the simulated platform's folder, times initAdBlocker on it,
// then times isAd_Banner over two request sets. The service table and the copied list are in place
// before initAdBlocker, and exitAdBlocker runs before the table is taken away again. The last
// printed line carries the microseconds per URL of the page loads alone.
static const char* const s_easyList = "/usr/share/mozilla/extensions/{ec8030f7-c20a-464f-9b0e-13a3a9e97384}/"
                                      "uBlock0@raymondhill.net/assets/thirdparties/easylist/easylist.txt";

// Microseconds per request over the set, best of three rounds.
static double measure(const char* name, const std::vector<AdBlockRequest>& requests)
{
    double best = 1e30;
    int blocked = 0;
    for (int round = 0; round < 3; ++round) {
        // Restarted each round, so the printed count is that of one pass and not the sum of three.
        blocked = 0;
        auto start = std::chrono::steady_clock::now();
        for (const AdBlockRequest& request : requests)
            blocked += isAd_Banner(request.url.c_str(), request.type, request.documentDomain.c_str());
        double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        // For example, 500 us over 1000 requests gives 0.5; the lowest of the three rounds stays.
        best = std::min(best, us / (double)requests.size());
    }
    std::printf("%s: urls %zu, blocked %d, %.3f us per url\n", name, requests.size(), blocked, best);
    return best;
}

int main()
{
    // Opened before any platform exists, so a missing list ends the run with 1 and nothing to
    // undo.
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
    // The temporary stream closes at the end of this statement, so the whole list is on disk
    // before initAdBlocker runs.
    std::ofstream(platform.root() + "/User/Br/EasyList.ini", std::ios::binary) << in.rdbuf();

    auto loadStart = std::chrono::steady_clock::now();
    initAdBlocker();
    double loadMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - loadStart).count();
    const AdBlockMatcher& black = AdBlocker::instance()->blackList();
    std::printf("rules: %zu blocking (%zu without shortcut, %zu tried for every url), %zu exceptions; list load %.1f ms\n",
        black.ruleCount(), black.rulesWithoutShortcut(), black.rulesTriedForEveryUrl(),
        AdBlocker::instance()->whiteList().ruleCount(), loadMs);

    measure("fixed mix", fixedMixRequests());
    double pageLoads = measure("page loads", pageLoadRequests());
    exitAdBlocker();
    QVBalSetServiceTable(nullptr, 0);
    std::printf("ratio adblock_us_per_url %.3f\n", pageLoads);
    return 0;
}
