/*
 * The feed viewer: collects the body of a feed response, reads it, and delivers a page made
 * from it in place of the feed; anything it cannot read goes to the client unchanged.
 */
#include "network/RssViewer/QVBRss.h"

#include "network/RequestMgr/QVBRmEntity.h"
#include "network/RequestMgr/QVBRmInternal.h"
#include "network/RssViewer/QVBRssModel.h"
#include "network/RssViewer/QVBRssPage.h"
#include "network/RssViewer/QVBRssXml.h"
#include "platform/QVBalDebug.h"
#include "platform/QVBalFile.h"
#include "platform/QVBalMemory.h"
#include "platform/QVBalString.h"

#include <stdio.h>
#include <string.h>
#include <strings.h>

#include <string>
#include <vector>

#define RSS_FOLDER "/User/Br/QVB/RSS/"
#define RSS_SIZE_LIMIT 1572863
#define RSS_PIECE 131072

/* One feed being collected. */
typedef struct RssRecord {
    int32_t reqId;
    std::vector<char> body;
    int parsed;
    struct RssRecord* next;
} RssRecord;

/* Module state: the records of feeds being collected and the feed file counter. */
static RssRecord* s_rssRecords = 0;
static int s_rssFileCounter = 0;

static const char* const s_feedTypes[] = {
    "Content-Type: text/xml",
    "Content-Type: application/xml",
    "Content-Type: application/atom+xml",
    "Content-Type: application/rdf+xml",
    "Content-Type: application/rss+xml",
};

/* 1 when the header text names a feed type, else 0. */
int QVBRssIsFeedContentType(const char* header)
{
    if (!header)
        return 0;
    for (size_t i = 0; i < sizeof(s_feedTypes) / sizeof(s_feedTypes[0]); ++i) {
        if (strstr(header, s_feedTypes[i]))
            return 1;
    }
    return 0;
}

/* The record of a request id, or null. */
static RssRecord* rssFindRecord(int32_t reqId)
{
    for (RssRecord* record = s_rssRecords; record; record = record->next) {
        if (record->reqId == reqId)
            return record;
    }
    return 0;
}

/* Unlinks and frees the record of a request id. */
static void rssDropRecord(int32_t reqId)
{
    for (RssRecord** link = &s_rssRecords; *link; link = &(*link)->next) {
        if ((*link)->reqId == reqId) {
            RssRecord* record = *link;
            *link = record->next;
            delete record;
            return;
        }
    }
}

/* Delivers headers and then data in pieces; answers 1 while the request goes on. */
int QVBRssSendToRm(QVBRmEntity* entity, const char* header, const unsigned char* data, int length)
{
    int32_t reqId = entity->reqId;
    int32_t last = entity->response ? entity->response->lastChunk : 1;
    int32_t status = entity->response ? entity->response->status : 200;
    QVBalDebug(QVBAL_TRACE_NET, "QVBRssSendToRm HeaderCallBack: Called %s\n", header ? header : "");
    if (!entity->headerDelivered && !QVBRmDeliverHeader(entity, status, header))
        return 0;
    QVBalDebug(QVBAL_TRACE_NET, "QVBRssSendToRm ContentCallBack: Called \n");
    int offset = 0;
    do {
        entity = QVBRmFindEntity(reqId);
        if (!entity)
            return 0;
        int piece = length - offset > RSS_PIECE ? RSS_PIECE : length - offset;
        int isLast = offset + piece >= length;
        if (!QVBRmDeliverContent(entity, data ? data + offset : 0, piece, isLast ? last : 0))
            return 0;
        offset += piece;
    } while (offset < length);
    QVBalDebug(QVBAL_TRACE_NET, "QVBRssSendToRm ContentCallBack: Exit \n");
    return QVBRmFindEntity(reqId) != 0;
}

/* Gives what was collected to the client unchanged and stops treating the response as a feed. */
static int rssPassThrough(QVBRmEntity* entity, RssRecord* record)
{
    int32_t reqId = entity->reqId;
    std::vector<char> body;
    if (record)
        body.swap(record->body);
    rssDropRecord(reqId);
    entity->request->rawFlag = 1;
    QVBRssSendToRm(entity, entity->response->szHeader, reinterpret_cast<const unsigned char*>(body.data()),
        (int)body.size());
    return 0;
}

/* The charset the page is written in. */
static std::string rssPageCharset(const char* header, int encoding)
{
    if (encoding == QVB_RSS_ENC_UTF16)
        return "UTF-8";
    const char* charset = header ? strcasestr(header, "charset=") : 0;
    if (charset) {
        charset += 8;
        size_t n = strcspn(charset, ";\r\n \"");
        return std::string(charset, n);
    }
    static const char* const names[] = { "UTF-8", "UTF-8", "UTF-8", 0, 0, "ISO-8859-1", "ISO-8859-2",
        "windows-1251", "gb2312", "GBK", "Big5", "windows-1258", "windows-874", "TIS-620", "windows-1252", "EUC-KR" };
    if (encoding >= 0 && encoding < (int)(sizeof(names) / sizeof(names[0])) && names[encoding])
        return names[encoding];
    return "UTF-8";
}

/* Writes the raw feed to its numbered file; returns the open handle, or -1. */
QVBalFileHandle QVBRssSaveFeedFile(const char* data, int length)
{
    char path[64];
    snprintf(path, sizeof(path), "%s%d.rss", RSS_FOLDER, s_rssFileCounter);
    if (QVBalFileExists(path))
        QVBalFileRemove(path);
    QVBalFileHandle file = QVBalFileCreate(path, QVBAL_FILE_MODE_WRITE | QVBAL_FILE_MODE_CREATE);
    if (file == QVBAL_INVALID_FILE_HANDLE) {
        s_rssFileCounter++;
        return QVBAL_INVALID_FILE_HANDLE;
    }
    if (length > 0 && !QVBalFileWrite(file, data, length)) {
        QVBalFileClose(file);
        QVBalFileRemove(path);
        return QVBAL_INVALID_FILE_HANDLE;
    }
    s_rssFileCounter++;
    return file;
}

/* Builds the page of a read feed and delivers it with the rewritten header. */
static int rssSendPage(QVBRmEntity* entity, RssRecord* record, const QVBRssFeed& feed)
{
    const char* header = entity->response->szHeader;
    std::string charset = rssPageCharset(header, feed.encoding);
    std::string page = QVBRssBuildPage(feed, entity->request->szURL, s_rssFileCounter, charset.c_str());
    bool opml = feed.kind == QVB_RSS_KIND_OPML2 || feed.kind == QVB_RSS_KIND_OPML;
    if (!opml) {
        QVBalFileHandle file = QVBRssSaveFeedFile(record->body.data(), (int)record->body.size());
        if (file != QVBAL_INVALID_FILE_HANDLE)
            QVBalFileClose(file);
    }
    std::string rewritten = QVBRssRewriteHeaders(header, feed.encoding);
    char* newHeader = QVBalStrDup(rewritten.c_str());
    if (newHeader) {
        QVBalMemFree(entity->response->szHeader);
        entity->response->szHeader = newHeader;
    }
    rssDropRecord(entity->reqId);
    QVBRssSendToRm(entity, entity->response->szHeader, reinterpret_cast<const unsigned char*>(page.data()),
        (int)page.size());
    return 1;
}

/* Takes one header-plus-chunk indication of a feed request; 1 when kept or delivered as a page. */
int QVBRssHandleResponse(QVBRmEntity* entity)
{
    QVBRmResponseInfo* response = entity ? entity->response : 0;
    if (!response || !response->szHeader)
        return 0;
    int hasData = response->responseBody && response->bodyLength > 0;
    if (!hasData && !response->lastChunk)
        return 0;
    if (hasData)
        entity->requestStatus = QVB_REQUEST_BODY_DONE;

    RssRecord* record = rssFindRecord(entity->reqId);
    int64_t incoming = (int64_t)(record ? record->body.size() : 0) + (hasData ? response->bodyLength : 0);
    if (record && 2 * incoming >= (int64_t)QVBalMemGetLargestFreeBlock()) {
        QVBalDebug(QVBAL_TRACE_ERROR, "RSS: Out of memory for receiving chunks for parsing \n");
        // The current chunk joins what was collected, so each byte reaches the client once.
        if (hasData)
            record->body.insert(record->body.end(), response->responseBody, response->responseBody + response->bodyLength);
        return rssPassThrough(entity, record);
    }
    if (!record) {
        record = new RssRecord();
        record->reqId = entity->reqId;
        record->parsed = 0;
        record->next = s_rssRecords;
        s_rssRecords = record;
    }
    if (hasData)
        record->body.insert(record->body.end(), response->responseBody, response->responseBody + response->bodyLength);

    if (!record->parsed && hasData) {
        QVBRssFeed probe;
        QVBalSetLastError(0);
        QVBRssParseFeed(record->body.data(), (int)record->body.size(), &probe);
        if (QVBalGetLastError() == QVB_RSS_XML_UNSUPPORTED) {
            QVBalDebug(QVBAL_TRACE_RSS, "RSS: Unsupported RSS Content \n");
            return rssPassThrough(entity, record);
        }
        record->parsed = 1;
    }
    if (record->body.size() > RSS_SIZE_LIMIT) {
        QVBalDebug(QVBAL_TRACE_RSS, "RSS: Page too large for parsing. more than 1.5MB\n");
        return rssPassThrough(entity, record);
    }
    if (!response->lastChunk)
        return 1;
    QVBRssFeed feed;
    if (QVBRssParseFeed(record->body.data(), (int)record->body.size(), &feed) && feed.kind != QVB_RSS_KIND_UNKNOWN)
        return rssSendPage(entity, record, feed);
    return rssPassThrough(entity, record);
}

/* Drops the record of a request that ends before its feed was complete. */
void QVBRssRequestClosed(int32_t reqId)
{
    rssDropRecord(reqId);
}

/* Makes the feed folder when it is missing and restarts the file counter; answers 1. */
int QVBRssInit(void)
{
    if (!QVBalDirExists(RSS_FOLDER))
        QVBalDirCreate(RSS_FOLDER);
    s_rssFileCounter = 0;
    return 1;
}

/* Removes the saved feed files and restarts the file counter; answers 1. */
int QVBRssExit(void)
{
    QVBalDirHandle dir = QVBalDirOpen(RSS_FOLDER);
    if (dir != QVBAL_INVALID_FILE_HANDLE) {
        std::vector<std::string> names;
        QVBalDirEntry entry;
        while (QVBalDirRead(dir, &entry) == 1) {
            entry.name[sizeof(entry.name) - 1] = '\0';
            if (entry.type == QVBAL_DIR_ENTRY_FILE && entry.name[0])
                names.push_back(entry.name);
        }
        QVBalDirClose(dir);
        for (const std::string& name : names)
            QVBalFileRemove((std::string(RSS_FOLDER) + name).c_str());
    }
    while (s_rssRecords)
        rssDropRecord(s_rssRecords->reqId);
    s_rssFileCounter = 0;
    return 1;
}
