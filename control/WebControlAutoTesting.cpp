/*
 * Runs an unattended test over a series of pages, logging a result for the finished page and then
 * choosing the next one from a crawl, a start URL or a list file. setMode loads the lists and the
 * saved position, and pageFinished gathers links and posts a step event. onAutomationPageDone then
 * either arms a delay timer or, when the heap is too full, saves the progress to files and asks
 * the listener for a relaunch. When the timer fires, fetchStep writes PASS or FAIL for the current
 * page and loads the next. The position, the crawl levels and the mode flags are shared by these
 * steps, and the number files under the QVB folder carry the run across a relaunch.
 */
#include "control/WebControlAutoTesting.h"

#include "control/WebControl.h"
#include "engine/dom/Document.h"
#include "engine/dom/Element.h"
#include "engine/html/HTMLCollection.h"
#include "engine/page/Frame.h"
#include "engine/rendering/RenderView.h"
#include "platform/QVBalDebug.h"
#include "platform/QVBalEvent.h"
#include "platform/QVBalFile.h"
#include "platform/QVBalMemory.h"
#include "platform/QVBalString.h"
#include "platform/QVBalUtil.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

using namespace WebCore;

namespace WebControl {

const char* const WebControlAutoTesting::crawlerStartURL = "file:///User/Br/QVB/Automation/CrawlerTest.html";
const char* const WebControlAutoTesting::conformanceStartURL = "file:///User/Br/QVB/Automation/ConformanceTest.html";

// The trailing slash matters: isAutomationListPath compares this text as a prefix, and without the
// slash a sibling folder whose name merely begins with Automation would match.
static const char* const kAutomationFolder = "/User/Br/QVB/Automation/";
static const char* const kUrlListPath = "/User/Br/QVB/UrlList.txt";
static const char* const kCheckStatePath = "/User/Br/QVB/Automation/CheckState.txt";
static const char* const kResultPath = "/User/Br/QVB/AutomationResult.txt";
static const char* const kUrlNoPath = "/User/Br/QVB/UrlNo.txt";
// Offset into the main URL list. The crawler offset below refers to the crawler data file instead,
// so a relaunched crawl needs both at once.
static const char* const kSeekPosPath = "/User/Br/QVB/SeekPos.txt";
static const char* const kCrawlerSeekPosPath = "/User/Br/QVB/CrawlerSeekPos.txt";
static const char* const kCrawlerDataPath = "/User/Br/QVB/CrawlerData.txt";
static const char* const kRenderTreePath = "/User/Br/QVB/RenderTree.txt";
static const char* const kRenderLogSuffix = ".agrtd.txt";

static const size_t kUrlMax = 1024;
static const size_t kResultEntrySize = 1120;
static const size_t kLogEntrySize = 1012;
// Kept below the 1011-byte entry limit of writeRenderLog, so that a piece fits whole even with
// four line breaks added around it.
static const size_t kLogPieceSize = 1000;
static const size_t kListPathMax = 259;
static const uint32_t kFetchDelayMs = 5000;

// Reads a whole file; false when it cannot be opened or read.
static bool readFile(const char* path, std::string& text)
{
    int32_t size = QVBalFileGetSize(path);
    QVBalFileHandle file = QVBalFileOpen(path, QVBAL_FILE_MODE_READ);
    if (file == QVBAL_INVALID_FILE_HANDLE)
        return false;
    text.assign(size > 0 ? static_cast<size_t>(size) : 0, '\0');
    int32_t got = 0;
    // An empty file succeeds with an empty text and no read, while a short read counts as a
    // failure.
    bool read = !size || (QVBalFileRead(file, &text[0], size, &got) && got == size);
    QVBalFileClose(file);
    return read;
}

// Opens a file for appending, creating it when missing; -1 when neither works.
static QVBalFileHandle openForAppend(const char* path)
{
    QVBalFileHandle file = QVBalFileOpen(path, QVBAL_FILE_MODE_WRITE | KRT_FILE_MODE_APPEND);
    if (file != QVBAL_INVALID_FILE_HANDLE)
        return file;
    return QVBalFileCreate(path, QVBAL_FILE_MODE_WRITE);
}

// Zero length succeeds without touching the file, so an entry that came out empty is not reported
// as a write error.
static bool writeAll(QVBalFileHandle file, const char* data, size_t length)
{
    return !length || QVBalFileWrite(file, data, static_cast<int>(length));
}

// The integer of a number file (at most 11 characters are read); 0 when it is missing.
static int32_t readNumber(const char* path)
{
    char buffer[12] = { 0 };
    QVBalFileHandle file = QVBalFileOpen(path, QVBAL_FILE_MODE_READ);
    if (file == QVBAL_INVALID_FILE_HANDLE)
        return 0;
    int32_t got = 0;
    QVBalFileRead(file, buffer, sizeof(buffer) - 1, &got);
    QVBalFileClose(file);
    // Terminates right after the bytes read; a failed read or a count outside 1 to 11 yields an
    // empty string.
    buffer[got > 0 && got < 12 ? got : 0] = '\0';
    return QVBalAtoi(buffer);
}

// Replaces a number file with the decimal text of value; true when written.
static bool writeNumber(const char* path, int64_t value)
{
    if (QVBalFileExists(path))
        QVBalFileRemove(path);
    QVBalFileHandle file = QVBalFileOpen(path, QVBAL_FILE_MODE_WRITE | KRT_FILE_MODE_TRUNCATE);
    if (file == QVBAL_INVALID_FILE_HANDLE)
        return false;
    char text[24];
    int length = snprintf(text, sizeof(text), "%d", static_cast<int>(value));
    bool written = writeAll(file, text, static_cast<size_t>(length));
    QVBalFileClose(file);
    return written;
}

static void removeIfPresent(const char* path)
{
    if (QVBalFileExists(path))
        QVBalFileRemove(path);
}

// An entry of at most limit bytes built piece by piece; what does not fit is cut off.
class BoundedText {
public:
    explicit BoundedText(size_t limit)
        : m_limit(limit)
    {
    }

    // The implicit this is argument 1, so the format string is argument 2 and its values start at
    // 3.
    __attribute__((format(printf, 2, 3))) void append(const char* format, ...)
    {
        char piece[kResultEntrySize];
        va_list arguments;
        va_start(arguments, format);
        int written = vsnprintf(piece, sizeof(piece), format, arguments);
        va_end(arguments);
        if (written <= 0)
            return;
        // vsnprintf returns the length it wanted, not what it stored, so 1500 wanted bytes must be
        // clamped to the 1119 held in piece.
        size_t length = std::min(static_cast<size_t>(written), sizeof(piece) - 1);
        // m_text never grows past m_limit, so this subtraction cannot wrap; at the limit it yields
        // 0 and further pieces add nothing.
        m_text.append(piece, std::min(length, m_limit - m_text.size()));
    }

    const char* data() const { return m_text.data(); }
    size_t size() const { return m_text.size(); }

private:
    size_t m_limit;
    std::string m_text;
};

static bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Drops blanks inside the text as well as at its ends, so an entry broken over two lines is joined
// again.
static std::string withoutBlanks(const std::string& text)
{
    std::string result;
    for (char c : text) {
        if (!isBlank(c))
            result += c;
    }
    return result;
}

// strnlen stops at kUrlMax, so a longer URL is cut to 1024 bytes. The text must not be null.
static std::string cutToUrlMax(const char* text) { return std::string(text, strnlen(text, kUrlMax)); }

// A list named by the check-state file must be a file inside the automation folder.
static bool isAutomationListPath(const std::string& path)
{
    size_t folderLength = strlen(kAutomationFolder);
    if (path.compare(0, folderLength, kAutomationFolder) || path.size() == folderLength)
        return false;
    // A path can match the folder prefix and still climb out of it: the folder followed by
    // ../UrlList.txt passes the test above and is refused here.
    if (path.find("..") != std::string::npos || path.find('\\') != std::string::npos || path.find('%') != std::string::npos)
        return false;
    return QVBalIsValidPathName(path.c_str(), QVBAL_PATH_FILE) > 0;
}

// The render log of a list: the list path without its last 8 characters (its "List.txt")
// and ".agrtd.txt". A name of 8 characters or fewer keeps the whole path, so the log never
// leaves the list's folder.
static std::string renderLogPathFor(const std::string& listPath)
{
    // The path must already have passed isAutomationListPath, or this subtraction could wrap.
    // NewsList.txt has 12 characters and gives News.agrtd.txt, while List.txt has exactly 8 and
    // gives List.txt.agrtd.txt.
    size_t nameLength = listPath.size() - strlen(kAutomationFolder);
    if (nameLength > 8)
        return listPath.substr(0, listPath.size() - 8) + kRenderLogSuffix;
    return listPath + kRenderLogSuffix;
}

// The control is used without a null check throughout, so it must be valid for as long as this
// object works with it.
WebControlAutoTesting::WebControlAutoTesting(WebControl* control)
    : m_control(control)
{
}

WebControlAutoTesting::~WebControlAutoTesting() { destroyFetchTimer(); }

// May be called at any time: the invalid handle marks that no timer exists, and restoring it here
// prevents a second destroy.
void WebControlAutoTesting::destroyFetchTimer()
{
    if (m_fetchTimer == QVBAL_INVALID_TIMER)
        return;
    QVBalDestroyTimer(m_fetchTimer);
    m_fetchTimer = QVBAL_INVALID_TIMER;
}

// Clears the state of the previous run except m_mode, which setMode has stored just before calling
// this.
void WebControlAutoTesting::reset()
{
    destroyFetchTimer();
    m_seekPosition = m_savedSeekPosition = 0;
    m_haveUrlList = false;
    m_urlList.clear();
    m_completed = m_fetchFailed = m_checkStateMode = m_newLevel = m_relaunched = m_checkState = false;
    m_levels.clear();
    m_currentLevel = m_crawlDepth = m_crawlDepthCopy = 0;
    m_crawlRoot.clear();
    m_startURL.clear();
    m_checkStatePosition = 0;
    m_haveCheckStateText = false;
    m_checkStateText.clear();
    m_renderLogPath.clear();
}

// Mode 0 stops the run but leaves its other state in place. A nonzero depth turns on crawling,
// with -1 for no depth limit, and the start URL "relaunch" resumes from the saved files instead of
// naming a page.
int32_t WebControlAutoTesting::setMode(int32_t mode, int32_t depth, const char* startURL)
{
    m_mode = mode;
    if (!mode) {
        // A page already logged loads nothing more.
        destroyFetchTimer();
        return WEBCONTROL_OK;
    }
    reset();
    m_haveUrlList = readFile(kUrlListPath, m_urlList);
    m_seekPosition = static_cast<size_t>(std::max(0, readNumber(kSeekPosPath)));
    // The check-state file takes precedence over the plain URL list: the list just read is
    // dropped, and loadNextUrlList later fills m_urlList from the lists that file names.
    if (QVBalFileExists(kCheckStatePath)) {
        m_checkState = m_checkStateMode = true;
        m_haveUrlList = false;
        m_urlList.clear();
    }
    bool relaunch = startURL && !strcmp(startURL, "relaunch");
    if (!relaunch) {
        removeIfPresent(kSeekPosPath);
        // A fresh run begins at the first entry, and removing the file keeps an old offset from
        // being picked up by a later relaunch.
        m_seekPosition = 0;
    }
    if (depth) {
        m_crawlDepth = m_crawlDepthCopy = depth;
        if (relaunch) {
            m_relaunched = true;
            std::string data;
            // The dumped links stand in for the URL list until they are used up. The main list's
            // offset waits in m_savedSeekPosition, and fetchNextUrl switches back to it when the
            // crawler data runs out.
            if (readFile(kCrawlerDataPath, data) && !data.empty()) {
                m_urlList = data;
                m_haveUrlList = true;
                m_savedSeekPosition = m_seekPosition;
                m_seekPosition = QVBalFileExists(kCrawlerSeekPosPath) ? static_cast<size_t>(std::max(0, readNumber(kCrawlerSeekPosPath))) : 0;
            }
        } else if (startURL && *startURL) {
            m_crawlRoot = cutToUrlMax(startURL);
        }
    }
    if (startURL && *startURL && !relaunch)
        m_startURL = cutToUrlMax(startURL);
    return WEBCONTROL_OK;
}

// The comparison is exact, so a start page loaded with an added query or fragment counts as an
// ordinary page.
bool WebControlAutoTesting::isTestStartPage(const std::string& url) const { return url == crawlerStartURL || url == conformanceStartURL; }

// Returns true for text that is not a start page, since nothing needed writing; false therefore
// means that the write itself failed.
bool WebControlAutoTesting::writeStartHeader(int32_t file, const char* text, bool resultEmpty)
{
    bool crawler = !strcmp(text, crawlerStartURL);
    if (!crawler && strcmp(text, conformanceStartURL))
        return true;
    QVBalDateTime now;
    memset(&now, 0, sizeof(now));
    QVBalSecondsToDateTime(QVBalGetCurrentSeconds(), &now);
    size_t total = QVBalMemGetTotalSize();
    size_t used = QVBalMemGetUsedSize();
    // A ratio from 0 to 1 rather than a byte count, despite its label in the log: 48 MB used of 64
    // MB prints as 0.750000. The test for zero avoids a division by zero.
    double fraction = total ? static_cast<double>(used) / static_cast<double>(total) : 0;
    // The header stops at 1120 bytes, so with a start URL close to 1024 bytes it is the memory
    // figures at the end that get cut off.
    BoundedText header(kResultEntrySize);
    header.append("%s%sSTART TIME = %d/%d/%d:%d-%d-%d;", resultEmpty ? "" : "\n\n\n",
        crawler ? "***STARTING CRAWLER TEST***\n\n" : "***STARTING CONFORMANCE TEST***\n\n", now.day, now.month, now.year, now.hour, now.minute,
        now.second);
    if (crawler)
        header.append("INPUT DEPTH = %d, INPUT URL = %s,\n", m_crawlDepth, m_startURL.empty() ? "------------" : m_startURL.c_str());
    else
        header.append("\n");
    header.append("MEMORY ALLOCATION STATUS:\nWMM_PLATFORM_TOTAL_HEAP_SIZE = %d,\nWMM_PLATFORM_CURRENTLY_ALLOCATED_HEAP_SIZE = %d,\n"
                  "WMM_PLATFORM_TOTAL_FREE_HEAP = %d,\nWMM_PLATFORM_CONTIGIOUS_FREE_MEMORY = %d,\nallocatedMem = %f.\n\n",
        static_cast<int>(total), static_cast<int>(used), static_cast<int>(total - used), static_cast<int>(QVBalMemGetLargestFreeBlock()), fraction);
    return writeAll(file, header.data(), header.size());
}

// Appends one entry chosen by kind and returns 1 when it was written, else 0. A page's line is
// built by two calls: kind 6 writes "5. URL" with no line break before the load, and kind 2 or 3
// later adds "  ---- PASS" or "  ---- FAIL" behind it.
int32_t WebControlAutoTesting::writeResult(const char* text, int32_t kind)
{
    if (!text)
        text = "";
    // Must be read before the file is opened, and decides both whether numbering restarts and
    // whether a start header needs blank lines in front. A missing or unreadable size counts as
    // empty.
    bool resultEmpty = QVBalFileGetSize(kResultPath) <= 0;
    QVBalFileHandle file = openForAppend(kResultPath);
    if (file == QVBAL_INVALID_FILE_HANDLE) {
        QVBalDebug(184, "writeAutomationResult: Could not create FETCH_RESULT_PATH \n");
        return 0;
    }
    int32_t count = 0;
    // The count lives in a file rather than in a member so that numbering goes on after a
    // relaunch.
    if (!resultEmpty)
        count = readNumber(kUrlNoPath);
    else {
        removeIfPresent(kUrlNoPath);
        QVBalFileHandle counter = QVBalFileOpen(kUrlNoPath, QVBAL_FILE_MODE_WRITE | KRT_FILE_MODE_TRUNCATE);
        if (counter != QVBAL_INVALID_FILE_HANDLE)
            QVBalFileClose(counter);
    }
    // The header depends on the text and not on the kind, so a FAIL entry that passes a start
    // page's URL gets one too.
    if (!writeStartHeader(file, text, resultEmpty)) {
        QVBalFileClose(file);
        return 0;
    }
    size_t total = QVBalMemGetTotalSize();
    size_t used = QVBalMemGetUsedSize();
    BoundedText entry(kResultEntrySize);
    switch (kind) {
    case 1:
        entry.append("\n\n***POP-UP***:: %s\n\r", text);
        break;
    case 2:
        entry.append("  ---- PASS\n\r\nWMM_PLATFORM_TOTAL_FREE_HEAP = %d,\nallocatedMem = %f.\n", static_cast<int>(total - used),
            total ? static_cast<double>(used) / static_cast<double>(total) : 0);
        break;
    case 3:
        entry.append("  ---- FAIL\n\r\n");
        break;
    case 4:
        entry.append("\n%s\n\r\n", text);
        break;
    case 5:
        entry.append("\n\n***POP-UP***::ERROR--> %s\n\r", text);
        // Makes the next pageFinished skip link collection and the next fetchStep write FAIL. It
        // is set before the entry is written, so it holds even if that write fails.
        m_fetchFailed = true;
        break;
    case 6:
        // With 4 in the counter file this entry is numbered 5, and 5 is stored for the next one.
        entry.append("%d. %s", count + 1, text);
        writeNumber(kUrlNoPath, static_cast<int64_t>(count) + 1);
        break;
    case 7:
        entry.append("\n***** AUTOMATION COMPLETED *****\n");
        break;
    default:
        break;
    }
    bool ok = writeAll(file, entry.data(), entry.size());
    QVBalFileClose(file);
    return ok ? 1 : 0;
}

std::string WebControlAutoTesting::mainDocumentURL() const
{
    Frame* frame = m_control->mainFrame();
    Document* document = frame ? frame->document() : nullptr;
    return document ? document->url().string().utf8String() : std::string();
}

// The returned pointer goes into m_levels, so adding or erasing a level can invalidate it. Null
// means that no level has this number.
WebControlAutoTesting::CrawlLevel* WebControlAutoTesting::level(int32_t number)
{
    for (CrawlLevel& candidate : m_levels) {
        if (candidate.number == number)
            return &candidate;
    }
    return nullptr;
}

// nextCrawlLink hands out the first unvisited link of the current level, so the first unvisited
// one found here is the page that has just finished. Marking the last link closes the level.
void WebControlAutoTesting::markCrawlLinkVisited()
{
    CrawlLevel* current = level(m_currentLevel);
    if (!current)
        return;
    for (size_t i = 0; i < current->links.size(); ++i) {
        if (current->links[i].visited)
            continue;
        current->links[i].visited = true;
        if (i + 1 == current->links.size())
            current->done = true;
        return;
    }
}

void WebControlAutoTesting::pageFinished()
{
    if (m_crawlDepth) {
        // Has to run before links are collected, because collecting can raise m_currentLevel and
        // the wrong level would then be marked.
        markCrawlLinkVisited();
        Frame* frame = m_control->mainFrame();
        Document* document = frame ? frame->document() : nullptr;
        if (!m_fetchFailed && document) {
            if (m_crawlRoot.empty())
                m_crawlRoot = cutToUrlMax(document->url().string().utf8String().c_str());
            // The root page counts as level 0. With depth 2, pages at levels 0 and 1 have their
            // links collected, and a page at level 2 does not.
            if (m_crawlDepth == -1 || m_crawlDepth != m_currentLevel) {
                RefPtr<HTMLCollection> links = document->links();
                bool first = true;
                for (unsigned i = 0; i < links->length(); ++i) {
                    const AtomicString& href = links->item(i)->getAttribute("href");
                    if (href.isNull() || href.isEmpty())
                        continue;
                    // Raised once per page at the first link with an href, even if that link is
                    // then refused. The first accepted link opens the new level and the later ones
                    // join it.
                    if (first)
                        m_newLevel = true;
                    first = false;
                    // Relative links are resolved first, since the comparisons with the root and
                    // with stored links work on full URLs.
                    collectCrawlLink(cutToUrlMax(document->completeURL(href).string().utf8String().c_str()));
                }
            }
        }
    }
    QVBalSendEvent(BAL_APPID_BROWSER, BAL_EVENT_AUTOTEST_STEP, nullptr, 0, 0, m_control);
}

static bool startsWith(const std::string& text, const std::string& prefix) { return !text.compare(0, prefix.size(), prefix); }

static bool hasFragment(const std::string& url) { return url.find('#') != std::string::npos || url.find("%23") != std::string::npos; }

// Compares against the levels from the current one down to 0. While a page is being collected, the
// current level is the one being filled, so a link repeated on the page is refused as well.
bool WebControlAutoTesting::shouldCrawlLink(const std::string& url) const
{
    if (url == m_crawlRoot)
        return false;
    static const char* const refused[] = { "mailto:", "tel:", "javascript:", "mms:", "sms:", "rtsp:", "vtel:", "wtai" };
    for (const char* scheme : refused) {
        // Looks anywhere in the URL, so a web address with tel: in its query is refused too.
        if (url.find(scheme) != std::string::npos)
            return false;
    }
    for (int32_t number = m_currentLevel; number >= 0; --number) {
        const CrawlLevel* found = nullptr;
        for (const CrawlLevel& candidate : m_levels) {
            if (candidate.number == number)
                found = &candidate;
        }
        // Levels are numbered from 1, so the walk ends at a missing level 0. A URL with a plain #
        // is therefore refused there at the latest, while %23 counts at this point just for URLs
        // that begin with the root.
        if (!found) {
            if (startsWith(url, m_crawlRoot) && hasFragment(url))
                return false;
            if (url.find('#') != std::string::npos)
                return false;
            continue;
        }
        for (const CrawlLink& link : found->links) {
            // The same address with a trailing slash, plain or escaped, counts as already known.
            if (url == link.url || url == link.url + "/" || url == link.url + "%2F" || url == link.url + "%2f")
                return false;
            if (startsWith(url, link.url) && hasFragment(url))
                return false;
        }
    }
    return true;
}

void WebControlAutoTesting::collectCrawlLink(const std::string& url)
{
    if (!shouldCrawlLink(url))
        return;
    if (m_levels.empty() || m_newLevel) {
        // At the depth limit no deeper level is opened and the link is dropped.
        if (m_crawlDepth != -1 && m_crawlDepth == m_currentLevel)
            return;
        ++m_currentLevel;
        CrawlLevel fresh;
        fresh.number = m_currentLevel;
        fresh.links.push_back({ url, false });
        // Reaching level 1 means a crawl starts from a new root, so levels left from the previous
        // root are discarded.
        if (m_currentLevel == 1)
            m_levels.clear();
        m_levels.push_back(fresh);
        m_newLevel = false;
        return;
    }
    if (CrawlLevel* current = level(m_currentLevel))
        current->links.push_back({ url, false });
}

// Gives copies in level order and changes no state.
std::vector<std::string> WebControlAutoTesting::pendingLinks() const
{
    std::vector<std::string> urls;
    for (const CrawlLevel& candidate : m_levels) {
        for (const CrawlLink& link : candidate.links) {
            if (!link.visited)
                urls.push_back(link.url);
        }
    }
    return urls;
}

void WebControlAutoTesting::onAutomationPageDone()
{
    // A completed run still goes on while crawl levels remain.
    if (!m_mode || (m_completed && m_levels.empty()))
        return;
    destroyFetchTimer();
    size_t total = QVBalMemGetTotalSize();
    size_t used = QVBalMemGetUsedSize();
    // Exactly 75% still continues: with 64 MB in total, 48 MB used arms the timer and anything
    // above that relaunches.
    if (used <= static_cast<size_t>(0.75 * static_cast<double>(total))) {
        m_fetchTimer = QVBalCreateTimer("WebControlFetchUrlTimer");
        if (m_fetchTimer == QVBAL_INVALID_TIMER) {
            QVBalAssert(1, "ASSERTION_ASSERT", "m_hFetchTimer != INVALID_HOBJ", "WebControlAutoTesting", 1014);
            return;
        }
        // The control is passed rather than this object, so the callback can look up the current
        // automation object and do nothing when there is none.
        if (!QVBalStartTimer(m_fetchTimer, kFetchDelayMs, onFetchUrlTimer, m_control))
            QVBalAssert(1, "ASSERTION_ASSERT", "bResult", "WebControlAutoTesting", 1016);
        return;
    }
    relaunch();
}

void WebControlAutoTesting::relaunch()
{
    const char* requested = m_control->getRequestedUrl();
    // fetchStep will not run for this page after a relaunch, so its PASS entry is written here.
    if (!writeResult("", 2))
        QVBalDebug(184, "\nURL FETCHING FAILED:PAGE TOO LARGE %s\n", requested ? requested : "");
    const char* notice = "*** 80% MEMORY FULL: RELAUNCHING CRAWLER TEST ***";
    if (!writeResult(notice, 4))
        QVBalDebug(184, "\n\n%s\n\n", notice);
    if (m_crawlDepthCopy) {
        // This file exists when the run is already working through dumped links. m_seekPosition is
        // then an offset into that file, and the main list's offset is in m_savedSeekPosition.
        if (QVBalFileExists(kCrawlerDataPath)) {
            writeNumber(kCrawlerSeekPosPath, static_cast<int64_t>(m_seekPosition));
            writeNumber(kSeekPosPath, static_cast<int64_t>(m_savedSeekPosition));
        } else
            writeNumber(kSeekPosPath, static_cast<int64_t>(m_seekPosition));
        // Must follow the existence test above, because dumping creates the file. New links are
        // appended at its end, so the crawler offset just saved stays valid.
        dumpCrawlerData();
    } else
        writeNumber(kSeekPosPath, static_cast<int64_t>(m_seekPosition));
    // Passes the depth the run was started with, because fetchNextUrl may have replaced
    // m_crawlDepth with the remaining depth of one dumped link.
    if (IControlListener* listener = m_control->controlListener())
        listener->automationEvent(m_crawlDepthCopy, 0, 0);
}

// Each unvisited link as "URL depth,\r\n": the remaining depth is kept apart from the URL by
// a blank, which no URL of a list holds.
void WebControlAutoTesting::dumpCrawlerData()
{
    QVBalFileHandle file = openForAppend(kCrawlerDataPath);
    if (file == QVBAL_INVALID_FILE_HANDLE) {
        QVBalDebug(184, "dumpCrawlerData: Could not create CRAWLER_DUMP_PATH \n");
        return;
    }
    for (const CrawlLevel& candidate : m_levels) {
        if (candidate.done)
            continue;
        std::string text;
        for (const CrawlLink& link : candidate.links) {
            if (link.visited)
                continue;
            // Sixteen bytes hold the longest case: a blank, 11 characters of number, the comma, CR
            // LF and the terminator.
            char depth[16];
            // With depth 3, a link at level 1 is stored with 2. With the unlimited -1 it is stored
            // with -2, which equals no level number, so the resumed crawl still has no limit.
            snprintf(depth, sizeof(depth), " %d,\r\n", static_cast<int>(m_crawlDepth - candidate.number));
            text += link.url + depth;
        }
        writeAll(file, text.data(), text.size());
    }
    QVBalFileClose(file);
}

void WebControlAutoTesting::onFetchUrlTimer(QVBalTimerHandle, void* param)
{
    auto* control = static_cast<WebControl*>(param);
    if (control && control->isAlive() && control->automation())
        control->automation()->fetchStep();
}

void WebControlAutoTesting::logRenderTree(const std::string& url)
{
    Frame* frame = m_control->mainFrame();
    RenderView* view = frame && frame->document() ? frame->document()->renderView() : nullptr;
    if (!view) {
        QVBalDebug(184, "\n OUT OF MEMORY: Render tree dump not available\n");
        return;
    }
    if (!writeRenderLog(url.c_str(), url.size()))
        QVBalDebug(184, "\nURL: %s\n", url.c_str());
    WMM::InstanceScope scope(m_control->instanceId());
    CString text = view->treeAsText().utf8();
    // A tree of 2500 bytes is written as 1000, 1000 and 500. A piece that cannot be written goes
    // to the debug output and the loop carries on.
    for (size_t offset = 0; offset < text.length(); offset += kLogPieceSize) {
        size_t piece = std::min(kLogPieceSize, text.length() - offset);
        if (!writeRenderLog(text.data() + offset, piece))
            QVBalDebug(184, "\n%.*s\n", static_cast<int>(piece), text.data() + offset);
    }
}

// Records the outcome of the page now shown, then picks the next one in a fixed order: check-state
// lists, crawl links, the start URL and last the URL list.
void WebControlAutoTesting::fetchStep()
{
    destroyFetchTimer();
    if (!m_mode)
        return;
    std::string url = mainDocumentURL();
    bool startPage = isTestStartPage(url);
    if (m_fetchFailed) {
        const char* requested = m_control->getRequestedUrl();
        if (!writeResult(requested, 3))
            QVBalDebug(184, "\nURL FETCHING FAILED: %s\n", requested ? requested : "");
        // Cleared once logged, or the following page would be reported as failed too.
        m_fetchFailed = false;
    } else {
        // A start page does not come through loadCounted, so its numbered entry and header are
        // written here, ahead of the PASS.
        if (startPage && !writeResult(url.c_str(), 6))
            QVBalDebug(184, "\nURL FETCHING FAILED: %s\n", url.c_str());
        // The PASS entry carries no text, so a start page writes its header once.
        if (!writeResult("", 2))
            QVBalDebug(184, "\nURL SUCCESSFULLY FETCHED: %s\n", url.c_str());
        if (m_checkStateMode && !startPage)
            logRenderTree(url);
    }
    if (m_checkState) {
        fetchNextUrl();
        return;
    }
    if (m_crawlDepth && !m_levels.empty()) {
        std::string link;
        if (nextCrawlLink(link)) {
            loadCounted(link);
            return;
        }
        closingRule();
        return;
    }
    // Once the start URL itself has loaded, startPage is false and closingRule ends the run.
    if (startPage && !m_startURL.empty()) {
        loadCounted(m_startURL);
        return;
    }
    closingRule();
}

void WebControlAutoTesting::loadCounted(const std::string& url)
{
    writeResult(url.c_str(), 6);
    m_control->loadURL(url.c_str());
}

// A run given a start URL, or one without a list, ends here; otherwise the next list entry is
// loaded.
void WebControlAutoTesting::closingRule()
{
    if (!m_startURL.empty() || !m_haveUrlList) {
        completeAutomation();
        return;
    }
    fetchNextUrl();
}

// Works from the deepest level upwards. If level 2 is done and level 1 still has link B, level 2
// is erased and B is returned with m_currentLevel at 1. False means the crawl from this root is
// used up.
bool WebControlAutoTesting::nextCrawlLink(std::string& url)
{
    while (true) {
        if (m_levels.empty()) {
            m_currentLevel = 0;
            return false;
        }
        CrawlLevel* current = level(m_currentLevel);
        if (!current)
            return false;
        if (current->done) {
            // Copied out because the erase below invalidates current.
            int32_t number = current->number;
            for (size_t i = 0; i < m_levels.size(); ++i) {
                if (m_levels[i].number == number) {
                    m_levels.erase(m_levels.begin() + static_cast<std::ptrdiff_t>(i));
                    break;
                }
            }
        } else {
            for (const CrawlLink& link : current->links) {
                if (!link.visited) {
                    url = link.url;
                    m_currentLevel = current->number;
                    return true;
                }
            }
        }
        --m_currentLevel;
        if (m_currentLevel <= 0)
            return false;
    }
}

void WebControlAutoTesting::fetchNextUrl()
{
    if (!m_haveUrlList && m_checkState) {
        if (!loadNextUrlList())
            completeAutomation();
        return;
    }
    // An offset at or past the end counts as the end of the list, and so does a last entry without
    // its comma, which is not loaded.
    size_t comma = m_seekPosition < m_urlList.size() ? m_urlList.find(',', m_seekPosition) : std::string::npos;
    // An entry may have up to 1023 bytes. A longer one suggests missing commas, so the run stops
    // here without the completion entry or the listener event.
    if (comma != std::string::npos && comma - m_seekPosition >= kUrlMax) {
        writeResult("Invalid URL list: Each url should terminate with ',' and there should not be any ',' in middle of url: Stopping test", 4);
        m_completed = true;
        return;
    }
    if (comma == std::string::npos) {
        if (m_checkState) {
            m_seekPosition = 0;
            m_haveUrlList = false;
            if (!loadNextUrlList())
                completeAutomation();
            return;
        }
        // The dumped links are used up: both crawler files are removed, and the main list returns
        // with the original depth and its saved offset. Clearing m_relaunched means the nested
        // call cannot enter this branch again.
        if (m_crawlDepthCopy && m_relaunched) {
            if (!readFile(kUrlListPath, m_urlList)) {
                completeAutomation();
                return;
            }
            removeIfPresent(kCrawlerDataPath);
            removeIfPresent(kCrawlerSeekPosPath);
            m_relaunched = false;
            m_crawlDepth = m_crawlDepthCopy;
            m_seekPosition = m_savedSeekPosition;
            fetchNextUrl();
            return;
        }
        completeAutomation();
        return;
    }
    std::string entry = m_urlList.substr(m_seekPosition, comma - m_seekPosition);
    // Past the "," come the entry's line break (CR LF or LF) and any blank lines.
    m_seekPosition = comma + 1;
    while (m_seekPosition < m_urlList.size() && isBlank(m_urlList[m_seekPosition]))
        ++m_seekPosition;
    std::string url = entry;
    if (m_crawlDepthCopy && m_relaunched) {
        std::string trimmed = entry;
        while (!trimmed.empty() && isBlank(trimmed.back()))
            trimmed.pop_back();
        size_t blank = trimmed.find_last_of(" \t");
        // The remaining depth follows the last blank, so "page 2" gives page and 2. With no blank
        // the last character is taken as the depth, and "page3" gives page and 3.
        size_t split = blank != std::string::npos ? blank : (trimmed.empty() ? 0 : trimmed.size() - 1);
        m_crawlDepth = QVBalAtoi(trimmed.substr(blank != std::string::npos ? split + 1 : split).c_str());
        url = trimmed.substr(0, split);
    }
    url = withoutBlanks(url);
    if (m_crawlDepthCopy)
        m_crawlRoot = url;
    loadCounted(url);
}

// Calls fetchNextUrl, which calls back here when a list turns out empty; the advancing position
// ends that recursion. True means the nested call has dealt with the rest, including completion,
// so callers complete the run on false and it is completed once.
bool WebControlAutoTesting::loadNextUrlList()
{
    if (!m_haveCheckStateText) {
        if (!readFile(kCheckStatePath, m_checkStateText))
            return false;
        m_haveCheckStateText = true;
    }
    while (m_checkStatePosition < m_checkStateText.size()) {
        size_t comma = m_checkStateText.find(',', m_checkStatePosition);
        if (comma == std::string::npos)
            return false;
        std::string path = withoutBlanks(m_checkStateText.substr(m_checkStatePosition, comma - m_checkStatePosition));
        // Moved on before the path is checked, so a refused or unreadable list is skipped and not
        // tried again.
        m_checkStatePosition = comma + 1;
        while (m_checkStatePosition < m_checkStateText.size() && isBlank(m_checkStateText[m_checkStatePosition]))
            ++m_checkStatePosition;
        if (path.size() > kListPathMax || !isAutomationListPath(path)) {
            QVBalDebug(184, "loadNextUrlList: %.259s is not a list of the automation folder\n", path.c_str());
            continue;
        }
        if (!readFile(path.c_str(), m_urlList)) {
            QVBalDebug(184, "loadNextUrlList: Could not open %s\n", path.c_str());
            continue;
        }
        m_haveUrlList = true;
        m_seekPosition = 0;
        m_renderLogPath = renderLogPathFor(path);
        // Removes the log of an earlier run, since writeRenderLog appends.
        removeIfPresent(m_renderLogPath.c_str());
        fetchNextUrl();
        return true;
    }
    return false;
}

bool WebControlAutoTesting::writeRenderLog(const char* text, size_t length)
{
    // Until a list has been loaded, the output goes to the common render tree file.
    const char* path = m_renderLogPath.empty() ? kRenderTreePath : m_renderLogPath.c_str();
    bool logEmpty = QVBalFileGetSize(path) <= 0;
    QVBalFileHandle file = openForAppend(path);
    if (file == QVBAL_INVALID_FILE_HANDLE) {
        QVBalDebug(184, "writeRenderLog: Could not create szLogPath \n");
        return false;
    }
    BoundedText entry(kLogEntrySize - 1);
    if (length >= 7 && !QVBalStrNICmp(text, "http://", 7))
        entry.append("%s%.*s\n\n", logEmpty ? "" : "\n\n", static_cast<int>(std::min(length, kUrlMax)), text);
    else
        entry.append("%.*s", static_cast<int>(length), text);
    bool written = writeAll(file, entry.data(), entry.size());
    QVBalFileClose(file);
    return written;
}

// Completion is flagged first so that onAutomationPageDone stops once no levels remain. Removing
// the check-state file keeps the next setMode from entering check-state mode again, and the final
// 1 tells the listener this is an end, where relaunch passes 0.
void WebControlAutoTesting::completeAutomation()
{
    m_completed = true;
    if (!writeResult("", 7))
        QVBalDebug(184, "\n***AUTOMATION COMPLETED SUCCESSFULLY***\n");
    removeIfPresent(kCheckStatePath);
    if (IControlListener* listener = m_control->controlListener())
        listener->automationEvent(0, 0, 1);
}

} // namespace WebControl
