// Ad-block rules and matchers: the filter grammar, shortcuts, domains, types and third-party.
#include "network/AdBlock/AdBlockMatcher.h"
#include "network/AdBlock/AdBlocker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Keeps blocking rules and exceptions in separate matchers, because a request is blocked only when
// no exception matches it and some blocking rule does.
struct Lists {
    AdBlockMatcher block;
    AdBlockMatcher allow;

    explicit Lists(const std::vector<std::string>& lines)
    {
        for (const std::string& line : lines) {
            // A line that yields no rule comes back null and is passed over, so comments and
            // element-hiding lines can stand in a test's table beside real rules.
            if (auto rule = AdBlockRule::fromFilterText(line)) {
                // The matcher is picked before the rule is moved, since the pointer no longer
                // holds the rule once it has been handed over.
                AdBlockMatcher& matcher = rule->isBlocking() ? block : allow;
                matcher.add(std::move(rule));
            }
        }
    }

    bool blocked(const std::string& url, const char* type, const std::string& domain)
    {
        bool crossSite = AdBlocker::isCrossSite(url, domain);
        int32_t bit = AdBlockRule::contentTypeBit(type);
        // Exceptions are asked first and end the question. With both
        // "||ads.example.com^$third-party" and "@@||good.ads.example.com^" loaded, an image from
        // good.ads.example.com matches both rules and is let through.
        if (allow.match(url, bit, domain, crossSite))
            return false;
        return block.match(url, bit, domain, crossSite) != nullptr;
    }
};

TEST(AdBlockRule, HandTable)
{
    // All rules are loaded together, so each row of the table also shows that the eleven other
    // lines do not disturb its answer. The popup, generichide, comment and "##" lines are there to
    // block nothing in the requests below.
    Lists lists({
        "||ads.example.com^$third-party",
        "@@||good.ads.example.com^",
        "banner$image",
        "/track/*/pixel.gif$domain=a.com|~b.a.com",
        "/\\/ad[0-9]+\\.js$/$script",
        "||popunder.example^$popup",
        "||unknownopt.example^$generichide",
        "! a comment",
        "example.com##.ad-box",
        "|https://exact.example/start",
        "end.example/tail|",
        "*/sponsor/*",
    });
    // Several rows differ in one field to pin down one boundary. From ads.example.com, a page on
    // "example.com" is the same site and escapes the third-party rule, while "evilexample.com"
    // only ends in the same letters and counts as another site. In ads.example.com.evil the
    // character after the anchored host is a dot, which "^" does not accept as a separator.
    struct Case {
        const char* url;
        const char* type;
        const char* domain;
        bool blocked;
    } cases[] = {
        { "http://ads.example.com/x.png", "IMAGE", "news.site", true },
        { "http://ads.example.com/x.png", "IMAGE", "ads.example.com", false },
        { "http://sub.ads.example.com/x.png", "IMAGE", "example.com", false },
        { "http://ads.example.com/x.png", "IMAGE", "evilexample.com", true },
        { "http://ads.example.com.evil/x.png", "IMAGE", "news.site", false },
        { "http://good.ads.example.com/x.png", "IMAGE", "news.site", false },
        { "http://cdn.site/banner.png", "IMAGE", "site", true },
        { "http://cdn.site/banner.js", "SCRIPT", "site", false },
        { "http://t.net/track/7/pixel.gif", "IMAGE", "a.com", true },
        { "http://t.net/track/7/pixel.gif", "IMAGE", "www.a.com", true },
        { "http://t.net/track/7/pixel.gif", "IMAGE", "b.a.com", false },
        { "http://t.net/track/7/pixel.gif", "IMAGE", "c.com", false },
        { "http://x.net/ad123.js", "SCRIPT", "x.net", true },
        { "http://x.net/ad123.js", "IMAGE", "x.net", false },
        { "http://x.net/adx.js", "SCRIPT", "x.net", false },
        { "http://popunder.example/p", "SUBDOCUMENT", "site", false },
        { "http://unknownopt.example/p", "IMAGE", "site", false },
        { "http://example.com/ad-box", "IMAGE", "site", false },
        { "https://exact.example/start/x", "SCRIPT", "s", true },
        { "http://other/https://exact.example/start", "SCRIPT", "s", false },
        { "http://end.example/tail", "IMAGE", "s", true },
        { "http://end.example/tail/more", "IMAGE", "s", false },
        { "http://z.org/sponsor/a.gif", "IMAGE", "z.org", true },
    };
    for (const auto& c : cases)
        EXPECT_EQ(lists.blocked(c.url, c.type, c.domain), c.blocked) << c.url << " " << c.type << " on " << c.domain;
}

TEST(AdBlockRule, CompiledLinesRoundTrip)
{
    // The four texts cover a type mask with third-party, an exception, a regular expression with a
    // type, and a domain list with an exclusion.
    for (const char* text : { "||ads.example.com^$third-party,image", "@@||good.example^", "/ad[0-9]+/$script",
             "x$domain=a.com|~b.a.com" }) {
        auto rule = AdBlockRule::fromFilterText(text);
        ASSERT_TRUE(rule) << text;
        std::string line = rule->compiledLine();
        // The line end belongs to the compiled form: compiledLine writes it, and fromCompiledLine
        // must take the line with it still attached.
        ASSERT_EQ(line.substr(line.size() - 2), "\r\n");
        auto back = AdBlockRule::fromCompiledLine(line);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->isBlocking(), rule->isBlocking());
        EXPECT_EQ(back->regularExpression(), rule->regularExpression());
        EXPECT_EQ(back->contentTypeMask(), rule->contentTypeMask());
        // Writing the reread rule again must give the same bytes. This covers the fields not
        // compared one by one above, such as the domains and the third-party flag.
        EXPECT_EQ(back->compiledLine(), line);
    }
    // A line written without its mask field (mask 0) and one whose shortcut is "NULL".
    auto noMask = AdBlockRule::fromCompiledLine("B#none#ads#NULL#F#T#\r\n");
    ASSERT_TRUE(noMask);
    EXPECT_EQ(noMask->contentTypeMask(), 0);
    EXPECT_TRUE(noMask->shortcut().empty());
    // The absent mask stays absent when written back, and the empty shortcut turns into the word
    // "NULL" again.
    EXPECT_EQ(noMask->compiledLine(), "B#none#ads#NULL#F#T#\r\n");
    // An empty expression field gives no rule at all, even though the other fields are well
    // formed.
    EXPECT_FALSE(AdBlockRule::fromCompiledLine("B#none##NULL#5#F#F#"));
}

TEST(AdBlockRule, ShortcutsAndDuplicates)
{
    AdBlockMatcher matcher;
    EXPECT_TRUE(matcher.add(AdBlockRule::fromFilterText("||adserver.example.net^")));
    EXPECT_FALSE(matcher.add(AdBlockRule::fromFilterText("||adserver.example.net^"))); // same text and mask
    EXPECT_TRUE(matcher.add(AdBlockRule::fromFilterText("*ad*"))); // no window free of wildcards
    EXPECT_TRUE(matcher.add(AdBlockRule::fromFilterText("/banner[0-9]/"))); // expressions get no shortcut
    // Four rules were offered and the repeated one was refused, which leaves three. Two of those,
    // "*ad*" and the regular expression, have no shortcut.
    EXPECT_EQ(matcher.ruleCount(), 3u);
    EXPECT_EQ(matcher.rulesWithoutShortcut(), 2u);
    // Both requests can be matched only by the rules without a shortcut, so this shows that such
    // rules are still tried.
    EXPECT_TRUE(matcher.match("http://x/ad.gif", AdBlockRule::Image, "", false));
    EXPECT_TRUE(matcher.match("http://x/banner7.gif", AdBlockRule::Image, "", false));
}

} // namespace
