// qvb: loads the module, attaches it to the simulated platform, finds its exported interface
// table through the debug service's registry, makes a browser control at the window size,
// loads a page (the bundled demo site without a URL), writes the screen as PNG and detaches.
#include "host/HostDownloads.h"
#include "host/HostAutomation.h"
#include "host/HostOptions.h"
#include "host/HostSavePage.h"
#include "host/HostSoftkeys.h"
#include "qvb/WebControl.h"
#include "qvb/WebControlListener.h"
#include "qvb/WebkitModuleInterface.h"
#include "sim/Platform.h"
#include "sim/SimConnections.h"
#include "sim/SimGraphics.h"
#include "sim/SimNativeControls.h"
#include "sim/SimNetworkGroups.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using DllBaseInitFunction = WebkitDispatchFunction (*)(const KrtServiceTable*, int32_t);

constexpr int32_t kModuleId = 1;
constexpr int32_t kAccount = 1;

std::string executableDirectory()
{
    char path[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (n <= 0)
        return ".";
    path[n] = '\0';
    return std::filesystem::path(path).parent_path().string();
}

// The module to load: the option, else $QVB_MODULE, else the build's module folder beside the
// executable's, else libqvbweb.so beside the executable, else the path the build recorded.
std::string findModule(const std::string& option)
{
    if (!option.empty())
        return option;
    if (const char* env = std::getenv("QVB_MODULE"); env && *env)
        return env;
    std::string dir = executableDirectory();
    for (const std::string& candidate : { dir + "/../module/libqvbweb.so", dir + "/libqvbweb.so" }) {
        if (std::filesystem::exists(candidate))
            return std::filesystem::weakly_canonical(candidate).string();
    }
    return QVB_MODULE_BUILD_PATH;
}

// Answers the control: records the end of the load and the errors it reports.
class HostListener final : public WebControl::IControlListener {
public:
    void notify(int32_t code, int32_t, intptr_t) override
    {
        if (code == WebControl::NOTIFY_LOAD_STARTED)
            finished = false;
        if (code == WebControl::NOTIFY_LOAD_FINISHED)
            finished = true;
    }
    void reportError(int32_t code, const char*, intptr_t) override
    {
        if (!errorCode)
            errorCode = code;
    }
    void automationEvent(int32_t, int32_t, int32_t finished) override
    {
        if (finished)
            automationDone = true;
    }
    int32_t cookiesEnabled() override { return 1; }
    // Cookies are accepted and redirected forms follow their redirect, as a browser does.
    int32_t confirmCookie(const char*, const char*, WebControl::IContentsSender* sender, intptr_t) override
    {
        sender->cookie(1, nullptr);
        return 1;
    }
    int32_t confirmRedirect(const char*, WebControl::IContentsSender* sender) override
    {
        sender->redirect(1);
        return 1;
    }
    // --user answers each realm once; a second question for the realm means the answer was
    // refused, and the authentication is abandoned.
    int32_t authenticate(const char* realm, const char* url, intptr_t, intptr_t, WebControl::IContentsSender* sender) override
    {
        std::string name = realm ? realm : "";
        size_t colon = user.find(':');
        if (colon == std::string::npos || !answeredRealms.insert(name).second) {
            std::printf("qvb: %s asks for a login (realm \"%s\"); none given\n", url ? url : "", name.c_str());
            sender->auth(1, nullptr, nullptr);
            return 1;
        }
        std::printf("qvb: logging in to realm \"%s\" as %s\n", name.c_str(), user.substr(0, colon).c_str());
        sender->auth(0, user.substr(0, colon).c_str(), user.substr(colon + 1).c_str());
        return 1;
    }
    int32_t confirm(int32_t type, const char*, const char*, WebControl::IContentsSender* sender, intptr_t reason) override
    {
        if (type != WebControl::CONFIRM_CERTIFICATE) {
            sender->confirm(type, 0);
            return 1;
        }
        if (!ignoreCertificateErrors)
            std::printf("qvb: certificate rejected (reason %d); --ignore-certificate-errors accepts it\n", static_cast<int>(reason));
        sender->confirm(type, ignoreCertificateErrors ? 1 : 0);
        return 1;
    }

    // Script dialogs are printed; confirms and prompts are answered as --accept-dialogs says,
    // since nobody sits at the screen to answer them.
    void alert(const char* message) override { std::printf("qvb: alert \"%s\"\n", message ? message : ""); }
    void wmlsAlert(const char* message) override { alert(message); }
    void showMessage(const char* message) override { std::printf("qvb: message \"%s\"\n", message ? message : ""); }
    int32_t confirmScript(const char* message) override
    {
        std::printf("qvb: confirm \"%s\" answered %s\n", message ? message : "", acceptDialogs ? "OK" : "Cancel");
        control->setUserValue(acceptDialogs ? 1 : 0);
        return acceptDialogs ? 1 : 0;
    }
    int32_t prompt(const char* message, const char* defaultValue) override
    {
        std::printf("qvb: prompt \"%s\" %s\n", message ? message : "", acceptDialogs ? "answered with its default" : "cancelled");
        control->setUserString(defaultValue);
        return acceptDialogs ? 1 : 0;
    }
    // A WMLScript dialog cannot be refused without ending the script: it is answered at once,
    // a prompt always with its default input.
    int32_t wmlsConfirm(intptr_t message, intptr_t, intptr_t) override
    {
        confirmScript(reinterpret_cast<const char*>(message));
        return WebControl::WMLS_DIALOG_ANSWERED;
    }
    int32_t wmlsPrompt(intptr_t message, intptr_t defaultInput) override
    {
        std::printf("qvb: prompt \"%s\" answered with its default\n", message ? reinterpret_cast<const char*>(message) : "");
        control->setUserString(reinterpret_cast<const char*>(defaultInput));
        return WebControl::WMLS_DIALOG_ANSWERED;
    }

    WebControl::IControl* control = nullptr;
    bool acceptDialogs = false;
    bool finished = false;
    bool automationDone = false;
    int32_t errorCode = 0;
    std::string user;
    bool ignoreCertificateErrors = false;
    std::set<std::string> answeredRealms;
};

// Every page and every navigation is shown; with --download, what a page cannot show is
// downloaded.
class HostPolicy final : public WebControl::IPolicyListener {
public:
    qvbhost::HostDownloads* downloads = nullptr;
    void decideMimePolicy(const char* mimeType, const char* headers, int32_t, WebControl::IDecisionSender* sender, int32_t) override
    {
        if (!downloads || !qvbhost::HostDownloads::wantsDownload(mimeType, headers)) {
            sender->use();
            return;
        }
        downloads->expect(headers ? headers : "");
        sender->download();
    }
    void decideNavigationPolicy(const char*, uint8_t, WebControl::IDecisionSender* sender) override { sender->use(); }
};

// Copies the bundled demo site into the platform's files; its start page as a URL, or empty.
std::string installDemo(const std::string& root)
{
    std::error_code error;
    std::filesystem::path target = std::filesystem::path(root) / "User/Br/demo";
    std::filesystem::create_directories(target, error);
    std::filesystem::copy(QVB_DEMO_DIR, target,
        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing, error);
    if (error)
        return {};
    return "file:///User/Br/demo/index.html";
}

// A URL without a scheme that names an existing file becomes that file's URL inside the
// platform's files (copied there); anything else stays as given.
std::string resolveURL(const std::string& url, const std::string& root)
{
    if (url.find("://") != std::string::npos || url.rfind("file:", 0) == 0 || !std::filesystem::is_regular_file(url))
        return url;
    std::error_code error;
    std::filesystem::path target = std::filesystem::path(root) / "User/Br/local";
    std::filesystem::create_directories(target, error);
    std::filesystem::path source(url);
    std::filesystem::copy_file(source, target / source.filename(), std::filesystem::copy_options::overwrite_existing, error);
    return "file:///User/Br/local/" + source.filename().string();
}

std::string defaultRoot()
{
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data)
        return std::string(data) + "/qvb";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/qvb";
    return "qvb-data";
}

// Pumps the loop until the page has finished and what it queued (images, frames) is in;
// false when that takes longer than timeoutMs.
bool waitUntilIdle(krtsim::Platform& platform, const HostListener& listener, int timeoutMs)
{
    platform.windowManager().runPending();
    bool finished = platform.runUntil([&] { return listener.finished; }, static_cast<uint64_t>(timeoutMs));
    if (finished)
        platform.runUntil([&] { return platform.windowManager().queuedEventCount() == 0; }, 2000);
    return finished;
}

// Presses and releases each --keys key, or waits, pumping the loop until the control is idle
// after each; false when a page started by a key does not finish in time.
bool sendKeys(krtsim::Platform& platform, WebControl::IControl& control, const HostListener& listener, const qvbhost::HostOptions& options)
{
    WebControl::INavigation* navigation = control.getNavigation();
    if (!navigation) {
        std::fprintf(stderr, "qvb: the control takes no keys\n");
        return true;
    }
    krtsim::SimNativeControls* nativeControls = platform.find<krtsim::SimNativeControls>();
    for (const qvbhost::HostKey& key : options.keys) {
        if (!key.text.empty()) {
            if (!nativeControls || !nativeControls->typeInOpenEdit(key.text))
                std::fprintf(stderr, "qvb: a text: step found no open editor\n");
            continue;
        }
        if (!key.code) {
            platform.runUntil({}, static_cast<uint64_t>(key.waitMs));
            continue;
        }
        // An open native editor or list takes the keys instead of the page; on a WML deck the
        // soft keys run the card's softkeys.
        if ((!nativeControls || !nativeControls->userKey(key.code)) && !qvbhost::runWmlSoftkey(control, key.code)) {
            navigation->KeyPressed(key.code);
            navigation->KeyReleased(key.code);
        }
        if (!waitUntilIdle(platform, listener, options.timeout))
            return false;
    }
    return true;
}

// Writes the main frame's render-tree dump on standard output; false when there is none.
bool dumpRenderTree(WebControl::IControl& control)
{
    std::vector<char> buffer(64 * 1024);
    size_t length = 0;
    int32_t result = control.renderTreeAsText(buffer.data(), buffer.size(), &length);
    if (result == WebControl::WEBCONTROL_NO_MEMORY) {
        buffer.resize(length + 1);
        result = control.renderTreeAsText(buffer.data(), buffer.size(), &length);
    }
    if (result != WebControl::WEBCONTROL_OK) {
        std::fprintf(stderr, "qvb: no render tree to dump (result %d)\n", result);
        return false;
    }
    std::fwrite(buffer.data(), 1, length, stdout);
    if (length && buffer[length - 1] != '\n')
        std::fputc('\n', stdout);
    return true;
}

// The page rendering mode of --mode, kept by the control for the page it loads next.
void applyRenderingMode(WebControl::IControl& control, const std::string& mode)
{
    if (mode == "normal")
        return;
    control.setSmallScreenLayout(mode == "small-screen-layout");
    control.setPageRenderingMode(2);
}

// Makes a control at the window size, loads the page, waits for it, paints and writes the
// screen; the exit status: 0 shown, 2 the page could not be loaded, 3 it did not finish in time.
int showPage(krtsim::Platform& platform, const WebkitModuleInterface& table, const qvbhost::HostOptions& options)
{
    auto* graphics = platform.find<krtsim::SimGraphics>();
    graphics->setScreenSize(options.width, options.height);
    KrtHandle window = graphics->createWindow(KRT_WINDOW_KIND_APP, { 0, 0, options.width, options.height });
    std::string url = options.url.empty() ? installDemo(platform.root()) : resolveURL(options.url, platform.root());
    if (url.empty()) {
        std::fprintf(stderr, "qvb: the demo site could not be copied into %s\n", platform.root().c_str());
        return 1;
    }
    void* out = nullptr;
    std::string dataDirectory = "/User/Br/qvb";
    int32_t created = table.CreateIControl("Browser", window, 0, 0, options.width, options.height, &out, 0, dataDirectory.c_str(), nullptr);
    auto* control = static_cast<WebControl::IControl*>(out);
    if (created != WebControl::WEBCONTROL_OK || !control) {
        std::fprintf(stderr, "qvb: no browser control (result %d)\n", created);
        return 1;
    }
    int32_t group = table.CreateRmLoadGroup("Browser");
    if (group >= 0)
        control->setLoadGroup(group);
    // One data account with a direct HTTP profile carries the control's requests.
    if (auto* services = krtsim::NetworkServices::of(platform))
        services->connections->setAccount(kAccount, krtsim::SimConnections::httpProfile(0));
    control->setNetworkInfo(kAccount);
    HostListener listener;
    listener.user = options.user;
    listener.ignoreCertificateErrors = options.ignoreCertificateErrors;
    listener.acceptDialogs = options.acceptDialogs;
    listener.control = control;
    HostPolicy policy;
    std::unique_ptr<qvbhost::HostDownloads> downloads;
    if (!options.downloadFolder.empty()) {
        downloads = std::make_unique<qvbhost::HostDownloads>(options.downloadFolder);
        policy.downloads = downloads.get();
        control->setDownloadListener(downloads.get());
    }
    control->setControlListener(&listener);
    control->setPolicyListener(&policy);
    // Keys move the focus from link to link.
    control->setNavigationMode(WebControl::NAVIGATION_MODE_FOUR_WAY);
    control->activateNavigation();
    applyRenderingMode(*control, options.mode);
    if (!options.automation.empty()) {
        url = qvbhost::startAutomation(*control, options.automation, platform.root());
        if (url.empty()) {
            table.DestroyIControl(control, 0);
            return 2;
        }
    }
    std::printf("qvb: loading %s\n", url.c_str());
    control->loadURL(url.c_str());
    bool done = waitUntilIdle(platform, listener, options.timeout);
    if (done && !options.automation.empty()) {
        // Each page of the list waits 5 s before the next: --timeout bounds one page.
        uint64_t limit = static_cast<uint64_t>(options.timeout) * 100;
        done = platform.runUntil([&] { return listener.automationDone; }, limit);
        std::printf("qvb: automation %s; results in /User/Br/QVB/AutomationResult.txt\n", done ? "completed" : "did not complete");
    }
    if (done && !options.keys.empty())
        done = sendKeys(platform, *control, listener, options);
    if (downloads && !platform.runUntil([&] { return !downloads->running(); }, static_cast<uint64_t>(options.timeout)))
        done = false;
    control->paintScreen(0, 0, options.width, options.height);
    int status = 0;
    if (done && !options.savePage.empty() && !qvbhost::savePage(*control, options.savePage))
        status = 2;
    if (!done) {
        std::fprintf(stderr, "qvb: the page did not finish within %d ms; shown as far as it got\n", options.timeout);
        status = 3;
    } else if (listener.errorCode) {
        std::fprintf(stderr, "qvb: %s could not be loaded: the control reported error %d\n", url.c_str(), listener.errorCode);
        status = 2;
    }
    if (graphics->writeScreenPng(options.screenshot)) {
        std::printf("qvb: wrote %s (%dx%d)\n", options.screenshot.c_str(), options.width, options.height);
    } else {
        std::fprintf(stderr, "qvb: cannot write %s\n", options.screenshot.c_str());
        status = status ? status : 1;
    }
    if (options.dumpRenderTree && !dumpRenderTree(*control))
        status = status ? status : 1;
    size_t peakBytes = 0;
    size_t endBytes = 0;
    bool haveMemory = options.memoryStats && control->memoryStatistics(&peakBytes, &endBytes) == WebControl::WEBCONTROL_OK;
    if (downloads && downloads->failures())
        status = status ? status : 2;
    downloads.reset();
    table.DestroyIControl(control, 0);
    platform.runUntil([&] { return table.ControlCount() == 0 && platform.windowManager().queuedEventCount() == 0; }, 2000);
    if (group >= 0)
        table.DestroyRmLoadGroup(group);
    graphics->destroyWindow(window);
    if (haveMemory) {
        std::printf("memory control_peak_bytes %zu\n", peakBytes);
        std::printf("memory control_end_bytes %zu\n", endBytes);
    } else if (options.memoryStats) {
        std::fprintf(stderr, "qvb: the control gave no memory figures\n");
        status = status ? status : 1;
    }
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    // The module's trace lines go to stderr; keep both streams in the order things happened.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::string error;
    auto options = qvbhost::parseHostOptions(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options) {
        std::fprintf(stderr, "qvb: %s\n%s", error.c_str(), qvbhost::hostUsage());
        return 64;
    }
    if (options->help) {
        std::fputs(qvbhost::hostUsage(), stdout);
        return 0;
    }

    krtsim::PlatformSettings settings;
    settings.root = options->root.empty() ? defaultRoot() : options->root;
    settings.virtualClock = options->virtualTime;
    settings.traceEnabled = !options->traceOff;
    settings.traceMask = options->traceMask;
    settings.traceToStderr = true;
    // Made before the module is loaded and never destroyed: the module's own statics keep
    // pointers into the platform heap, and may give memory back to it, until the very end.
    static krtsim::Platform& platform = *new krtsim::Platform(settings);
    platform.debug().capture = false;
    std::printf("qvb: platform ready (files under %s, screen %dx%d)\n", platform.root().c_str(), options->width,
        options->height);

    std::string modulePath = findModule(options->modulePath);
    void* module = dlopen(modulePath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        std::fprintf(stderr, "qvb: cannot load %s: %s\n", modulePath.c_str(), dlerror());
        return 1;
    }
    std::printf("qvb: loaded %s\n", modulePath.c_str());
    auto entry = reinterpret_cast<DllBaseInitFunction>(dlsym(module, "DllBaseInit"));
    if (!entry) {
        std::fprintf(stderr, "qvb: %s has no DllBaseInit\n", modulePath.c_str());
        return 1;
    }
    WebkitDispatchFunction dispatch = entry(platform.table(), kModuleId);
    if (!dispatch) {
        std::fprintf(stderr, "qvb: DllBaseInit returned no dispatcher\n");
        return 1;
    }
    std::printf("qvb: DllBaseInit(module id %d) returned the dispatcher\n", kModuleId);

    int status = 0;
    dispatch(WEBKIT_DISPATCH_ATTACH);
    uint32_t version = 0;
    auto* object = static_cast<WebkitModuleObject*>(platform.debug().findInterface(WEBKIT_MODULE_INTERFACE_ID, &version));
    if (!object || !object->table) {
        std::fprintf(stderr, "qvb: attached, but no interface is registered under 0x%x\n", WEBKIT_MODULE_INTERFACE_ID);
        status = 1;
    } else {
        std::printf("qvb: attached; interface 0x%x registered, version 0x%x, %d entries\n", WEBKIT_MODULE_INTERFACE_ID,
            version, WEBKIT_MODULE_INTERFACE_SLOTS);
        object->table->AddRef(object);
        status = showPage(platform, *object->table, *options);
        object->table->Release(object);
    }

    // Let the module finish whatever it queued, then detach.
    platform.runUntil([&] { return platform.windowManager().queuedEventCount() == 0; }, 2000);
    dispatch(WEBKIT_DISPATCH_DETACH);
    bool stillRegistered = platform.debug().findInterface(WEBKIT_MODULE_INTERFACE_ID) != nullptr;
    std::printf("qvb: detached; interface %s\n", stillRegistered ? "still registered" : "unregistered");
    if (stillRegistered)
        status = 1;
    // The module stays mapped until the process ends: its C++ runtime keeps blocks for the
    // whole process life.
    return status;
}
