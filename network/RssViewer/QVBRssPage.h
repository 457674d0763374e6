/*
 * The XHTML page written for a feed, the response header rewrite that makes the client see an
 * HTML response, and the sanitising of the HTML that feed descriptions carry.
 */
#ifndef QVB_RSS_PAGE_H
#define QVB_RSS_PAGE_H

#include "network/RssViewer/QVBRssModel.h"

#include <string>

/* The page of a feed; `fileNumber` names the saved raw feed copy. */
std::string QVBRssBuildPage(const QVBRssFeed& feed, const char* requestUrl, int fileNumber, const char* charset);

/* The header text with Content-Length removed and Content-Type made text/html. */
std::string QVBRssRewriteHeaders(const char* header, int encoding);

/* Text escaped for XHTML content or attribute values; numeric character references are kept. */
std::string QVBRssEscape(const std::string& text);

/* True for link targets the page may carry: http, https, ftp and relative references. */
bool QVBRssIsSafeLink(const std::string& url);

/*
 * HTML from a feed reduced to harmless XHTML: no scripts, styles, frames, objects, embeds or
 * forms, no event handlers or style attributes, links only to safe targets. Characters
 * outside ASCII come out as character references, so the result reads right in any charset.
 */
std::string QVBRssSanitizeHtml(const std::string& html, const char* charset);

#endif
