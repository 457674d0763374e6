#pragma once

#include "memory/PlatformAllocator.h"
#include "platform/QVBalClock.h"

#include <cstdint>
#include <string>
#include <vector>

namespace WebControl {

class WebControl;

// The automation driver of one control: runs URL lists (one list, or the lists a check-state
// file names) and crawls of links to a depth unattended, loads each page in turn, and appends
// a numbered PASS or FAIL entry with heap figures per page to the result file. Check-state
// runs also log each page's render tree. Every file it reads or writes lies under
// "/User/Br/QVB/". It lives on the platform heap: a run outlives the pages it loads.
class WebControlAutoTesting : public WMM::PlatformAllocator {
public:
    // The start pages of a pass: a finished page whose URL is one of them writes the header.
    static const char* const crawlerStartURL;
    static const char* const conformanceStartURL;

    explicit WebControlAutoTesting(WebControl*);
    ~WebControlAutoTesting();

    int32_t setMode(int32_t mode, int32_t depth, const char* startURL);
    int32_t mode() const { return m_mode; }
    // Appends one result entry of the kind; 1 written, 0 not.
    int32_t writeResult(const char* text, int32_t kind);

    // The main frame finished a page while running: collects its links for the crawl and
    // posts the page step.
    void pageFinished();
    // The page step: waits 5000 ms before logging the page and loading the next, or asks the
    // host to relaunch the control when the heap is three quarters full.
    void onAutomationPageDone();

    bool isCompleted() const { return m_completed; }
    int32_t crawlDepth() const { return m_crawlDepth; }
    // Links collected and not yet visited, in crawl order (for tests and diagnostics).
    std::vector<std::string> pendingLinks() const;
    void collectCrawlLink(const std::string& url);
    bool shouldCrawlLink(const std::string& url) const;

private:
    struct CrawlLink {
        std::string url;
        bool visited { false };
    };
    struct CrawlLevel {
        int32_t number { 0 };
        bool done { false };
        std::vector<CrawlLink> links;
    };

    static void onFetchUrlTimer(QVBalTimerHandle, void* param);
    void fetchStep();
    void reset();
    void destroyFetchTimer();
    CrawlLevel* level(int32_t number);
    void markCrawlLinkVisited();
    bool nextCrawlLink(std::string& url);
    void fetchNextUrl();
    bool loadNextUrlList();
    void completeAutomation();
    void closingRule();
    void loadCounted(const std::string& url);
    void relaunch();
    void dumpCrawlerData();
    bool writeRenderLog(const char* text, size_t length);
    void logRenderTree(const std::string& url);
    std::string mainDocumentURL() const;
    bool isTestStartPage(const std::string& url) const;
    bool writeStartHeader(int32_t file, const char* text, bool resultEmpty);

    WebControl* m_control;
    int32_t m_mode { 0 };
    size_t m_seekPosition { 0 };
    size_t m_savedSeekPosition { 0 };
    bool m_haveUrlList { false };
    std::string m_urlList;
    QVBalTimerHandle m_fetchTimer { QVBAL_INVALID_TIMER };
    bool m_completed { false };
    bool m_fetchFailed { false };
    bool m_checkStateMode { false };
    std::vector<CrawlLevel> m_levels;
    int32_t m_currentLevel { 0 };
    int32_t m_crawlDepth { 0 };
    int32_t m_crawlDepthCopy { 0 };
    bool m_newLevel { false };
    bool m_relaunched { false };
    std::string m_crawlRoot;
    std::string m_startURL;
    bool m_checkState { false };
    size_t m_checkStatePosition { 0 };
    bool m_haveCheckStateText { false };
    std::string m_checkStateText;
    std::string m_renderLogPath;
};

} // namespace WebControl
