// Starts Debian's kannel WAP gateway (bearerbox and wapbox) for a test with a configuration
// made in a temporary folder: connectionless WSP on UDP 127.0.0.1:9200, the admin port on
// 127.0.0.1 and the box port refusing every peer but 127.0.0.1. Stops it again.
#pragma once

#include <string>
#include <sys/types.h>

namespace wsptest {

class KannelGateway {
public:
    KannelGateway() = default;
    ~KannelGateway() { stop(); }
    KannelGateway(const KannelGateway&) = delete;
    KannelGateway& operator=(const KannelGateway&) = delete;

    // True when bearerbox and wapbox are installed.
    static bool installed();
    // Starts both boxes and waits until the wapbox has joined; false with the reason in error().
    bool start();
    // A gateway for a test suite: null when kannel is not installed or does not start (the
    // reason then goes to reason, when given).
    static KannelGateway* startForSuite(std::string* reason = nullptr);
    void stop();
    int udpPort() const { return 9200; }
    const std::string& error() const { return m_error; }
    const std::string& directory() const { return m_directory; }

private:
    pid_t spawn(const char* program, const std::string& output);
    bool waitForLog(const std::string& file, const std::string& text, int milliseconds);

    std::string m_directory;
    std::string m_error;
    pid_t m_bearerbox = -1;
    pid_t m_wapbox = -1;
};

} // namespace wsptest
