/*
 * Carries out a go task. An event first goes to the element's children, then execute() picks one
 * of four ways: the home page, a script call, a card of the same deck, or a load. For a load,
 * buildRequest() turns the postfield children into a query string or a request body and adds the
 * headers the attributes ask for.
 */
#include "wap/wml/WMLGoElement.h"

#include "engine/dom/Attribute.h"
#include "engine/loader/FrameLoader.h"
#include "engine/page/Frame.h"
#include "engine/platform/network/FormData.h"
#include "wap/wml/WMLBrowserContext.h"
#include "wap/wml/WMLDocument.h"
#include "wap/wml/WMLElement.h"
#include "wap/wml/WMLPostfieldElement.h"

#include <random>

namespace WebCore {

// The fragment is cut off before the test, so unit.wmls#f() counts as a script URL.
bool isWMLScriptURL(const KURL& url) { return url.withoutRef().endsWith(".wmls"); }

static bool hasLocalName(const Node* node, const char* name) { return node && node->isElementNode() && static_cast<const Element*>(node)->localName() == name; }

void WMLGoElement::parseMappedAttribute(MappedAttribute* attribute)
{
    HTMLAnchorElement::parseMappedAttribute(attribute);
    if (!attribute->name().matches(HTMLNames::hrefAttr) || attribute->isNull())
        return;
    // A unit the task calls is fetched ahead, so the call need not wait for it.
    WMLDocument* document = WMLDocument::from(this->document());
    // Variables are filled in as they stand now; execute() substitutes again, so the URL finally
    // called may differ from the one fetched ahead.
    KURL url = document ? document->completeURL(substituteVariables(document->frame(), attribute->value(), WMLBrowserContext::Escape)) : KURL();
    if (document && isWMLScriptURL(url))
        document->prefetchScript(url);
}

bool WMLGoElement::handleWMLEvent(int kind, bool, bool* handled)
{
    // Picking and refreshing do not run the task; enter, timer, task and softkey events do.
    if (kind == WMLPickEvent || kind == WMLRefreshEvent)
        return false;
    if (!WMLDocument::from(document()))
        return false;
    RefPtr<Node> protect(this);
    // The children report into their own flag, so the caller's flag tells whether this task itself
    // acted.
    bool childHandled = false;
    WMLElement::dispatchWMLEventToChildren(this, kind, true, &childHandled);
    execute(handled);
    return true;
}

void WMLGoElement::execute(bool* handled)
{
    WMLDocument* document = WMLDocument::from(this->document());
    if (!document || document->leftByFrame())
        return;
    String href = substituteVariables(document->frame(), getAttribute(HTMLNames::hrefAttr), WMLBrowserContext::Escape).stripWhiteSpace();
    // Leaving *handled untouched lets the sender try elsewhere, as cardTimerExpired() does with
    // the template.
    if (href.isEmpty())
        return;
    *handled = true;
    if (href.endsWith(":home")) {
        if (document->frame())
            document->frame()->loader()->loadHomePage();
        return;
    }
    KURL url = document->completeURL(href);
    int hash = href.find('#');
    // The fragment names the function to call, so a script URL without one goes on to the ordinary
    // load. Calls from an onevent are queued, others are made at once.
    if (hash >= 0 && isWMLScriptURL(url)) {
        document->callScript(url, hasLocalName(parentNode(), "onevent"));
        return;
    }
    // In deck.wml, "#b" has its hash at 0 and "deck.wml#b" at 8, and both stay in the deck.
    // "deck.wml" has none and is loaded again.
    bool sameDeck = hash == 0 || (hash > 0 && url.withoutRef() == document->url().withoutRef());
    if (sameDeck) {
        document->goToTarget("#" + url.ref(), true, false);
        return;
    }
    document->scheduleWMLLoad(buildRequest(url));
}

// Encodes byte by byte, so UTF-8 "a b&é" gives a+b%26%C3%A9.
void WMLGoElement::formURLEncode(Vector<char>& out, const CString& text)
{
    static const char hex[] = "0123456789ABCDEF";
    const char* data = text.data();
    size_t length = text.length();
    for (size_t i = 0; i < length; ++i) {
        // Must be unsigned: a negative char shifted right by four would index before the start of
        // hex.
        unsigned char c = static_cast<unsigned char>(data[i]);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '*') {
            out.push_back(static_cast<char>(c));
            continue;
        }
        if (c == ' ') {
            out.push_back('+');
            continue;
        }
        // CRLF gives one break: the CR is dropped and the LF makes the pair.
        if (c == '\r' && i + 1 < length && data[i + 1] == '\n')
            continue;
        // A lone CR or LF becomes the full pair too, so "a\nb" gives a%0D%0Ab.
        if (c == '\r' || c == '\n') {
            for (const char* p = "%0D%0A"; *p; ++p)
                out.push_back(*p);
            continue;
        }
        out.push_back('%');
        out.push_back(hex[c >> 4]);
        out.push_back(hex[c & 15]);
    }
}

static void appendText(Vector<char>& out, const char* text) { out.insert(out.end(), text, text + std::strlen(text)); }
static void appendText(Vector<char>& out, const CString& text) { out.insert(out.end(), text.data(), text.data() + text.length()); }

// A name in a quoted header parameter: quotes and line breaks are escaped.
static void appendQuoted(Vector<char>& out, const CString& text)
{
    for (size_t i = 0; i < text.length(); ++i) {
        char c = text.data()[i];
        if (c == '"')
            appendText(out, "%22");
        else if (c == '\r')
            appendText(out, "%0D");
        else if (c == '\n')
            appendText(out, "%0A");
        else
            out.push_back(c);
    }
}

static CString makeBoundary()
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device device;
    std::string boundary = "----WMLFormBoundary";
    // The random tail makes it unlikely that a field's value contains the boundary, which would
    // end its part early.
    for (int i = 0; i < 16; ++i)
        boundary.push_back(alphabet[device() % 62]);
    return CString(boundary.c_str());
}

ResourceRequest WMLGoElement::buildRequest(const KURL& target) const
{
    KURL url = target;
    String method = getAttribute(String("method")).string().stripWhiteSpace().upper();
    if (method.isEmpty())
        method = "GET";
    bool post = method == "POST";
    // Only GET and POST are sent; any other method goes out as a GET without its fields.
    bool sendsFields = post || method == "GET";
    if (!post)
        method = "GET";
    String enctype = getAttribute(String("enctype")).string().stripWhiteSpace();
    if (enctype.isEmpty())
        enctype = "application/x-www-form-urlencoded";
    bool multipart = post && equalIgnoringCase(enctype, "multipart/form-data");
    CString boundary = multipart ? makeBoundary() : CString();

    Vector<char> fields;
    for (Node* child = firstChild(); sendsFields && child; child = child->nextSibling()) {
        if (!hasLocalName(child, "postfield"))
            continue;
        WMLPostfieldElement* field = static_cast<WMLPostfieldElement*>(child);
        CString name = field->name().utf8();
        CString value = field->value().utf8();
        // Multipart values go in as raw bytes, since the boundary delimits them; just the quoted
        // name needs escaping.
        if (multipart) {
            appendText(fields, "--");
            appendText(fields, boundary);
            appendText(fields, "\r\nContent-Disposition: form-data; name=\"");
            appendQuoted(fields, name);
            appendText(fields, "\"\r\n\r\n");
            appendText(fields, value);
            appendText(fields, "\r\n");
            continue;
        }
        // The separator goes between pairs only, giving a=1&b=2.
        if (!fields.empty())
            fields.push_back('&');
        formURLEncode(fields, name);
        fields.push_back('=');
        formURLEncode(fields, value);
    }
    // The closing delimiter is written even without postfields, so the body is still properly
    // ended.
    if (multipart) {
        appendText(fields, "--");
        appendText(fields, boundary);
        appendText(fields, "--\r\n");
    }

    if (!post && !fields.empty()) {
        String query = String::fromUTF8(fields.data(), fields.size());
        // A query already in the URL is kept in front: ?x=1 with field a=2 gives ?x=1&a=2.
        url.setQuery(url.query().isEmpty() ? query : url.query() + "&" + query);
    }
    ResourceRequest request(url);
    request.setHTTPMethod(method);
    if (post) {
        request.setHTTPBody(FormData::create(fields.data(), fields.size()));
        request.setHTTPContentType(multipart ? enctype + "; boundary=" + String(boundary.data()) : enctype);
    }
    // Both are needed: the policy makes this load go past the local cache, the header speaks to
    // caches on the way.
    if (getAttribute(String("cache-control")) == "no-cache") {
        request.setCachePolicy(ReloadIgnoringCacheData);
        request.setHTTPHeaderField("Cache-Control", "no-cache");
    }
    // The referring deck is told only when the task asks for it.
    if (getAttribute(String("sendreferer")) == "true") {
        KURL referrer = document()->url();
        // The fragment is cut off, so the server is not told which card was showing; a deck from a
        // non-HTTP URL sends no referrer.
        if (referrer.protocolInHTTPFamily())
            request.setHTTPReferrer(referrer.withoutRef());
    }
    return request;
}

} // namespace WebCore
