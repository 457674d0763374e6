// Interpreter speed: runs the loop-heavy function of bench.wmlsc (compiled by wmlsc) several
// times and prints the instructions executed per second.
#include "platform/QVBalService.h"
#include "sim/Platform.h"
#include "wap/wmlsec/WmlsController.h"
#include "wap/wmlsip/QvbWmlsInterpret.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    // The optional first argument sets the loop count; std::stol throws when it is not a number.
    long iterations = argc > 1 ? std::stol(argv[1]) : 2000000;
    std::ifstream in(std::string(QVB_FIXTURES_DIR) + "/wmls/bench.wmlsc", std::ios::binary);
    // The extra parentheses stop this from being parsed as a function declaration. A file that
    // cannot be opened yields an empty vector, which the next check catches.
    std::vector<unsigned char> unit((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (unit.empty()) {
        std::fprintf(stderr, "bench.wmlsc not found\n");
        return 1;
    }
    krtsim::PlatformSettings settings;
    settings.traceEnabled = false;
    // The service table installed below comes from this object, which stays in scope for the rest
    // of main.
    krtsim::Platform platform(settings);
    QVBalSetServiceTable(platform.table(), 7);
    WMLSE_CALLBACKS callbacks {};
    WMLSEC* context = nullptr;
    if (WMLSE_Init(&callbacks, &context))
        return 1;
    WMLSE_LIMITS limits {};
    limits.maxInstructions = 4000000000u;
    WMLSE_SetLimits(context, &limits);
    // With the default count this is "loop(2000000)". The request keeps pointers into call and
    // unit, so neither may change or go away before the last run.
    std::string call = "loop(" + std::to_string(iterations) + ")";
    WMLSE_REQUEST request {};
    request.pData = unit.data();
    request.nLength = int32_t(unit.size());
    request.pszText = call.c_str();
    request.pszBaseUrl = "http://localhost/bench.wmlsc";

    const int runs = 5;
    double best = 0;
    uint64_t perRun = 0;
    for (int i = 0; i < runs; ++i) {
        // The engine's counter keeps growing over the runs, so each run's share is the difference:
        // 300 before and 500 after means 200 executed.
        uint64_t before = context->pEngine->instructionsExecuted;
        auto start = std::chrono::steady_clock::now();
        int result = WMLSE_Run(context, &request);
        // The clock stops before the counter and the result are looked at, so only WMLSE_Run is
        // timed.
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        perRun = context->pEngine->instructionsExecuted - before;
        if (result != WMLSE_OK) {
            std::fprintf(stderr, "run failed: %d (error %u)\n", result, WMLSE_GetLastError(context));
            return 1;
        }
        // The highest rate is kept, as other load on the machine can only slow a run: 50 million
        // instructions in 0.5 s give 100 million a second.
        double rate = perRun / seconds;
        if (rate > best)
            best = rate;
        std::printf("run %d: %llu instructions in %.3f s\n", i + 1, (unsigned long long)perRun, seconds);
    }
    std::printf("instructions per second %.0f\n", best);
    WMLSE_Exit(context);
    return 0;
}
