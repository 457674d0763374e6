/*
 * Answers whether a requested URL should be blocked by trying it against two rule sets, exceptions
 * first and then blocking rules. Start-up fills both sets line by line, from the filter list when
 * it exists and otherwise from the compiled file, and both paths pass their rules through addRule.
 * All state hangs on one object held in s_instance, so init has to run before a query can block
 * anything; before it and after destroy, the free isAd_Banner answers 0. Queries also update
 * counters and a bounded decision log, which destroy prints before it frees the object.
 */
#include "network/AdBlock/AdBlocker.h"

#include "memory/InstanceScope.h"
#include "platform/QVBalClock.h"
#include "platform/QVBalDebug.h"
#include "platform/QVBalFile.h"

#include <cctype>
#include <functional>
#include <vector>

static const char* const s_filterListPath = "/User/Br/EasyList.ini";
static const char* const s_compiledPath = "/User/Br/RequestFilter.dat";
static const char* const s_backupPath = "/User/Br/RequestFilter_backup.dat";

AdBlocker* AdBlocker::s_instance = nullptr;

namespace {

// Reads a whole file; false when it cannot be opened or read.
bool readWholeFile(const char* path, std::vector<char>& data)
{
    QVBalFileHandle file = QVBalFileOpen(path, 2);
    if (file == -1)
        return false;
    int size = QVBalFileGetSizeByHandle(file);
    // An empty file counts as read and leaves the buffer as it was; a negative size or a short
    // read is a failure.
    bool ok = size >= 0;
    if (ok && size > 0) {
        data.resize((size_t)size);
        int got = 0;
        ok = QVBalFileRead(file, data.data(), size, &got) && got == size;
    }
    QVBalFileClose(file);
    return ok;
}

// Calls `line` for every line of the data (CR LF or LF ends a line; a last line without an end
// is used too). Lines longer than the limit are skipped, the lines after them still read.
void forEachLine(const std::vector<char>& data, const std::function<void(const std::string&)>& line)
{
    size_t start = 0;
    while (start < data.size()) {
        size_t end = start;
        while (end < data.size() && data[end] != '\n')
            ++end;
        // For "ab\r\n", end stops at 3 and the length drops from 3 to 2. The limit is tested after
        // this cut, so a line end never counts towards it.
        size_t length = end - start;
        if (length && data[start + length - 1] == '\r')
            --length;
        if (length <= AdBlocker::maxLineLength)
            line(std::string(data.data() + start, length));
        // Steps over the "\n". After a last line without one, start becomes size + 1, which also
        // ends the loop.
        start = end + 1;
    }
}

std::string hostOf(const std::string& url)
{
    size_t begin = url.find("://");
    begin = begin == std::string::npos ? 0 : begin + 3;
    size_t end = url.find_first_of("/?#", begin);
    std::string host = url.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
    size_t at = host.rfind('@');
    if (at != std::string::npos)
        host.erase(0, at + 1);
    size_t colon = host.find(':');
    if (colon != std::string::npos)
        host.erase(colon);
    for (char& c : host)
        c = (char)std::tolower((unsigned char)c);
    return host;
}

} // namespace

// A second call changes nothing while the object exists.
void AdBlocker::init()
{
    if (s_instance)
        return;
    WMM::InstanceScope scope(0);
    QVBalDebug(QVBAL_TRACE_PERF, "AdBlocker Init Called: Start  ");
    s_instance = new AdBlocker;
    if (QVBalFileExists(s_filterListPath))
        s_instance->convertFilterList();
    else if (QVBalFileExists(s_compiledPath))
        s_instance->loadCompiledRules();
    else {
        QVBalDebug(QVBAL_TRACE_PERF, "AdBlocker Init Called: patterns.ini file doesn't Exist ");
        // With neither file there are no rules, so queries return 0 before anything is counted or
        // logged.
        s_instance->m_enabled = false;
    }
    QVBalDebug(QVBAL_TRACE_PERF, "AdBlocker Init Called: End ");
}

void AdBlocker::destroy()
{
    if (!s_instance)
        return;
    WMM::InstanceScope scope(0);
    QVBalDebug(QVBAL_TRACE_PERF, "AdBlocker PrintPerformanceLog: No. of Request Processed:%d, No. of Request Blocked: %d ",
        s_instance->m_requestsProcessed, s_instance->m_requestsBlocked);
    QVBalDebug(QVBAL_TRACE_PERF, "AdBlocker PrintPerformanceLog: Totaltime Taken:%f", s_instance->m_totalTime);
    for (const std::string& line : s_instance->m_decisionLog)
        QVBalDebug(QVBAL_TRACE_PERF, "AdBlocker PrintPerformanceLog: %s ", line.c_str());
    delete s_instance;
    s_instance = nullptr;
}

// Takes ownership of the rule. A compiledFile of -1 means memory only: the rules came from the
// compiled file, or that file could not be created. A rule the matcher does not keep is not
// written either.
void AdBlocker::addRule(std::unique_ptr<AdBlockRule> rule, int compiledFile)
{
    // The set is chosen before the move, which leaves rule empty.
    AdBlockMatcher& matcher = rule->isBlocking() ? m_blackList : m_whiteList;
    AdBlockRule* kept = matcher.add(std::move(rule));
    if (!kept || compiledFile == -1)
        return;
    std::string line = kept->compiledLine();
    QVBalFileWrite(compiledFile, line.data(), (int)line.size());
}

void AdBlocker::convertFilterList()
{
    std::vector<char> data;
    if (!readWholeFile(s_filterListPath, data))
        return;
    // Reached only once the list has been read, so a failed read leaves both files untouched.
    // Removing the old backup frees its name for the rename.
    QVBalFileRemove(s_backupPath);
    QVBalFileRename(s_compiledPath, s_backupPath);
    QVBalFileHandle compiled = QVBalFileCreate(s_compiledPath, 4 | 8);
    forEachLine(data, [&](const std::string& text) {
        if (auto rule = AdBlockRule::fromFilterText(text))
            addRule(std::move(rule), compiled);
    });
    if (compiled != -1)
        QVBalFileClose(compiled);
}

void AdBlocker::loadCompiledRules()
{
    std::vector<char> data;
    if (!readWholeFile(s_compiledPath, data))
        return;
    forEachLine(data, [&](const std::string& text) {
        if (auto rule = AdBlockRule::fromCompiledLine(text))
            addRule(std::move(rule), -1);
    });
}

void AdBlocker::log(const std::string& line)
{
    // Dropping the oldest entry first keeps the log at no more than decisionLogLimit lines.
    if (m_decisionLog.size() >= decisionLogLimit)
        m_decisionLog.pop_front();
    m_decisionLog.push_back(line);
}

// A request is cross-site unless its host is the document's domain or one of its subdomains,
// label for label ("evilexample.com" is not part of "example.com").
bool AdBlocker::isCrossSite(const std::string& url, const std::string& documentDomain)
{
    // Without a document domain there is nothing to compare, so the request counts as same-site.
    if (documentDomain.empty())
        return false;
    std::string host = hostOf(url);
    std::string domain = documentDomain;
    for (char& c : domain)
        c = (char)std::tolower((unsigned char)c);
    if (host == domain)
        return false;
    // The size test comes first because the subtractions are unsigned and would wrap for a shorter
    // host. For "ads.example.com" (15) and "example.com" (11), the tail at 4 matches and host[3]
    // is '.', so it is same-site; in "evilexample.com" host[3] is 'l', so it is cross-site.
    return !(host.size() > domain.size() && host.compare(host.size() - domain.size(), domain.size(), domain) == 0
        && host[host.size() - domain.size() - 1] == '.');
}

int AdBlocker::isAd_Banner(const std::string& url, const std::string& typeWord, const std::string& documentDomain)
{
    if (!m_enabled)
        return 0;
    bool crossSite = isCrossSite(url, documentDomain);
    QVBalDebug(QVBAL_TRACE_PERF, "AdBlocker isAd_Banner:Start %s ", url.c_str());
    ++m_requestsProcessed;
    unsigned int start = QVBalGetTickCount();
    std::string upperType = typeWord;
    for (char& c : upperType)
        c = (char)std::toupper((unsigned char)c);
    int32_t typeBit = AdBlockRule::contentTypeBit(upperType);
    int answer = 0;
    // An exception match ends the search, so it overrides any blocking rule. A URL that matches
    // neither set is counted as processed but not logged.
    if (m_whiteList.match(url, typeBit, documentDomain, crossSite))
        log("WhiteList Not Blocked: " + typeWord + ":" + url);
    else if (m_blackList.match(url, typeBit, documentDomain, crossSite)) {
        ++m_requestsBlocked;
        log("Blacklist Blocked: " + typeWord + ":" + url);
        answer = 1;
    }
    m_totalTime += (double)(QVBalGetTickCount() - start);
    return answer;
}

void initAdBlocker()
{
    AdBlocker::init();
}

void exitAdBlocker()
{
    AdBlocker::destroy();
}

int isAd_Banner(const char* url, const char* typeWord, const char* documentDomain)
{
    AdBlocker* blocker = AdBlocker::instance();
    if (!blocker || !url)
        return 0;
    // Null texts become empty ones because a std::string cannot be built from null.
    return blocker->isAd_Banner(url, typeWord ? typeWord : "", documentDomain ? documentDomain : "");
}
