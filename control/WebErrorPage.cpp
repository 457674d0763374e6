/*
 * Builds the error page as one HTML string, passing the URL through escapeHTML first so that
 * markup characters in it show as text.
 */
#include "control/WebErrorPage.h"

namespace WebControl {

static std::string escapeHTML(const std::string& text)
{
    std::string out;
    // One pass over the input, so an ampersand written as part of an entity is not escaped again:
    // a<b becomes a&lt;b, and &lt; becomes &amp;lt;.
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string errorPageHTML(int code, const std::string& url)
{
    std::string escaped = escapeHTML(url);
    return "<html><head><title>Page not available</title></head><body>"
           "<h2 id='error-title'>Page not available</h2>"
           "<p id='error-text'>The page <b>"
        + escaped + "</b> could not be loaded (error " + std::to_string(code)
        + ").</p><p>Check the address and the connection, then try again.</p></body></html>";
}

} // namespace WebControl
