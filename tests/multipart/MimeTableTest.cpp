// The MIME code table: codes by name and names by code, content classes, displayable types.
#include "network/Multipart/QVBMpMimeTable.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(MimeTable, CodesAndNames)
{
    // Each row must translate both ways. In these rows the top hex digit follows the part before
    // the slash: 1 application, 2 audio, 3 image, 4 message, 5 multipart, 6 text, 7 video. Names
    // are compared as spelled, so "applcation" has to stay as it is for the lookup to match.
    struct Case {
        const char* name;
        unsigned short code;
    } cases[] = {
        { "*/*", 0x0000 },
        { "application/xml", 0x1000 },
        { "application/*", 0x100E },
        { "application/vnd.wap.xhtml+xml", 0x1100 },
        { "applcation/vnd.ms-word", 0x1120 },
        { "application/x-x968-user-cert", 0x1201 },
        { "audio/iMelody", 0x200C },
        { "audio/vnd.rn-realaudio", 0x2100 },
        { "audio/x-xmf", 0x2212 },
        { "image/vnd.wap.wbmp", 0x3100 },
        { "image/x-bmp", 0x3200 },
        { "message/rfc822", 0x4000 },
        { "multipart/mixed", 0x5000 },
        { "multipart/voice-message", 0x5006 },
        { "text/html", 0x6001 },
        { "text/vnd.wap.wml", 0x6101 },
        { "text/x-vnote", 0x6205 },
        { "video/x-pv-pvx", 0x7206 },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QVBMpGetMimeCode(c.name), c.code) << c.name;
        EXPECT_STREQ(QVBMpGetMimeName(c.code), c.name);
    }
    // Lookup ignores case, while the name returned for a code keeps the table's spelling.
    EXPECT_EQ(QVBMpGetMimeCode("TEXT/HTML"), 0x6001);
    EXPECT_EQ(QVBMpGetMimeCode("audio/imelody"), 0x200C); // the earlier row wins without case
    EXPECT_EQ(QVBMpGetMimeCode("text/unknown"), QVB_MIME_UNKNOWN);
    // The length 9 covers "text/html" and stops before the semicolon, so parameters need not be
    // cut off first.
    EXPECT_EQ(QVBMpGetMimeCodeN("text/html; charset=utf-8", 9), 0x6001);
    EXPECT_EQ(QVBMpGetMimeName(QVB_MIME_UNKNOWN), nullptr);
    // With a top digit of 0 the remaining digits do not matter: 0x0123 gives the same name as
    // 0x0000.
    EXPECT_STREQ(QVBMpGetMimeName(0x0123), "*/*");
    EXPECT_EQ(QVBMpGetMimeName(0x7207), nullptr); // past the last row
    // The top digit 8 lies beyond the last group, 7, and must give null.
    EXPECT_EQ(QVBMpGetMimeName(0x8000), nullptr);
    EXPECT_EQ(QVBMpGetMimeName(0x1300), nullptr);
}

TEST(MimeTable, ContentClassesAndDisplayable)
{
    // The two results are independent: multipart/related is displayable in class 11, while
    // application/pdf has its own class, 9, and is not. The class does not simply follow the
    // top-level type either, as text/x-imelody shares class 4 with audio/mpeg.
    struct Case {
        const char* name;
        int contentClass;
        bool displayable;
    } cases[] = {
        { "text/plain", 0, true },
        { "image/png", 1, false },
        { "image/svg+xml", 2, false },
        { "video/3gpp", 3, false },
        { "audio/mpeg", 4, false },
        { "text/x-imelody", 4, false },
        { "audio/amr", 5, false },
        { "audio/g72", 11, false },
        { "text/x-vCalendar", 6, false },
        { "text/x-vCard", 7, false },
        { "text/html", 8, true },
        { "text/vnd.wap.wml", 8, true },
        { "application/pdf", 9, false },
        { "application/vnd.velmora.theme", 10, false },
        { "application/vnd.wap.wmlc", 11, false },
        { "multipart/related", 11, true },
        { "application/xhtml+xml", 11, true },
    };
    for (const auto& c : cases) {
        unsigned short code = QVBMpGetMimeCode(c.name);
        EXPECT_EQ(QVBMpGetContentClass(code), c.contentClass) << c.name;
        // Comparing with 0 accepts any nonzero result as true.
        EXPECT_EQ(QVBMpIsDisplayableType(code) != 0, c.displayable) << c.name;
    }
    // An unknown code falls into class 11, the same class some known types get, so 11 alone does
    // not prove that a type is unknown.
    EXPECT_EQ(QVBMpGetContentClass(QVB_MIME_UNKNOWN), 11);
}

} // namespace
