// qvb: loads the module, attaches it to the simulated platform, finds its exported interface
// table through the debug service's registry, runs the platform loop until the module is idle,
// and detaches it.
#include "host/HostOptions.h"
#include "qvb/WebkitModuleInterface.h"
#include "sim/Platform.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

using DllBaseInitFunction = WebkitDispatchFunction (*)(const KrtServiceTable*, int32_t);

constexpr int32_t kModuleId = 1;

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

std::string defaultRoot()
{
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data)
        return std::string(data) + "/qvb";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/qvb";
    return "qvb-data";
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
        return 2;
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
    // Static, and made before the module is loaded, so that it outlives the module's own static
    // destructors, which may still give memory back to the platform heap at exit.
    static krtsim::Platform platform(settings);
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
        std::printf("qvb: live browser controls: %d\n", object->table->ControlCount());
        if (!options->url.empty() || !options->screenshot.empty())
            std::printf("qvb: browser controls are not part of this module yet; nothing loaded or written\n");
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
