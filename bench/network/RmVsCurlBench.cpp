// Fetches 1,000 small and 10 large responses from the loopback server through the request
// manager and through the curl command-line tool (five transfers at a time each, as the request
// manager runs five transactions), and prints the time of each.
#include "network/RequestMgr/QVBRmInternal.h"
#include "tests/support/RmTestEnv.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

using rmtest::Env;

namespace {

const int kSmallCount = 1000;
const int kLargeCount = 10;
const int kRounds = 3;
const char* kSmallPath = "/text?size=2000";
const char* kLargePath = "/text?size=1000000";

double nowMs()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Queues every URL (never more than the queue takes at once) and runs until all are done.
// Returns the milliseconds taken, or -1 when a response was wrong.
double runRequestManager(Env& env, const std::string& path, int count, size_t expectedLength)
{
    double start = nowMs();
    std::vector<int32_t> ids;
    int queued = 0;
    for (;;) {
        while (queued < count && gQVBRm.queuedCount < 150) {
            ids.push_back(env.request(Env::url(path)));
            ++queued;
        }
        if (queued >= count) {
            env.runUntil([&] { return env.idle(); }, 600000);
            break;
        }
        env.runUntil([&] { return gQVBRm.queuedCount < 100; }, 600000);
    }
    double elapsed = nowMs() - start;
    for (int32_t id : ids) {
        const rmtest::Received& r = env.received(id);
        if (r.status != 200 || r.body.size() != expectedLength)
            return -1;
    }
    return elapsed;
}

// Runs curl once over every URL, five transfers at a time; milliseconds, or -1 on failure.
double runCurl(const std::string& path, int count)
{
    char config[] = "/tmp/qvb-bench-curl-XXXXXX";
    int fd = mkstemp(config);
    if (fd < 0)
        return -1;
    close(fd);
    {
        std::ofstream out(config);
        for (int i = 0; i < count; ++i)
            out << "url = \"" << Env::url(path) << "\"\noutput = \"/dev/null\"\n";
    }
    std::string command = std::string("curl --silent --no-progress-meter --fail --parallel --parallel-max 5 --config ") + config + " 2>/dev/null";
    double start = nowMs();
    int status = std::system(command.c_str());
    double elapsed = nowMs() - start;
    unlink(config);
    return status == 0 ? elapsed : -1;
}

} // namespace

int main()
{
    Env env(Env::Options { /*realClock*/ true, /*quiet*/ true });
    if (!env.ready()) {
        std::fprintf(stderr, "loopback server or platform could not be started\n");
        return 1;
    }
    // Warm both sides up once (connections, server threads).
    runRequestManager(env, kSmallPath, 20, 2000);
    runCurl(kSmallPath, 20);

    // The best of a few alternating rounds, so that a slow moment of the server does not decide.
    double rmSmall = -1, rmLarge = -1, curlSmall = -1, curlLarge = -1;
    for (int round = 0; round < kRounds; ++round) {
        double values[4] = { runRequestManager(env, kSmallPath, kSmallCount, 2000),
            runRequestManager(env, kLargePath, kLargeCount, 1000000), runCurl(kSmallPath, kSmallCount),
            runCurl(kLargePath, kLargeCount) };
        double* best[4] = { &rmSmall, &rmLarge, &curlSmall, &curlLarge };
        for (int i = 0; i < 4; ++i) {
            if (values[i] < 0) {
                std::fprintf(stderr, "run %d of round %d failed\n", i, round);
                return 1;
            }
            if (*best[i] < 0 || values[i] < *best[i])
                *best[i] = values[i];
        }
    }
    std::printf("rm_small_ms %.1f (%d responses)\n", rmSmall, kSmallCount);
    std::printf("rm_large_ms %.1f (%d responses)\n", rmLarge, kLargeCount);
    std::printf("curl_small_ms %.1f\n", curlSmall);
    std::printf("curl_large_ms %.1f\n", curlLarge);
    std::printf("ratio rm_vs_curl %.3f\n", (rmSmall + rmLarge) / (curlSmall + curlLarge));
    return 0;
}
