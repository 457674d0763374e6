/*
 * Checks how a WMLBrowserContext stores variables, substitutes them into text and decides access
 * by domain and path, without a page: each context is built with null for both arguments. Tables
 * of cases drive most of the checks and print the failing input. The variable tests start from a
 * fixture filled anew for each test, while the access tests build their own contexts.
 */
#include "engine/platform/KURL.h"
#include "wap/wml/WMLBrowserContext.h"

#include <gtest/gtest.h>
#include <set>

using namespace WebCore;

namespace {

struct SubstitutionCase {
    const char* text;
    // The conversion for references without a suffix; a suffix in the text wins over it, so
    // "$(sp:n)" under Escape still gives "l m".
    WMLBrowserContext::Conversion conversion;
    const char* expected;
};

class WMLVariablesTest : public ::testing::Test {
protected:
    WMLVariablesTest()
        : context(nullptr, nullptr)
    {
        context.addVariable("a", "x");
        context.addVariable("name", "World");
        context.addVariable("sp", "l m");
        // Mixes valid escapes with %zz, which is not hexadecimal and must come through unescaping
        // unchanged. %C3%A9 is one character in UTF-8.
        context.addVariable("pct", "l%20m%zz%C3%A9");
        context.addVariable("ref", "$a");
        // Two levels deep: $refref gives $(ref), then $a, then x.
        context.addVariable("refref", "$(ref)");
        // Values that refer to each other or to themselves must not loop for ever: $cycle1 ends as
        // the text "$cycle2", and $self as "$self".
        context.addVariable("cycle1", "$cycle2");
        context.addVariable("cycle2", "$cycle1");
        context.addVariable("self", "$self");
        // \xE9 is a single Latin-1 character here; escaping writes its two UTF-8 bytes, %C3%A9.
        context.addVariable("url", "a&b=c d/\xE9");
    }

    WMLBrowserContext context;
};

TEST_F(WMLVariablesTest, SubstitutesReferences)
{
    const auto noEscape = WMLBrowserContext::NoEscape;
    // A dollar that starts no reference stays as text: at the end, before a digit or a space, or
    // with its bracket left open. "$$" gives one dollar and the "a" after it is plain text. A
    // well-formed name that has no variable gives nothing, so "[$none]" becomes "[]". Without
    // brackets the name ends at the first character a name cannot hold, as the full stop in
    // "$name.".
    const SubstitutionCase cases[] = {
        { "$a", noEscape, "x" },
        { "$(a)b", noEscape, "xb" },
        { "($a)", noEscape, "(x)" },
        { "$$a", noEscape, "$a" },
        { "end $", noEscape, "end $" },
        { "cost $5", noEscape, "cost $5" },
        { "[$(none)]", noEscape, "[]" },
        { "[$none]", noEscape, "[]" },
        { "Hello $name!", noEscape, "Hello World!" },
        { "$name.", noEscape, "World." },
        { "$a,$a;$a", noEscape, "x,x;x" },
        { "$ a", noEscape, "$ a" },
        { "$(a", noEscape, "$(a" },
        { "$(sp:e)", noEscape, "l%20m" },
        { "$(sp:escape)", noEscape, "l%20m" },
        { "$(sp:E)", noEscape, "" }, // not a suffix: the name "sp:E" does not exist
        { "$(pct:unesc)", noEscape, "l m%zz\xC3\xA9" },
        { "$(pct:u)", noEscape, "l m%zz\xC3\xA9" },
        { "$(sp:n)", WMLBrowserContext::Escape, "l m" },
        { "$sp", WMLBrowserContext::Escape, "l%20m" },
        { "$(url)", WMLBrowserContext::Escape, "a%26b%3Dc%20d%2F%C3%A9" },
        { "$ref", noEscape, "x" },
        { "$refref", noEscape, "x" },
        { "$cycle1", noEscape, "$cycle2" },
        { "$self", noEscape, "$self" },
        { "no references", noEscape, "no references" },
    };
    for (const auto& c : cases) {
        // Both sides are decoded from UTF-8, so that the bytes C3 A9 compare as one character
        // instead of two.
        String result = substituteVariables(&context, String::fromUTF8(c.text), c.conversion);
        EXPECT_EQ(String::fromUTF8(c.expected), result) << c.text;
    }
    // A null text stays null, and a null context acts as one without variables.
    EXPECT_TRUE(substituteVariables(&context, String(), WMLBrowserContext::NoEscape).isNull());
    EXPECT_EQ(String("[]"), substituteVariables(static_cast<const WMLBrowserContext*>(nullptr), "[$a]", WMLBrowserContext::NoEscape));
}

TEST_F(WMLVariablesTest, EscapeKeepsOnlyUnreservedBytes)
{
    // The dollar in this value stands before a percent sign, so it is no reference and comes out
    // as %24. The :e suffix turns escaping on although the call asks for none.
    context.addVariable("all", String::fromUTF8("!'()*-.[\\]^_{|}~`AZaz09 \"#$%&+,/:;<=>?@\x7F"));
    EXPECT_EQ(String("!'()*-.[\\]^_{|}~`AZaz09%20%22%23%24%25%26%2B%2C%2F%3A%3B%3C%3D%3E%3F%40%7F"), substituteVariables(&context, "$(all:e)", WMLBrowserContext::NoEscape));
}

TEST_F(WMLVariablesTest, NamesAndValues)
{
    // A name starts with a letter or an underscore and goes on with letters, digits and
    // underscores; an empty name is invalid.
    const struct {
        const char* name;
        bool valid;
    } names[] = { { "_x1", true }, { "x", true }, { "X_9", true }, { "1x", false }, { "a-b", false }, { "", false }, { "a b", false }, { "a.b", false } };
    for (const auto& n : names)
        EXPECT_EQ(n.valid, WMLBrowserContext::isValidVariableName(n.name)) << n.name;

    // Adding under an invalid name is ignored.
    context.addVariable("1x", "no");
    context.addVariable("a-b", "no");
    EXPECT_FALSE(context.hasVariable("1x"));
    EXPECT_FALSE(context.hasVariable("a-b"));
    // addVariable keeps the value a name already has, while setVariable changes existing names and
    // creates none. So "a" stays "x" after the add and becomes "y" after the set, and "absent" is
    // still missing.
    context.addVariable("a", "second");
    EXPECT_EQ(String("x"), context.variable("a"));
    context.setVariable("a", "y");
    EXPECT_EQ(String("y"), context.variable("a"));
    context.setVariable("absent", "z");
    EXPECT_FALSE(context.hasVariable("absent"));
    EXPECT_TRUE(context.variable("absent").isNull());

    context.clearVariables();
    EXPECT_TRUE(context.variables().empty());
    EXPECT_EQ(String(""), substituteVariables(&context, "$a", WMLBrowserContext::NoEscape));
}

TEST_F(WMLVariablesTest, GeneratedNamesDifferAndCannotBeWrittenByDecks)
{
    std::set<std::string> seen;
    for (int i = 0; i < 1000; ++i) {
        String name = context.generateVariableName();
        // "@", "#" and "%" cannot occur in a valid name, so a generated name cannot clash with one
        // that a deck writes.
        EXPECT_TRUE(name.startsWith("@#%_var_")) << name;
        EXPECT_FALSE(WMLBrowserContext::isValidVariableName(name));
        seen.insert(name.utf8().toStdString());
    }
    // A repeated name would leave the set smaller than the number of rounds.
    EXPECT_EQ(1000u, seen.size());
}

TEST(WMLAccessTest, DomainAndPathPrefixes)
{
    // The domain matches whole labels from the end, whatever their case: r.p.q belongs to p.q, but
    // rp.q does not. The path matches whole segments from the start: /shop covers /shop/list.wml,
    // but neither /shopping/x.wml nor /shop.wml. Both must match, and an empty referrer is
    // refused.
    const struct {
        const char* domain;
        const char* path;
        const char* referrer;
        bool allowed;
    } cases[] = {
        { "p.q", "/shop", "http://r.p.q/shop/list.wml", true },
        { "p.q", "/shop", "http://p.q/shop/", true },
        { "p.q", "/shop", "http://p.q/shop/sub/deck.wml", true },
        { "p.q", "/shop", "http://p.q/shopping/x.wml", false },
        { "p.q", "/shop", "http://p.s/shop/", false },
        { "p.q", "/shop", "http://p.s/", false },
        { "p.q", "/shop", "http://rp.q/shop/", false },
        { "p.q", "/shop", "http://q/shop/", false },
        { "p.q", "/shop", "http://R.P.Q/shop/a.wml", true },
        { "p.q", "/shop", "http://p.q/", false },
        { "p.q", "/shop", "http://p.q/shop.wml", false },
        { "p.q", "/", "http://p.q/any/where/x.wml", true },
        { "p.q", "/shop", "", false },
    };
    for (const auto& c : cases) {
        // A new context for each row, so that no domain or path carries over from the row before.
        WMLBrowserContext context(nullptr, nullptr);
        context.setAccessDomain(c.domain);
        context.setAccessPath(c.path);
        EXPECT_EQ(c.allowed, context.checkAccess(KURL(String(c.referrer)))) << c.domain << c.path << " from " << c.referrer;
    }
}

TEST(WMLAccessTest, EmptyDomainOrPathKeepsThePreviousOne)
{
    WMLBrowserContext context(nullptr, nullptr);
    // Until a domain and a path are set, even an ordinary URL is refused.
    EXPECT_FALSE(context.checkAccess(KURL("http://p.q/x.wml")));
    context.setAccessDomain("p.q");
    context.setAccessPath("/a");
    // An empty argument must leave the earlier value alone; accessControlURL() shows both, the
    // domain as its host.
    context.setAccessDomain("");
    context.setAccessPath("");
    EXPECT_EQ(String("p.q"), context.accessControlURL().host());
    EXPECT_EQ(String("/a"), context.accessControlURL().path());
}

} // namespace
