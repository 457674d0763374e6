/*
 * One list of ad-block rules (blocking or exceptions). Every rule is given an 8-character
 * keyword of its text (the shortcut) that the compiled rule file keeps. Matching goes through
 * an index: a rule is filed under one window of a literal run its expression requires, or under
 * the domains it is limited to, so that a URL tries only the rules that can match it; rules
 * with neither are tried for every URL.
 */
#ifndef AD_BLOCK_MATCHER_H
#define AD_BLOCK_MATCHER_H

#include "network/AdBlock/AdBlockRule.h"

#include <cstring>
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
    // A rule that matches the request, or null.
    AdBlockRule* match(const std::string& url, int32_t typeBit, const std::string& documentDomain, bool crossSite);
    // The same answer found by trying every rule in the order they were added.
    AdBlockRule* matchByScan(const std::string& url, int32_t typeBit, const std::string& documentDomain, bool crossSite);

    size_t ruleCount() const { return m_rules.size(); }
    size_t rulesWithoutShortcut() const { return m_withoutShortcut.size(); }
    size_t rulesTriedForEveryUrl() const { return m_unindexed.size(); }

private:
    // Windows of one length, lower-cased and packed into a word, each with the rules filed
    // under it. A bit per hashed window lets most positions of a URL skip the map.
    struct WindowTable {
        static constexpr unsigned filterBits = 18;
        explicit WindowTable(size_t windowLength);
        // The window's characters packed into one word.
        uint64_t key(const char* window) const
        {
            if (length == 8) {
                uint64_t key;
                std::memcpy(&key, window, 8);
                return key;
            }
            uint32_t key;
            std::memcpy(&key, window, 4);
            return key;
        }
        static size_t filterBit(uint64_t key) { return (size_t)((key * 0x9E3779B97F4A7C15ull) >> (64 - filterBits)); }
        bool mayHold(uint64_t key) const
        {
            size_t bit = filterBit(key);
            return filter[bit / 64] & (uint64_t(1) << (bit % 64));
        }
        void file(uint64_t key, uint32_t rule);

        size_t length;
        std::unordered_map<uint64_t, std::vector<uint32_t>> rules;
        std::vector<uint64_t> filter;
    };

    std::string findShortcut(const std::string& text) const;
    // Eight characters packed into one word: the map is probed at every position of a URL.
    static uint64_t shortcutKey(const char* eightCharacters);
    void index(AdBlockRule*, uint32_t id);
    bool fileUnderWindow(WindowTable&, const std::vector<std::string>& literals, uint32_t id);
    AdBlockRule* tryRule(uint32_t id, const std::string& url, int32_t typeBit, const std::string& documentDomain, bool crossSite);
    AdBlockRule* matchWindows(const WindowTable&, const std::string& url, int32_t typeBit, const std::string& documentDomain, bool crossSite);

    std::vector<std::unique_ptr<AdBlockRule>> m_rules;
    std::unordered_map<uint64_t, AdBlockRule*> m_shortcuts;
    std::vector<AdBlockRule*> m_withoutShortcut;
    bool m_hasShortcuts { false };
    std::unordered_set<std::string> m_keys;

    WindowTable m_longWindows { 8 };
    WindowTable m_shortWindows { 4 };
    std::unordered_map<std::string, std::vector<uint32_t>> m_byDomain;
    std::vector<uint32_t> m_unindexed;
    // The match a rule was last tried in, so that a rule found twice is tried once.
    std::vector<uint32_t> m_triedIn;
    uint32_t m_matchCount { 0 };
    std::string m_lowered;
};

#endif
