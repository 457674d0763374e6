// Plug-ins of the platform's registry: packages made from descriptors, MIME types and
// extensions, and loading the real test plug-in library through its entry points.
#include "engine/platform/plugins/PluginDatabase.h"
#include "sim/SimPluginRegistry.h"
#include "tests/support/PlatformFixture.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <string>

using namespace WebCore;
using krtsim::SimPluginRegistry;

namespace {

// Checks how the plug-in database turns registry entries into packages, and how a package loads
// and unloads a real test library. Set-up adds the library to the simulated registry and takes a
// second handle to it, through which the tests read the plug-in's log and set its mode. A change
// to the registry reaches the database at its next refresh, so tests refresh before they look a
// package up. The function here is an entry point that always refuses, for packages built by hand
// whose loading must fail.
NPError refuseEntryPoints(NPPluginFuncs*)
{
    return NPERR_INVALID_FUNCTABLE_ERROR;
}

class PluginPackageTest : public qvbtest::PlatformTest {
protected:
    void SetUp() override
    {
        // The platform must exist first, because the registry is found through it.
        qvbtest::PlatformTest::SetUp();
        ASSERT_TRUE(registry().addLibrary(QVB_TEST_PLUGIN));
        // RTLD_NOLOAD succeeds only for a library that is already in the process. The handle
        // therefore refers to the copy the registry loaded, and the log read through it is the one
        // that copy writes.
        m_library = dlopen(QVB_TEST_PLUGIN, RTLD_NOW | RTLD_NOLOAD);
        ASSERT_TRUE(m_library);
        m_log = reinterpret_cast<const char* (*)()>(dlsym(m_library, "TestPlugin_Log"));
        m_reset = reinterpret_cast<void (*)(int)>(dlsym(m_library, "TestPlugin_Reset"));
        // Zero is the mode in which loading succeeds; with 1 the load is refused.
        m_reset(0);
    }
    void TearDown() override
    {
        // Tear-down also runs when set-up stopped at a failed assertion, so the handle may still
        // be null.
        if (m_library)
            dlclose(m_library);
        qvbtest::PlatformTest::TearDown();
        // Without a platform the database forgets the packages of the closed library.
        database().refresh();
    }
    SimPluginRegistry& registry() { return *platform().find<SimPluginRegistry>(); }
    // The database is shared and outlives the test's platform, so packages stay in it until a
    // refresh drops them.
    PluginDatabase& database()
    {
        PluginDatabase* d = PluginDatabase::installedPlugins();
        return *d;
    }
    std::string log() { return m_log(); }

    void* m_library { nullptr };
    // Both pointers lead into the library's code and must not be called once its handle is closed.
    const char* (*m_log)() { nullptr };
    void (*m_reset)(int) { nullptr };
};

TEST_F(PluginPackageTest, RegistryGivesPackagesWithLowerCasedTypesAndTheirExtensions)
{
    SimPluginRegistry::Entry noDescription;
    noDescription.name = "Nameless";
    noDescription.mimeTypes = "application/x-none";
    registry().add(noDescription);
    database().refresh();

    // Two entries are registered but one package results: the entry without a description is left
    // out, and its MIME type is not found below either.
    ASSERT_EQ(1u, database().plugins().size());
    PluginPackage* package = database().plugins()[0].get();
    EXPECT_EQ("QVB test plug-in", package->name());
    EXPECT_EQ("Draws its stream as a pattern", package->description());
    ASSERT_EQ(2u, package->mimeTypes().size());
    EXPECT_EQ("application/x-qvb-test", package->mimeTypes()[0].type);
    EXPECT_EQ((Vector<String> { "qvbt", "qvbtest" }), package->mimeTypes()[0].extensions);
    EXPECT_EQ("application/x-qvb-other", package->mimeTypes()[1].type);
    EXPECT_EQ((Vector<String> { "qvbo" }), package->mimeTypes()[1].extensions);

    // Lookups by type and by extension ignore case, while the package itself lists its types in
    // lower case.
    EXPECT_EQ(package, database().pluginForMIMEType("Application/X-QVB-Test"));
    EXPECT_EQ(nullptr, database().pluginForMIMEType("application/x-none"));
    EXPECT_EQ("application/x-qvb-other", database().MIMETypeForExtension("QVBO"));
    EXPECT_TRUE(database().MIMETypeForExtension("png").isNull());
}

TEST_F(PluginPackageTest, LoadingRunsTheEntryPointsOnceAndTheLastUnloadShutsDown)
{
    database().refresh();
    PluginPackage* package = database().pluginForMIMEType("application/x-qvb-test");
    ASSERT_TRUE(package);
    ASSERT_TRUE(package->load());
    ASSERT_TRUE(package->load());
    EXPECT_EQ(2, package->loadCount());
    // The second load only raises the count: the log still shows the entry points fetched once and
    // initialize called once.
    EXPECT_EQ("entry points\ninitialize 20\n", log());
    EXPECT_EQ(sizeof(NPPluginFuncs), package->pluginFuncs()->size);
    EXPECT_EQ(sizeof(NPNetscapeFuncs), package->browserFuncs()->size);

    // The function table the plug-in filled reaches its own code.
    NPP_t instance = {};
    // NPAPI takes the type as a non-const char pointer, so it is passed as an array and not as a
    // literal.
    char mimeType[] = "application/x-qvb-test";
    ASSERT_EQ(NPERR_NO_ERROR, package->pluginFuncs()->newp(mimeType, &instance, NP_EMBED, 0, nullptr, nullptr, nullptr));
    package->pluginFuncs()->destroy(&instance, nullptr);

    package->unload();
    // The count goes from 2 to 1, and the plug-in must keep running for the other user.
    EXPECT_EQ(std::string::npos, log().find("shutdown"));
    package->unload();
    EXPECT_FALSE(package->isLoaded());
    // At 0 the plug-in is shut down, directly after the destroy call made for the instance above.
    EXPECT_NE(std::string::npos, log().find("destroy\nshutdown\n"));
}

TEST_F(PluginPackageTest, RefusedOrMissingEntryPointsLeaveThePackageUnloaded)
{
    // Has to come before load(), which is where the entry points are asked.
    m_reset(1);
    database().refresh();
    PluginPackage* package = database().pluginForMIMEType("application/x-qvb-test");
    ASSERT_TRUE(package);
    EXPECT_FALSE(package->load());
    EXPECT_FALSE(package->isLoaded());
    EXPECT_EQ(0, package->loadCount());
    bool traced = false;
    // load() answers just false, so the reason is looked for in the platform's traces.
    for (const auto& line : platform().debug().traces())
        traced |= line.text.find("Loading of plug-in failed.") != std::string::npos;
    EXPECT_TRUE(traced);

    PluginEntryPoints refusing;
    refusing.getEntryPoints = refuseEntryPoints;
    refusing.initialize = [](NPNetscapeFuncs*) -> NPError { return NPERR_NO_ERROR; };
    refusing.shutdown = []() -> NPError { return NPERR_NO_ERROR; };
    PluginEntryPoints missing = refusing;
    missing.shutdown = nullptr;
    for (const PluginEntryPoints& entryPoints : { refusing, missing }) {
        RefPtr<PluginPackage> other = PluginPackage::create("Other", "Other", "a/b", "", entryPoints);
        // Fetching the package's information succeeds without usable entry points, so the failure
        // belongs to load() alone.
        ASSERT_TRUE(other->fetchInfo());
        EXPECT_FALSE(other->load());
        EXPECT_FALSE(other->isLoaded());
    }
}

TEST_F(PluginPackageTest, ErrorTextsAndVersions)
{
    EXPECT_STREQ("No errors occurred.", PluginPackage::errorText(NPERR_NO_ERROR));
    EXPECT_STREQ("Seekable stream expected.", PluginPackage::errorText(NPERR_STREAM_NOT_SEEKABLE));
    // Neither 14 nor -1 has a text of its own; both get the general one.
    EXPECT_STREQ("Unknown error.", PluginPackage::errorText(14));
    EXPECT_STREQ("Unknown error.", PluginPackage::errorText(-1));
    RefPtr<PluginPackage> package = PluginPackage::create("N", "D", "a/b", "", PluginEntryPoints());
    // A package made by hand has version 0: equal to 0, and lower than 3, which gives -1.
    EXPECT_EQ(0, package->compareFileVersion(0));
    EXPECT_EQ(-1, package->compareFileVersion(3));
}

} // namespace
