// Lists, language, the system font table, MIME types, module values and the zoom state.
#include "platform/QVBalString.h"
#include "platform/QVBalSystem.h"
#include "platform/QVBalUtil.h"

#include "sim/SimSystemServices.h"
#include "tests/support/PlatformFixture.h"

#include <cstring>

namespace {

// Checks the small platform helpers, from lists to zoom state, mostly by setting a value in the
// simulated system services or in the module's own state and reading it back through a wrapper.
// services() finds the simulator in the fixture's platform, so a language or device flag set there
// is what the next query sees.
class SmallValues : public qvbtest::UnattachedPlatformTest {
protected:
    krtsim::SimSystemServices& services() { return *platform().find<krtsim::SimSystemServices>(); }
};

TEST_F(SmallValues, Lists)
{
    QVBalList list;
    // An all-zero structure is a valid empty list, ready for the first append.
    std::memset(&list, 0, sizeof(list));
    int items[100];
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(QVBalListAppend(&list, &items[i]));
    EXPECT_EQ(QVBalListGetCount(&list), 100);
    EXPECT_EQ(QVBalListGetAt(&list, 0), &items[0]);
    EXPECT_EQ(QVBalListGetAt(&list, 99), &items[99]);
    // Valid indexes run from 0 to count - 1; the count itself and negative values give null.
    EXPECT_EQ(QVBalListGetAt(&list, 100), nullptr);
    EXPECT_EQ(QVBalListGetAt(&list, -1), nullptr);
    // The items live on the stack, so freeing the list may release only its own storage, never
    // what it points to.
    QVBalListFree(&list);
    EXPECT_EQ(QVBalListGetCount(&list), 0);
}

TEST_F(SmallValues, LanguageAndFonts)
{
    EXPECT_EQ(QVBalGetLanguageKey(), 1335);
    services().setLanguage(2);
    EXPECT_EQ(QVBalGetLanguage(), 2);
    int count = 0;
    const SystemFontEntry* table2 = QVBalGetSystemFontTable(&count);
    EXPECT_EQ(count, 14);
    services().setLanguage(9);
    const SystemFontEntry* fallbackTable = QVBalGetSystemFontTable(&count);
    EXPECT_NE(table2, fallbackTable);
    EXPECT_STREQ(fallbackTable[0].fileName, "HelveM_EUCJK.ttf");
    EXPECT_STREQ(fallbackTable[0].aliases[0], "helvetica");
    EXPECT_TRUE(QVBalIsDefaultFontNames(fallbackTable[0].aliases));
    EXPECT_FALSE(QVBalIsDefaultFontNames(fallbackTable[4].aliases));
    // An entry may have no aliases at all, so the pointer needs a null test before use.
    EXPECT_EQ(fallbackTable[1].aliases, nullptr);
    // This compares pointers: the fallback names are the alias array of entry 12 itself, not a
    // copy.
    EXPECT_EQ(QVBalGetFallbackFontNames(), fallbackTable[12].aliases);
    EXPECT_STREQ(QVBalGetSystemFontDir(), "/System/Font/");
    EXPECT_EQ(QVBalGetFallbackFontIDs()[0], 0u);
}

TEST_F(SmallValues, PlatformQueries)
{
    EXPECT_STREQ(QVBalGetMimeTypeByExtension("png"), "image/png");
    // The extension is matched without regard to case.
    EXPECT_STREQ(QVBalGetMimeTypeByExtension("HTML"), "text/html");
    EXPECT_EQ(QVBalGetMimeTypeByExtension("no-such-extension"), nullptr);
    EXPECT_EQ(QVBalQueryDeviceFlag(), 0);
    services().setInputDeviceFlag(1);
    EXPECT_EQ(QVBalQueryDeviceFlag(), 1);
    EXPECT_EQ(QVBalPostSystemMessage(nullptr), 1);
    ASSERT_EQ(services().postedMessages().size(), 1u);
    EXPECT_EQ(services().postedMessages()[0], (krtsim::SimSystemServices::Message { 46, 0, 0, 1 }));
}

TEST_F(SmallValues, ModuleValuesAndZoomState)
{
    EXPECT_STREQ(QVBalGetResourceDir(), "/User/Br/Rsrc/");
    EXPECT_STREQ(QVBalGetMissingImageName(), "missingImage.gif");
    EXPECT_STREQ(QVBalGetMissingPluginImageName(), "qvb_missing_flash.png");
    EXPECT_EQ(QVBalUseVMBlocks(), 1);
    // The returned pointer is the live state that the other zoom functions read, so writes through
    // it show up in their results.
    QVBalZoomState* state = QVBalZoomResetState();
    state->value = 1.5f;
    state->barRect[0] = 4;
    state->barRect[3] = 9;
    int bitmap;
    state->bitmaps[5] = &bitmap;
    EXPECT_EQ(QVBalZoomGetValue(), 1.5f);
    int rect[4];
    QVBalZoomGetBarRect(rect);
    EXPECT_EQ(rect[0], 4);
    EXPECT_EQ(rect[3], 9);
    // This clears the stored pointer before the local it refers to goes out of scope.
    QVBalZoomResetBitmaps();
    EXPECT_EQ(state->bitmaps[5], nullptr);
    EXPECT_EQ(QVBalZoomResetState()->value, 0.0f);
}

} // namespace
