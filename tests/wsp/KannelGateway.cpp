/*
 * Runs the two kannel processes as children of the test and learns from their log files how far
 * they have come. start() makes a folder, writes the configuration, forks the bearerbox, and forks
 * the wapbox once the first log shows an interface. A failed start sets m_error before it calls
 * stop(), and stop() keeps the folder when m_error is set, so the logs named in the message can
 * still be read. The destructor calls stop() too, so stopping twice must do no harm.
 */
#include "tests/wsp/KannelGateway.h"

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <random>
#include <sstream>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace wsptest {

namespace {

    // Full paths, used by both installed() and execl(), so PATH plays no part.
    const char* const kBearerbox = "/usr/sbin/bearerbox";
    const char* const kWapbox = "/usr/sbin/wapbox";

    // A TCP port on 127.0.0.1 that is free now.
    int freeTcpPort()
    {
        // sin_port stays 0, so the kernel picks the port and getsockname() tells which. Returns 0
        // when a call fails.
        int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t n = sizeof a;
        int port = 0;
        if (s >= 0 && bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0
            && getsockname(s, reinterpret_cast<sockaddr*>(&a), &n) == 0)
            port = ntohs(a.sin_port);
        if (s >= 0)
            close(s);
        return port;
    }

    // Tries to bind the port and closes the socket again, since the bearerbox has to bind it
    // itself afterwards.
    bool udpPortFree(int port)
    {
        int s = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in a {};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bool free = s >= 0 && bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        if (s >= 0)
            close(s);
        return free;
    }

    // Hex digits only, so the text needs no escaping between the quotes of the configuration.
    std::string randomPassword()
    {
        std::random_device device;
        std::ostringstream out;
        for (int i = 0; i < 4; ++i)
            out << std::hex << device();
        return out.str();
    }

    void stopProcess(pid_t& pid)
    {
        // Needed before kill(): there a pid of 0 means the caller's process group and -1 every
        // process it may signal.
        if (pid <= 0)
            return;
        kill(pid, SIGTERM);
        // Up to 100 polls of 20 ms, so about two seconds to end after SIGTERM. Then SIGKILL, and a
        // blocking waitpid() so that no zombie stays. The pid is set to -1 so that a second stop
        // passes over it.
        for (int i = 0; i < 100; ++i) {
            if (waitpid(pid, nullptr, WNOHANG) == pid) {
                pid = -1;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        pid = -1;
    }

} // namespace

bool KannelGateway::installed()
{
    return access(kBearerbox, X_OK) == 0 && access(kWapbox, X_OK) == 0;
}

pid_t KannelGateway::spawn(const char* program, const std::string& output)
{
    std::string config = m_directory + "/kannel.conf";
    // The parent sees only whether fork() worked. When execl() fails the child exits with 127, and
    // the parent notices by the log text that does not come.
    pid_t pid = fork();
    if (pid == 0) {
        int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd >= 0) {
            dup2(fd, 1);
            dup2(fd, 2);
        }
        // _exit() rather than exit(), so the child does not run the test process's exit handlers
        // or flush its copied output buffers.
        if (chdir(m_directory.c_str()) != 0)
            _exit(126);
        execl(program, program, config.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

bool KannelGateway::waitForLog(const std::string& file, const std::string& text, int milliseconds)
{
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < until) {
        // The file is opened and read anew each round; while it does not exist yet it counts as
        // empty. A PANIC line ends the wait early instead of using up the time.
        std::ifstream in(file);
        std::stringstream contents;
        contents << in.rdbuf();
        if (contents.str().find(text) != std::string::npos)
            return true;
        if (contents.str().find("PANIC") != std::string::npos)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

KannelGateway* KannelGateway::startForSuite(std::string* reason)
{
    // This path leaves reason untouched; a caller that must tell "not installed" from "did not
    // start" asks installed() itself.
    if (!installed())
        return nullptr;
    auto* gateway = new KannelGateway();
    if (gateway->start())
        return gateway;
    if (reason)
        *reason = gateway->error();
    delete gateway;
    return nullptr;
}

bool KannelGateway::start()
{
    if (!installed()) {
        m_error = "kannel (bearerbox, wapbox) is not installed";
        return false;
    }
    if (!udpPortFree(udpPort())) {
        m_error = "UDP 127.0.0.1:9200 is in use";
        return false;
    }
    // An array and not a pointer to a literal, because mkdtemp() writes the chosen name into it.
    char pattern[] = "/tmp/qvb-kannel-XXXXXX";
    if (!mkdtemp(pattern)) {
        m_error = "no temporary folder";
        return false;
    }
    m_directory = pattern;
    int adminPort = freeTcpPort();
    int boxPort = freeTcpPort();
    // Both waits below search bearerbox.log, so its log level has to let those lines through.
    std::ofstream config(m_directory + "/kannel.conf");
    config << "group = core\n"
           << "admin-port = " << adminPort << "\n"
           << "admin-interface = \"127.0.0.1\"\n"
           << "admin-password = \"" << randomPassword() << "\"\n"
           << "admin-deny-ip = \"*.*.*.*\"\n"
           << "admin-allow-ip = \"127.0.0.1\"\n"
           << "wapbox-port = " << boxPort << "\n"
           << "box-deny-ip = \"*.*.*.*\"\n"
           << "box-allow-ip = \"127.0.0.1\"\n"
           << "wdp-interface-name = \"127.0.0.1\"\n"
           << "udp-deny-ip = \"*.*.*.*\"\n"
           << "udp-allow-ip = \"127.0.0.1\"\n"
           << "log-file = \"" << m_directory << "/bearerbox.log\"\n"
           << "log-level = 0\n"
           << "\n"
           << "group = wapbox\n"
           << "bearerbox-host = \"127.0.0.1\"\n"
           << "log-file = \"" << m_directory << "/wapbox.log\"\n"
           << "log-level = 1\n";
    // Writes the buffered text out before the bearerbox reads the file.
    config.close();
    m_bearerbox = spawn(kBearerbox, m_directory + "/bearerbox.out");
    if (m_bearerbox <= 0 || !waitForLog(m_directory + "/bearerbox.log", "Adding interface", 10000)) {
        m_error = "bearerbox did not start (see " + m_directory + ")";
        stop();
        return false;
    }
    m_wapbox = spawn(kWapbox, m_directory + "/wapbox.out");
    // The bearerbox's log is searched here too: it is the side that reports the wapbox's
    // connection.
    if (m_wapbox <= 0 || !waitForLog(m_directory + "/bearerbox.log", "new wapbox", 10000)) {
        m_error = "wapbox did not join the bearerbox (see " + m_directory + ")";
        stop();
        return false;
    }
    return true;
}

void KannelGateway::stop()
{
    // The wapbox goes first, as it is connected to the bearerbox. Clearing m_directory keeps a
    // second call from removing the folder again.
    stopProcess(m_wapbox);
    stopProcess(m_bearerbox);
    if (!m_directory.empty() && m_error.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(m_directory, ignored);
        m_directory.clear();
    }
}

} // namespace wsptest
