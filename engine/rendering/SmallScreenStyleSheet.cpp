#include "engine/rendering/SmallScreenStyleSheet.h"

#include "engine/rendering/UserAgentStyleSheet.h"

namespace WebCore {

static const char s_smallScreenStyleSheet[] = "@namespace \"http://www.w3.org/1999/xhtml\";\n"
                                              "* { clear: both; } table, tbody, tr, td, th { border-collapse: collapse; border-style: hidden; word-wrap:break-word; } "
                                              "marquee,div,p, span{word-wrap:break-word;} ol { -webkit-padding-start: 20px; } ul { -webkit-padding-start: 10px; } "
                                              "dd { -webkit-margin-start: 10px; } li { margin-right: 10px; } p { margin-top: 10px; }";

const char* smallScreenStyleSheet() { return s_smallScreenStyleSheet; }

static void replaceAll(std::string& text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

std::string smallScreenMasterStyleSheet()
{
    std::string rules = s_smallScreenStyleSheet;
    // Every rule is in the XHTML namespace already; the start side of a left-to-right page is
    // its left. Breaking long words is the text splitting's part.
    rules.erase(0, rules.find('\n') + 1);
    replaceAll(rules, "-webkit-padding-start", "padding-left");
    replaceAll(rules, "-webkit-margin-start", "margin-left");
    replaceAll(rules, "word-wrap:break-word;", "");
    return std::string(userAgentStyleSheet()) + "\n" + rules;
}

} // namespace WebCore
