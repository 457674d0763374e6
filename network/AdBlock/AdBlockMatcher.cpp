/*
 * Stores ad-block rules and finds one that matches a request while trying few of them. add drops
 * duplicates, settles the rule's shortcut, then files its position in m_rules under one index: a
 * long window, its domains, a short window or the list tried for every URL. match lower-cases the
 * URL and walks those indexes, stopping at the first rule that matches, so index order decides
 * which of several is answered. It keeps its working state in m_lowered, m_matchCount and
 * m_triedIn, so calls on one matcher must not overlap.
 */
#include "network/AdBlock/AdBlockMatcher.h"

#include <algorithm>
#include <cctype>
#include <cstring>

uint64_t AdBlockMatcher::shortcutKey(const char* eightCharacters)
{
    uint64_t key;
    std::memcpy(&key, eightCharacters, sizeof(key));
    return key;
}

AdBlockMatcher::WindowTable::WindowTable(size_t windowLength)
    : length(windowLength)
    , filter((size_t(1) << filterBits) / 64)
{
}

// The bit is set along with the map entry, since matchWindows skips the map wherever the bit is
// clear. Bit 130, for example, is bit 2 of word 2.
void AdBlockMatcher::WindowTable::file(uint64_t key, uint32_t rule)
{
    size_t bit = filterBit(key);
    filter[bit / 64] |= uint64_t(1) << (bit % 64);
    rules[key].push_back(rule);
}

AdBlockRule* AdBlockMatcher::add(std::unique_ptr<AdBlockRule> rule)
{
    // The mask is part of the key, so equal text with another mask counts as a new rule. A
    // duplicate is destroyed on return, before the other tables have changed.
    std::string key = rule->text() + " " + std::to_string(rule->contentTypeMask());
    if (!m_keys.insert(key).second)
        return nullptr;
    // A regular-expression rule gets no shortcut: its text is not a literal part of the URLs
    // it matches.
    if (rule->isRegularExpressionRule())
        rule->setShortcut(std::string());
    else if (rule->isCompiled()) {
        // A compiled rule's text is its whole "#"-separated line, so no new shortcut is cut from
        // it; one of the wrong length or already taken is dropped.
        if (rule->shortcut().size() != shortcutLength || m_shortcuts.count(shortcutKey(rule->shortcut().data())))
            rule->setShortcut(std::string());
    } else if (rule->shortcut().size() != shortcutLength || m_shortcuts.count(shortcutKey(rule->shortcut().data())))
        rule->setShortcut(findShortcut(rule->text()));
    // The raw pointers in the tables stay valid when m_rules grows, because the vector moves the
    // owning pointers and not the rules.
    AdBlockRule* kept = rule.get();
    if (!kept->shortcut().empty()) {
        m_shortcuts[shortcutKey(kept->shortcut().data())] = kept;
        m_hasShortcuts = true;
    } else
        m_withoutShortcut.push_back(kept);
    m_rules.push_back(std::move(rule));
    m_triedIn.push_back(0);
    index(kept, (uint32_t)(m_rules.size() - 1));
    return kept;
}

// The first 8-character window of the rule's literal text, from the middle outwards, that holds
// no wildcard and is not yet used; empty when there is none.
std::string AdBlockMatcher::findShortcut(const std::string& ruleText) const
{
    std::string text = ruleText.substr(0, ruleText.find('$'));
    if (text.compare(0, 2, "@@") == 0)
        text.erase(0, 2);
    while (!text.empty() && text.front() == '|')
        text.erase(0, 1);
    while (!text.empty() && text.back() == '|')
        text.pop_back();
    // A "^" stands for a separator and not a literal character, so it becomes "*" and disqualifies
    // the windows that hold it.
    for (char& c : text)
        c = c == '^' ? '*' : (char)std::tolower((unsigned char)c);
    if (text.size() < shortcutLength)
        return std::string();
    long last = (long)(text.size() - shortcutLength);
    // Take "||ads.example.com^": by now it is the 16 characters "ads.example.com*", so last is 8
    // and middle 4, giving "example.". If that is taken, start 5 ("xample.c") comes next, then
    // start 3 (".example").
    long middle = last / 2;
    for (long distance = 0; distance <= last; ++distance) {
        for (long start : { middle + distance, middle - distance }) {
            if (start < 0 || start > last || (distance == 0 && start != middle))
                continue;
            std::string window = text.substr((size_t)start, shortcutLength);
            if (window.find_first_of("* ") == std::string::npos && !m_shortcuts.count(shortcutKey(window.data())))
                return window;
        }
    }
    return std::string();
}

// Files the rule under the least used window of its required literals that has the table's
// length; false when no literal is that long.
bool AdBlockMatcher::fileUnderWindow(WindowTable& table, const std::vector<std::string>& literals, uint32_t id)
{
    bool found = false;
    uint64_t best = 0;
    size_t bestUse = 0;
    // One window is enough, since a URL lacking it lacks the whole literal. If "bann", "anne" and
    // "nner" hold 3, 0 and 1 rules, "banner" is filed under "anne"; ties go to the earliest
    // window.
    for (const std::string& literal : literals) {
        for (size_t start = 0; start + table.length <= literal.size(); ++start) {
            uint64_t key = table.key(literal.data() + start);
            auto filed = table.rules.find(key);
            size_t use = filed == table.rules.end() ? 0 : filed->second.size();
            if (!found || use < bestUse) {
                found = true;
                best = key;
                bestUse = use;
            }
        }
    }
    if (found)
        table.file(best, id);
    return found;
}

// A long window is the most selective key; a rule limited to some domains is found through them
// before a short window, which many URLs share.
void AdBlockMatcher::index(AdBlockRule* rule, uint32_t id)
{
    std::vector<std::string> literals = rule->requiredLiterals();
    if (fileUnderWindow(m_longWindows, literals, id))
        return;
    if (!rule->includedDomains().empty()) {
        for (const std::string& domain : rule->includedDomains())
            m_byDomain[domain].push_back(id);
        return;
    }
    if (fileUnderWindow(m_shortWindows, literals, id))
        return;
    m_unindexed.push_back(id);
}

AdBlockRule* AdBlockMatcher::tryRule(uint32_t id, const std::string& url, int32_t typeBit, const std::string& documentDomain, bool crossSite)
{
    // A rule already stamped with this match's number has failed, for a success would have ended
    // the match.
    if (m_triedIn[id] == m_matchCount)
        return nullptr;
    m_triedIn[id] = m_matchCount;
    AdBlockRule* rule = m_rules[id].get();
    return rule->matches(url, typeBit, documentDomain, crossSite) ? rule : nullptr;
}

AdBlockRule* AdBlockMatcher::matchWindows(const WindowTable& table, const std::string& url, int32_t typeBit, const std::string& documentDomain, bool crossSite)
{
    if (table.rules.empty())
        return nullptr;
    for (size_t i = 0; i + table.length <= m_lowered.size(); ++i) {
        uint64_t key = table.key(m_lowered.data() + i);
        // A clear bit proves that no rule has this window; a set bit may come from another key
        // with the same hash, so the map decides.
        if (!table.mayHold(key))
            continue;
        auto filed = table.rules.find(key);
        if (filed == table.rules.end())
            continue;
        for (uint32_t id : filed->second) {
            if (AdBlockRule* rule = tryRule(id, url, typeBit, documentDomain, crossSite))
                return rule;
        }
    }
    return nullptr;
}

AdBlockRule* AdBlockMatcher::match(const std::string& url, int32_t typeBit, const std::string& documentDomain, bool crossSite)
{
    // Outside ASCII, case-insensitive matching pairs characters that lower-casing bytes does not
    // (the Kelvin sign finds "k"), so such a URL tries every rule.
    m_lowered.resize(url.size());
    for (size_t i = 0; i < url.size(); ++i) {
        unsigned char c = (unsigned char)url[i];
        if (c >= 0x80)
            return matchByScan(url, typeBit, documentDomain, crossSite);
        m_lowered[i] = (char)(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
    }
    // When the counter wraps to 0, old stamps could equal new numbers, so they are cleared and
    // counting restarts at 1.
    if (!++m_matchCount) {
        std::fill(m_triedIn.begin(), m_triedIn.end(), 0);
        m_matchCount = 1;
    }
    if (AdBlockRule* rule = matchWindows(m_longWindows, url, typeBit, documentDomain, crossSite))
        return rule;
    if (AdBlockRule* rule = matchWindows(m_shortWindows, url, typeBit, documentDomain, crossSite))
        return rule;
    if (!m_byDomain.empty()) {
        std::string domain = documentDomain;
        for (char& c : domain)
            c = (char)std::tolower((unsigned char)c);
        // For "a.example.com" this looks up "a.example.com", "example.com" and "com", the same
        // parents that isActiveOnDomain walks.
        while (!domain.empty()) {
            auto filed = m_byDomain.find(domain);
            if (filed != m_byDomain.end()) {
                for (uint32_t id : filed->second) {
                    if (AdBlockRule* rule = tryRule(id, url, typeBit, documentDomain, crossSite))
                        return rule;
                }
            }
            size_t dot = domain.find('.');
            if (dot == std::string::npos)
                break;
            domain.erase(0, dot + 1);
        }
    }
    for (uint32_t id : m_unindexed) {
        if (AdBlockRule* rule = tryRule(id, url, typeBit, documentDomain, crossSite))
            return rule;
    }
    return nullptr;
}

AdBlockRule* AdBlockMatcher::matchByScan(const std::string& url, int32_t typeBit, const std::string& documentDomain, bool crossSite)
{
    for (auto& rule : m_rules) {
        if (rule->matches(url, typeBit, documentDomain, crossSite))
            return rule.get();
    }
    return nullptr;
}
