/*
 * Feed pages. Everything that comes from the feed is escaped; descriptions, which carry HTML,
 * go through the sanitiser, so a hostile feed renders inert.
 */
#include "network/RssViewer/QVBRssPage.h"

#include "network/RssViewer/QVBRssXml.h"

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <stdio.h>
#include <string.h>
#include <strings.h>

namespace {

// Turns a parsed feed into one XHTML page and adapts the response headers to it. QVBRssBuildPage
// writes the fixed head, then walks either the outline tree or the channel's items. Plain fields
// go through QVBRssEscape, while item descriptions are parsed as HTML by libxml2 and written out
// again from the tree, keeping only listed elements and attributes. Addresses that become links
// pass QVBRssIsSafeLink first. QVBRssRewriteHeaders works separately on the header text and needs
// the encoding number that the reader stored in the feed.
const char s_docType[] = "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
                         "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">";

const char s_styleBlock[] = "<style type=\"text/css\">\nh1 {font-size: 160%;}\n.lastUpdated {font-size: 70%;font-weight: normal;}"
                            "\t\t\t\t\t\t\t\t\n"
                            "input.subscribe{position:absolute;left: 20px;}\n"
                            ".container{margin:15px 4px; border-style: solid;border-width:1px; background-color:rgb(170,170,170);padding: 4px;}\n"
                            ".item {border-style:solid;background-color:rgb(215,215,215);border-width: 1px;padding:5px;}"
                            "\t\t\t\t\t\t\t\t\n"
                            ".enclosure {color: #888888}\n"
                            "li {list-style-image: url(\"file:///User/Br/Rsrc/feed16.png\");}"
                            "\n</style>\n";

const char s_subscribeButton[] = "<script type=\"text/javascript\"></script><input type=\"button\" class=\"subscribe\" "
                                 "value=\"Subscribe Now\" id=\"subscribeButton\" name=\"subscribeButton\" "
                                 "onclick=\"javascript:_subscribeRSSToBrovikFeeds()\"/><br/>";

// Looks only at the inline style of the element with the given id, so the id in each heading's
// link must equal the id of its list; appendOutline writes both from one number.
const char s_toggleScript[] = "<script type=\"text/javascript\">\nfunction toggleList(e){element = document.getElementById(e).style;"
                              "element.display == 'none' ? element.display = 'block' : element.display='none';}\n</script>\n";

// List counter of OPML pages: module-wide, never reset, so ids stay unique across pages.
int s_listCounter = 0;

// Accepts "&#" or "&#x", then one to eight digits and a semicolon, and sets `end` just past the
// semicolon only on success. For "&#8217;" at position 0 the digits are 2 to 5, the semicolon is
// at 6 and `end` becomes 7.
bool isNumericReference(const std::string& text, size_t at, size_t* end)
{
    if (text.compare(at, 2, "&#") != 0)
        return false;
    size_t i = at + 2;
    bool hex = i < text.size() && (text[i] == 'x' || text[i] == 'X');
    if (hex)
        ++i;
    size_t digits = i;
    while (i < text.size() && i - digits < 8
        && ((text[i] >= '0' && text[i] <= '9') || (hex && strchr("abcdefABCDEF", text[i]))))
        ++i;
    if (i == digits || i >= text.size() || text[i] != ';')
        return false;
    *end = i + 1;
    return true;
}

// A leaf or list of an outline tree, in document order.
void appendOutline(std::string& page, const QVBRssOutline& node)
{
    bool hasText = !node.text.empty();
    if (!node.children.empty()) {
        // An unnamed list has no heading to fold under: its entries stay at its own level.
        if (!hasText) {
            for (const auto& child : node.children)
                appendOutline(page, *child);
            return;
        }
        // The number is taken before the children are written, because nested lists advance the
        // counter too; both the heading and the list need this same value.
        int id = s_listCounter++;
        // Holds only fixed markup and a number. The feed's text has no length limit, so it is
        // added to the page directly.
        char head[160];
        snprintf(head, sizeof(head), "<p><a href=\"javascript:toggleList('idname%d')\">", id);
        page += head;
        page += QVBRssEscape(node.text);
        snprintf(head, sizeof(head), "</a></p>\n<ul id=\"idname%d\" style=\"display:block\">\n", id);
        page += head;
        for (const auto& child : node.children)
            appendOutline(page, *child);
        page += "</ul>\n";
        return;
    }
    // An entry with text but a refused address is shown as plain text, one with only an accepted
    // address shows that address as its label, and one with neither leaves no trace.
    bool link = !node.url.empty() && QVBRssIsSafeLink(node.url);
    if (!hasText && !link)
        return;
    page += "<li>";
    if (link)
        page += "<a href=\"" + QVBRssEscape(node.url) + "\">" + QVBRssEscape(hasText ? node.text : node.url) + "</a>";
    else
        page += QVBRssEscape(node.text);
    page += "</li>\n";
}

std::string enclosureName(const std::string& url)
{
    std::string name = url.substr(url.rfind('/') == std::string::npos ? 0 : url.rfind('/') + 1);
    size_t query = name.find('?');
    if (query != std::string::npos)
        name.erase(query);
    return name;
}

// An item needs a title or a description to appear. The date and the item's link are written only
// with a title, and the enclosure only after a description.
void appendItem(std::string& page, const QVBRssItem& item, const char* charset)
{
    if (item.title.empty() && item.description.empty())
        return;
    page += "<div class=\"item\">";
    if (!item.title.empty()) {
        page += "<h3>";
        if (!item.link.empty() && QVBRssIsSafeLink(item.link))
            page += "<a href=\"" + QVBRssEscape(item.link) + "\">" + QVBRssEscape(item.title) + "</a>";
        else
            page += QVBRssEscape(item.title);
        if (!item.date.empty())
            page += "<div class=\"lastUpdated\">" + QVBRssEscape(item.date) + "</div>\n";
        page += "</h3>";
    }
    if (item.description.empty()) {
        page += "</div><br/>";
        return;
    }
    page += "<p>" + QVBRssSanitizeHtml(item.description, charset) + "</p></div>";
    if (item.enclosureUrl.empty() || !QVBRssIsSafeLink(item.enclosureUrl)) {
        page += "<br/>";
        return;
    }
    // One branch is a temporary, so the whole expression yields a temporary string; binding it to
    // a const reference keeps it alive until the function ends.
    const std::string& label = item.enclosureTitle.empty() ? enclosureName(item.enclosureUrl) : item.enclosureTitle;
    page += "<div class=\"enclosure\">Media Files<br/><a href=\"" + QVBRssEscape(item.enclosureUrl) + "\">"
        + QVBRssEscape(label) + "</a></div><br/>";
}

// Elements whose content never reaches the page.
const char* const s_droppedElements[] = { "script", "style", "iframe", "frame", "frameset", "object", "embed",
    "applet", "form", "input", "button", "select", "textarea", "option", "link", "meta", "base", "svg", "math",
    "noscript", "title", "head", nullptr };

// Elements kept (with their allowed attributes); any other element is replaced by its content.
const char* const s_keptElements[] = { "a", "abbr", "b", "big", "blockquote", "br", "cite", "code", "dd", "del",
    "div", "dl", "dt", "em", "h1", "h2", "h3", "h4", "h5", "h6", "hr", "i", "img", "ins", "li", "ol", "p", "pre", "q",
    "s", "small", "span", "strike", "strong", "sub", "sup", "table", "tbody", "td", "tfoot", "th", "thead", "tr", "tt",
    "u", "ul", nullptr };

// Style, class and event attributes are absent, so they are dropped from every kept element.
const char* const s_keptAttributes[] = { "href", "src", "alt", "title", "width", "height", "colspan", "rowspan",
    nullptr };

// The list must end with a null pointer, which is what stops the loop.
bool inList(const char* const* list, const char* name)
{
    for (; *list; ++list) {
        if (!strcasecmp(*list, name))
            return true;
    }
    return false;
}

// These elements are closed in their own tag, as XHTML requires, and have no content to write.
bool isVoid(const char* name)
{
    return !strcasecmp(name, "br") || !strcasecmp(name, "hr") || !strcasecmp(name, "img");
}

// One character of text for XHTML: markup characters escaped, control characters dropped.
void appendEscaped(std::string& out, char c)
{
    // A single quote passes unchanged, so a value escaped here may stand only in a double-quoted
    // attribute. The cast in the last test matters where char is signed: without it, bytes from
    // 0x80 up would be negative and would be dropped.
    if (c == '&')
        out += "&amp;";
    else if (c == '<')
        out += "&lt;";
    else if (c == '>')
        out += "&gt;";
    else if (c == '"')
        out += "&quot;";
    else if ((unsigned char)c >= 0x20 || c == '\t' || c == '\n' || c == '\r')
        out += c;
}

// Text as ASCII: markup characters escaped, everything beyond ASCII as a character reference.
std::string escapeUtf8AsAscii(const unsigned char* text)
{
    std::string out;
    for (size_t i = 0; text[i];) {
        unsigned char c = text[i];
        if (c < 0x80) {
            appendEscaped(out, (char)c);
            ++i;
            continue;
        }
        // The lead byte tells how many bytes follow; a stray continuation byte gets 0 and is
        // replaced below.
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2
            : c >= 0xC0                       ? 1
                                              : 0;
        // The mask keeps the lead byte's data bits. For the bytes C3 A9, `extra` is 1 and the mask
        // is 0x1F, leaving 3; the next byte adds 0x29, so the code is 3 * 64 + 41 = 233 and
        // "&#233;" is written.
        unsigned long code = c & (0x3F >> extra);
        size_t j = 1;
        for (; (int)j <= extra && (text[i + j] & 0xC0) == 0x80; ++j)
            code = (code << 6) | (text[i + j] & 0x3F);
        // A broken sequence becomes the replacement character. The closing zero is no continuation
        // byte, so the loop cannot run past it, and `j` counts only accepted bytes, so the byte
        // that broke the sequence is read again as a new character.
        if (!extra || (int)j <= extra)
            code = 0xFFFD;
        char reference[16];
        snprintf(reference, sizeof(reference), "&#%lu;", code);
        out += reference;
        i += j;
    }
    return out;
}

// Declared ahead because the two functions call each other down the tree.
void sanitizeChildren(std::string& out, xmlNodePtr node);

void sanitizeElement(std::string& out, xmlNodePtr node)
{
    const char* name = reinterpret_cast<const char*>(node->name);
    if (inList(s_droppedElements, name))
        return;
    if (!inList(s_keptElements, name)) {
        sanitizeChildren(out, node->children);
        return;
    }
    // Attributes are gathered before the tag is written, since for "a" they decide whether there
    // is a tag at all.
    std::string attributes;
    bool isLink = !strcasecmp(name, "a");
    bool linkKept = false;
    for (xmlAttrPtr attr = node->properties; attr; attr = attr->next) {
        const char* attrName = reinterpret_cast<const char*>(attr->name);
        if (!inList(s_keptAttributes, attrName))
            continue;
        // libxml2 returns an allocated copy, which is freed here once `text` holds it. Character
        // references are already resolved in it, so the address check below sees the value a
        // browser would use.
        xmlChar* value = xmlNodeGetContent(reinterpret_cast<xmlNodePtr>(attr));
        std::string text = value ? reinterpret_cast<const char*>(value) : "";
        xmlFree(value);
        bool isUrl = !strcasecmp(attrName, "href") || !strcasecmp(attrName, "src");
        if (isUrl && !QVBRssIsSafeLink(text))
            continue;
        if (isLink && !strcasecmp(attrName, "href"))
            linkKept = true;
        attributes += " ";
        attributes += attrName;
        attributes += "=\"" + escapeUtf8AsAscii(reinterpret_cast<const unsigned char*>(text.c_str())) + "\"";
    }
    // An "a" without an accepted href is reduced to its content.
    if (isLink && !linkKept) {
        sanitizeChildren(out, node->children);
        return;
    }
    out += "<";
    out += name;
    out += attributes;
    if (isVoid(name)) {
        out += "/>";
        return;
    }
    out += ">";
    sanitizeChildren(out, node->children);
    out += "</";
    out += name;
    out += ">";
}

// Walks a node and its following siblings, so callers pass the first child; null means no
// children. Comments and other node types are left out.
void sanitizeChildren(std::string& out, xmlNodePtr node)
{
    for (; node; node = node->next) {
        if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE)
            out += escapeUtf8AsAscii(node->content ? node->content : reinterpret_cast<const xmlChar*>(""));
        else if (node->type == XML_ELEMENT_NODE)
            sanitizeElement(out, node);
    }
}

// Searches depth first in document order and returns the first match.
xmlNodePtr findBody(xmlNodePtr node)
{
    for (; node; node = node->next) {
        if (node->type == XML_ELEMENT_NODE && !strcasecmp(reinterpret_cast<const char*>(node->name), "body"))
            return node;
        if (xmlNodePtr found = findBody(node->children))
            return found;
    }
    return nullptr;
}

} // namespace

std::string QVBRssEscape(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        size_t end = 0;
        // Numeric references already in the text are copied whole, so "A&B &#8217;" becomes
        // "A&amp;B &#8217;" and the reference still shows as its character. `i` stops one short of
        // `end` because the loop adds one.
        if (c == '&' && isNumericReference(text, i, &end)) {
            out.append(text, i, end - i);
            i = end - 1;
        } else
            appendEscaped(out, c);
    }
    return out;
}

bool QVBRssIsSafeLink(const std::string& url)
{
    // Browsers drop tabs and line breaks inside addresses and leading blanks before them, so
    // the scheme is judged on the address as they would read it.
    std::string cleaned;
    for (char c : url) {
        if (c != '\t' && c != '\n' && c != '\r')
            cleaned += c;
    }
    size_t start = 0;
    while (start < cleaned.size() && (unsigned char)cleaned[start] <= 0x20)
        ++start;
    cleaned.erase(0, start);
    // A colon marks a scheme only if no slash, question mark or hash comes before it: "page?t=1:2"
    // is relative, while "java\nscript:x" has become "javascript:x" by now and is refused. An
    // empty address counts as relative.
    size_t colon = cleaned.find(':');
    size_t boundary = cleaned.find_first_of("/?#");
    if (colon == std::string::npos || (boundary != std::string::npos && boundary < colon))
        return true; // a relative reference
    std::string scheme = cleaned.substr(0, colon);
    return !strcasecmp(scheme.c_str(), "http") || !strcasecmp(scheme.c_str(), "https")
        || !strcasecmp(scheme.c_str(), "ftp");
}

std::string QVBRssSanitizeHtml(const std::string& html, const char* charset)
{
    // The wrapper gives the fragment a body element, which findBody then looks for.
    std::string wrapped = "<html><body>" + html + "</body></html>";
    int options = HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_RECOVER;
    // `charset` describes the input bytes, with UTF-8 when it is null or empty. The tree itself
    // holds UTF-8 whatever the input was, which is why the text is written by escapeUtf8AsAscii;
    // its ASCII output reads the same under any charset the page is sent with.
    htmlDocPtr doc = htmlReadMemory(wrapped.data(), (int)wrapped.size(), nullptr, charset && *charset ? charset : "UTF-8", options);
    if (!doc)
        return std::string();
    std::string out;
    if (xmlNodePtr body = findBody(xmlDocGetRootElement(doc)))
        sanitizeChildren(out, body->children);
    xmlFreeDoc(doc);
    return out;
}

std::string QVBRssBuildPage(const QVBRssFeed& feed, const char* requestUrl, int fileNumber, const char* charset)
{
    std::string url = requestUrl ? requestUrl : "";
    std::string page = s_docType;
    page += "<html><head><title></title>";
    bool opml = feed.kind == QVB_RSS_KIND_OPML2 || feed.kind == QVB_RSS_KIND_OPML;
    // Outline pages end here, without the RSS meta elements and the subscribe button; only they
    // need the folding script.
    if (opml) {
        page += s_toggleScript;
        page += s_styleBlock;
        page += "</head><body>\n<div class=\"container\">\n";
        if (!feed.opml.title.empty())
            page += "<h1>" + QVBRssEscape(feed.opml.title) + "</h1>";
        for (const auto& root : feed.opml.roots)
            appendOutline(page, *root);
        page += "</div></body></html>";
        return page;
    }
    char meta[64];
    page += "<meta http-equiv=\"QVB-XML-Type\" content=\"RSS\"/>";
    snprintf(meta, sizeof(meta), "<meta http-equiv=\"QVB-RSS-FILE\" content=\"%d.rss\"/>", fileNumber);
    page += meta;
    page += "<meta http-equiv=\"QVB-RSS-URL\" content=\"" + QVBRssEscape(url) + "\"/>";
    page += s_styleBlock;
    page += "</head><body>\n";
    // A feed opened from a local file gets no subscribe button. A shorter address just compares as
    // different.
    if (url.compare(0, 7, "file://") != 0)
        page += s_subscribeButton;
    page += "<div class=\"container\">\n";
    // Without a channel the page is still complete, with an empty container.
    if (feed.channel) {
        if (!feed.channel->title.empty())
            page += "<h1>" + QVBRssEscape(feed.channel->title) + "</h1>";
        for (const QVBRssItem& item : feed.channel->items)
            appendItem(page, item, charset);
    }
    page += "</div></body></html>";
    return page;
}

std::string QVBRssRewriteHeaders(const char* header, int encoding)
{
    // Indexed by the reader's encoding number, so the order must follow those numbers. Null
    // entries, like numbers outside the table, lead to a content type without a charset.
    static const char* const typeByEncoding[] = {
        "Content-Type: text/html; charset=UTF-8", // no declaration: XML's default
        "Content-Type: text/html; charset=UTF-8",
        "Content-Type: text/html; charset=UTF-8", // converted from UTF-16 by the reader
        nullptr,
        nullptr,
        "Content-Type: text/html; charset=iso-8859-1",
        "Content-Type: text/html; charset=ISO-8859-2",
        "Content-Type: text/html; charset=windows-1251",
        "Content-Type: text/html; charset=gb2312",
        "Content-Type: text/html; charset=GBK",
        "Content-Type: text/html; charset=Big5",
        "Content-Type: text/html; charset=windows-1258",
        "Content-Type: text/html; charset=windows-874",
        "Content-Type: text/html; charset=TIS-620",
        "Content-Type: text/html; charset=windows-1252",
        "Content-Type: text/html; charset=euc-kr",
    };
    std::string out;
    const char* line = header ? header : "";
    while (*line) {
        const char* end = strstr(line, "\r\n");
        size_t length = end ? (size_t)(end - line) : strlen(line);
        std::string text(line, length);
        // Steps over the line and its line break; a last line without one has it added on output.
        // An empty line matches neither header name, so the blank line that ends the headers is
        // copied.
        line += length + (end ? 2 : 0);
        // The page differs in length from the feed, so the old length must not reach the client.
        if (!strncasecmp(text.c_str(), "Content-Length:", 15))
            continue;
        if (strncasecmp(text.c_str(), "Content-Type:", 13)) {
            out += text + "\r\n";
            continue;
        }
        size_t semicolon = text.find(';');
        std::string rest = semicolon == std::string::npos ? std::string() : text.substr(semicolon);
        std::string lowerRest = rest;
        for (char& c : lowerRest)
            c = (char)tolower((unsigned char)c);
        // A charset from the server outranks the reader's and is kept as written:
        // "application/rss+xml; charset=koi8-r" becomes "text/html; charset=koi8-r". UTF-16 is the
        // exception, since the text is no longer in that form.
        if (encoding != QVB_RSS_ENC_UTF16 && lowerRest.find("charset=") != std::string::npos) {
            out += "Content-Type: text/html" + rest + "\r\n";
            continue;
        }
        const char* type = encoding >= 0 && encoding < (int)(sizeof(typeByEncoding) / sizeof(typeByEncoding[0]))
            ? typeByEncoding[encoding]
            : nullptr;
        out += type ? type : "Content-Type: text/html";
        // Parameters other than the charset follow the new type.
        size_t from = 0;
        // Each parameter is cut together with its leading semicolon, and searching from `from + 1`
        // skips that one. From "; charset=utf-16; a=B" the first part is dropped and "; a=B" is
        // added with its case intact, as only the copy is lowered.
        while (semicolon != std::string::npos && from < rest.size()) {
            size_t next = rest.find(';', from + 1);
            std::string parameter = rest.substr(from, next == std::string::npos ? std::string::npos : next - from);
            std::string lowered = parameter;
            for (char& c : lowered)
                c = (char)tolower((unsigned char)c);
            if (lowered.find("charset=") == std::string::npos)
                out += parameter;
            from = next == std::string::npos ? rest.size() : next;
        }
        out += "\r\n";
    }
    return out;
}
