/*
 * One list of ad-block rules (blocking or exceptions). Rules are found through an 8-character
 * keyword of their text (the shortcut) looked up at every position of the URL; rules without
 * one are tried in the order they were added.
 */
#ifndef AD_BLOCK_MATCHER_H
#define AD_BLOCK_MATCHER_H

#include "network/AdBlock/AdBlockRule.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class AdBlockMatcher {
public:
    static constexpr size_t shortcutLength = 8;

    // Takes the rule unless an equal one (same text and mask) is known; answers the rule kept,
    // or null when it was a duplicate.
    AdBlockRule* add(std::unique_ptr<AdBlockRule>);
    AdBlockRule* match(const std::string& url, int32_t typeBit, const std::string& documentDomain, bool crossSite);

    size_t ruleCount() const { return m_rules.size(); }
    size_t rulesWithoutShortcut() const { return m_withoutShortcut.size(); }

private:
    std::string findShortcut(const std::string& text) const;
    // Eight characters packed into one word: the map is probed at every position of a URL.
    static uint64_t shortcutKey(const char* eightCharacters);

    std::vector<std::unique_ptr<AdBlockRule>> m_rules;
    std::unordered_map<uint64_t, AdBlockRule*> m_shortcuts;
    std::vector<AdBlockRule*> m_withoutShortcut;
    bool m_hasShortcuts { false };
    std::unordered_set<std::string> m_keys;
};

#endif
