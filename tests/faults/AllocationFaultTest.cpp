// Every platform allocation of the main paths failed in turn: each path is first run without a
// failure to count its allocations, then once for every N from 1 to that count, each time in a
// fresh platform. A run must either end with exactly the right result or report the failure
// through the path's own error code; it never reports success with wrong or missing data, and
// every block it took from the platform heap comes back.
#include "control/WebControlModule.h"
#include "control/WebFrame.h"
#include "engine/bindings/JSGlobalState.h"
#include "engine/dom/Document.h"
#include "engine/html/HTMLElement.h"
#include "engine/loader/CacheMemCollector.h"
#include "memory/Allocator.h"
#include "memory/InstanceScope.h"
#include "network/Authentication/QVBAuth.h"
#include "network/Cache/QVBCache.h"
#include "network/Cookie/QVBCookie.h"
#include "network/RequestMgr/QVBRm.h"
#include "network/RequestMgr/QVBRmEntity.h"
#include "platform/QVBalEvent.h"
#include "sim/Platform.h"
#include "tests/bindings/ScriptFixture.h"
#include "tests/engine/support/DOMDump.h"
#include "tests/support/AllocationFaults.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/PlatformFixture.h"
#include "tests/support/RecordingListener.h"
#include "tests/support/RmTestEnv.h"
#include "tests/support/RunUntil.h"
#include "tests/wap/WmlsTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char kCookieFolder[] = "/User/Br/QVB/Faults/Cookie";
const char kCacheFolder[] = "/User/Br/QVB/Faults/Cache";
const char kCookieUrl[] = "http://shop.example.test/cart/";

// What one run of a path gave.
struct PathRun {
    // "" when the run was sound, else what was wrong.
    std::string problem;
    uint64_t allocations = 0;
    bool failed = false;
    size_t leakedBlocks = 0;
    std::string faults;
};

// A path: runs once with the N-th allocation failing (0: none) and says what was wrong.
struct FaultPath {
    const char* name;
    std::function<PathRun(uint64_t failAt)> run;
};

// Keeps a run's fault injector and turns its figures into the run's record.
class Injection {
public:
    void start(uint64_t failAt)
    {
        m_faults = std::make_unique<qvbtest::AllocationFaults>(*krtsim::Platform::current(), failAt);
    }
    // Runs a check of the results with no allocation counted or failed.
    template <class Check>
    auto unfailing(Check check)
    {
        m_faults->pause(true);
        auto result = check();
        m_faults->pause(false);
        return result;
    }
    // Call after everything of the run is released (the module detached).
    PathRun finish(std::string problem)
    {
        PathRun run;
        run.problem = std::move(problem);
        if (m_faults) {
            run.allocations = m_faults->count();
            run.failed = m_faults->failed();
            run.leakedBlocks = m_faults->liveBlocks();
            run.faults = m_faults->describe();
        }
        m_faults.reset();
        return run;
    }

private:
    std::unique_ptr<qvbtest::AllocationFaults> m_faults;
};

// ---- loopback fetches ----

// Error codes that say memory ran out: the request's (68), the body inflater's (118) and a
// cached body's read (129).
bool isMemoryError(int code)
{
    return code == QVB_RM_ERR_NO_MEMORY || code == 118 || code == QVB_RM_ERR_CACHE_READ;
}

// The verdict on a fetch: complete with status 200 and exactly `body`, or an error callback
// that says memory ran out.
std::string fetchVerdict(const rmtest::Received& r, const std::string& body)
{
    if (r.errorCode >= 0)
        return isMemoryError(r.errorCode) ? "" : "error " + std::to_string(r.errorCode) + " for want of memory";
    if (!r.last)
        return "never finished";
    if (r.status != 200)
        return "status " + std::to_string(r.status);
    if (r.body != body)
        return "complete with a body of " + std::to_string(r.body.size()) + " bytes instead of "
            + std::to_string(body.size());
    return "";
}

struct FetchOptions {
    std::string path;
    std::string body;
    bool cookies = false;
    bool cache = false;
};

PathRun fetchRun(const FetchOptions& options, uint64_t failAt)
{
    Injection injection;
    std::string problem;
    {
        rmtest::Env env;
        if (!env.ready())
            return injection.finish("no loopback server");
        QVBCookieContext* cookies = options.cookies ? QVBInitCookie(kCookieFolder, nullptr) : nullptr;
        QVBCacheContext* cache = options.cache ? QVBInitCache(kCacheFolder, nullptr) : nullptr;
        if (cache)
            QVBLoadCache(cache);
        QVBRmSetCookieHandle(env.client(), cookies);
        QVBRmSetCacheHandle(env.client(), cache);
        injection.start(failAt);
        std::string url = rmtest::Env::url(options.path);
        const rmtest::Received& first = env.fetch(url);
        problem = fetchVerdict(first, options.body);
        bool completed = first.errorCode < 0;
        if (problem.empty() && cookies && completed && QVBCookieCount(cookies) != 1
            && QVBCookieLostCount(cookies) != 1)
            problem = "complete, but the cookie is neither stored nor counted as lost";
        if (problem.empty() && cache) {
            // The second fetch may come from the cache: the same body either way.
            problem = fetchVerdict(env.fetch(url), options.body);
            if (!problem.empty())
                problem = "second fetch: " + problem;
        }
        QVBRmSetCookieHandle(env.client(), nullptr);
        QVBRmSetCacheHandle(env.client(), nullptr);
        if (cache)
            QVBExitCache(cache);
        if (cookies)
            QVBExitCookie(cookies);
    }
    return injection.finish(problem);
}

// ---- stores: files kept in a root folder that outlives each platform ----

class StoreRoot {
public:
    StoreRoot()
    {
        char pattern[] = "/tmp/qvb-faults-XXXXXX";
        m_path = mkdtemp(pattern) ? pattern : "";
    }
    ~StoreRoot()
    {
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }
    const std::string& path() const { return m_path; }
    krtsim::PlatformSettings settings() const
    {
        krtsim::PlatformSettings settings = qvbtest::testPlatformSettings();
        settings.root = m_path;
        settings.traceEnabled = false;
        return settings;
    }
    void write(const std::string& platformPath, const std::string& contents) const
    {
        fs::path file = fs::path(m_path) / platformPath.substr(1);
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << contents;
    }

private:
    std::string m_path;
};

const char* const kCookies[] = { "a=1; Max-Age=86400", "b=2; Max-Age=86400; Path=/cart/", "c=3; Max-Age=86400" };

// The Cookie line the handle sends to kCookieUrl ("" for none).
std::string cookieLine(QVBCookieContext* cookies)
{
    char* line = QVBGetCookie(cookies, kCookieUrl);
    std::string text = line ? line : "";
    QVBalMemFree(line);
    return text;
}

// A root with a cookie file of the three cookies; their Cookie line in *line.
void seedCookies(const StoreRoot& root, std::string* line)
{
    qvbtest::ModuleSession session(root.settings());
    QVBCookieContext* cookies = QVBInitCookie(kCookieFolder, nullptr);
    for (const char* cookie : kCookies)
        QVBSetJavaScriptCookie(nullptr, 0, 0, nullptr, cookies, kCookieUrl, cookie);
    *line = cookieLine(cookies);
    QVBExitCookie(cookies);
}

// The Cookie line a fresh start reads back from the root's file.
std::string cookiesOnFile(const StoreRoot& root)
{
    qvbtest::ModuleSession session(root.settings());
    QVBCookieContext* cookies = QVBInitCookie(kCookieFolder, nullptr);
    std::string line = cookieLine(cookies);
    QVBExitCookie(cookies);
    return line;
}

PathRun cookieLoadRun(uint64_t failAt)
{
    StoreRoot root;
    std::string saved;
    seedCookies(root, &saved);
    Injection injection;
    std::string problem;
    {
        qvbtest::ModuleSession session(root.settings());
        injection.start(failAt);
        QVBCookieContext* cookies = QVBInitCookie(kCookieFolder, nullptr);
        std::string line = injection.unfailing([&] { return cookieLine(cookies); });
        if (cookies && QVBCookieLoadComplete(cookies) && line != saved)
            problem = "a complete load with other cookies: " + line;
        QVBExitCookie(cookies);
    }
    PathRun run = injection.finish(problem);
    if (run.problem.empty() && cookiesOnFile(root) != saved)
        run.problem = "the file lost cookies: " + cookiesOnFile(root);
    return run;
}

PathRun cookieSaveRun(uint64_t failAt)
{
    StoreRoot root;
    std::string before;
    seedCookies(root, &before);
    Injection injection;
    std::string problem;
    std::string after;
    int saved = 0;
    {
        qvbtest::ModuleSession session(root.settings());
        QVBCookieContext* cookies = QVBInitCookie(kCookieFolder, nullptr);
        QVBSetJavaScriptCookie(nullptr, 0, 0, nullptr, cookies, kCookieUrl, "d=4; Max-Age=86400");
        after = cookieLine(cookies);
        injection.start(failAt);
        saved = QVBExitCookie(cookies);
    }
    PathRun run = injection.finish(problem);
    std::string onFile = cookiesOnFile(root);
    if (run.problem.empty() && onFile != (saved ? after : before))
        run.problem = std::string(saved ? "saved" : "not saved") + ", but the file holds: " + onFile;
    return run;
}

// Cache entries: the static answers the loopback server lets the cache keep.
std::vector<std::string> cachedPaths()
{
    return { "/static/one/100000/300", "/static/two/100000/500", "/static/three/100000/200" };
}

// A root with a cache of the three entries, filled over the loopback server.
bool seedCache(const StoreRoot& root)
{
    std::string copied;
    {
        rmtest::Env env;
        if (!env.ready())
            return false;
        QVBCacheContext* cache = QVBInitCache(kCacheFolder, nullptr);
        QVBLoadCache(cache);
        QVBRmSetCacheHandle(env.client(), cache);
        for (const std::string& path : cachedPaths())
            env.fetch(rmtest::Env::url(path));
        QVBRmSetCacheHandle(env.client(), nullptr);
        QVBExitCache(cache);
        copied = krtsim::Platform::current()->root();
        fs::copy(fs::path(copied) / "User", fs::path(root.path()) / "User", fs::copy_options::recursive);
    }
    return true;
}

// The normal store's entries and body bytes.
std::string cacheFigures(QVBCacheContext* cache)
{
    return std::to_string(QVBCacheEntryCount(cache, 0)) + " entries, " + std::to_string(QVBCacheFileBytes(cache, 0))
        + " bytes";
}

// What a fresh start reads back.
std::string cacheOnFile(const StoreRoot& root)
{
    qvbtest::ModuleSession session(root.settings());
    QVBCacheContext* cache = QVBInitCache(kCacheFolder, nullptr);
    QVBLoadCache(cache);
    std::string figures = cacheFigures(cache);
    QVBExitCache(cache);
    return figures;
}

PathRun cacheLoadRun(uint64_t failAt)
{
    StoreRoot root;
    if (!seedCache(root))
        return PathRun { "no loopback server", 0, false, 0, {} };
    std::string saved = cacheOnFile(root);
    Injection injection;
    std::string problem;
    {
        qvbtest::ModuleSession session(root.settings());
        injection.start(failAt);
        QVBCacheContext* cache = QVBInitCache(kCacheFolder, nullptr);
        if (cache && QVBLoadCache(cache) && QVBCacheLoadComplete(cache) && cacheFigures(cache) != saved)
            problem = "a complete load of " + cacheFigures(cache) + " instead of " + saved;
        QVBExitCache(cache);
    }
    PathRun run = injection.finish(problem);
    if (run.problem.empty() && cacheOnFile(root) != saved)
        run.problem = "the cache on file lost entries: " + cacheOnFile(root) + " instead of " + saved;
    return run;
}

PathRun cacheSaveRun(uint64_t failAt)
{
    StoreRoot root;
    if (!seedCache(root))
        return PathRun { "no loopback server", 0, false, 0, {} };
    std::string before = cacheOnFile(root);
    Injection injection;
    std::string after;
    int saved = 0;
    {
        qvbtest::ModuleSession session(root.settings());
        QVBCacheContext* cache = QVBInitCache(kCacheFolder, nullptr);
        QVBLoadCache(cache);
        QVBClearCache(rmtest::Env::url(cachedPaths()[1]).c_str());
        after = cacheFigures(cache);
        injection.start(failAt);
        saved = QVBExitCache(cache);
    }
    PathRun run = injection.finish("");
    std::string onFile = cacheOnFile(root);
    if (onFile != (saved ? after : before))
        run.problem = std::string(saved ? "saved" : "not saved") + ", but the cache on file holds " + onFile;
    return run;
}

// Two credentials in "Auth.dat" (passwords not yet sealed, as an older version wrote them).
void seedCredentials(const StoreRoot& root)
{
    std::string file = "2\r\n";
    for (const char* host : { "a.example.test", "b.example.test" }) {
        file += std::string("http://") + host + "/private/\r\nuser\r\nsecret\r\nRealm\r\n\r\n0\r\n\r\n\r\n\r\n3\r\n";
    }
    root.write("/User/Br/QVB/Auth/Auth.dat", file);
}

int32_t credentialsOnFile(const StoreRoot& root)
{
    qvbtest::ModuleSession session(root.settings());
    return QVBAuthRecordCount();
}

// Attach reads "Auth.dat" and detach writes it: no credential may be lost either way.
PathRun attachDetachRun(uint64_t failAt)
{
    StoreRoot root;
    seedCredentials(root);
    Injection injection;
    {
        qvbtest::ModuleSession session(root.settings(), false);
        injection.start(failAt);
        session.attach();
        session.detach();
    }
    PathRun run = injection.finish("");
    int32_t count = credentialsOnFile(root);
    if (count != 2)
        run.problem = "credentials on file: " + std::to_string(count) + " instead of 2";
    return run;
}

// ---- WMLScript: loading a compiled unit and calling into the libraries ----

PathRun wmlsRun(uint64_t failAt)
{
    wmlstest::Bytes unit = wmlstest::readFixture("ops.wmlsc");
    if (unit.empty())
        return PathRun { "no ops.wmlsc fixture", 0, false, 0, {} };
    Injection injection;
    std::string problem;
    {
        qvbtest::ModuleSession session(qvbtest::testPlatformSettings(), false);
        injection.start(failAt);
        wmlstest::Engine engine;
        for (const auto& call : { std::make_pair("add('a', 1)", "s:a1"), std::make_pair("add(1, 1.5)", "f:2.500000") }) {
            if (!engine.context)
                break;
            int result = engine.run(unit, call.first);
            std::string value = result == WMLSE_OK ? injection.unfailing([&] { return engine.result(); }) : "";
            if (result == WMLSE_OK && value != call.second) {
                problem = std::string(call.first) + " gave " + value;
                break;
            }
            if (result != WMLSE_OK && result != WMLSE_ERR_MEMORY
                && !(result == WMLSE_ERR_SCRIPT && engine.error() != 0)) {
                problem = std::string(call.first) + " ended with " + std::to_string(result);
                break;
            }
        }
    }
    return injection.finish(problem);
}

// ---- an HTML page with scripts and a style sheet, built in a control's instance ----

const char kPageBody[] = "<p id=\"p\">\n  \"one\"\n<script>\n  \"order.push('inline'); document.write('<b>' + order.join(',') + '</b>');\"\n"
                         "<b>\n  \"a,inline\"\n<ul>\n  <li>\n    \"1\"\n  <li>\n    \"2\"\n";

// The instance's segments come from the platform heap: a failed one leaves the page short of
// memory, which must end in the out-of-memory state with a consistent tree, or, when the
// memory held, in exactly the whole page.
PathRun htmlPageRun(uint64_t failAt)
{
    Injection injection;
    std::string problem;
    {
        qvbtest::ModuleSession session(qvbtest::testPlatformSettings(), false);
        injection.start(failAt);
        WMM::IWMMNotifier* notifiers[WMM::WMM_NOTIFIER_COUNT] = { nullptr, JSC::JSGlobalState::instance() };
        // The memory cache is the collector, as in the module: it lets the instance's
        // resources go before the instance does.
        WebCore::CacheMemCollector collector;
        WMM::Allocator::create(&collector, notifiers, WMM::WMM_MODE_PLATFORM_SHARE);
        WMM::InstanceId control = WMM::Allocator::exists() ? WMM::Allocator::createInstance(WMM::WMM_KIND_SMALL, WMM::WMM_INVALID_INSTANCE) : WMM::WMM_INVALID_INSTANCE;
        if (control > 0) {
            WMM::InstanceScope scope(control);
            auto page = std::make_unique<BindingsTest::ScriptPage>();
            page->network.fixtures["http://site.test/a.js"] = { "application/javascript", "var order = ['a'];", "utf-8" };
            page->network.fixtures["http://site.test/s.css"] = { "text/css", "p { color: red }", "utf-8" };
            page->loadHTML("<html><head><link rel=stylesheet href=s.css><script src=a.js></script></head>"
                           "<body><p id=p>one</p><script>order.push('inline'); document.write('<b>' + order.join(',') + '</b>');</script>"
                           "<ul><li>1</li><li>2</li></ul></body></html>");
            problem = injection.unfailing([&]() -> std::string {
                if (WMM::Allocator::hasBeenOutOfMemory())
                    return "";
                WebCore::Document* document = page->document();
                std::string body = document && document->body() ? EngineTest::dumpTree(document->body()) : "no body";
                return body == kPageBody ? "" : "built without a shortage, but the body is:\n" + body;
            });
            page.reset();
            WMM::Allocator::clearOOMState();
            WMM::Allocator::releaseInstance(control);
        }
        if (WMM::Allocator::exists())
            WMM::Allocator::destroy();
        JSC::JSGlobalState::destroy();
    }
    return injection.finish(problem);
}

// ---- a page loaded through a browser control ----

EngineTest::TestNetwork* s_controlNetwork = nullptr;

// Every frame's bridge serves from the run's test network.
class ControlRunBridge : public WebCore::FrameBridge {
public:
    PassRefPtr<WebCore::ResourceHandle> createResourceHandle(const WebCore::ResourceRequest& request, WebCore::ResourceHandleClient* client, WebCore::Frame* frame, bool defers, bool sniff) override
    {
        return s_controlNetwork ? s_controlNetwork->createResourceHandle(request, client, frame, defers, sniff) : nullptr;
    }
};

WebCore::FrameBridge* makeControlRunBridge(WebControl::WebFrame*) { return new ControlRunBridge; }

// A control that could be made loads a page with a script, a style sheet and a list: it ends
// with the page (its title told to the host) or short of memory; destroying it gives back
// everything it took.
PathRun controlPageRun(uint64_t failAt)
{
    Injection injection;
    std::string problem;
    {
        qvbtest::ModuleSession session(qvbtest::testPlatformSettings(), true);
        EngineTest::TestNetwork network;
        network.fixtures["http://test/a.html"] = { "text/html",
            "<html><head><title>Page A</title><link rel=stylesheet href=s.css></head><body><p>one</p>"
            "<script>document.write('<b>written</b>');</script><ul><li>1</li><li>2</li></ul></body></html>" };
        network.fixtures["http://test/s.css"] = { "text/css", "p { color: red }" };
        s_controlNetwork = &network;
        WebControl::WebFrame::setBridgeFactory(makeControlRunBridge);
        injection.start(failAt);
        qvbtest::RecordingListener host;
        void* out = nullptr;
        if (CreateIControl("Browser", 1, 0, 0, 240, 320, &out, 1, nullptr, nullptr) == 1) {
            auto* control = static_cast<WebControl::IControl*>(out);
            control->setControlListener(&host);
            control->setPolicyListener(&host);
            // A load refused for want of memory says so in its return code.
            int32_t started = control->loadURL("http://test/a.html");
            krtsim::WindowManager& windowManager = session.platform().windowManager();
            bool finished = started == WebControl::WEBCONTROL_OK && qvbtest::runUntil(
                                session, [&] { return !host.linesOf("notify 4").empty(); }, 5000, [&] {
                windowManager.runFor(10);
                network.serveAll();
                windowManager.runFor(1); });
            problem = injection.unfailing([&]() -> std::string {
                if (WMM::Allocator::exists() && WMM::Allocator::hasBeenOutOfMemory())
                    return "";
                if (started == WebControl::WEBCONTROL_NO_MEMORY)
                    return "";
                if (!finished)
                    return "the load never finished";
                if (host.indexOf("reportString Page A") < 0) {
                    std::string heard;
                    for (const std::string& line : host.lines)
                        heard += "\n  " + line;
                    return "finished without the title; the host heard:" + heard;
                }
                return "";
            });
            network.requests.clear();
            DestroyIControl(control, 0);
        }
        WebControl::WebFrame::setBridgeFactory(nullptr);
        if (WMM::Allocator::exists())
            WMM::Allocator::destroy();
        WebControlReleaseMemoryClients();
        s_controlNetwork = nullptr;
    }
    return injection.finish(problem);
}

const FaultPath kPaths[] = {
    { "plain fetch", [](uint64_t n) { return fetchRun({ "/text?size=3000", qvbtest::serverPattern(3000) }, n); } },
    { "gzip fetch", [](uint64_t n) { return fetchRun({ "/gzip?size=3000", qvbtest::serverPattern(3000) }, n); } },
    { "chunked fetch", [](uint64_t n) { return fetchRun({ "/chunked?size=3000", qvbtest::serverPattern(3000) }, n); } },
    { "fetch through a redirect", [](uint64_t n) { return fetchRun({ "/chain?n=1", "chain end" }, n); } },
    { "fetch with Set-Cookie",
        [](uint64_t n) { return fetchRun({ "/cookie?name=s&value=1", "cookie", true, false }, n); } },
    { "fetch with a cache handle",
        [](uint64_t n) {
            return fetchRun({ "/static/kept/100000/300", "kept:" + qvbtest::serverPattern(300), false, true }, n);
        } },
    { "cookie load", cookieLoadRun },
    { "cookie save", cookieSaveRun },
    { "cache load", cacheLoadRun },
    { "cache save", cacheSaveRun },
    { "attach and detach with credentials", attachDetachRun },
    { "WMLScript load and calls", wmlsRun },
    { "HTML page with scripts in a control instance", htmlPageRun },
    { "page load through a browser control", controlPageRun },
};

void PrintTo(const FaultPath& path, std::ostream* out)
{
    *out << path.name;
}

class AllocationFaultTest : public ::testing::TestWithParam<FaultPath> { };

TEST_P(AllocationFaultTest, EveryAllocationFailedInTurn)
{
    const FaultPath& path = GetParam();
    PathRun clean = path.run(0);
    ASSERT_EQ(clean.problem, "") << "without a failure";
    ASSERT_EQ(clean.leakedBlocks, 0u) << "without a failure";
    ASSERT_GT(clean.allocations, 0u);
    RecordProperty("allocations", std::to_string(clean.allocations));
    uint64_t only = std::getenv("QVB_FAULT_AT") ? std::strtoull(std::getenv("QVB_FAULT_AT"), nullptr, 10) : 0;
    for (uint64_t n = only ? only : 1; n <= (only ? only : clean.allocations); ++n) {
        PathRun run = path.run(n);
        EXPECT_EQ(run.problem, "") << run.faults;
        EXPECT_EQ(run.leakedBlocks, 0u) << "blocks not given back; " << run.faults;
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, AllocationFaultTest, ::testing::ValuesIn(kPaths),
    [](const ::testing::TestParamInfo<FaultPath>& info) {
        std::string name;
        for (const char* c = info.param.name; *c; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

} // namespace

namespace {

// ---- store files cut at every byte ----

// A store file: how a root gets one, where it lies, its line layout and how many entries a
// fresh start reads back from it.
struct StoreFile {
    const char* name;
    std::function<bool(const StoreRoot&)> seed;
    std::string platformPath;
    int headerLines;
    int entryLines;
    std::function<int(const StoreRoot&)> entriesOnFile;
};

int cookieCount(const StoreRoot& root)
{
    qvbtest::ModuleSession session(root.settings());
    QVBCookieContext* cookies = QVBInitCookie(kCookieFolder, nullptr);
    int count = QVBCookieCount(cookies);
    QVBExitCookie(cookies);
    return count;
}

int cacheCount(const StoreRoot& root)
{
    qvbtest::ModuleSession session(root.settings());
    QVBCacheContext* cache = QVBInitCache(kCacheFolder, nullptr);
    QVBLoadCache(cache);
    int count = QVBCacheEntryCount(cache, 0);
    QVBExitCache(cache);
    return count;
}

const StoreFile kStoreFiles[] = {
    { "cookie1.bin",
        [](const StoreRoot& root) {
            std::string line;
            seedCookies(root, &line);
            return true;
        },
        std::string(kCookieFolder) + "/cookie1.bin", 1, 7, cookieCount },
    { "Cache.dat", seedCache, std::string(kCacheFolder) + "/Cache/Cache.dat", 3, 10, cacheCount },
    { "Auth.dat",
        [](const StoreRoot& root) {
            seedCredentials(root);
            return true;
        },
        "/User/Br/QVB/Auth/Auth.dat", 1, 10, credentialsOnFile },
};

// Entries whose every line ends (its CR included) within the first `cut` bytes.
int wholeEntries(const std::string& file, size_t cut, int headerLines, int entryLines)
{
    int lines = 0;
    for (size_t at = file.find('\r'); at != std::string::npos && at < cut; at = file.find('\r', at + 1))
        ++lines;
    return lines < headerLines ? 0 : (lines - headerLines) / entryLines;
}

std::string readWhole(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // namespace

// A store file cut at any byte costs at most the entries the cut really took, and a start and
// release over it never remove the file.
TEST(StoreFiles, CutAtEveryByteCostsOnlyTheEntriesCut)
{
    for (const StoreFile& store : kStoreFiles) {
        SCOPED_TRACE(store.name);
        StoreRoot seeded;
        ASSERT_TRUE(store.seed(seeded));
        // A start and release first, so the file is as this version writes it.
        int total = store.entriesOnFile(seeded);
        std::string whole = readWhole(fs::path(seeded.path()) / store.platformPath.substr(1));
        ASSERT_GE(total, 2);
        ASSERT_EQ(wholeEntries(whole, whole.size(), store.headerLines, store.entryLines), total);
        for (size_t cut = 1; cut < whole.size(); ++cut) {
            StoreRoot root;
            fs::copy(fs::path(seeded.path()) / "User", fs::path(root.path()) / "User", fs::copy_options::recursive);
            fs::resize_file(fs::path(root.path()) / store.platformPath.substr(1), cut);
            int first = store.entriesOnFile(root);
            int again = store.entriesOnFile(root);
            int least = wholeEntries(whole, cut, store.headerLines, store.entryLines);
            EXPECT_GE(first, least) << "cut at " << cut;
            EXPECT_LE(first, total) << "cut at " << cut;
            EXPECT_GE(again, first) << "cut at " << cut << ": the release lost entries";
            EXPECT_TRUE(fs::exists(fs::path(root.path()) / store.platformPath.substr(1))) << "cut at " << cut;
        }
    }
}

// A request event refused by the full engine queue that cannot even be kept for a retry (the
// list of waiting events cannot grow) ends its request with the memory error.
TEST(RefusedEvents, AnEventThatCannotBeKeptEndsItsRequestWithTheMemoryError)
{
    bool reached = false;
    for (uint64_t n = 1; n <= 40 && !reached; ++n) {
        rmtest::Env env;
        ASSERT_TRUE(env.ready());
        env.writeFile("/User/Br/queued.html", "<p>queued</p>");
        while (QVBalSendEvent(BAL_APPID_RESERVED_2, 1, nullptr, 0, 0, nullptr)) {
        }
        qvbtest::AllocationFaults faults(*krtsim::Platform::current(), n);
        int32_t id = env.request("file:///User/Br/queued.html");
        // Only the run whose failed allocation is the growth of the waiting list counts here.
        if (!faults.failed() || faults.failedStack().find("QVBRmPostEvent") == std::string::npos)
            continue;
        reached = true;
        ASSERT_GT(id, 0);
        ASSERT_TRUE(env.runUntil([&] { return env.received(id).done(); }));
        EXPECT_EQ(env.received(id).errorCode, QVB_RM_ERR_NO_MEMORY);
        EXPECT_FALSE(QVBRmFindEntity(id));
    }
    EXPECT_TRUE(reached) << "no run failed the growth of the waiting list";
}

// A cookie file that could not be read whole is kept at release, unless the user deleted every
// cookie: that deletion covers the cookies not read as well.
TEST(StoreFiles, AnIncompleteCookieLoadKeepsTheFileUnlessAllCookiesAreDeleted)
{
    for (bool deleteAll : { false, true }) {
        SCOPED_TRACE(deleteAll ? "all deleted" : "kept");
        StoreRoot root;
        std::string saved;
        seedCookies(root, &saved);
        bool reached = false;
        for (uint64_t n = 1; n <= 20 && !reached; ++n) {
            qvbtest::ModuleSession session(root.settings());
            qvbtest::AllocationFaults faults(session.platform(), n);
            QVBCookieContext* cookies = QVBInitCookie(kCookieFolder, nullptr);
            // Only the run whose failed allocation is the read of the whole file counts here.
            reached = faults.failed() && faults.failedStack().find("QVBStoreLoadFile") != std::string::npos;
            if (reached) {
                ASSERT_NE(cookies, nullptr);
                EXPECT_EQ(QVBCookieLoadComplete(cookies), 0);
                EXPECT_EQ(QVBCookieCount(cookies), 0);
                QVBSetJavaScriptCookie(nullptr, 0, 0, nullptr, cookies, kCookieUrl, "new=1; Max-Age=600");
                if (deleteAll)
                    QVBDeleteAllCookie(cookies);
                EXPECT_EQ(QVBExitCookie(cookies), deleteAll ? 1 : 0);
            } else
                QVBExitCookie(cookies);
        }
        ASSERT_TRUE(reached);
        EXPECT_EQ(cookiesOnFile(root), deleteAll ? "" : saved);
    }
}
