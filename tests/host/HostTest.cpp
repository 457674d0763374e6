// The shipped module loaded as a host loads it, and the host program qvb run as a user runs it.
#include "host/HostOptions.h"
#include "qvb/URILoader.h"
#include "qvb/WebkitModuleInterface.h"
#include "sim/Platform.h"
#include "sim/SimGraphics.h"
#include "tests/host/HostRun.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <dlfcn.h>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using DllBaseInitFunction = WebkitDispatchFunction (*)(const KrtServiceTable*, int32_t);

// The platform and the module live for the rest of the process: the module's C++ runtime keeps
// blocks until exit, and its static destructors may give memory back to the platform heap.
krtsim::Platform& platformForModule()
{
    // The lambda runs once, on the first call, and gives the platform a fixed start time, so its
    // clock does not depend on the day of the run.
    static krtsim::Platform platform([] {
        krtsim::PlatformSettings settings;
        settings.startSeconds = 3976214400u;
        return settings;
    }());
    return platform;
}

void* loadModule()
{
    // The platform is made before the module is loaded. Statics are destroyed in reverse order, so
    // it outlasts the module's own and can still take their blocks back.
    platformForModule();
    // RTLD_NOW makes an unresolved symbol fail here and not at a later call, and RTLD_LOCAL keeps
    // the module's names out of the lookups of libraries loaded later. The result is kept, null
    // included, and the module is not closed.
    static void* module = dlopen(QVB_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
    return module;
}

TEST(ShippedModule, ExportsOnlyItsEntryAndRegistersItsTableOnAttach)
{
    void* module = loadModule();
    ASSERT_NE(module, nullptr) << dlerror();
    auto entry = reinterpret_cast<DllBaseInitFunction>(dlsym(module, "DllBaseInit"));
    ASSERT_NE(entry, nullptr);
    // The last two names are the mangled operator new and operator delete. If the module exported
    // its own, another library's allocations could bind to them.
    for (const char* hidden : { "WebkitDispatch", "WebkitDispatchInternal", "QVBalDebug", "QVBalSendEvent",
             "QVBalMemAlloc", "_Znwm", "_ZdlPv" }) {
        // A lookup through the handle also searches the module's dependencies: whatever it
        // finds must not come from the module.
        void* found = dlsym(module, hidden);
        Dl_info info {};
        // Finding nothing is fine, and so is a symbol from another library, such as the C++
        // runtime's operator new. dladdr names the library that holds the address.
        if (found && dladdr(found, &info) && info.dli_fname) {
            EXPECT_NE(std::filesystem::path(info.dli_fname).filename(), "libqvbweb.so") << hidden;
        }
    }

    krtsim::Platform& platform = platformForModule();
    WebkitDispatchFunction dispatch = entry(platform.table(), 3);
    ASSERT_NE(dispatch, nullptr);
    // Attach is what registers the interface and the event handler, so both are looked up only
    // after it has returned 1.
    EXPECT_EQ(dispatch(WEBKIT_DISPATCH_ATTACH), 1);
    uint32_t version = 0;
    auto* object = static_cast<WebkitModuleObject*>(platform.debug().findInterface(WEBKIT_MODULE_INTERFACE_ID, &version));
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(version, 0x111104u);
    ASSERT_NE(object->table, nullptr);
    // The registered object starts with a count of 0. It is still used after Release brings it
    // back there, so reaching 0 must not destroy it.
    EXPECT_EQ(object->table->AddRef(object), 1);
    EXPECT_EQ(object->table->Release(object), 0);
    EXPECT_EQ(object->table->SetMaxQueueExecutionTime(300), 1);
    EXPECT_EQ(object->table->DispatchInternal(2), 0);
    // handlerByName gives -1 for an unknown name; the same lookup after detach expects exactly
    // that.
    EXPECT_NE(platform.windowManager().handlerByName("QVBalEvent"), -1);

    // The entries the module registers reach their layers' code.
    const WebkitModuleInterface* t = object->table;
    // One out-pointer serves the URI, the load group and the control in turn, each one finished
    // with before the next is made.
    void* made = nullptr;
    ASSERT_EQ(t->CreateURI("http://127.0.0.1/a", &made), 1);
    auto* uri = static_cast<URILoader::IURI*>(made);
    const char* spec = nullptr;
    EXPECT_EQ(uri->GetSpec(&spec), 1);
    EXPECT_STREQ(spec, "http://127.0.0.1/a");
    // The caller owns the URI and deletes it through its interface type, as it does with the
    // cookie storage below. Load groups and controls go back through the table instead.
    delete uri;
    EXPECT_EQ(t->CreateURI(nullptr, &made), URILoader::URILOADER_BAD_ARGUMENT);
    ASSERT_EQ(t->CreateLoadGroup("HostTest", &made), 1);
    int32_t client = -1;
    EXPECT_EQ(static_cast<URILoader::ILoadGroup*>(made)->GetClientID(&client), 1);
    EXPECT_GE(client, 0);
    EXPECT_EQ(t->DestroyLoadGroup(made), 1);
    // A second destroy of the same group is reported as a bad argument, so a caller can tell it
    // from a success.
    EXPECT_EQ(t->DestroyLoadGroup(made), URILoader::URILOADER_BAD_ARGUMENT);
    auto* cookies = static_cast<URILoader::ICookieStorage*>(t->CreateCookieStorage(nullptr));
    ASSERT_NE(cookies, nullptr);
    delete cookies;
    // A control is created inside a platform window, so the simulated graphics must supply one
    // first, here of the same size as the control.
    KrtHandle window = platform.find<krtsim::SimGraphics>()->createWindow(KRT_WINDOW_KIND_APP, { 0, 0, 240, 320 });
    ASSERT_EQ(t->CreateIControl("Browser", window, 0, 0, 240, 320, &made, 0, "/User/Br/", nullptr), 1);
    EXPECT_NE(made, nullptr);
    EXPECT_EQ(t->ControlCount(), 1);
    EXPECT_EQ(t->DestroyIControl(made, 0), 1);
    EXPECT_EQ(t->ControlCount(), 0);
    // This kind of group is known by a number and not a pointer, and success on destroying it is 0
    // where the other entries give 1.
    int32_t group = t->CreateRmLoadGroup("HostTest");
    EXPECT_GE(group, 0);
    EXPECT_EQ(t->DestroyRmLoadGroup(group), 0) << "the request manager's result";
    EXPECT_TRUE(platform.debug().traced("Webkit's DllBaseInit called."));

    // Everything made above has been given back before the detach, which must then remove both the
    // interface and the event handler.
    EXPECT_EQ(dispatch(WEBKIT_DISPATCH_DETACH), 1);
    EXPECT_EQ(platform.debug().findInterface(WEBKIT_MODULE_INTERFACE_ID), nullptr);
    EXPECT_EQ(platform.windowManager().handlerByName("QVBalEvent"), -1);
    // The platform collects failed assertions instead of stopping, so they are turned into test
    // failures here, after the detach, to cover the whole life of the module.
    for (const auto& report : platform.debug().assertions())
        ADD_FAILURE() << report.kind << " " << report.expression << " " << report.file << ":" << report.line;
}

using hosttest::runCommand;

TEST(HostProgram, LoadsAttachesFindsTheTableAndDetaches)
{
    // A folder of this run's own: other build trees may run this test at the same time.
    std::string root = (std::filesystem::temp_directory_path() / ("qvb-host-test-" + std::to_string(getpid()))).string();
    std::filesystem::remove_all(root);
    // The picture lies beside the root folder, so it needs its own removal.
    std::string shot = root + "-shot.png";
    hosttest::CommandResult r = runCommand(std::string("'") + QVB_HOST_PATH + "' --root='" + root + "' --window-size=176,208 --screenshot='" + shot + "'");
    EXPECT_EQ(r.status, 0) << r.output;
    // The lines cover the run from loading to detaching. Their order is not checked, only that
    // each one appears.
    for (const char* line : { "qvb: loaded ", "qvb: DllBaseInit(module id 1) returned the dispatcher",
             "qvb: attached; interface 0x1000076 registered, version 0x111104, 20 entries", "screen 176x208",
             "[184] WebkitDispatch Enter.... ", "qvb: detached; interface unregistered" })
        EXPECT_NE(r.output.find(line), std::string::npos) << line << "\n"
                                                          << r.output;
    EXPECT_TRUE(std::filesystem::is_directory(root));
    EXPECT_TRUE(std::filesystem::is_regular_file(shot)) << r.output;
    std::filesystem::remove_all(root);
    std::filesystem::remove(shot);

    // A module that cannot be loaded gives status 1, which sets it apart from a bad option,
    // checked next with 64.
    r = runCommand(std::string("'") + QVB_HOST_PATH + "' --module=/nonexistent/libqvbweb.so --root='" + root + "'");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("qvb: cannot load /nonexistent/libqvbweb.so"), std::string::npos) << r.output;
    std::filesystem::remove_all(root);

    r = runCommand(std::string("'") + QVB_HOST_PATH + "' --window-size=wide");
    EXPECT_EQ(r.status, 64);
    EXPECT_NE(r.output.find("usage: qvb"), std::string::npos);
}

TEST(HostOptions, ParsesTheHeadlessStyleOptions)
{
    struct Case {
        std::vector<std::string> args;
        // When this is false the numbers after it are not looked at and only fill the row.
        bool ok;
        int width, height;
        uint32_t mask;
    };
    // A trace mask may be hexadecimal or decimal: 0x22 is 34 and 184 is taken as it stands. A
    // second address is an error, and without options the window is 240x320 with an empty mask.
    const Case cases[] = {
        { {}, true, 240, 320, 0 },
        { { "--window-size=320,480", "--trace=0x22" }, true, 320, 480, 0x22 },
        { { "--trace=184" }, true, 240, 320, 184 },
        { { "--window-size=0,10" }, false, 0, 0, 0 },
        { { "--window-size=10" }, false, 0, 0, 0 },
        { { "--window-size=-1,5" }, false, 0, 0, 0 },
        { { "--trace=lots" }, false, 0, 0, 0 },
        { { "--screenshot=" }, false, 0, 0, 0 },
        { { "--bogus" }, false, 0, 0, 0 },
        { { "http://a/", "http://b/" }, false, 0, 0, 0 },
    };
    for (const Case& c : cases) {
        std::string error;
        auto options = qvbhost::parseHostOptions(c.args, error);
        // This has to stop the test on a mismatch, because the lines below read the options, which
        // is undefined when there are none.
        ASSERT_EQ(options.has_value(), c.ok) << (c.args.empty() ? "" : c.args[0]) << " " << error;
        if (!c.ok) {
            // A refusal must come with a message, as the empty result does not say what was wrong.
            EXPECT_FALSE(error.empty());
            continue;
        }
        EXPECT_EQ(options->width, c.width);
        EXPECT_EQ(options->height, c.height);
        EXPECT_EQ(options->traceMask, c.mask);
    }
    std::string error;
    // Options of different kinds are given together, with the address as the one argument without
    // dashes.
    auto options = qvbhost::parseHostOptions({ "--screenshot=out.png", "--trace=off", "--module=m.so", "--root=r",
                                                 "--virtual-time", "http://127.0.0.1/" },
        error);
    ASSERT_TRUE(options);
    EXPECT_EQ(options->screenshot, "out.png");
    EXPECT_TRUE(options->traceOff);
    EXPECT_EQ(options->modulePath, "m.so");
    EXPECT_EQ(options->root, "r");
    EXPECT_TRUE(options->virtualTime);
    EXPECT_EQ(options->url, "http://127.0.0.1/");

    options = qvbhost::parseHostOptions({ "--keys=up,7,wait:20,soft2,back,select" }, error);
    ASSERT_TRUE(options) << error;
    // The keys are copied into pairs so that one comparison covers their number, order and values.
    std::vector<std::pair<int32_t, int>> keys;
    for (const qvbhost::HostKey& key : options->keys)
        keys.emplace_back(key.code, key.waitMs);
    // A wait has code 0 and its time in milliseconds, so wait:20 becomes { 0, 20 }. Real keys have
    // a wait of 0, and a digit key uses its character as the code.
    EXPECT_EQ(keys, (std::vector<std::pair<int32_t, int>> { { 194, 0 }, { '7', 0 }, { 0, 20 }, { 1483, 0 }, { 1227, 0 }, { 1233, 0 } }));
}

} // namespace
