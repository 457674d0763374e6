/*
 * The feed model the reader fills: a channel with its items for RSS, RDF and Atom, or an
 * outline tree for OPML.
 */
#ifndef QVB_RSS_MODEL_H
#define QVB_RSS_MODEL_H

#include <memory>
#include <string>
#include <vector>

/* Feed kinds. */
enum {
    QVB_RSS_KIND_RSS2 = 0,
    QVB_RSS_KIND_RSS = 1,
    QVB_RSS_KIND_ATOM = 2,
    QVB_RSS_KIND_OPML2 = 3,
    QVB_RSS_KIND_OPML = 4,
    QVB_RSS_KIND_UNKNOWN = 5
};

/* Sections of a feed the reader is in. */
enum { QVB_RSS_SECTION_OUTSIDE = 0,
    QVB_RSS_SECTION_CHANNEL = 1,
    QVB_RSS_SECTION_ITEM = 2,
    QVB_RSS_SECTION_IMAGE = 3 };

#define QVB_RSS_MAX_OUTLINE_DEPTH 256

struct QVBRssItem {
    std::string title;
    std::string description;
    std::string guid;
    std::string link;
    std::string date;
    std::string enclosureTitle;
    std::string enclosureUrl;
    int enclosureLength { 0 };
    std::string enclosureType;
};

struct QVBRssChannel {
    std::string title;
    std::string description;
    std::string link;
    std::string date;
    std::string managingEditor;
    std::string imageUrl;
    int imageWidth { 0 };
    int imageHeight { 0 };
    std::vector<QVBRssItem> items;
};

struct QVBRssOutline {
    std::string text;
    std::string created;
    std::string type;
    std::string url;
    std::vector<std::unique_ptr<QVBRssOutline>> children;
};

struct QVBRssOpml {
    std::string title;
    std::string ownerName;
    std::vector<std::unique_ptr<QVBRssOutline>> roots;
};

struct QVBRssFeed {
    int kind { QVB_RSS_KIND_UNKNOWN };
    int encoding { 0 };
    std::unique_ptr<QVBRssChannel> channel;
    QVBRssOpml opml;
};

/* Reads a feed document into `feed`; 1 when it was read, 0 when the reader failed. */
int QVBRssParseFeed(const char* data, int length, QVBRssFeed* feed);

#endif
