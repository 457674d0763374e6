// Handset keys to engine key events, MIME types by extension, cursors, the localized strings
// and the once-only log of operations the handset does not support.
#include "engine/platform/Cursor.h"
#include "engine/platform/LocalizedStrings.h"
#include "engine/platform/MIMETypeRegistry.h"
#include "engine/platform/PlatformKeyboardEvent.h"
#include "engine/platform/PlatformStubs.h"
#include "engine/platform/PlatformWheelEvent.h"
#include "port/platform/krt/KeyEventKrt.h"
#include "port/platform/qvb/NotImplemented.h"
#include "tests/support/PlatformFixture.h"

#include <gtest/gtest.h>

using namespace WebCore;

namespace {

// Compares the answers of key, wheel, MIME, cursor and string functions with tables of expected
// values, mostly one loop per table. A key code goes through the mapping function and through a
// whole event, and both must agree; a key-down event is then narrowed into a raw or a character
// event. The MIME and log tests run on the platform fixture, because the log is read back from
// that platform's debug trace. The log switch is set through a free function rather than the
// fixture, so the test that turns it on also turns it off.
TEST(KeyEventKrt, HandsetKeysMapToVirtualKeysAndTexts)
{
    // A text of "" means the event must carry no text, while nullptr means it must carry the key
    // code itself as one character. Digits map to 96 plus the digit, so '9' gives 105; 'A' and 'Z'
    // keep their own codes. Lower-case 'a' has no virtual key and gives 0, yet still has its text.
    struct Case {
        uint16_t code;
        int virtualKey;
        const char* text;
    } cases[] = {
        { '0', 96, "0" },
        { '9', 105, "9" },
        { 'A', 65, "A" },
        { 'Z', 90, "Z" },
        { '*', 106, "*" },
        { '#', 0, "#" },
        { 8, 8, "\b" },
        { 32, 32, " " },
        { 193, 37, "" },
        { 194, 38, "" },
        { 195, 40, "" },
        { 196, 39, "" },
        { 1233, 41, "" },
        { 202, 41, "\xCA" },
        { 204, 8, "\xCC" },
        { 212, 35, "\xD4" },
        { 199, 20, "\xC7" },
        { 201, 18, "\xC9" },
        { 1231, 144, nullptr },
        { 1112, 36, nullptr },
        { 'a', 0, "a" },
        { 1482, 0, nullptr },
    };
    for (const Case& c : cases) {
        // Names the key code in a failure message, since the checks below are the same for every
        // row.
        SCOPED_TRACE(c.code);
        EXPECT_EQ(c.virtualKey, windowsKeyCodeForKeyCode(c.code));
        PlatformKeyboardEvent event(c.code, PlatformKeyboardEvent::KeyDown);
        EXPECT_EQ(c.virtualKey, event.windowsVirtualKeyCode());
        // The code is read in place as a single UTF-16 unit. The length of 1 is needed because no
        // terminator follows it: 1231 must come back as the one character 1231.
        String expected = c.text ? String(c.text) : String(reinterpret_cast<const UChar*>(&c.code), 1);
        EXPECT_EQ(expected, event.text());
        EXPECT_EQ(expected, event.unmodifiedText());
        EXPECT_EQ(expected, event.keyIdentifier());
        // The flags are joined with "or", so one modifier or repeat flag set by the constructor is
        // enough to fail the row.
        EXPECT_FALSE(event.shiftKey() || event.ctrlKey() || event.altKey() || event.metaKey() || event.isAutoRepeat());
    }
}

TEST(KeyEventKrt, KeyDownsAreDisambiguated)
{
    PlatformKeyboardEvent raw('5', PlatformKeyboardEvent::KeyDown);
    // Narrowing to a raw key-down clears both texts but keeps what identifies the key: the
    // identifier "5" and the virtual key 96 + 5 = 101.
    raw.disambiguateKeyDownEvent(PlatformKeyboardEvent::RawKeyDown);
    EXPECT_EQ(PlatformKeyboardEvent::RawKeyDown, raw.type());
    EXPECT_TRUE(raw.text().isEmpty());
    EXPECT_TRUE(raw.unmodifiedText().isEmpty());
    EXPECT_EQ(String("5"), raw.keyIdentifier());
    EXPECT_EQ(101, raw.windowsVirtualKeyCode());

    PlatformKeyboardEvent character('5', PlatformKeyboardEvent::KeyDown);
    // The character form is the opposite half: the text stays, while the identifier is emptied and
    // the virtual key becomes 0.
    character.disambiguateKeyDownEvent(PlatformKeyboardEvent::Char);
    EXPECT_EQ(String("5"), character.text());
    EXPECT_TRUE(character.keyIdentifier().isEmpty());
    EXPECT_EQ(0, character.windowsVirtualKeyCode());

    PlatformKeyboardEvent compatible('5', PlatformKeyboardEvent::KeyDown);
    // With the second argument true, the type still changes to Char but the virtual key survives,
    // so 101 is expected here where the call above left 0.
    compatible.disambiguateKeyDownEvent(PlatformKeyboardEvent::Char, true);
    EXPECT_EQ(PlatformKeyboardEvent::Char, compatible.type());
    EXPECT_EQ(101, compatible.windowsVirtualKeyCode());
    EXPECT_FALSE(PlatformKeyboardEvent::currentCapsLockState());
}

TEST(WheelEventKrt, AScrollDeltaScrollsVerticallyByPixels)
{
    // The height of 10 comes back as a vertical delta of -30, three times as large with the sign
    // turned, and the width of 7 is dropped. The one point given serves as both the local and the
    // global position.
    PlatformWheelEvent event(IntSize(7, 10), IntPoint(20, 30));
    EXPECT_EQ(IntPoint(20, 30), event.pos());
    EXPECT_EQ(IntPoint(20, 30), event.globalPos());
    EXPECT_EQ(0, event.deltaX());
    EXPECT_EQ(-30, event.deltaY());
    EXPECT_EQ(ScrollByPixelWheelEvent, event.granularity());
    EXPECT_FALSE(event.isAccepted() || event.shiftKey() || event.ctrlKey() || event.altKey() || event.metaKey());
}

class MIMETypeTest : public qvbtest::PlatformTest { };

TEST_F(MIMETypeTest, ExtensionsAndTypes)
{
    // "JPG" and "Png" show that letter case does not matter in the lookup, and the made-up
    // extension shows the fallback to text/plain.
    struct Case {
        const char* extension;
        const char* type;
    } byExtension[] = { { "JPG", "image/jpeg" }, { "jpeg", "image/jpeg" }, { "Png", "image/png" }, { "xhtml", "application/xhtml+xml" },
        { "swf", "application/x-shockwave-flash" }, { "qvbunknown", "text/plain" } };
    for (const Case& c : byExtension)
        EXPECT_EQ(String(c.type), MIMETypeRegistry::getMIMETypeForExtension(c.extension)) << c.extension;
    // Here the fields change roles: the type is the input and the extension the expected answer.
    // The two spellings image/jpeg and image/jpg give different extensions, and an unknown type
    // falls back to "html".
    Case byType[] = { { "jpeg", "image/jpeg" }, { "jpg", "image/jpg" }, { "text", "text/plain" }, { "html", "application/x-unknown" } };
    for (const Case& c : byType)
        EXPECT_EQ(String(c.extension), MIMETypeRegistry::getPreferredExtensionForMIMEType(c.type)) << c.type;
}

TEST(CursorQvb, EachKindHasItsTypeAndOneObject)
{
    // Types are not unique to a function: row resizing and middle panning both give 20, and grab
    // and zoom-in give 0 like the pointer. The table therefore checks the number, not that the
    // kinds differ.
    struct Case {
        const Cursor& (*function)();
        int type;
    } cases[] = { { pointerCursor, 0 }, { crossCursor, 1 }, { handCursor, 2 }, { moveCursor, 3 }, { iBeamCursor, 4 }, { waitCursor, 5 },
        { helpCursor, 6 }, { eastResizeCursor, 7 }, { westResizeCursor, 14 }, { northSouthResizeCursor, 15 },
        { northWestSouthEastResizeCursor, 18 }, { columnResizeCursor, 19 }, { rowResizeCursor, 20 }, { middlePanningCursor, 20 },
        { eastPanningCursor, 7 }, { westPanningCursor, 14 }, { southEastPanningCursor, 12 }, { verticalTextCursor, 24 },
        { notAllowedCursor, 32 }, { grabCursor, 0 }, { zoomInCursor, 0 } };
    for (const Case& c : cases) {
        EXPECT_EQ(c.type, c.function().type());
        // Comparing addresses proves that two calls return the same lasting object, so a caller
        // may keep the reference.
        EXPECT_EQ(&c.function(), &c.function());
    }
    // The grabbing cursor is the pointer cursor's very object, which is stronger than having the
    // same type.
    EXPECT_EQ(&pointerCursor(), &grabbingCursor());
}

TEST(LocalizedStringsQvb, Texts)
{
    EXPECT_EQ(String("Submit"), submitButtonDefaultLabel());
    EXPECT_EQ(String("Reset"), resetButtonDefaultLabel());
    EXPECT_EQ(String("No file selected"), fileButtonNoFileSelectedLabel());
    EXPECT_EQ(String("Not Supported"), AXCheckedCheckBoxActionVerb());
    EXPECT_TRUE(AXDefinitionListTermText().isEmpty());
    EXPECT_EQ(String("en_us"), textBreakLocale());
    // The label depends on the count first: one file gives its base name, while none or two give
    // the "no file" text. A single file with a width of 0 gives an empty string.
    Vector<String> none, one = { "/User/Br/QVB/photo.jpg" }, two = { "a", "b" };
    EXPECT_EQ(String("photo.jpg"), fileChooserBasenameForWidth(one, 100));
    EXPECT_TRUE(fileChooserBasenameForWidth(one, 0).isEmpty());
    EXPECT_EQ(String("No file selected"), fileChooserBasenameForWidth(two, 100));
    EXPECT_EQ(String("No file selected"), fileChooserBasenameForWidth(none, 100));
}

class NotImplementedTest : public qvbtest::PlatformTest { };

TEST_F(NotImplementedTest, EachOperationIsLoggedOnceAndOnlyWhenSwitchedOn)
{
    // Called while the log is off, so that the check below can show it leaves no trace.
    userIdleTime();
    EXPECT_EQ(std::string::npos, platform().debug().traceText().find("UNIMPLEMENTED")) << "the log is off by default";
    setNotImplementedLogEnabled(true);
    // The first logged call must still return its normal colour; logging does not replace the
    // result.
    EXPECT_EQ(0xFF7DADD9u, focusRingColor().rgb());
    focusRingColor();
    systemBeep();
    prefetchDNS("example.org");
    prefetchDNS("example.org");
    // Turned off before the assertions, so that a failed ASSERT, which leaves the function early,
    // cannot leave the log on for later tests.
    setNotImplementedLogEnabled(false);
    std::string log = platform().debug().traceText();
    size_t first = log.find("UNIMPLEMENTED: ");
    ASSERT_NE(std::string::npos, first);
    EXPECT_NE(std::string::npos, log.find("focusRingColor"));
    // The second search starts one character after the first match. If the name were missing, npos
    // + 1 would wrap to 0 and this check would pass, so the check above it is what proves the name
    // is there at all.
    EXPECT_EQ(std::string::npos, log.find("focusRingColor", log.find("focusRingColor") + 1)) << "logged twice";
    EXPECT_NE(std::string::npos, log.find("systemBeep"));
    EXPECT_NE(std::string::npos, log.find("prefetchDNS"));
    EXPECT_EQ(std::string::npos, log.find("prefetchDNS", log.find("prefetchDNS") + 1)) << "logged twice";
}

} // namespace
