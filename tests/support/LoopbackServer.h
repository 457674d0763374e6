// Starts the loopback HTTP(S) test server (tests/server/qvb_test_server.py) on 127.0.0.1 with
// a free port, stops it again and reads back the requests it logged.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace qvbtest {

struct LoggedRequest {
    std::string method;
    std::string target;
    std::string headers; // "Name: value\r\n" lines in arrival order
    std::string body;

    // The header lines without their line ends.
    std::vector<std::string> headerLines() const;
    // The value of the first header called name (case ignored); "" when absent.
    std::string header(const std::string& name) const;
};

// The body text the server's routes send for a size: a sentence repeated and cut to size bytes.
std::string serverPattern(size_t size);

class LoopbackServer {
public:
    struct Options {
        // HTTPS with a self-signed certificate for 127.0.0.1, made with the openssl command.
        bool tls = false;
        // With TLS: ask for a client certificate and refuse connections without one. The
        // server's own certificate and key (certificateFile(), keyFile()) are the one it accepts.
        bool requireClientCertificate = false;
    };

    LoopbackServer();
    explicit LoopbackServer(Options);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    // Starts the server; false (with the reason in error()) when it cannot be started.
    bool start();
    void stop();
    bool running() const { return m_pid > 0; }
    int port() const { return m_port; }
    // "http://127.0.0.1:<port><path>" (https with TLS).
    std::string url(const std::string& path) const;
    std::vector<LoggedRequest> requests() const;
    void clearLog() const;
    // The server's certificate (PEM), TLS only.
    std::string certificateFile() const { return m_directory + "/cert.pem"; }
    std::string keyFile() const { return m_directory + "/key.pem"; }
    const std::string& directory() const { return m_directory; }
    const std::string& error() const { return m_error; }

private:
    Options m_options;
    std::string m_directory;
    std::string m_error;
    pid_t m_pid = -1;
    int m_port = 0;
};

// One plain HTTP server for the whole test program, started on first use and stopped at exit;
// null when it cannot be started.
LoopbackServer* sharedLoopbackServer();

} // namespace qvbtest
