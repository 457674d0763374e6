// --download=FOLDER: the responses a page cannot show are downloaded into a folder of this
// machine, each under the name its server gave (reduced to a plain file name) or the last part
// of its address.
#pragma once

#include "qvb/WebControlListener.h"

#include <cstdio>
#include <string>
#include <vector>

namespace qvbhost {

class HostDownloads final : public WebControl::IDownloadListener {
public:
    explicit HostDownloads(const std::string& folder);
    ~HostDownloads();

    // Whether a response of the type with these header lines is downloaded rather than shown:
    // an attachment, or a type that is no page, text or image.
    static bool wantsDownload(const char* mimeType, const char* headers);
    // The file name a download gets: the header's filename, else the address's last part;
    // never a path ("download" when nothing usable is left).
    static std::string fileName(const std::string& headers, const std::string& url);
    // The header lines of the response the host chose to download next.
    void expect(const std::string& headers) { m_headers = headers; }

    int32_t newDownload(URILoader::IHttpChannel*, WebControl::IControl*) override;
    int32_t downloadEnded(URILoader::IHttpChannel*, void*, int32_t code) override;
    int32_t downloadData(URILoader::IHttpChannel*, void*, const unsigned char* data, int32_t acceptedSoFar, int32_t length) override;

    bool running() const;
    // Downloads that did not end with their whole body.
    int failures() const { return m_failures; }

private:
    struct Download {
        URILoader::IHttpChannel* channel;
        std::string path;
        FILE* file;
        long bytes;
    };
    Download* find(URILoader::IHttpChannel*);
    void close(Download&);

    std::string m_folder;
    std::string m_headers;
    std::vector<Download> m_downloads;
    int m_failures { 0 };
};

} // namespace qvbhost
