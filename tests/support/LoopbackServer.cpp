/*
 * Runs a Python test server as a child process and talks to it through two channels: a pipe on
 * which the child announces its port, and a log file in a temporary directory from which its
 * requests are read back. start() makes the directory, the certificate if TLS is wanted, and then
 * the process; stop() ends the process and removes the directory, and the destructor calls it too.
 * The port is valid only after start() has returned true, and the log must be read before stop().
 * A shared instance serves tests that need no options of their own.
 */
#include "tests/support/LoopbackServer.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <strings.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qvbtest {

// The sentence is 56 bytes with its line end, so a size of 100 builds two of them (112) and cuts
// the text to 100. Size 0 gives an empty string.
std::string serverPattern(size_t size)
{
    const std::string line = "The quick brown fox jumps over the lazy dog 0123456789.\n";
    std::string text;
    while (text.size() < size)
        text += line;
    return text.substr(0, size);
}

namespace {

    // The environment variable wins over the path compiled in, and the working directory is the
    // last resort.
    std::string sourceDir()
    {
        if (const char* dir = getenv("QVB_SOURCE_DIR"))
            return dir;
#ifdef QVB_SOURCE_DIR
        return QVB_SOURCE_DIR;
#else
        return ".";
#endif
    }

    std::string unhex(const std::string& text)
    {
        std::string out;
        out.reserve(text.size() / 2);
        // Takes two digits at a time, so "4869" becomes "Hi". A single digit left at the end is
        // ignored.
        for (size_t i = 0; i + 1 < text.size(); i += 2)
            out.push_back(static_cast<char>(std::stoi(text.substr(i, 2), nullptr, 16)));
        return out;
    }

    // The argument vector for execvp, made before fork: the child of a threaded process may
    // only call async-signal-safe functions.
    std::vector<char*> execArgs(const std::vector<std::string>& argv)
    {
        // The pointers borrow the strings of argv, which must stay alive and unchanged until
        // execvp has run. The closing null is how execvp finds the end.
        std::vector<char*> args;
        for (const std::string& arg : argv)
            args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        return args;
    }

    bool runQuiet(const std::vector<std::string>& argv)
    {
        std::vector<char*> args = execArgs(argv);
        pid_t pid = fork();
        if (pid < 0)
            return false;
        if (pid == 0) {
            int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            execvp(args[0], args.data());
            // Reached only when execvp fails. _exit skips the exit handlers and stream buffers
            // inherited from the test program, which exit() would run and flush a second time; the
            // 127 makes the parent return false.
            _exit(127);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

} // namespace

std::vector<std::string> LoggedRequest::headerLines() const
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < headers.size()) {
        size_t end = headers.find("\r\n", start);
        if (end == std::string::npos)
            end = headers.size();
        lines.push_back(headers.substr(start, end - start));
        // Steps over the line end, so "A: 1\r\nB: 2\r\n" gives two lines and no empty third one.
        start = end + 2;
    }
    return lines;
}

std::string LoggedRequest::header(const std::string& name) const
{
    for (const std::string& line : headerLines()) {
        // The length test comes first so that the index is in range. Requiring the colon right
        // after the name keeps "Host" from matching "Hostname: x".
        if (line.size() > name.size() && line[name.size()] == ':' && strncasecmp(line.c_str(), name.c_str(), name.size()) == 0) {
            size_t value = line.find_first_not_of(' ', name.size() + 1);
            return value == std::string::npos ? std::string() : line.substr(value);
        }
    }
    return {};
}

LoopbackServer::LoopbackServer() = default;

LoopbackServer::LoopbackServer(Options options)
    : m_options(options)
{
}

LoopbackServer::~LoopbackServer() { stop(); }

bool LoopbackServer::start()
{
    if (running())
        return true;
    // An array and not a literal, because mkdtemp writes the chosen name into it.
    char pattern[] = "/tmp/qvb-server-XXXXXX";
    if (!mkdtemp(pattern)) {
        m_error = "mkdtemp failed";
        return false;
    }
    // Stored before the later steps, so that stop() can remove the directory even when one of them
    // fails.
    m_directory = pattern;
    std::vector<std::string> argv = { "python3", sourceDir() + "/tests/server/qvb_test_server.py", "--log",
        m_directory + "/requests.log" };
    if (m_options.tls) {
        std::string cert = m_directory + "/cert.pem";
        std::string key = m_directory + "/key.pem";
        // The files must exist before the server is launched with their paths. The address is also
        // given as a subjectAltName because clients connect by IP address and commonly check that
        // entry.
        if (!runQuiet({ "openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert, "-days",
                "2", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1" })) {
            m_error = "openssl could not make the certificate";
            return false;
        }
        argv.insert(argv.end(), { "--cert", cert, "--key", key });
        if (m_options.requireClientCertificate)
            argv.insert(argv.end(), { "--client-ca", cert });
    }
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        m_error = "pipe failed";
        return false;
    }
    // Built only once argv is complete, since a later insert could move the strings these pointers
    // refer to.
    std::vector<char*> args = execArgs(argv);
    m_pid = fork();
    if (m_pid < 0) {
        m_error = "fork failed";
        return false;
    }
    if (m_pid == 0) {
        // The server ends with its test, also when the test dies before it can stop it.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        dup2(pipeFds[1], 1);
        close(pipeFds[0]);
        close(pipeFds[1]);
        execvp(args[0], args.data());
        _exit(127);
    }
    // The parent must drop its copy of the write end. Otherwise a child that dies early would not
    // show up as end of file, and the loop would wait for the time-out.
    close(pipeFds[1]);
    std::string line;
    pollfd fd { pipeFds[0], POLLIN, 0 };
    while (line.find('\n') == std::string::npos) {
        // The line may arrive in pieces, so reading goes on until a newline. The 15 seconds apply
        // to each wait, not to the whole start.
        if (poll(&fd, 1, 15000) <= 0)
            break;
        char buffer[64];
        ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        line.append(buffer, n);
    }
    close(pipeFds[0]);
    // "PORT 40123\n" passes and atoi below reads 40123 from position 5. Anything else, including
    // no output at all, counts as a failed start, and what was read goes into the error text.
    if (line.compare(0, 5, "PORT ") != 0) {
        m_error = "the server did not start: " + line;
        stop();
        return false;
    }
    m_port = std::atoi(line.c_str() + 5);
    return true;
}

void LoopbackServer::stop()
{
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        int status = 0;
        // Waiting reaps the child and makes sure it has ended before its directory is removed.
        // Setting m_pid to -1 then makes running() false and a second stop() harmless.
        waitpid(m_pid, &status, 0);
        m_pid = -1;
    }
    if (!m_directory.empty()) {
        std::error_code ignored;
        // The overload with an error code reports failure without throwing, which matters because
        // the destructor comes through here.
        std::filesystem::remove_all(m_directory, ignored);
        m_directory.clear();
    }
}

std::string LoopbackServer::url(const std::string& path) const
{
    return std::string(m_options.tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(m_port) + path;
}

std::vector<LoggedRequest> LoopbackServer::requests() const
{
    std::vector<LoggedRequest> result;
    std::ifstream log(m_directory + "/requests.log");
    std::string line;
    while (std::getline(log, line)) {
        std::vector<std::string> fields;
        size_t start = 0;
        // A log line holds the method in clear, then target, headers and body in hex, so spaces
        // and line ends inside them cannot split it. Empty fields are kept: "GET 2f 413a20310d0a "
        // ends in a space and still yields four, the last being an empty body.
        for (;;) {
            size_t space = line.find(' ', start);
            fields.push_back(line.substr(start, space == std::string::npos ? std::string::npos : space - start));
            if (space == std::string::npos)
                break;
            start = space + 1;
        }
        // Lines of any other shape are skipped. A log that cannot be opened gives an empty result.
        if (fields.size() != 4)
            continue;
        result.push_back({ fields[0], unhex(fields[1]), unhex(fields[2]), unhex(fields[3]) });
    }
    return result;
}

void LoopbackServer::clearLog() const { std::ofstream(m_directory + "/requests.log", std::ios::trunc); }

LoopbackServer* sharedLoopbackServer()
{
    // The initializer runs once, so a failed start is remembered as null and not tried again.
    static LoopbackServer* s = [] {
        auto* started = new LoopbackServer();
        if (!started->start()) {
            delete started;
            return static_cast<LoopbackServer*>(nullptr);
        }
        // The exit handler stops the server but does not delete the object, so pointers handed out
        // earlier stay valid until the program ends.
        std::atexit([] { sharedLoopbackServer()->stop(); });
        return started;
    }();
    return s;
}

} // namespace qvbtest
