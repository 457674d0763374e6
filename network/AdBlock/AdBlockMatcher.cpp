#include "network/AdBlock/AdBlockMatcher.h"

#include <cctype>
#include <cstring>

uint64_t AdBlockMatcher::shortcutKey(const char* eightCharacters)
{
    uint64_t key;
    std::memcpy(&key, eightCharacters, sizeof(key));
    return key;
}

AdBlockRule* AdBlockMatcher::add(std::unique_ptr<AdBlockRule> rule)
{
    std::string key = rule->text() + " " + std::to_string(rule->contentTypeMask());
    if (!m_keys.insert(key).second)
        return nullptr;
    // A regular-expression rule gets no shortcut: its text is not a literal part of the URLs
    // it matches.
    if (rule->isRegularExpressionRule())
        rule->setShortcut(std::string());
    else if (rule->isCompiled()) {
        if (rule->shortcut().size() != shortcutLength || m_shortcuts.count(shortcutKey(rule->shortcut().data())))
            rule->setShortcut(std::string());
    } else if (rule->shortcut().size() != shortcutLength || m_shortcuts.count(shortcutKey(rule->shortcut().data())))
        rule->setShortcut(findShortcut(rule->text()));
    AdBlockRule* kept = rule.get();
    if (!kept->shortcut().empty()) {
        m_shortcuts[shortcutKey(kept->shortcut().data())] = kept;
        m_hasShortcuts = true;
    } else
        m_withoutShortcut.push_back(kept);
    m_rules.push_back(std::move(rule));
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
    for (char& c : text)
        c = c == '^' ? '*' : (char)std::tolower((unsigned char)c);
    if (text.size() < shortcutLength)
        return std::string();
    long last = (long)(text.size() - shortcutLength);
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

AdBlockRule* AdBlockMatcher::match(const std::string& url, int32_t typeBit, const std::string& documentDomain, bool crossSite)
{
    if (m_hasShortcuts && url.size() >= shortcutLength) {
        std::string lowered = url;
        for (char& c : lowered)
            c = (char)std::tolower((unsigned char)c);
        for (size_t i = 0; i + shortcutLength <= lowered.size(); ++i) {
            auto found = m_shortcuts.find(shortcutKey(lowered.data() + i));
            if (found != m_shortcuts.end() && found->second->matches(url, typeBit, documentDomain, crossSite))
                return found->second;
        }
    }
    for (AdBlockRule* rule : m_withoutShortcut) {
        if (rule->matches(url, typeBit, documentDomain, crossSite))
            return rule;
    }
    return nullptr;
}
