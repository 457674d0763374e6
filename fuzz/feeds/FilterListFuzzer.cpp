// Filter lists and compiled rule files: every line parsed both ways, then matched.
#include "network/AdBlock/AdBlockMatcher.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (64 << 10))
        return 0;
    std::string text(reinterpret_cast<const char*>(data), size);
    AdBlockMatcher matcher;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (auto rule = AdBlockRule::fromFilterText(line)) {
            std::string compiled = rule->compiledLine();
            if (auto back = AdBlockRule::fromCompiledLine(compiled))
                matcher.add(std::move(back));
            matcher.add(std::move(rule));
        }
        if (auto rule = AdBlockRule::fromCompiledLine(line))
            matcher.add(std::move(rule));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    for (const char* url : { "http://ads.example.com/banner/ad.gif?x=1", "https://a.b/c", "" })
        matcher.match(url, AdBlockRule::Image, "example.com", true);
    return 0;
}
