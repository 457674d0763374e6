// Request sets for the ad blocker: the requests a run of page loads makes, generated from a
// fixed seed, and a small fixed mix of resource and advertising addresses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct AdBlockRequest {
    std::string url;
    const char* type;
    std::string documentDomain;
};

// Page loads on many sites, each with its document, scripts, style sheets, images, fonts,
// XHR and frames from the site itself, its CDNs and third parties (analytics, ads, social),
// until at least `minimum` requests are made. The same seed gives the same set.
std::vector<AdBlockRequest> pageLoadRequests(size_t minimum = 20000, uint32_t seed = 2026);

// 10,000 requests cycling through eight hosts and eight paths, on "news-site.org".
std::vector<AdBlockRequest> fixedMixRequests();
