// Authentication: challenges from servers and proxies, and the stored credential and key
// files. The input's parts, separated by NULs: the challenge's header block, "Auth.dat",
// "Auth.key", and "proxy" to use the proxied client. The table is loaded from the files; a
// request is challenged, answered, accepted; a second request in the same directory goes out
// with the stored credentials (challenged again, answered from the table); the table is saved,
// loaded back from what was saved, and emptied.
#include "fuzz/FuzzHeap.h"
#include "fuzz/network/FuzzNetwork.h"
#include "network/Authentication/QVBAuth.h"

#include <string>

namespace {

const char kUrl[] = "http://www.example.test/dir/page.html?q=1";
const char kSecondUrl[] = "http://www.example.test/dir/sub/other.html";

void serve(netfuzz::Session& session, int32_t client, int32_t reqId, int32_t challenge, const std::string& header)
{
    static const std::string ok = "<html><body>ok</body></html>";
    static const std::string okHeader = "Content-Type: text/html\r\nContent-Length: 28\r\n";
    for (int round = 0; round < 3; ++round) {
        session.answerChallenge(client, reqId, "Mufasa", "Circle Of Life");
        netfuzz::Transaction* t = session.open();
        if (!t)
            return;
        int32_t id = t->id;
        // The first transaction is challenged; so is one that went out without credentials.
        bool credentials = t->header.find("uthorization:") != std::string::npos;
        static const std::string empty;
        if (!round || !credentials)
            session.respond(id, challenge, header, &empty);
        else
            session.respond(id, 200, okHeader, &ok);
        session.run(50);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (64 << 10))
        return 0;
    netfuzz::Session& session = netfuzz::Session::get();
    qvbfuzz::HeapBalance balance;
    std::vector<std::string> parts = netfuzz::splitParts(data, size, 4);
    bool proxied = parts[3] == "proxy";
    int32_t challenge = proxied ? 407 : 401;

    QVBAuthExit();
    session.removeTree("/User/Br/QVB/Auth");
    session.writeFile("/User/Br/QVB/Auth/Auth.dat", parts[1]);
    if (!parts[2].empty())
        session.writeFile("/User/Br/QVB/Auth/Auth.key", parts[2]);
    QVBAuthInit();

    int32_t client = session.client(proxied);
    for (const char* url : { kUrl, kSecondUrl }) {
        int32_t reqId = session.request(client, url);
        serve(session, client, reqId, challenge, parts[0]);
        session.settle(client, reqId);
    }
    QVBAuthExit();
    QVBAuthInit();
    session.resetAuth();
    return 0;
}
