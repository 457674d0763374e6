/*
 * Decides which responses become files and writes them to disk. A channel enters the list in
 * newDownload, gets its bytes through downloadData and has its file closed by downloadEnded; the
 * callbacks find their entry by channel pointer. The header lines must be set through expect
 * before newDownload runs, because the file name is taken from them. Entries stay listed after
 * they end, and the destructor deletes their channels.
 */
#include "host/HostDownloads.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <strings.h>

namespace qvbhost {

HostDownloads::HostDownloads(const std::string& folder)
    : m_folder(folder)
{
}

HostDownloads::~HostDownloads()
{
    for (Download& download : m_downloads) {
        close(download);
        delete download.channel; // stops a request that still runs
    }
}

// The value of the first header line called name (case ignored), or "".
static std::string headerValue(const std::string& headers, const char* name)
{
    size_t length = strlen(name);
    size_t start = 0;
    while (start < headers.size()) {
        size_t end = headers.find("\r\n", start);
        // The last line may lack its line break; start then moves past the end and the loop stops.
        if (end == std::string::npos)
            end = headers.size();
        std::string line = headers.substr(start, end - start);
        // The size test keeps line[length] in range, and the colon test rejects longer names that
        // merely begin with name.
        if (line.size() > length && !strncasecmp(line.c_str(), name, length) && line[length] == ':') {
            std::string value = line.substr(length + 1);
            value.erase(0, value.find_first_not_of(' '));
            return value;
        }
        start = end + 2;
    }
    return std::string();
}

bool HostDownloads::wantsDownload(const char* mimeType, const char* headers)
{
    std::string disposition = headerValue(headers ? headers : "", "Content-Disposition");
    // Ten characters are compared, so "attachment; filename=a.zip" matches too.
    if (!strncasecmp(disposition.c_str(), "attachment", 10))
        return true;
    std::string type = mimeType ? mimeType : "";
    std::transform(type.begin(), type.end(), type.begin(), [](unsigned char c) { return std::tolower(c); });
    if (type.empty() || !type.compare(0, 5, "text/") || !type.compare(0, 6, "image/") || type.find("xml") != std::string::npos)
        return false;
    // Here application/zip gives true and application/vnd.wap.wmlc false; application/xhtml+xml
    // was already turned down by the xml test.
    return type.compare(0, 16, "application/vnd.") != 0 && type.find("javascript") == std::string::npos;
}

std::string HostDownloads::fileName(const std::string& headers, const std::string& url)
{
    std::string name;
    std::string disposition = headerValue(headers, "Content-Disposition");
    size_t at = disposition.find("filename=");
    if (at != std::string::npos) {
        // Nine is the length of "filename="; the value "a.zip"; size=3 is cut at the semicolon and
        // loses its quotes, leaving a.zip.
        name = disposition.substr(at + 9);
        name = name.substr(0, name.find(';'));
        name.erase(std::remove(name.begin(), name.end(), '"'), name.end());
    }
    if (name.empty()) {
        std::string path = url.substr(0, url.find_first_of("?#"));
        name = path.substr(path.find_last_of('/') + 1);
    }
    // Only the last part of what the server wrote, and only plain characters.
    name = name.substr(name.find_last_of("/\\") == std::string::npos ? 0 : name.find_last_of("/\\") + 1);
    for (char& c : name) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = '_';
    }
    // The two dot names stand for folders and cannot be opened as files.
    if (name.empty() || name == "." || name == "..")
        return "download";
    return name;
}

int32_t HostDownloads::newDownload(URILoader::IHttpChannel* channel, WebControl::IControl*)
{
    URILoader::IURI* uri = nullptr;
    const char* spec = nullptr;
    if (channel->GetURI(&uri) == URILoader::URILOADER_OK && uri)
        uri->GetSpec(&spec);
    std::error_code error;
    std::filesystem::create_directories(m_folder, error);
    std::filesystem::path path = std::filesystem::path(m_folder) / fileName(m_headers, spec ? spec : "");
    // A file already there is kept: the new one gets a number.
    std::filesystem::path base = path;
    // Numbers are added to the original name: a.zip, then a-1.zip, then a-2.zip.
    for (int n = 1; std::filesystem::exists(path); ++n)
        path = base.parent_path() / (base.stem().string() + "-" + std::to_string(n) + base.extension().string());
    FILE* file = std::fopen(path.c_str(), "wb");
    // Stored even when the file did not open, so that the destructor deletes this channel as well.
    m_downloads.push_back({ channel, path.string(), file, 0 });
    if (!file) {
        std::fprintf(stderr, "qvb: cannot write %s; the download is dropped\n", path.c_str());
        ++m_failures;
        channel->Cancel();
        return 1;
    }
    std::printf("qvb: downloading %s into %s\n", spec ? spec : "", path.c_str());
    return 1;
}

int32_t HostDownloads::downloadData(URILoader::IHttpChannel* channel, void*, const unsigned char* data, int32_t, int32_t length)
{
    Download* download = find(channel);
    if (!download || !download->file)
        return 0;
    if (length > 0 && std::fwrite(data, 1, static_cast<size_t>(length), download->file) != static_cast<size_t>(length))
        return 0;
    // Counted only after a complete write; the total appears in the closing message.
    download->bytes += length;
    return 1;
}

int32_t HostDownloads::downloadEnded(URILoader::IHttpChannel* channel, void*, int32_t code)
{
    Download* download = find(channel);
    if (!download)
        return 1;
    // Closing clears the file pointer, which is what running() looks at.
    close(*download);
    if (code == URILoader::URILOADER_END_FINISHED) {
        std::printf("qvb: downloaded %s (%ld bytes)\n", download->path.c_str(), download->bytes);
    } else {
        std::fprintf(stderr, "qvb: the download into %s failed (code %d)\n", download->path.c_str(), code);
        ++m_failures;
    }
    return 1;
}

bool HostDownloads::running() const
{
    return std::any_of(m_downloads.begin(), m_downloads.end(), [](const Download& d) { return d.file; });
}

HostDownloads::Download* HostDownloads::find(URILoader::IHttpChannel* channel)
{
    // The pointer returned is good only until the next push_back, which may move the entries.
    for (Download& download : m_downloads) {
        if (download.channel == channel)
            return &download;
    }
    return nullptr;
}

void HostDownloads::close(Download& download)
{
    if (download.file)
        std::fclose(download.file);
    // Makes a second close harmless: the destructor also closes entries that downloadEnded has
    // already closed.
    download.file = nullptr;
}

} // namespace qvbhost
