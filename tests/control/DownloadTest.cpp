/*
 * Downloads responses from a loopback server through a browser control and checks what the host's
 * listener hears. The recording host answers Download to the type question, the control then hands
 * the running request to the listener as a channel, and the listener receives chunks and at last
 * an end code. Tests pump the event loop until the listener or the server's log shows the expected
 * state; the log tells a fully sent answer (SENT) from a connection given up early (DROPPED). A
 * channel belongs to whoever received it, so each test or TearDown() deletes what the listener
 * still lists.
 */
#include "tests/control/support/LoopbackFixture.h"

#include "network/Cache/QVBCache.h"
#include "network/RequestMgr/QVBRm.h"
#include "platform/QVBalMemory.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

using namespace WebControl;

namespace controltest {

// The host's download listener: keeps each download, records what it hears and answers each
// chunk from `accept`.
class Downloads : public IDownloadListener {
public:
    // These are owned pointers. A test that deletes a channel itself must also take it off this
    // list, or TearDown() deletes it a second time.
    std::vector<URILoader::IHttpChannel*> downloads;
    // Holds refused chunks too, so its sum can be larger than the size of body.
    std::vector<int32_t> chunkLengths;
    std::vector<int32_t> acceptedSoFar;
    std::vector<int32_t> ends;
    std::string body;
    // Answering 1 takes the chunk; with any other value its bytes are left out of body.
    std::function<int32_t(size_t chunk, int32_t length)> accept = [](size_t, int32_t) { return 1; };
    // Runs inside the callback, after the chunk has been recorded, so a test can pause the channel
    // in the middle of a delivery.
    std::function<void(URILoader::IHttpChannel*, size_t chunk)> afterChunk;

    int32_t newDownload(URILoader::IHttpChannel* download, IControl*) override
    {
        downloads.push_back(download);
        return 1;
    }
    int32_t downloadEnded(URILoader::IHttpChannel*, void*, int32_t code) override
    {
        ends.push_back(code);
        return 1;
    }
    int32_t downloadData(URILoader::IHttpChannel* download, void*, const unsigned char* data, int32_t accepted, int32_t length) override
    {
        // Read before the length is added, so the first chunk has index 0.
        size_t chunk = chunkLengths.size();
        chunkLengths.push_back(length);
        acceptedSoFar.push_back(accepted);
        int32_t answer = accept(chunk, length);
        if (answer == 1)
            body.append(reinterpret_cast<const char*>(data), length);
        if (afterChunk)
            afterChunk(download, chunk);
        return answer;
    }
};

// A browser control on the loopback server whose host downloads every response.
class DownloadTest : public LoopbackControlTest {
protected:
    void SetUp() override
    {
        LoopbackControlTest::SetUp();
        ASSERT_NE(control, nullptr);
        control->setDownloadListener(&listener);
        host.mimeAnswer = qvbtest::RecordingListener::Download;
        // Drops what the set-up itself requested, because the tests expect exact numbers of log
        // lines.
        server().clearLog();
    }

    void TearDown() override
    {
        // The channels go before the base class takes down the fixture they came from.
        for (URILoader::IHttpChannel* download : listener.downloads)
            delete download;
        LoopbackControlTest::TearDown();
    }

    // How many log lines the server wrote with this method for a target starting with path.
    static size_t logged(const std::string& method, const std::string& path)
    {
        size_t count = 0;
        // The comparison yields 0 or 1 and is added as a number. The target is matched by prefix,
        // so a path without its query finds the request.
        for (const qvbtest::LoggedRequest& request : server().requests())
            count += request.method == method && request.target.compare(0, path.size(), path) == 0;
        return count;
    }

    // Whether the server logs one line of this method for path within 10 s: the server runs
    // in real time, the platform's clock may run ahead of it.
    bool serverLogs(const std::string& method, const std::string& path)
    {
        for (int i = 0; i < 500; ++i) {
            // Exactly one line counts as success; with two of them the wait runs out and the
            // result is false.
            if (logged(method, path) == 1)
                return true;
            // The control's loop gets a turn in every round, as the server may be waiting for the
            // client to read or to close. The sleep then gives the server real time: 500 rounds of
            // 20 ms make the 10 s.
            runUntil([] { return false; }, 10);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    // The control keeps this object's address. Tests reset it by assigning a fresh value, which
    // leaves the address valid.
    Downloads listener;
};

TEST_F(DownloadTest, ALargeDownloadReachesTheListenerThroughPauseAndResume)
{
    const size_t size = 300000;
    std::string path = "/download?size=300000&chunks=30&gap=10";
    bool paused = false;
    size_t chunksWhenPaused = 0;
    listener.afterChunk = [&](URILoader::IHttpChannel* download, size_t chunk) {
        // Index 2 is the third chunk, so three lengths are recorded when the pause begins and that
        // number must not grow until Resume().
        if (chunk != 2)
            return;
        EXPECT_EQ(download->Suspend(), 1);
        paused = true;
        chunksWhenPaused = listener.chunkLengths.size();
    };
    control->loadURL(server().url(path).c_str());
    ASSERT_TRUE(runUntil([&] { return paused; }, 20000)) << ::testing::PrintToString(host.lines);
    ASSERT_EQ(listener.downloads.size(), 1u);
    URILoader::IHttpChannel* download = listener.downloads[0];
    // While paused, nothing more reaches the host; the server is held back, not finished.
    runUntil([] { return false; }, 600);
    EXPECT_EQ(listener.chunkLengths.size(), chunksWhenPaused);
    ASSERT_EQ(download->Resume(), 1);
    ASSERT_TRUE(runUntil([&] { return !listener.ends.empty(); }, 20000));

    EXPECT_EQ(listener.ends, std::vector<int32_t>({ URILoader::URILOADER_END_FINISHED }));
    EXPECT_EQ(listener.body, qvbtest::serverPattern(size));
    // Each chunk is offered with the bytes accepted before it.
    int32_t sum = 0;
    // With chunks of 100 and 50 bytes, for example, the offered counts would be 0 and then 100,
    // and the sum would end at 150.
    for (size_t i = 0; i < listener.chunkLengths.size(); ++i) {
        EXPECT_EQ(listener.acceptedSoFar[i], sum) << i;
        sum += listener.chunkLengths[i];
    }
    // The running request was taken over, not sent again, and the page stayed.
    EXPECT_EQ(logged("GET", "/download"), 1u);
    EXPECT_TRUE(serverLogs("SENT", "/download"));
    EXPECT_TRUE(host.linesOf("reportError").empty());
    // The page must not have moved to the download's address.
    EXPECT_NE(documentURL(), server().url(path));

    int32_t status = 0;
    EXPECT_EQ(download->GetResponseStatus(&status), 1);
    EXPECT_EQ(status, 200);
    URILoader::IURI* uri = nullptr;
    ASSERT_EQ(download->GetURI(&uri), 1);
    const char* spec = nullptr;
    uri->GetSpec(&spec);
    EXPECT_EQ(std::string(spec), server().url(path));
    char* headers = nullptr;
    // The caller owns this string: it is copied first and then released with the platform's own
    // free function.
    ASSERT_EQ(download->GetResponseHeaderString(&headers), 1);
    std::string text(headers);
    QVBalMemFree(headers);
    EXPECT_NE(text.find("Content-Type: application/zip\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Content-Disposition: attachment"), std::string::npos) << text;
    EXPECT_NE(text.substr(text.size() - 2), "\r\n\r\n");
    int32_t client = 0;
    EXPECT_EQ(download->GetClientId(&client), 1);
    EXPECT_EQ(client, group);
}

TEST_F(DownloadTest, RefusedChunksAreDroppedAndARefusedLastChunkStillEndsTheDownload)
{
    struct Case {
        const char* name;
        std::function<int32_t(size_t, int32_t)> accept;
        int32_t expectedEnd;
    };
    // Refusing the first chunk still ends as finished, because later ones are accepted, while
    // refusing all of them ends with a failure code.
    const Case cases[] = {
        { "first chunk refused", [](size_t chunk, int32_t) { return chunk ? 1 : 0; }, URILoader::URILOADER_END_FINISHED },
        { "every chunk refused", [](size_t, int32_t) { return 0; }, URILoader::URILOADER_RM_FAILURE },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The channels of the previous case are deleted before the listener is reset, since the
        // reset would lose the pointers.
        for (URILoader::IHttpChannel* download : listener.downloads)
            delete download;
        listener = Downloads();
        listener.accept = c.accept;
        control->loadURL(server().url("/download?size=20000&chunks=4&gap=20").c_str());
        ASSERT_TRUE(runUntil([&] { return !listener.ends.empty(); }, 20000));
        EXPECT_EQ(listener.ends, std::vector<int32_t>({ c.expectedEnd }));
        int32_t accepted = 0;
        // The expected count is worked out again from the same rule, which depends just on its
        // arguments. When the first chunk is refused, the second is also offered with 0 accepted
        // bytes.
        for (size_t i = 0; i < listener.chunkLengths.size(); ++i) {
            EXPECT_EQ(listener.acceptedSoFar[i], accepted) << i;
            if (c.accept(i, listener.chunkLengths[i]) == 1)
                accepted += listener.chunkLengths[i];
        }
        EXPECT_EQ(listener.body.size(), static_cast<size_t>(accepted));
    }
}

TEST_F(DownloadTest, ACancelledOrDeletedRunningDownloadStopsItsRequest)
{
    for (bool cancelFirst : { true, false }) {
        SCOPED_TRACE(cancelFirst ? "cancelled, then deleted" : "deleted while running");
        server().clearLog();
        listener = Downloads();
        control->loadURL(server().url("/download?size=200000&chunks=100&gap=20").c_str());
        // Two of the 100 pieces have arrived, so the request is certainly still running when it is
        // stopped.
        ASSERT_TRUE(runUntil([&] { return listener.chunkLengths.size() >= 2; }, 20000));
        ASSERT_EQ(listener.downloads.size(), 1u);
        URILoader::IHttpChannel* download = listener.downloads[0];
        if (cancelFirst) {
            EXPECT_EQ(download->Cancel(), 1);
        }
        delete download;
        // The channel is already deleted, so the list must not keep it for TearDown().
        listener.downloads.clear();
        // Counted after the deletion and compared once the server has noticed the drop, so a chunk
        // delivered in between would show. No end code may arrive either.
        size_t chunks = listener.chunkLengths.size();
        ASSERT_TRUE(serverLogs("DROPPED", "/download"));
        EXPECT_EQ(logged("SENT", "/download"), 0u);
        EXPECT_EQ(listener.chunkLengths.size(), chunks);
        EXPECT_TRUE(listener.ends.empty());
    }
}

TEST_F(DownloadTest, ADownloadBodyIsNotStoredInTheResponseCache)
{
    QVBCacheContext* cache = QVBInitCache("/User/Br/downloads/Cache", nullptr);
    ASSERT_NE(cache, nullptr);
    QVBLoadCache(cache);
    QVBRmSetCacheHandle(group, cache);
    // The same answer shown as a page is stored; downloaded, it is not.
    host.mimeAnswer = qvbtest::RecordingListener::Use;
    // The count is relative, as the cache folder may already hold entries.
    int32_t before = QVBCacheEntryCount(cache, 0);
    // Addresses without a query, with a lifetime: the cache may keep them.
    ASSERT_TRUE(load(server().url("/static/shown/600/5000")));
    EXPECT_EQ(QVBCacheEntryCount(cache, 0), before + 1);
    host.mimeAnswer = qvbtest::RecordingListener::Download;
    control->loadURL(server().url("/static/downloaded/600/5000").c_str());
    ASSERT_TRUE(runUntil([&] { return !listener.ends.empty(); }, 20000));
    EXPECT_EQ(listener.body, "downloaded:" + qvbtest::serverPattern(5000));
    // Leaves time for a late store, so an unchanged count is not just a matter of checking too
    // early.
    runUntil([] { return false; }, 300);
    EXPECT_EQ(QVBCacheEntryCount(cache, 0), before + 1);
    // The group lets go of the cache before it is closed.
    QVBRmSetCacheHandle(group, nullptr);
    QVBExitCache(cache);
}

// Hosts often let a download go as soon as they have heard enough of it.
class DeletingDownloads : public Downloads {
public:
    bool deleteOnData { false };
    int32_t downloadEnded(URILoader::IHttpChannel* download, void* reserved, int32_t code) override
    {
        // The base class records the call first, as the channel does not exist after forget(). The
        // caller must not touch the channel once this returns.
        Downloads::downloadEnded(download, reserved, code);
        forget(download);
        return 1;
    }
    int32_t downloadData(URILoader::IHttpChannel* download, void* reserved, const unsigned char* data, int32_t accepted, int32_t length) override
    {
        // Any afterChunk action gets the channel while it still exists; the deletion comes last.
        Downloads::downloadData(download, reserved, data, accepted, length);
        if (deleteOnData)
            forget(download);
        return 1;
    }

private:
    void forget(URILoader::IHttpChannel* download)
    {
        // The pointer leaves the list before the delete, so the list holds live channels only.
        downloads.erase(std::remove(downloads.begin(), downloads.end(), download), downloads.end());
        delete download;
    }
};

TEST_F(DownloadTest, AHostMayDeleteTheDownloadFromInsideItsCalls)
{
    for (bool onData : { false, true }) {
        SCOPED_TRACE(onData ? "deleted with its first chunk" : "deleted at its end");
        server().clearLog();
        DeletingDownloads deleting;
        deleting.deleteOnData = onData;
        control->setDownloadListener(&deleting);
        control->loadURL(server().url("/download?size=20000&chunks=4&gap=20").c_str());
        // A channel deleted with its first chunk sends no end code, so waiting for one would time
        // out. The server's dropped connection is the sign to wait for instead.
        if (onData) {
            ASSERT_TRUE(serverLogs("DROPPED", "/download"));
        } else {
            ASSERT_TRUE(runUntil([&] { return !deleting.ends.empty(); }, 20000));
        }
        if (onData) {
            EXPECT_EQ(deleting.chunkLengths.size(), 1u);
        } else {
            EXPECT_EQ(deleting.body.size(), 20000u);
        }
        EXPECT_EQ(deleting.ends.size(), onData ? 0u : 1u);
        EXPECT_TRUE(deleting.downloads.empty());
    }
}

TEST_F(DownloadTest, WithoutADownloadListenerTheRequestIsStopped)
{
    // The host still answers Download, but nobody can take the channel, so the connection must be
    // dropped and not left running.
    control->setDownloadListener(nullptr);
    control->loadURL(server().url("/download?size=200000&chunks=100&gap=20").c_str());
    ASSERT_TRUE(serverLogs("DROPPED", "/download"));
    EXPECT_TRUE(listener.downloads.empty());
    EXPECT_TRUE(listener.chunkLengths.empty());
}

TEST_F(DownloadTest, AnAnswerThatLeadsElsewhereIsNotDownloaded)
{
    // The answer is asked to carry an immediate refresh to another address. It is sent in full,
    // yet no channel may reach the listener even though the host would choose to download.
    control->loadURL(server().url("/download?size=1000&chunks=1&refresh=0;url=/text").c_str());
    ASSERT_TRUE(serverLogs("SENT", "/download"));
    runUntil([] { return false; }, 300);
    EXPECT_TRUE(listener.downloads.empty());
    EXPECT_TRUE(listener.chunkLengths.empty());
}

} // namespace controltest
