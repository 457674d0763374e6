// The host's download rules: which answers it downloads and the file names it gives them.
#include "host/HostDownloads.h"

#include <gtest/gtest.h>

using qvbhost::HostDownloads;

// An answer is judged by its type and its raw header block together; the disposition is matched
// whatever its letter case. An empty type with no headers is not downloaded.
TEST(HostDownloads, AttachmentsAndTypesNoPageShowsAreDownloaded)
{
    struct Case {
        const char* type;
        const char* headers;
        bool download;
    };
    const Case cases[] = {
        { "application/zip", "", true },
        { "video/mp4", "Content-Length: 9\r\n", true },
        { "text/plain", "content-disposition: Attachment; filename=a.txt\r\n", true },
        { "text/html", "", false },
        { "image/png", "", false },
        { "application/xhtml+xml", "", false },
        { "application/vnd.wap.wmlc", "", false },
        { "application/javascript", "", false },
        { "", "", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(HostDownloads::wantsDownload(c.type, c.headers), c.download) << c.type << " " << c.headers;
}

TEST(HostDownloads, AServersFileNameNeverLeavesTheFolder)
{
    struct Case {
        const char* headers;
        const char* url;
        const char* name;
    };
    // A name loses its path at either kind of slash; the doubled backslashes are the quoted-string
    // escape for one. Control characters become underscores one for one. Without a header the
    // URL's last path part is used, with query and fragment cut off first: cutting at the last
    // slash of archive.tar.gz?x=/y#z would give y#z. When no usable name is left, as with ".." or
    // a URL ending in a slash, the name is "download".
    const Case cases[] = {
        { "Content-Disposition: attachment; filename=\"report.zip\"\r\n", "http://h/x", "report.zip" },
        { "Content-Disposition: attachment; filename=\"../../etc/passwd\"\r\n", "http://h/x", "passwd" },
        { "Content-Disposition: attachment; filename=\"..\\\\..\\\\boot.ini\"\r\n", "http://h/x", "boot.ini" },
        { "Content-Disposition: attachment; filename=\"..\"\r\n", "http://h/x", "download" },
        { "Content-Disposition: attachment; filename=\"a\x01\x1f.bin\"\r\n", "http://h/x", "a__.bin" },
        { "", "http://h/dir/archive.tar.gz?x=/y#z", "archive.tar.gz" },
        { "", "http://h/dir/", "download" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(HostDownloads::fileName(c.headers, c.url), c.name) << c.headers << c.url;
}
