/*
 * Builds the request lists that the ad blocker tests run against, without touching a network. The
 * larger set first makes a pool of site names, then loads pages from randomly chosen sites until
 * enough requests have gathered; each page adds its document, its own resources and a random
 * choice of third-party services. One generator is passed through all of this, so every draw
 * depends on the number of draws before it, and adding or removing one changes everything that
 * follows. The smaller set uses no random numbers and is worked out from the request's index
 * alone.
 */
#include "tests/adblock/PageLoadRequests.h"

#include <cstdio>

namespace {

// A small generator whose sequence is the same on every platform (std distributions are not).
class Random {
public:
    // Spreads neighbouring seeds far apart in the state. Seed 0 starts from state 1; a state of
    // zero would stay zero through every shift and exclusive-or.
    explicit Random(uint32_t seed)
        : m_state(seed * 2654435761u + 1)
    {
    }
    // An xorshift step on 32 unsigned bits, where bits shifted out at the top are dropped. From
    // state 1 the three lines give 8193, 8193 and 270369, and the last is both the answer and the
    // next state.
    uint32_t next()
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return m_state;
    }
    // Answers 0 to bound - 1. The bound must not be zero, since it is the divisor of a remainder.
    uint32_t below(uint32_t bound) { return next() % bound; }
    // The draw is 0 to 99, so 0 percent never holds and 100 percent always does. Either way one
    // number is used up.
    bool chance(uint32_t percent) { return below(100) < percent; }
    // The length comes from the array's type, so tables can grow without a count to keep in step.
    // The answer refers into the table itself.
    template <typename T, size_t N>
    const T& pick(const T (&items)[N]) { return items[below(N)]; }
    // Uses one draw for each digit, so the length asked for also decides where the sequence goes
    // on.
    std::string hex(size_t length)
    {
        static const char digits[] = "0123456789abcdef";
        std::string out;
        for (size_t i = 0; i < length; ++i)
            out += digits[below(16)];
        return out;
    }
    std::string word()
    {
        static const char* const words[] = { "news", "world", "sport", "travel", "food", "tech", "music", "city",
            "local", "daily", "market", "health", "garden", "auto", "film", "books", "photo", "home", "green", "river" };
        return pick(words);
    }

private:
    uint32_t m_state;
};

const char* const s_tlds[] = { "com", "org", "net", "co.uk", "de", "io", "fr", "info" };

// A service that pages load from elsewhere. Each format must hold exactly one %s and no other
// percent sign, because it is used as a printf pattern.
struct ThirdParty {
    const char* urlFormat; // %s is filled with a random hex string
    const char* type;
    // Drawn separately for each service on each page, so the percentages need not add up to 100.
    unsigned percent; // pages that load it
};

// Services real pages load from other sites: CDNs, fonts, analytics, ads and social widgets.
const ThirdParty s_thirdParties[] = {
    { "https://cdnjs.cloudflare.com/ajax/libs/jquery/3.6.%s/jquery.min.js", "SCRIPT", 30 },
    { "https://ajax.googleapis.com/ajax/libs/jqueryui/1.13.2/jquery-ui.min.js?v=%s", "SCRIPT", 15 },
    { "https://fonts.googleapis.com/css2?family=Roboto:wght@400;700&display=swap&v=%s", "STYLESHEET", 45 },
    { "https://fonts.gstatic.com/s/roboto/v30/KFOmCnqEu92Fr1Mu%s.woff2", "OTHER", 45 },
    { "https://www.googletagmanager.com/gtm.js?id=GTM-%s", "SCRIPT", 55 },
    { "https://www.google-analytics.com/analytics.js?%s", "SCRIPT", 40 },
    { "https://www.google-analytics.com/collect?v=1&_v=j99&a=%s&t=pageview", "IMAGE", 40 },
    { "https://pagead2.googlesyndication.com/pagead/js/adsbygoogle.js?client=ca-pub-%s", "SCRIPT", 35 },
    { "https://securepubads.g.doubleclick.net/tag/js/gpt.js?%s", "SCRIPT", 30 },
    { "https://securepubads.g.doubleclick.net/gampad/ads?iu=/1234/home&sz=300x250&c=%s", "XMLHTTPREQUEST", 30 },
    { "https://tpc.googlesyndication.com/safeframe/1-0-40/html/container.html?n=%s", "SUBDOCUMENT", 25 },
    { "https://connect.facebook.net/en_US/fbevents.js?v=%s", "SCRIPT", 35 },
    { "https://www.facebook.com/tr?id=%s&ev=PageView&noscript=1", "IMAGE", 30 },
    { "https://static.criteo.net/js/ld/publishertag.js?%s", "SCRIPT", 15 },
    { "https://cdn.taboola.com/libtrc/site-%s/loader.js", "SCRIPT", 15 },
    { "https://widgets.outbrain.com/outbrain.js?i=%s", "SCRIPT", 12 },
    { "https://sb.scorecardresearch.com/p?c1=2&c2=%s&cv=3.6&cj=1", "IMAGE", 20 },
    { "https://pixel.quantserve.com/pixel/p-%s.gif", "IMAGE", 10 },
    { "https://ads.pubmatic.com/AdServer/js/pwt/%s/pwt.js", "SCRIPT", 10 },
    { "https://c.amazon-adsystem.com/aax2/apstag.js?%s", "SCRIPT", 15 },
    { "https://platform.twitter.com/widgets.js?%s", "SCRIPT", 15 },
    { "https://www.youtube.com/embed/%s?rel=0", "SUBDOCUMENT", 20 },
    { "https://i.ytimg.com/vi/%s/hqdefault.jpg", "IMAGE", 20 },
    { "https://api.mapbox.com/styles/v1/streets/tiles/256/%s", "XMLHTTPREQUEST", 5 },
    { "https://cdn.jsdelivr.net/npm/swiper@8/swiper-bundle.min.css?%s", "STYLESHEET", 15 },
    { "https://js-agent.newrelic.com/nr-spa-%s.min.js", "SCRIPT", 10 },
    { "https://bat.bing.com/action/0?ti=%s&evt=pageLoad", "IMAGE", 10 },
    { "https://ib.adnxs.com/getuid?%s", "IMAGE", 8 },
    { "https://cdn.cookielaw.org/scripttemplates/otSDKStub.js?id=%s", "SCRIPT", 20 },
    { "https://ads.example-network.net/banner/728x90/%s.gif", "IMAGE", 10 },
};

// Text beyond 511 characters would be cut off. The formats above, with a fill of at most 15
// digits, stay far below that.
std::string format(const char* pattern, const std::string& fill)
{
    char buffer[512];
    std::snprintf(buffer, sizeof(buffer), pattern, fill.c_str());
    return buffer;
}

// One page load of a site: the document, then what it loads.
void loadPage(Random& random, const std::string& site, std::vector<AdBlockRequest>& out)
{
    std::string origin = "https://www." + site;
    std::string cdn = random.chance(50) ? "https://static." + site : origin;
    std::string section = random.word();
    std::string article = section + "/" + random.word() + "-" + random.word() + "-" + std::to_string(random.below(100000));
    // The document itself has an empty document domain, as no page surrounds it. Everything loaded
    // after it carries the site's name.
    out.push_back({ origin + "/" + article + (random.chance(50) ? ".html" : "/"), "DOCUMENT", "" });

    // One to four style sheets, so no page goes without one.
    unsigned styles = 1 + random.below(4);
    for (unsigned i = 0; i < styles; ++i)
        out.push_back({ cdn + "/assets/css/" + random.word() + "." + random.hex(8) + ".css", "STYLESHEET", site });
    unsigned scripts = 3 + random.below(8);
    for (unsigned i = 0; i < scripts; ++i) {
        static const char* const paths[] = { "/wp-includes/js/jquery/jquery.min.js?ver=3.7.", "/assets/js/app.",
            "/static/js/chunk-vendors.", "/js/main.bundle.", "/wp-content/plugins/contact-form-7/includes/js/index.js?ver=5." };
        // Some addresses end in the bare hash, for example "/assets/js/app.1a2b3c", so rules that
        // need ".js" at the end meet both forms.
        out.push_back({ cdn + random.pick(paths) + random.hex(6) + (random.chance(60) ? ".js" : ""), "SCRIPT", site });
    }
    unsigned images = 5 + random.below(25);
    for (unsigned i = 0; i < images; ++i) {
        static const char* const kinds[] = { ".jpg", ".png", ".webp", ".gif", ".svg" };
        // Widths run from 100 to 1299 and heights from 100 to 899. A name such as
        // "city-food-300x250.jpg" is the kind that size patterns like "-300x" look for.
        std::string size = std::to_string(100 + random.below(1200)) + "x" + std::to_string(100 + random.below(800));
        std::string name = random.word() + "-" + random.word() + "-" + size + random.pick(kinds);
        static const char* const folders[] = { "/wp-content/uploads/2024/0", "/images/", "/media/thumbs/", "/img/" };
        // The digit completes the folder: "/wp-content/uploads/2024/0" and 7 give
        // "/wp-content/uploads/2024/07/".
        out.push_back({ cdn + random.pick(folders) + std::to_string(random.below(10)) + "/" + name, "IMAGE", site });
    }
    // Zero to five calls, so some pages make none. They go to the page's own host, not to the
    // static one.
    unsigned calls = random.below(6);
    for (unsigned i = 0; i < calls; ++i) {
        static const char* const apis[] = { "/api/v2/comments?post=", "/wp-json/wp/v2/posts?page=", "/graphql?query=",
            "/api/recommendations?item=", "/ajax/counter.php?id=" };
        out.push_back({ origin + random.pick(apis) + std::to_string(random.below(1000000)), "XMLHTTPREQUEST", site });
    }
    for (const ThirdParty& party : s_thirdParties) {
        // The fill of 4 to 15 digits is drawn only for services that the page loads.
        if (random.chance(party.percent))
            out.push_back({ format(party.urlFormat, random.hex(4 + random.below(12))), party.type, site });
    }
}

} // namespace

std::vector<AdBlockRequest> pageLoadRequests(size_t minimum, uint32_t seed)
{
    Random random(seed);
    std::vector<std::string> sites;
    // The pool is fixed before any page is loaded, so the same site comes back on several pages.
    // Names may repeat within the pool.
    for (int i = 0; i < 300; ++i)
        sites.push_back(random.word() + "-" + random.word() + std::to_string(random.below(100)) + "." + random.pick(s_tlds));
    std::vector<AdBlockRequest> requests;
    // Pages are added whole, so the result may run past the minimum by part of a page. A minimum
    // of zero gives an empty list.
    while (requests.size() < minimum)
        loadPage(random, sites[random.below((uint32_t)sites.size())], requests);
    return requests;
}

std::vector<AdBlockRequest> fixedMixRequests()
{
    const char* const hosts[] = { "www.example.com", "cdn.news-site.org", "static.shop.net", "pagead2.googlesyndication.com",
        "ads.doubleclick.net", "img.photos.io", "api.weather.gov", "tracker.metrics.biz" };
    const char* const paths[] = { "/index.html", "/images/logo%d.png", "/js/app.%d.min.js", "/pagead/show_ads.js",
        "/banner/%d/ad.gif", "/css/site%d.css", "/api/v1/items?id=%d", "/sponsor/pixel.gif?u=%d" };
    // Runs parallel to the paths and is read with the same index, so a change of order in one
    // table must be made in the other.
    const char* const types[] = { "DOCUMENT", "IMAGE", "SCRIPT", "SCRIPT", "IMAGE", "STYLESHEET", "XMLHTTPREQUEST", "IMAGE" };
    std::vector<AdBlockRequest> requests;
    for (int i = 0; i < 10000; ++i) {
        char path[128];
        // Paths without a %d ignore the extra argument, which printf allows, so their addresses
        // repeat while the numbered ones stay different.
        std::snprintf(path, sizeof(path), paths[(i / 8) % 8], i);
        requests.push_back({ std::string("http://") + hosts[i % 8] + path, types[(i / 8) % 8], "news-site.org" });
    }
    return requests;
}
