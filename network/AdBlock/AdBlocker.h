/*
 * The ad blocker: decides whether a URL the engine is about to request is an advertisement.
 * Its rules come from the filter list "/User/Br/EasyList.ini", converted at start-up into the
 * compiled rule file "/User/Br/RequestFilter.dat", which is read directly when no list exists.
 * One module-wide object, made when the engine starts and destroyed at engine exit.
 */
#ifndef AD_BLOCKER_H
#define AD_BLOCKER_H

#include "network/AdBlock/AdBlockMatcher.h"

#include <deque>
#include <string>

class AdBlocker {
public:
    static constexpr size_t maxLineLength = 2048;
    static constexpr size_t decisionLogLimit = 256;

    static AdBlocker* instance() { return s_instance; }
    static void init();
    static void destroy();

    // 1 when the URL is to be blocked, 0 when it may be requested.
    int isAd_Banner(const std::string& url, const std::string& typeWord, const std::string& documentDomain);

    bool isEnabled() const { return m_enabled; }
    int requestsProcessed() const { return m_requestsProcessed; }
    int requestsBlocked() const { return m_requestsBlocked; }
    const std::deque<std::string>& decisionLog() const { return m_decisionLog; }
    const AdBlockMatcher& blackList() const { return m_blackList; }
    const AdBlockMatcher& whiteList() const { return m_whiteList; }

    static bool isCrossSite(const std::string& url, const std::string& documentDomain);

private:
    AdBlocker() = default;

    void convertFilterList();
    void loadCompiledRules();
    void addRule(std::unique_ptr<AdBlockRule>, int compiledFile);
    void log(const std::string& line);

    static AdBlocker* s_instance;

    bool m_enabled { true };
    AdBlockMatcher m_blackList;
    AdBlockMatcher m_whiteList;
    int m_requestsProcessed { 0 };
    int m_requestsBlocked { 0 };
    double m_totalTime { 0 };
    // Bounded: a long session would otherwise keep every decision until the engine ends.
    std::deque<std::string> m_decisionLog;
};

void initAdBlocker();
void exitAdBlocker();
int isAd_Banner(const char* url, const char* typeWord, const char* documentDomain);

#endif
