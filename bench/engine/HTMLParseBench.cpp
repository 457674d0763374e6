// Builds the DOM of real HTML pages (the HTML documentation installed under /usr/share/doc)
// and compares the time with gumbo's own parse of the same bytes.
#include "bench/engine/DocumentationPages.h"
#include "engine/dom/DOMImplementation.h"
#include "engine/dom/Document.h"
#include "engine/platform/text/TextResourceDecoder.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <gumbo.h>
#include <string>
#include <vector>

using namespace WebCore;

static double seconds(std::chrono::steady_clock::duration duration) { return std::chrono::duration<double>(duration).count(); }

static void buildDOM(const std::string& page)
{
    RefPtr<Document> document = DOMImplementation::instance()->createDocument("text/html", nullptr);
    document->setURL(KURL("http://bench.test/page.html"));
    document->open();
    // Fed as the frame loader feeds a page: UTF-8 text goes to the parser as its bytes.
    RefPtr<TextResourceDecoder> decoder = TextResourceDecoder::create("text/html", UTF8Encoding());
    WTF::Vector<char> utf8;
    String text;
    if (decoder->decodeAsUTF8(page.data(), page.size(), utf8, text))
        document->writeUTF8(utf8);
    else
        document->write(text);
    document->write(decoder->flush());
    document->finishParsing();
}

static void gumboParse(const std::string& page)
{
    GumboOutput* output = gumbo_parse_with_options(&kGumboDefaultOptions, page.data(), page.size());
    gumbo_destroy_output(&kGumboDefaultOptions, output);
}

int main(int argc, char** argv)
{
    // An optional argument sets the rounds (for profiling under a slow tool).
    int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 11;
    std::vector<std::string> pages = documentationPages(8 * 1024 * 1024);
    if (pages.empty()) {
        std::printf("skipped: no HTML pages under /usr/share/doc\n");
        return 0;
    }
    size_t bytes = 0;
    for (const std::string& page : pages)
        bytes += page.size();
    std::printf("pages %zu, bytes %zu\n", pages.size(), bytes);

    // Each page is parsed both ways in turn, the order swapped every round, and each side keeps
    // its best time per page: a burst of load on the machine then spoils one page's figure of
    // one round instead of a whole round.
    std::vector<double> domPage(pages.size(), 1e30);
    std::vector<double> gumboPage(pages.size(), 1e30);
    auto timed = [](void (*parse)(const std::string&), const std::string& page) {
        auto start = std::chrono::steady_clock::now();
        parse(page);
        return seconds(std::chrono::steady_clock::now() - start);
    };
    for (int round = 0; round < rounds; ++round) {
        for (size_t i = 0; i < pages.size(); ++i) {
            if (round % 2) {
                gumboPage[i] = std::min(gumboPage[i], timed(gumboParse, pages[i]));
                domPage[i] = std::min(domPage[i], timed(buildDOM, pages[i]));
            } else {
                domPage[i] = std::min(domPage[i], timed(buildDOM, pages[i]));
                gumboPage[i] = std::min(gumboPage[i], timed(gumboParse, pages[i]));
            }
        }
    }
    double domBest = 0;
    double gumboBest = 0;
    for (size_t i = 0; i < pages.size(); ++i) {
        domBest += domPage[i];
        gumboBest += gumboPage[i];
    }
    std::printf("dom_parse %.0f bytes/s (%.3f s)\n", bytes / domBest, domBest);
    std::printf("gumbo_parse %.0f bytes/s (%.3f s)\n", bytes / gumboBest, gumboBest);
    std::printf("ratio dom_parse_vs_gumbo %.3f\n", domBest / gumboBest);
    return 0;
}
