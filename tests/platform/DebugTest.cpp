// Trace channels and mask, the null-string check, the line length limit and assertion reports.
#include "platform/QVBalDebug.h"
#include "tests/support/PlatformFixture.h"

#include <functional>
#include <string>

namespace {

// Starts each test with an empty trace list, so the checks below can count lines exactly.
class DebugTest : public qvbtest::PlatformTest {
protected:
    bool attachOnSetUp() override { return false; }
    void SetUp() override
    {
        PlatformTest::SetUp();
        // Has to come after the base SetUp, which may trace lines of its own and makes the
        // platform ready to use.
        platform().debug().clearTraces();
    }
};

struct ChannelCase {
    bool enabled;
    uint32_t mask;
    int channel;
    int printedOn; // 0: dropped
};

class TraceChannelTest : public DebugTest, public ::testing::WithParamInterface<ChannelCase> { };

// Channel 184 prints under its own number whatever the mask is, as long as tracing is enabled.
// Another channel prints on 136, and only if the mask selects it.
TEST_P(TraceChannelTest, PrintsOnTheChannelTheMaskSelects)
{
    const ChannelCase& c = GetParam();
    platform().debug().traceEnabled = c.enabled;
    platform().debug().channelMask = c.mask;
    QVBalDebug(c.channel, "line %d\n", 1);
    const auto& lines = platform().debug().traces();
    if (!c.printedOn) {
        EXPECT_TRUE(lines.empty());
        return;
    }
    // ASSERT rather than EXPECT, because lines[0] must not be read from an empty list.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].channel, c.printedOn);
    EXPECT_EQ(lines[0].text, "line 1\n");
}

// The mask must hold all bits of the channel: 93 is 64+16+8+4+1, so mask 8 shares one bit with it
// and the line is still dropped, while 0xFF covers it. A disabled trace drops even 184.
INSTANTIATE_TEST_SUITE_P(Channels, TraceChannelTest,
    ::testing::Values(ChannelCase { true, 0, 2, 0 }, ChannelCase { true, 0, 184, 184 }, ChannelCase { true, 0, 136, 0 },
        ChannelCase { true, 2, 2, 136 }, ChannelCase { true, 2, 8, 0 }, ChannelCase { true, 2, 184, 184 },
        ChannelCase { true, 0xFF, 93, 136 }, ChannelCase { true, 8, 93, 0 }, ChannelCase { true, 0xFFFFFFFF, 64, 136 },
        ChannelCase { false, 0xFFFFFFFF, 184, 0 }, ChannelCase { false, 0xFFFFFFFF, 2, 0 }));

struct FormatCase {
    const char* name;
    // A closure, because a variadic argument list cannot be stored in a table.
    std::function<void()> trace;
    std::string printed; // "" when the null-string report replaces the line
    // Counted from 1 over all arguments after the format, so a '*' counts too; 0 where no report
    // is expected.
    int nullArg;
};

class NullStringTest : public DebugTest, public ::testing::WithParamInterface<FormatCase> { };

// Many cases put a zero or null value before a valid string. If the check took that value for the
// string argument, the report would replace the line and the case would fail.
TEST_P(NullStringTest, StepsOverEachConversionByItsType)
{
    const FormatCase& c = GetParam();
    c.trace();
    const auto& lines = platform().debug().traces();
    if (!c.printed.empty()) {
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].text, c.printed);
        return;
    }
    // The report is a bar, the message and the same bar again; the traced line itself is not
    // printed.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].channel, 184);
    // Every character of the bar except the last must be '='.
    EXPECT_EQ(lines[0].text.find_first_not_of('='), lines[0].text.size() - 1);
    EXPECT_NE(lines[1].text.find("Exist \"Null\" string!!!!!!. Str Arg[" + std::to_string(c.nullArg) + "] in "),
        std::string::npos);
    EXPECT_EQ(lines[2].text, lines[0].text);
}

// Read at run time, so that the compiler does not see (and warn about) the null it passes.
const char* volatile kNull = nullptr;

// In the "null after star" case the width 3 is argument 1, the number 1 is argument 2, "ok" is 3
// and the null is 4. The "(nil)" text is how glibc prints a null pointer, so that case depends on
// the C library.
INSTANTIATE_TEST_SUITE_P(Conversions, NullStringTest,
    ::testing::Values(FormatCase { "int", [] { QVBalDebug(184, "%d %s", 0, "ok"); }, "0 ok", 0 },
        FormatCase { "unsigned", [] { QVBalDebug(184, "%u %s", 0u, "ok"); }, "0 ok", 0 },
        FormatCase { "char", [] { QVBalDebug(184, "%c%s", 'x', "ok"); }, "xok", 0 },
        FormatCase { "pointer", [] { QVBalDebug(184, "%p %s", static_cast<void*>(nullptr), "ok"); }, "(nil) ok", 0 },
        FormatCase { "long", [] { QVBalDebug(184, "%ld %s", 0L, "ok"); }, "0 ok", 0 },
        FormatCase { "long long", [] { QVBalDebug(184, "%lld %s", 0LL, "ok"); }, "0 ok", 0 },
        FormatCase { "size", [] { QVBalDebug(184, "%zu %s", size_t(0), "ok"); }, "0 ok", 0 },
        FormatCase { "star width", [] { QVBalDebug(184, "%*d %s", 2, 0, "ok"); }, " 0 ok", 0 },
        FormatCase { "star precision", [] { QVBalDebug(184, "%.*s %s", 1, "ab", "ok"); }, "a ok", 0 },
        FormatCase { "double then string", [] { QVBalDebug(184, "%f %s %d", 1.5, "ok", 0); }, "1.500000 ok 0", 0 },
        FormatCase { "long double", [] { QVBalDebug(184, "%Lg %s", 2.0L, "ok"); }, "2 ok", 0 },
        FormatCase { "percent", [] { QVBalDebug(184, "100%% %s", "ok"); }, "100% ok", 0 },
        FormatCase { "hex flags", [] { QVBalDebug(184, "%-#6x|%s", 255, "ok"); }, "0xff  |ok", 0 },
        FormatCase { "null first", [] { QVBalDebug(184, "%s", kNull); }, "", 1 },
        FormatCase { "null after int", [] { QVBalDebug(184, "%d %s", 5, kNull); }, "", 2 },
        FormatCase { "null after double", [] { QVBalDebug(184, "%f %s", 1.0, kNull); }, "", 2 },
        FormatCase { "null after star", [] { QVBalDebug(184, "%*d %s %s", 3, 1, "ok", kNull); }, "", 4 }),
    [](const ::testing::TestParamInfo<FormatCase>& info) {
        std::string name = info.param.name;
        for (char& ch : name) {
            // Test names may hold only letters, digits and underscores, so "null after int"
            // becomes "null_after_int". The cast matters because isalnum() is undefined for
            // negative char values.
            if (!isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        }
        return name;
    });

TEST_F(DebugTest, CutsLongLinesAfterAnOverflowNotice)
{
    std::string text(1500, 'a');
    QVBalDebug(184, "%s", text.c_str());
    // Must refer to the platform's own list, since it is read again after clearTraces() below.
    const auto& lines = platform().debug().traces();
    ASSERT_EQ(lines.size(), 2u);
    // The notice is a line of its own, before the cut text, and gives the full length and the
    // limit.
    EXPECT_EQ(lines[0].text, "QVBalDebug: Buffer Size Over Flow[1500]. So, reduce size to [1023]\n");
    EXPECT_EQ(lines[1].text, std::string(1023, 'a'));

    platform().debug().clearTraces();
    // Exactly 1023 characters still fit, so no notice is traced. The line shows up only because
    // the fixture's initial mask lets channel 2 through.
    QVBalDebug(2, "%s", std::string(1023, 'b').c_str());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].channel, 136);
    EXPECT_EQ(lines[0].text.size(), 1023u);
}

// Neither report stops the caller, so both calls can be made in a row and checked afterwards.
TEST_F(DebugTest, AssertionReportsReachThePlatform)
{
    QVBalAssert(1, "ASSERTION_REQUIRE", "x != 0", "file.cpp", 12);
    QVBalDebugNeverGetHere();
    const auto& reports = platform().debug().assertions();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].level, 1);
    EXPECT_EQ(reports[0].kind, "ASSERTION_REQUIRE");
    EXPECT_EQ(reports[0].expression, "x != 0");
    EXPECT_EQ(reports[0].file, "file.cpp");
    EXPECT_EQ(reports[0].line, 12);
    // The never-get-here call takes no arguments and fills in its own level, kind and expression.
    EXPECT_EQ(reports[1].level, 4);
    EXPECT_EQ(reports[1].kind, "ASSERTION_NEVER_GET_HERE");
    EXPECT_EQ(reports[1].expression, "NEVER_GET_HERE");

    QVBalSetLastError(-77);
    EXPECT_EQ(QVBalGetLastError(), -77);
    // The no-op returns the format as it is, with %d not expanded, and traces nothing.
    EXPECT_STREQ(QVBalDebugNoop("kept %d", 1), "kept %d");
    EXPECT_TRUE(platform().debug().traces().empty());
}

} // namespace
