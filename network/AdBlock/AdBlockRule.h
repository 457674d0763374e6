/*
 * One ad-block rule: a blocking or exception rule in the common filter syntax, reduced to a
 * regular expression with a content-type mask, flags and the domains it is active on.
 */
#ifndef AD_BLOCK_RULE_H
#define AD_BLOCK_RULE_H

#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

struct pcre2_real_code_8;
struct pcre2_real_match_data_8;

class AdBlockRule {
public:
    // Content-type bits; every type together is the mask of all bits but the sign bit.
    enum ContentType : int32_t {
        Other = 1,
        Script = 2,
        Image = 4,
        Stylesheet = 8,
        Object = 16,
        Subdocument = 32,
        Document = 64,
        Background = 256,
        Xbl = 512,
        Ping = 1024,
        XmlHttpRequest = 2048,
        ObjectSubrequest = 4096,
        Dtd = 8192,
        AllTypes = 2147483647
    };

    ~AdBlockRule();

    // A rule from a line of a filter list, or null when the line holds no rule the matcher can
    // honour (comments, element hiding, unknown options).
    static std::unique_ptr<AdBlockRule> fromFilterText(const std::string& text);
    // A rule from a line of the compiled rule file, or null when the line has no expression.
    static std::unique_ptr<AdBlockRule> fromCompiledLine(const std::string& line);

    // Bit of a content-type name ("IMAGE" ...), or 0 for a name the table does not hold.
    static int32_t contentTypeBit(const std::string& upperName);

    // The line of the compiled rule file, CR LF included.
    std::string compiledLine() const;

    bool matches(const std::string& url, int32_t typeBit, const std::string& documentDomain, bool crossSite);

    const std::string& text() const { return m_text; }
    bool isBlocking() const { return m_blocking; }
    bool isRegularExpressionRule() const { return m_regularExpressionRule; }
    // A rule read from the compiled file keeps the shortcut it was written with, or none.
    bool isCompiled() const { return m_compiled; }
    int32_t contentTypeMask() const { return m_contentTypeMask; }
    const std::string& regularExpression() const { return m_regularExpression; }
    const std::string& shortcut() const { return m_shortcut; }
    const std::vector<std::string>& includedDomains() const { return m_includedDomains; }
    // Lower-cased ASCII runs that every URL the expression finds holds, compared without case;
    // empty when it has none or uses forms this does not read.
    std::vector<std::string> requiredLiterals() const;
    void setShortcut(const std::string& shortcut) { m_shortcut = shortcut; }

private:
    AdBlockRule() = default;

    bool parseOptions(const std::string& options);
    void setDomainText(const std::string& domains);
    bool isActiveOnDomain(const std::string& documentDomain) const;
    bool regularExpressionFinds(const std::string& url);

    std::string m_text;
    bool m_blocking { true };
    bool m_regularExpressionRule { false };
    bool m_compiled { false };
    std::string m_regularExpression;
    std::string m_shortcut;
    int32_t m_contentTypeMask { 0 };
    uint8_t m_matchCase { 0 };
    uint8_t m_crossSite { 0 };
    std::string m_domainText;
    std::vector<std::string> m_includedDomains;
    std::vector<std::string> m_excludedDomains;

    // Compiled on first use: most rules are never tried, and compiling all of a large list at
    // start-up would cost seconds.
    bool m_compileTried { false };
    pcre2_real_code_8* m_code { nullptr };
    pcre2_real_match_data_8* m_matchData { nullptr };
};

#endif
