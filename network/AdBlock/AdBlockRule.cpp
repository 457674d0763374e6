/*
 * Turns an ad-block rule, read from filter text or from a compiled line, into a PCRE2 expression
 * with content-type, domain and cross-site limits, and tests requests against it. Both readers
 * fill the same fields, and compiledLine writes them out in the "#"-separated form that
 * fromCompiledLine reads. The expression is compiled at the first request that passes the other
 * limits, and the result is kept for later ones. requiredLiterals works on the expression's text
 * alone, so a change to how patterns are translated must stay within the syntax it can read.
 */
#include "network/AdBlock/AdBlockRule.h"

// Must precede the include: it makes the generic pcre2_ names stand for the library's 8-bit
// functions, so lengths and offsets count bytes.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

namespace {

struct ContentTypeName {
    const char* name;
    int32_t bit;
};

const ContentTypeName s_contentTypes[] = {
    { "OTHER", AdBlockRule::Other },
    { "SCRIPT", AdBlockRule::Script },
    { "IMAGE", AdBlockRule::Image },
    { "STYLESHEET", AdBlockRule::Stylesheet },
    { "OBJECT", AdBlockRule::Object },
    { "SUBDOCUMENT", AdBlockRule::Subdocument },
    { "DOCUMENT", AdBlockRule::Document },
    { "BACKGROUND", AdBlockRule::Background },
    { "XBL", AdBlockRule::Xbl },
    { "PING", AdBlockRule::Ping },
    { "XMLHTTPREQUEST", AdBlockRule::XmlHttpRequest },
    { "OBJECT-SUBREQUEST", AdBlockRule::ObjectSubrequest },
    { "DTD", AdBlockRule::Dtd },
};

// With this prefix "||example.com" finds that host and "cdn.example.com" under any scheme, but not
// "notexample.com", because the optional part has to end in a dot.
const char* const s_schemeAndSubdomains = "^[\\w\\-]+:\\/+(?!\\/)(?:[^\\/]+\\.)?";
// Either one character outside letters, digits, "_", "-", ".", "%" and U+0080 to U+FFFF, or the
// end of the URL: "ads^" finds "ads/" and a final "ads" but not "ads-1".
const char* const s_separator = "(?:[^\\w\\-.%\\u0080-\\uFFFF]|$)";
const char* const s_escapedCharacters = "!$%&()+,-./:;=?@[]{|~";

std::string upper(std::string s)
{
    for (char& c : s)
        c = (char)std::toupper((unsigned char)c);
    return s;
}

std::string lower(std::string s)
{
    for (char& c : s)
        c = (char)std::tolower((unsigned char)c);
    return s;
}

// Empty fields are kept and the result has at least one entry, so "B#none#" gives "B", "none" and
// an empty string.
std::vector<std::string> split(const std::string& text, char separator)
{
    std::vector<std::string> fields;
    size_t start = 0;
    while (true) {
        size_t end = text.find(separator, start);
        fields.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return fields;
        start = end + 1;
    }
}

// The filter pattern as a regular expression, character by character.
std::string patternToRegularExpression(std::string pattern)
{
    std::string prefix;
    if (pattern.compare(0, 2, "||") == 0) {
        prefix = s_schemeAndSubdomains;
        pattern.erase(0, 2);
    } else if (pattern.compare(0, 1, "|") == 0) {
        prefix = "^";
        pattern.erase(0, 1);
    }
    while (!pattern.empty() && pattern.front() == '*')
        pattern.erase(0, 1);
    std::string suffix;
    while (!pattern.empty() && pattern.back() == '*')
        pattern.pop_back();
    if (!pattern.empty() && pattern.back() == '|') {
        suffix = "$";
        pattern.pop_back();
    }
    std::string out = prefix;
    for (char c : pattern) {
        if (c == '*')
            out += ".*";
        else if (c == '^')
            out += s_separator; // a separator wherever it stands, as the filter syntax means it
        else if (c == '\\')
            out += "\\\\";
        else if (c == ' ')
            continue;
        else if (std::strchr(s_escapedCharacters, c)) {
            out += '\\';
            out += c;
        } else
            out += c;
    }
    out += suffix;
    // A pattern that is empty or nothing but stars ends up here and matches any URL.
    if (out.empty())
        return ".*";
    return out;
}

} // namespace

AdBlockRule::~AdBlockRule()
{
    if (m_matchData)
        pcre2_match_data_free(m_matchData);
    if (m_code)
        pcre2_code_free(m_code);
}

int32_t AdBlockRule::contentTypeBit(const std::string& upperName)
{
    for (const auto& entry : s_contentTypes) {
        if (upperName == entry.name)
            return entry.bit;
    }
    return 0;
}

std::unique_ptr<AdBlockRule> AdBlockRule::fromFilterText(const std::string& line)
{
    std::string text = line;
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' ' || text.back() == '\t'))
        text.pop_back();
    // Blank lines, "!" comments and lines with a "#" give no rule. Since "#" separates the
    // compiled fields, it could not be carried inside an expression there.
    if (text.find_first_not_of(" \t") == std::string::npos || text[0] == '!' || text.find('#') != std::string::npos)
        return nullptr;

    std::unique_ptr<AdBlockRule> rule(new AdBlockRule);
    // Stored before "@@" and the options are cut off, so AdBlockMatcher tells rules apart by them
    // when it looks for duplicates.
    rule->m_text = text;
    if (text.compare(0, 2, "@@") == 0) {
        rule->m_blocking = false;
        text.erase(0, 2);
    }
    std::string pattern = text;
    size_t dollar = text.find('$');
    // A regular-expression rule keeps its "$" anchors; its options follow the closing slash.
    if (text.size() > 1 && text[0] == '/') {
        size_t close = text.rfind('/');
        // In "/ads$/$script" the closing slash is at 5, so the search skips the anchor at 4 and
        // finds the options at 6.
        dollar = close > 0 ? text.find('$', close) : std::string::npos;
    }
    if (dollar != std::string::npos) {
        pattern = text.substr(0, dollar);
        if (!rule->parseOptions(text.substr(dollar + 1)))
            return nullptr;
    }
    // parseOptions refuses a mask that its options emptied, so 0 here means no content type was
    // named.
    if (!rule->m_contentTypeMask)
        rule->m_contentTypeMask = AllTypes;
    if (pattern.size() >= 2 && pattern.front() == '/' && pattern.back() == '/') {
        rule->m_regularExpressionRule = true;
        rule->m_regularExpression = pattern.substr(1, pattern.size() - 2);
    } else
        rule->m_regularExpression = patternToRegularExpression(pattern);
    return rule;
}

// Reads the options after "$"; answers false when one is unknown, so that the rule is skipped
// rather than applied more widely than it was written.
bool AdBlockRule::parseOptions(const std::string& options)
{
    // The first type option picks the starting mask: "script,image" starts from none and adds two
    // bits, "~script,~image" starts from all and clears two. Later ones build on it.
    bool maskSet = false;
    for (const std::string& raw : split(options, ',')) {
        // An empty option, as left by a trailing comma, matches no name and so rejects the rule.
        std::string option = upper(raw);
        std::string value;
        size_t equals = option.find('=');
        if (equals != std::string::npos) {
            // Taken from raw to keep the value's own case; upper-casing does not shift positions.
            value = raw.substr(equals + 1);
            option.erase(equals);
        }
        bool inverse = !option.empty() && option[0] == '~';
        std::string name = inverse ? option.substr(1) : option;
        if (int32_t bit = contentTypeBit(name)) {
            if (inverse) {
                if (!maskSet)
                    m_contentTypeMask = AllTypes;
                m_contentTypeMask &= ~bit;
            } else {
                if (!maskSet)
                    m_contentTypeMask = 0;
                m_contentTypeMask |= bit;
            }
            maskSet = true;
        } else if (option == "MATCH-CASE")
            m_matchCase = 1;
        else if (option == "THIRD-PARTY")
            m_crossSite = 1;
        else if (option == "~THIRD-PARTY")
            m_crossSite = 0;
        else if (option == "COLLAPSE" || option == "~COLLAPSE")
            continue;
        else if (option == "DOMAIN" && !value.empty())
            setDomainText(value);
        else
            return false;
    }
    if (maskSet && !m_contentTypeMask)
        return false; // every type removed: the rule could never apply
    return true;
}

// Replaces any earlier lists. From "example.com|~shop.example.com" the first goes to the included
// and the second, without its "~", to the excluded domains; a lone "~" is dropped.
void AdBlockRule::setDomainText(const std::string& domains)
{
    m_domainText = domains;
    m_includedDomains.clear();
    m_excludedDomains.clear();
    for (const std::string& entry : split(domains, '|')) {
        if (entry.empty())
            continue;
        if (entry[0] == '~') {
            if (entry.size() > 1)
                m_excludedDomains.push_back(lower(entry.substr(1)));
        } else
            m_includedDomains.push_back(lower(entry));
    }
}

std::unique_ptr<AdBlockRule> AdBlockRule::fromCompiledLine(const std::string& line)
{
    std::string text = line;
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n'))
        text.pop_back();
    std::vector<std::string> fields = split(text, '#');
    // Every field ends in "#", so a complete line splits into its fields and one empty tail.
    if (!fields.empty() && fields.back().empty())
        fields.pop_back();
    if (fields.size() < 4 || fields[2].empty())
        return nullptr;
    std::unique_ptr<AdBlockRule> rule(new AdBlockRule);
    rule->m_compiled = true;
    // Any first field other than "B" makes an exception rule.
    rule->m_blocking = fields[0] == "B";
    if (fields[1] != "none")
        rule->setDomainText(fields[1]);
    rule->m_regularExpression = fields[2];
    rule->m_text = text;
    if (fields[3] != "NULL")
        rule->m_shortcut = fields[3];
    // The mask field is left out when the mask is 0, so the flags may stand in field 5.
    size_t flags = 4;
    // A full line has seven fields: kind, domains, expression, shortcut, mask and two flags. With
    // six, field 4 is already the first flag.
    if (fields.size() >= 7) {
        rule->m_contentTypeMask = (int32_t)std::strtol(fields[4].c_str(), nullptr, 10);
        flags = 5;
    }
    if (fields.size() > flags)
        rule->m_matchCase = fields[flags] == "T";
    if (fields.size() > flags + 1)
        rule->m_crossSite = fields[flags + 1] == "T";
    return rule;
}

std::string AdBlockRule::compiledLine() const
{
    std::string line = m_blocking ? "B#" : "W#";
    line += m_domainText.empty() ? "none" : m_domainText;
    line += "#" + m_regularExpression + "#";
    line += m_shortcut.empty() ? "NULL" : m_shortcut;
    line += "#";
    if (m_contentTypeMask)
        line += std::to_string(m_contentTypeMask) + "#";
    line += m_matchCase ? "T#" : "F#";
    line += m_crossSite ? "T#" : "F#";
    return line + "\r\n";
}

bool AdBlockRule::isActiveOnDomain(const std::string& documentDomain) const
{
    if (documentDomain.empty())
        return m_includedDomains.empty();
    std::string domain = lower(documentDomain);
    while (!domain.empty()) {
        if (std::find(m_includedDomains.begin(), m_includedDomains.end(), domain) != m_includedDomains.end())
            return true;
        if (std::find(m_excludedDomains.begin(), m_excludedDomains.end(), domain) != m_excludedDomains.end())
            return false;
        size_t dot = domain.find('.');
        if (dot == std::string::npos)
            break;
        domain.erase(0, dot + 1);
    }
    return m_includedDomains.empty();
}

bool AdBlockRule::regularExpressionFinds(const std::string& url)
{
    if (!m_compileTried) {
        // Set before compiling, so an expression PCRE2 refuses is tried once and afterwards just
        // finds nothing.
        m_compileTried = true;
        int error = 0;
        PCRE2_SIZE offset = 0;
        uint32_t options = PCRE2_CASELESS | PCRE2_UTF | PCRE2_MATCH_INVALID_UTF | PCRE2_ALT_BSUX;
        m_code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(m_regularExpression.data()), m_regularExpression.size(),
            options, &error, &offset, nullptr);
        if (m_code) {
            // The result is not checked because pcre2_match falls back to the interpreter when
            // there is no JIT code.
            pcre2_jit_compile(m_code, PCRE2_JIT_COMPLETE);
            m_matchData = pcre2_match_data_create_from_pattern(m_code, nullptr);
        }
    }
    if (!m_code || !m_matchData)
        return false;
    int result = pcre2_match(m_code, reinterpret_cast<PCRE2_SPTR>(url.data()), url.size(), 0, 0, m_matchData, nullptr);
    return result >= 0;
}

bool AdBlockRule::matches(const std::string& url, int32_t typeBit, const std::string& documentDomain, bool crossSite)
{
    // The cheap tests come first, which spares most of the work for requests they turn away.
    if (!(typeBit & m_contentTypeMask))
        return false;
    if (m_crossSite && !crossSite)
        return false;
    if (!isActiveOnDomain(documentDomain))
        return false;
    return regularExpressionFinds(url);
}

namespace {

// Lower case as the expressions compare without case: ASCII letters only, whatever the locale.
char asciiLower(unsigned char c)
{
    return (char)(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
}

// Skips the character class opening at `i`; answers the position after its "]", or npos.
size_t skipClass(const std::string& expression, size_t i)
{
    ++i;
    if (i < expression.size() && expression[i] == '^')
        ++i;
    // A "]" in first place is an ordinary member: "[]a]" ends at position 4.
    if (i < expression.size() && expression[i] == ']')
        ++i;
    while (i < expression.size()) {
        char c = expression[i];
        if (c == '\\')
            i += 2;
        else if (c == '[' && i + 1 < expression.size() && expression[i + 1] == ':') {
            // A named set such as "[:alpha:]" has its own "]", which must not close the class.
            size_t close = expression.find(":]", i + 2);
            if (close == std::string::npos)
                return std::string::npos;
            i = close + 2;
        } else if (c == ']')
            return i + 1;
        else
            ++i;
    }
    return std::string::npos;
}

// Skips a counted quantifier "{n}", "{n,}" or "{n,m}" opening at `i`; npos when it is not one.
size_t skipCount(const std::string& expression, size_t i)
{
    size_t j = i + 1;
    size_t digits = 0;
    while (j < expression.size() && std::isdigit((unsigned char)expression[j]))
        ++j, ++digits;
    if (!digits)
        return std::string::npos;
    if (j < expression.size() && expression[j] == ',') {
        ++j;
        while (j < expression.size() && std::isdigit((unsigned char)expression[j]))
            ++j;
    }
    return j < expression.size() && expression[j] == '}' ? j + 1 : std::string::npos;
}

// A refusal makes requiredLiterals give up on the expression, which is the answer for named groups
// too.
bool isGroupStart(const std::string& expression, size_t i)
{
    if (expression.compare(i, 2, "(*") == 0)
        return false;
    if (expression.compare(i, 2, "(?") != 0)
        return true;
    for (const char* kind : { "(?:", "(?=", "(?!", "(?<=", "(?<!" }) {
        if (expression.compare(i, std::strlen(kind), kind) == 0)
            return true;
    }
    return false; // option settings and comments change how the rest reads
}

} // namespace

// Reads the expression at the top level only: groups and classes are skipped as single atoms,
// a quantifier takes back the character before it, and an alternation there means no run is
// required at all.
std::vector<std::string> AdBlockRule::requiredLiterals() const
{
    // Leaving out a run costs only speed, but a run that a match can lack would hide the rule from
    // AdBlockMatcher's index; hence the empty answer where the reading is unsure. For
    // "^ads\/banner[0-9]+\.gifx?" the result is "ads/banner" and ".gif".
    const std::string& expression = m_regularExpression;
    std::vector<std::string> literals;
    std::string run;
    bool lastWasLiteral = false;
    unsigned depth = 0;
    auto flush = [&] {
        if (!run.empty())
            literals.push_back(run);
        run.clear();
        lastWasLiteral = false;
    };
    size_t i = 0;
    while (i < expression.size()) {
        unsigned char c = (unsigned char)expression[i];
        if (c == '\\') {
            if (i + 1 >= expression.size())
                return {};
            unsigned char next = (unsigned char)expression[i + 1];
            // Inside a group the escaped character is passed over unread, so that "\)" does not
            // count as a closing bracket.
            if (depth || !std::isalnum(next)) {
                if (!depth && next < 0x80) {
                    run += asciiLower(next);
                    lastWasLiteral = true;
                } else if (!depth)
                    flush();
                i += 2;
                continue;
            }
            if (!std::strchr("dDwWsShHvVRNXbBAzZG", next))
                return {}; // escapes that stand for characters are not read here
            flush();
            i += 2;
            continue;
        }
        if (c == '[') {
            i = skipClass(expression, i);
            if (i == std::string::npos)
                return {};
            if (!depth)
                flush();
            continue;
        }
        if (c == '(') {
            if (!isGroupStart(expression, i))
                return {};
            // Ends the run, so that text before and after the group is not joined, and a
            // quantifier behind the group has no character to take back.
            flush();
            ++depth;
            ++i;
            continue;
        }
        if (c == ')') {
            if (!depth)
                return {};
            --depth;
            ++i;
            continue;
        }
        // Group contents may be optional, alternative or negated, so none of them counts as
        // required.
        if (depth) {
            ++i;
            continue;
        }
        if (c == '|')
            return {};
        if (c == '*' || c == '+' || c == '?' || c == '{') {
            // The character may be absent or repeated: "abc?" leaves "ab".
            if (lastWasLiteral)
                run.pop_back();
            flush();
            if (c != '{') {
                ++i;
                continue;
            }
            i = skipCount(expression, i);
            if (i == std::string::npos)
                return {};
            continue;
        }
        // Bytes from 0x80 up end the run because asciiLower does not fold them.
        if (c == '.' || c == '^' || c == '$' || c >= 0x80) {
            flush();
            ++i;
            continue;
        }
        run += asciiLower(c);
        lastWasLiteral = true;
        ++i;
    }
    if (depth)
        return {};
    flush();
    return literals;
}
