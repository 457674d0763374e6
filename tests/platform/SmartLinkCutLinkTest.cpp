// Telephone numbers found in plain text.
#include "platform/SmartLinkCutLink.h"
#include "tests/support/PlatformFixture.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Runs the telephone number parser over short texts and checks which links it puts in a list, with
// their text and offsets. The helper parse() makes a list, fills it, copies the results out and
// destroys it, so its callers own nothing. Tests that need the parser's answer, two texts in one
// list or a failing allocation call the list functions themselves and destroy the list at the end.
class SmartLinkCutLinkTest : public qvbtest::PlatformTest {
protected:
    struct Found {
        std::string linkText;
        int start;
        int end;
    };

    std::vector<Found> parse(const char* text, int mode = SMARTLINK_MODE_PLAIN)
    {
        SmartLinkList* list = SmartLinkUiUtilCreateList();
        // EXPECT is used because ASSERT cannot return from a function that has a result.
        EXPECT_NE(list, nullptr);
        EXPECT_GE(SmartLinkUiUtilParse(list, text, static_cast<int32_t>(strlen(text)), SMARTLINK_TYPE_TELEPHONE, mode), 0);
        std::vector<Found> found;
        for (int32_t i = 0; i < SmartLinkUiUtilListCount(list); ++i) {
            SmartLinkTextLinkInfo* link = SmartLinkUiUtilListItem(list, i);
            EXPECT_EQ(link->index, i);
            // The link text is copied into a string here, before the list holding the link is
            // destroyed.
            found.push_back({ link->textLink, link->start, link->end });
        }
        SmartLinkUiUtilDestroyList(list);
        return found;
    }
};

TEST_F(SmartLinkCutLinkTest, TextsGiveTheExpectedNumbers)
{
    // A single space, dot or dash between digits is dropped, so "555-1234" gives 5551234, while
    // two in a row end the number: "555--1234" gives 555 and 1234. A leading plus stays and
    // brackets go. Two digits are too few, three are enough. Mail addresses, dates and amounts of
    // money give nothing, whether the pound sign comes as one byte or as UTF-8.
    struct Case {
        const char* text;
        std::vector<std::string> links;
    } cases[] = {
        { "Call 0123 456 789 today", { "0123456789" } },
        { "Call +44 (0)20 7946 0958.", { "+440207946"
                                         "0958" } },
        { "local 555-1234 or 555.1234", { "5551234", "5551234" } },
        { "only 12 here", {} },
        { "1.2.3.4 dots between single digits", { "1234" } },
        { "555--1234", { "555", "1234" } },
        { "555..1234", { "555", "1234" } },
        { "0123  456", { "0123", "456" } },
        { "mail 123456@example.com now", {} },
        { "service *#06# and *100#", { "*#06#", "*100#" } },
        { "*** no digit", {} },
        { "due 26.12.2026 or 2026-12-26", {} },
        { "costs $19.99, 12.50 EUR or 1,299", {} },
        { "\xA3"
          "250 or \xC2\xA3"
          "250 or \xE2\x82\xAC"
          "250",
            {} },
        { "(555) 123-4567)", { "5551234567" } },
    };
    for (const Case& c : cases) {
        std::vector<Found> found = parse(c.text);
        std::vector<std::string> links;
        for (const Found& f : found)
            links.push_back(f.linkText);
        EXPECT_EQ(links, c.links) << c.text;
    }
}

TEST_F(SmartLinkCutLinkTest, OffsetsCoverTheNumberAsWritten)
{
    const char* text = "Tel. (555) 123-4567) now";
    std::vector<Found> found = parse(text);
    ASSERT_EQ(found.size(), 1u);
    // The end offset is that of the last character, hence the + 1: start 6 and end 18 give 13
    // characters. The opening bracket and the unmatched closing one lie outside the range.
    EXPECT_EQ(std::string(text + found[0].start, found[0].end - found[0].start + 1), "555) 123-4567");
}

TEST_F(SmartLinkCutLinkTest, LongNumbersKeepFortyCharacters)
{
    std::string digits(60, '7');
    std::vector<Found> found = parse(digits.c_str());
    ASSERT_EQ(found.size(), 1u);
    // The 20 digits beyond the limit are dropped; they do not come back as a second link.
    EXPECT_EQ(found[0].linkText, std::string(40, '7'));
}

TEST_F(SmartLinkCutLinkTest, PrefixedModeNamesTheKindAndDropsDuplicates)
{
    // Both spellings become 5551234 once their separators are gone, so the second is a duplicate.
    // In plain mode such a pair gives two links, as the table above shows.
    std::vector<Found> found = parse("555 1234 or 555-1234", SMARTLINK_MODE_PREFIXED);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].linkText, "TEL: 5551234");
}

TEST_F(SmartLinkCutLinkTest, ANumberContinuedInTheNextTextIsNotTakenTwice)
{
    SmartLinkList* list = SmartLinkUiUtilCreateList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(SmartLinkUiUtilParse(list, "call 0123", 9, SMARTLINK_TYPE_TELEPHONE, SMARTLINK_MODE_PLAIN), 1);
    EXPECT_TRUE(SmartLinkUiUtilListItem(list, 0)->endsAtTextEnd);
    // The list remembers that its last number ran up to the end of the text. The 456 opening the
    // next text is taken as its continuation and skipped, so this call adds 789 alone and answers
    // 1.
    EXPECT_EQ(SmartLinkUiUtilParse(list, "456 or 789", 10, SMARTLINK_TYPE_TELEPHONE, SMARTLINK_MODE_PLAIN), 1);
    EXPECT_STREQ(SmartLinkUiUtilListItem(list, 1)->textLink, "789");
    SmartLinkUiUtilDestroyList(list);
}

TEST_F(SmartLinkCutLinkTest, OnlyTheFirstKilobyteIsScanned)
{
    // With the space, 1023 characters come before the first 5, so at most one digit falls within
    // the first 1024, too few for a number.
    std::string text(1022, 'x');
    text += " 555 1234";
    std::vector<Found> found = parse(text.c_str());
    EXPECT_TRUE(found.empty());
}

TEST_F(SmartLinkCutLinkTest, FailedAllocationMakesNoLink)
{
    SmartLinkList* list = SmartLinkUiUtilCreateList();
    ASSERT_NE(list, nullptr);
    // Set after the list exists, so the allocation that fails is one made by the parse.
    platform().heap().failNext(1);
    EXPECT_EQ(SmartLinkUiUtilParse(list, "555 1234", 8, SMARTLINK_TYPE_TELEPHONE, SMARTLINK_MODE_PLAIN), -1);
    EXPECT_EQ(SmartLinkUiUtilListCount(list), 0);
    SmartLinkUiUtilDestroyList(list);
}

} // namespace
