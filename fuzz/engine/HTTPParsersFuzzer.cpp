// The engine's readers of HTTP header values and URLs from pages and servers. The input is a
// text, a NUL, and a relative reference. The text goes through every header-value helper, is
// parsed as a URL and used as a base; the reference is resolved against it and against a table
// of bases, and every resolved URL is parsed again from its own string.
#include "engine/platform/KURL.h"
#include "engine/platform/network/HTTPParsers.h"

#include <cstdint>
#include <cstring>
#include <string>

using namespace WebCore;

namespace {

const char* const kBases[] = {
    "http://www.example.test/dir/page.html?q=1#frag",
    "https://user:pass@Example.TEST:8443/a/b/c/",
    "http://[::1]:8080/",
    "file:///User/Br/Pages/index.html",
    "about:blank",
    "data:text/html,hello",
    "javascript:void(0)",
    "wtai://wp/mc;12345",
    "http://example.test",
    "",
};

// Reads the parts of a URL, so that a bad offset in one of them shows.
void walk(const KURL& url)
{
    size_t length = url.protocol().length() + url.host().length() + url.user().length() + url.pass().length()
        + url.path().length() + url.query().length() + url.ref().length() + url.lastPathComponent().length()
        + url.baseAsString().length() + url.withoutRef().length() + url.port();
    (void)length;
    if (url.isLocalFile())
        url.fileSystemPath();
    KURL again(url.string());
    (void)again.isValid();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (64 << 10))
        return 0;
    const char* bytes = reinterpret_cast<const char*>(data);
    const void* nul = size ? std::memchr(bytes, 0, size) : nullptr;
    size_t textLength = nul ? static_cast<const char*>(nul) - bytes : size;
    String text = String::fromUTF8(bytes, textLength);
    if (text.isNull())
        text = String(bytes, textLength);
    String relative = nul ? String::fromUTF8(bytes + textLength + 1, size - textLength - 1) : String();

    extractMIMETypeFromMediaType(text);
    extractCharsetFromMediaType(text);
    filenameFromHTTPContentDisposition(text);
    for (bool meta : { false, true }) {
        double delay = 0;
        String url;
        parseHTTPRefresh(text, meta, delay, url);
    }
    parseDate(text);

    KURL absolute(text);
    walk(absolute);
    walk(KURL(absolute, relative));
    for (const char* base : kBases) {
        KURL made(KURL(base), relative);
        walk(made);
        walk(KURL(made, text));
    }
    return 0;
}
