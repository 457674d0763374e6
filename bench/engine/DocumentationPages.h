// Real HTML for the engine benchmarks: the pages of the documentation packages installed
// under /usr/share/doc, in path order.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// The non-empty pages, until their total size reaches maximumBytes.
inline std::vector<std::string> documentationPages(size_t maximumBytes)
{
    std::vector<std::string> pages;
    std::vector<std::filesystem::path> paths;
    std::error_code error;
    std::filesystem::recursive_directory_iterator it("/usr/share/doc", std::filesystem::directory_options::skip_permission_denied, error);
    for (; !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        std::string extension = it->path().extension().string();
        if ((extension == ".html" || extension == ".htm") && it->is_regular_file(error))
            paths.push_back(it->path());
    }
    std::sort(paths.begin(), paths.end());
    size_t total = 0;
    for (const auto& path : paths) {
        std::ifstream file(path, std::ios::binary);
        std::ostringstream contents;
        contents << file.rdbuf();
        std::string page = contents.str();
        if (page.empty())
            continue;
        total += page.size();
        pages.push_back(std::move(page));
        if (total >= maximumBytes)
            break;
    }
    return pages;
}
