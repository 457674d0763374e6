// The indexed matcher against a plain scan of every rule: the same decision for every request of
// both request sets, over a table of tricky rules and over the real EasyList.
#include "network/AdBlock/AdBlockMatcher.h"
#include "network/AdBlock/AdBlocker.h"
#include "tests/adblock/PageLoadRequests.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

const char* const s_easyList = "/usr/share/mozilla/extensions/{ec8030f7-c20a-464f-9b0e-13a3a9e97384}/"
                               "uBlock0@raymondhill.net/assets/thirdparties/easylist/easylist.txt";

struct Lists {
    AdBlockMatcher block;
    AdBlockMatcher allow;

    void add(std::unique_ptr<AdBlockRule> rule)
    {
        if (rule)
            (rule->isBlocking() ? block : allow).add(std::move(rule));
    }
    void addFilterLines(std::istream& in)
    {
        std::string line;
        while (std::getline(in, line))
            add(AdBlockRule::fromFilterText(line));
    }
};

enum class Decision { Allowed,
    Excepted,
    Blocked };

Decision decide(Lists& lists, const AdBlockRequest& request, bool scan)
{
    bool crossSite = AdBlocker::isCrossSite(request.url, request.documentDomain);
    int32_t bit = AdBlockRule::contentTypeBit(request.type);
    auto match = [&](AdBlockMatcher& matcher) {
        return scan ? matcher.matchByScan(request.url, bit, request.documentDomain, crossSite)
                    : matcher.match(request.url, bit, request.documentDomain, crossSite);
    };
    if (match(lists.allow))
        return Decision::Excepted;
    return match(lists.block) ? Decision::Blocked : Decision::Allowed;
}

// Compares both ways for every `stride`-th request; answers how many of each decision there were.
std::vector<size_t> expectSameDecisions(Lists& lists, const std::vector<AdBlockRequest>& requests, size_t stride = 1)
{
    std::vector<size_t> counts(3);
    for (size_t i = 0; i < requests.size(); i += stride) {
        Decision indexed = decide(lists, requests[i], false);
        Decision scanned = decide(lists, requests[i], true);
        EXPECT_EQ(indexed, scanned) << requests[i].url << " " << requests[i].type << " on " << requests[i].documentDomain;
        ++counts[(size_t)indexed];
    }
    return counts;
}

const char* const s_trickyRules[] = {
    // anchors and separators
    "||doubleclick.net^",
    "|https://www.google-analytics.com/collect",
    "analytics.js|",
    "^gtm.js^",
    "||fonts.gstatic.com^*.woff2|",
    "|http:",
    // wildcards, short literals and none at all
    "/wp-content/uploads/*-300x*.jpg",
    "*/gampad/*sz=300x250",
    "-ad-",
    "/ad/",
    "ads",
    "*$subdocument,domain=news-world1.com",
    "*$ping",
    // options
    "||fonts.googleapis.com^$stylesheet,third-party",
    "/assets/js/app.$script,~third-party",
    ".webp$image,domain=com|~co.uk",
    "/media/thumbs/$domain=org|~sport-food3.org",
    "||www.YouTube.com/embed/$subdocument,match-case",
    "/img/$~image",
    // exceptions
    "@@||securepubads.g.doubleclick.net/tag/js/gpt.js",
    "@@/media/thumbs/$image,domain=net",
    "@@*$stylesheet,domain=de",
    "@@|https://www.facebook.com/tr?$third-party",
    // regular expressions
    "/\\/[0-9a-f]{6}\\.js$/$script",
    "/^https?:\\/\\/(www\\.)?facebook\\.com\\/tr/",
    "/(https?:\\/\\/)\\w{3,}\\.ytimg\\./",
    "/banner|popunder/",
    "/pixel\\/p-[0-9a-f]+\\.gif/$image,third-party",
    "/cdn(js)?\\.[a-z]+\\.(com|net)\\/ajax/",
    "/\\x6bkkkkkkkad/",
    "/(?i)CHUNK-VENDORS\\.[0-9a-f]{6}\\.js/",
    "/kkkkkkkkad/",
};

// Compiled lines, as another tool may have written them: one with a shortcut its expression
// does not hold.
const char* const s_compiledLines[] = {
    "B#none#sponsor#zzzzzzzz#F#F#",
    "B#org#\\/comments\\?post=1#NULL#2048#F#T#",
    "W#~de#counter\\.php#counter.#F#F#",
};

std::vector<AdBlockRequest> trickyRequests()
{
    return {
        { "HTTP://ADS.DOUBLECLICK.NET/AD.GIF", "IMAGE", "a.com" },
        { "http://x.example/K\xE2\x84\xAAKKKKKKad", "IMAGE", "a.com" },
        { "http://x.example/\xE2\x84\xAAkkkkkkkad", "IMAGE", "a.com" },
        { "http://x.example/ad/x", "IMAGE", "" },
        { "http://x.example/sponsor/1", "IMAGE", "x.example" },
        { "http://x.example/banner.gif", "OTHER", "x.example" },
        { "http://x.example/path/gtm.js?x", "SCRIPT", "x.example" },
        { "http://x.example/ping", "PING", "x.example" },
    };
}

TEST(AdBlockIndex, TrickyRulesDecideAsAPlainScan)
{
    Lists lists;
    for (const char* text : s_trickyRules) {
        ASSERT_TRUE(AdBlockRule::fromFilterText(text)) << text;
        lists.add(AdBlockRule::fromFilterText(text));
        // The same rule read back from its compiled line is filed from its expression alone.
        lists.add(AdBlockRule::fromCompiledLine(AdBlockRule::fromFilterText(text)->compiledLine()));
    }
    for (const char* line : s_compiledLines)
        lists.add(AdBlockRule::fromCompiledLine(line));

    std::vector<size_t> tricky = expectSameDecisions(lists, trickyRequests());
    EXPECT_EQ(tricky[(size_t)Decision::Allowed] + tricky[(size_t)Decision::Excepted] + tricky[(size_t)Decision::Blocked], 8u);
    std::vector<size_t> fixedMix = expectSameDecisions(lists, fixedMixRequests());
    std::vector<size_t> pageLoads = expectSameDecisions(lists, pageLoadRequests());
    // Every kind of decision is made, so the comparison is not of empty answers.
    for (size_t kind = 0; kind < 3; ++kind)
        EXPECT_GT(pageLoads[kind], 100u) << kind;
    EXPECT_GT(fixedMix[(size_t)Decision::Blocked], 0u);
}

TEST(AdBlockIndex, NonAsciiCaseFoldingFindsTheRule)
{
    Lists lists;
    lists.add(AdBlockRule::fromFilterText("kkkkkkkkad"));
    // U+212A KELVIN SIGN folds to "k"; the scan finds it, so the index must too.
    AdBlockRequest request { "http://x.example/\xE2\x84\xAAkkkkkkkad", "IMAGE", "a.com" };
    EXPECT_EQ(decide(lists, request, false), Decision::Blocked);
}

TEST(AdBlockIndex, RequiredLiterals)
{
    struct Case {
        const char* expression;
        std::vector<std::string> literals;
    } cases[] = {
        { "abc\\.def.*ghi", { "abc.def", "ghi" } },
        { "^[\\w\\-]+:\\/+(?!\\/)(?:[^\\/]+\\.)?ads\\.example(?:[^\\w\\-.%\\u0080-\\uFFFF]|$)", { ":", "ads.example" } },
        { "colou?r", { "colo", "r" } },
        { "ab{2,3}c", { "a", "c" } },
        { "AB+C*d", { "a", "d" } },
        { "x[[:alpha:]]]y", { "x", "]y" } },
        { "a(b|c)d", { "a", "d" } },
        { "a|b", {} },
        { "a\\x41b", {} },
        { "(?x)a b", {} },
        { "a{b", {} },
        { "a(b", {} },
        { "caf\xC3\xA9s", { "caf", "s" } },
    };
    for (const Case& c : cases) {
        auto rule = AdBlockRule::fromCompiledLine(std::string("B#none#") + c.expression + "#NULL#F#F#");
        ASSERT_TRUE(rule) << c.expression;
        EXPECT_EQ(rule->requiredLiterals(), c.literals) << c.expression;
    }
}

TEST(AdBlockIndex, EasyListDecidesAsAPlainScan)
{
    std::ifstream in(s_easyList, std::ios::binary);
    if (!in)
        GTEST_SKIP() << "EasyList is not installed (package webext-ublock-origin-firefox)";
    // A plain scan compiles and tries every expression for every request: the rules without a
    // literal run of eight characters (filed by domain or short window, or tried always), a
    // spread sample of the others with the tricky rules, and a spread sample of each request set.
    Lists lists;
    std::string line;
    for (size_t number = 0; std::getline(in, line); ++number) {
        auto rule = AdBlockRule::fromFilterText(line);
        if (!rule)
            continue;
        bool longLiteral = false;
        for (const std::string& literal : rule->requiredLiterals())
            longLiteral = longLiteral || literal.size() >= AdBlockMatcher::shortcutLength;
        if (!longLiteral || !(number % 16))
            lists.add(std::move(rule));
    }
    ASSERT_GT(lists.block.ruleCount(), 2000u);
    for (const char* text : s_trickyRules)
        lists.add(AdBlockRule::fromFilterText(text));
    std::vector<size_t> pageLoads = expectSameDecisions(lists, pageLoadRequests(), 50);
    std::vector<size_t> fixedMix = expectSameDecisions(lists, fixedMixRequests(), 97);
    for (size_t kind = 0; kind < 3; ++kind)
        EXPECT_GT(pageLoads[kind], 5u) << kind;
    EXPECT_GT(fixedMix[(size_t)Decision::Blocked], 5u);
}

} // namespace
