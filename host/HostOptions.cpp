/*
 * Turns the command line into a HostOptions value, or into an error text for the first argument
 * that does not fit. parseHostOptions tries each argument against the known options in turn, and
 * hands numbers to parseUnsigned and the key list to parseKeys, which splits it and gives each
 * step to parseKey. Options may come in any order around the single URL. The defaults are those of
 * HostOptions, and hostUsage repeats some of them as text, so both must change together.
 */
#include "host/HostOptions.h"
#include "qvb/WebControl.h"

#include <cerrno>
#include <cstdlib>

namespace qvbhost {

namespace {

    // Accepts a whole text that is a number from 0 to max; out is written only on success. Base 0
    // lets the prefix choose the notation: 240, 0xF0 and 0360 are the same value.
    bool parseUnsigned(const std::string& text, unsigned long max, unsigned long& out)
    {
        if (text.empty())
            return false;
        // strtoul sets errno on overflow but does not clear it on success, so an old value would
        // look like a failure.
        errno = 0;
        char* end = nullptr;
        unsigned long value = std::strtoul(text.c_str(), &end, 0);
        // strtoul stops quietly at the first foreign character, so 10px is caught by *end. It also
        // accepts a minus sign and wraps the value round, hence the separate test.
        if (errno || *end || text[0] == '-' || value > max)
            return false;
        out = value;
        return true;
    }

    // One --keys step: a key name, a digit, text:TEXT or wait:MS.
    bool parseKey(const std::string& name, HostKey& key)
    {
        static const struct {
            const char* name;
            int32_t code;
        } names[] = {
            { "up", WebControl::KEY_UP },
            { "down", WebControl::KEY_DOWN },
            { "left", WebControl::KEY_LEFT },
            { "right", WebControl::KEY_RIGHT },
            { "select", WebControl::KEY_SELECT },
            { "soft1", WebControl::KEY_SOFT1 },
            { "soft2", WebControl::KEY_SOFT2 },
            { "back", WebControl::KEY_BACK },
        };
        for (const auto& entry : names) {
            if (name == entry.name) {
                key.code = entry.code;
                return true;
            }
        }
        // A digit key's code is its character code, so "5" gives 53.
        if (name.size() == 1 && name[0] >= '0' && name[0] <= '9') {
            key.code = name[0];
            return true;
        }
        // An empty text: step fails here and in the wait test below, so it is refused; a HostKey
        // without text or code would be taken for a pause.
        if (!name.compare(0, 5, "text:") && name.size() > 5) {
            key.text = name.substr(5);
            return true;
        }
        unsigned long ms = 0;
        // The prefix test must come first: substr(5) throws for a name shorter than five
        // characters. A bare "wait:" passes an empty text on, which parseUnsigned refuses. The
        // longest pause is ten minutes.
        if (name.compare(0, 5, "wait:") || !parseUnsigned(name.substr(5), 600000, ms))
            return false;
        key.waitMs = static_cast<int>(ms);
        return true;
    }

    // The comma-separated --keys list; false when a step is empty or unknown.
    bool parseKeys(const std::string& text, std::vector<HostKey>& keys)
    {
        // For "up,wait:500" the first comma is at 2, giving "up"; start becomes 3 and the rest is
        // the last step. A trailing comma leaves an empty step, which fails. There is no escape
        // for a comma, so text: cannot contain one.
        size_t start = 0;
        for (;;) {
            size_t comma = text.find(',', start);
            HostKey key;
            // On failure keys still holds the steps read so far; parseHostOptions then drops the
            // whole options value.
            if (!parseKey(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start), key))
                return false;
            keys.push_back(key);
            if (comma == std::string::npos)
                return true;
            start = comma + 1;
        }
    }

} // namespace

const char* hostUsage()
{
    return "usage: qvb [options] [URL]\n"
           "  --module=PATH         the module to load (default: libqvbweb.so of this build)\n"
           "  --window-size=W,H     screen size in pixels (default 240,320)\n"
           "  --screenshot[=FILE]   the file the screen is written to as PNG (default screenshot.png)\n"
           "  --timeout=MS          longest wait for the page and its images (default 10000)\n"
           "  --user=NAME:PASSWORD  answers an authentication question once per realm\n"
           "  --ignore-certificate-errors  accepts certificates the platform doubts\n"
           "  --accept-dialogs      script confirms are answered OK and prompts with their default\n"
           "                        (without it they are cancelled); every dialog is printed\n"
           "  --keys=SEQ            handset keys sent after the page has finished, comma-separated:\n"
           "                        up down left right select soft1 soft2 back 0-9 wait:MS\n"
           "                        text:TEXT (typed into the open native editor)\n"
           "  --dump-render-tree    the main frame's render tree on standard output\n"
           "  --memory-stats        the control's peak and end memory at exit\n"
           "  --mode=MODE           page rendering: normal, small-screen (restyled) or\n"
           "                        small-screen-layout (restyled and laid out for the screen)\n"
           "  --automation=FILE     runs the URL list FILE (each URL followed by \",\" and a line break)\n"
           "                        unattended; results in /User/Br/QVB/AutomationResult.txt\n"
           "  --save-page=NAME      saves the page shown with its resources as /User/Br/SavedPage/NAME/NAME\n"
           "  --trace=MASK|off      trace channel mask (0: errors and key messages only)\n"
           "  --root=DIR            folder that holds the platform's files\n"
           "  --download=FOLDER     downloads what a page cannot show (attachments, archives) into FOLDER\n"
           "  --virtual-time        run the platform clock virtually\n"
           "  --help                this text\n";
}

std::optional<HostOptions> parseHostOptions(const std::vector<std::string>& args, std::string& error)
{
    HostOptions options;
    for (const std::string& arg : args) {
        // The text after "name=" when arg is that option.
        auto value = [&](const char* name) -> std::optional<std::string> {
            // The equals sign is part of the prefix, so --mode cannot match --module=PATH, and a
            // bare --timeout ends up as an unknown option. "--root=" yields an empty string, which
            // still counts as a match; options that need a value test for emptiness themselves.
            std::string prefix = std::string(name) + "=";
            if (arg.compare(0, prefix.size(), prefix) != 0)
                return std::nullopt;
            return arg.substr(prefix.size());
        };
        if (arg == "--help" || arg == "-h") {
            // Parsing goes on, so a bad argument elsewhere still wins over the help text.
            options.help = true;
        } else if (auto v = value("--module")) {
            options.modulePath = *v;
        } else if (auto v = value("--window-size")) {
            auto comma = v->find(',');
            unsigned long w = 0, h = 0;
            // The missing comma is tested before v->substr uses it. For 240,320 the parts are 240
            // and 320; in 240,320,1 the second part is "320,1", which parseUnsigned refuses.
            if (comma == std::string::npos || !parseUnsigned(v->substr(0, comma), 8192, w)
                || !parseUnsigned(v->substr(comma + 1), 8192, h) || !w || !h) {
                error = "--window-size needs W,H (1 to 8192)";
                return std::nullopt;
            }
            options.width = static_cast<int>(w);
            options.height = static_cast<int>(h);
        } else if (auto v = value("--screenshot")) {
            if (v->empty()) {
                error = "--screenshot needs a file name";
                return std::nullopt;
            }
            options.screenshot = *v;
        } else if (arg == "--screenshot") {
            options.screenshot = "screenshot.png";
        } else if (auto v = value("--timeout")) {
            unsigned long ms = 0;
            // Zero passes parseUnsigned and is refused separately.
            if (!parseUnsigned(*v, 3600000, ms) || !ms) {
                error = "--timeout needs milliseconds (1 to 3600000)";
                return std::nullopt;
            }
            options.timeout = static_cast<int>(ms);
        } else if (auto v = value("--user")) {
            // An empty value has no colon, so front() is not reached on an empty string. The name
            // must not be empty, but the password may be: "ann:" is accepted.
            if (v->find(':') == std::string::npos || v->front() == ':') {
                error = "--user needs NAME:PASSWORD";
                return std::nullopt;
            }
            options.user = *v;
        } else if (arg == "--ignore-certificate-errors") {
            options.ignoreCertificateErrors = true;
        } else if (arg == "--accept-dialogs") {
            options.acceptDialogs = true;
        } else if (arg == "--dump-render-tree") {
            options.dumpRenderTree = true;
        } else if (auto v = value("--keys")) {
            // A repeated --keys replaces the earlier list instead of adding to it.
            options.keys.clear();
            if (!parseKeys(*v, options.keys)) {
                error = "--keys needs a comma-separated list of up, down, left, right, select, soft1, soft2, back, 0-9, text:TEXT, wait:MS";
                return std::nullopt;
            }
        } else if (auto v = value("--mode")) {
            if (*v != "normal" && *v != "small-screen" && *v != "small-screen-layout") {
                error = "--mode needs normal, small-screen or small-screen-layout";
                return std::nullopt;
            }
            options.mode = *v;
        } else if (arg == "--memory-stats") {
            options.memoryStats = true;
        } else if (auto v = value("--automation")) {
            options.automation = *v;
        } else if (auto v = value("--save-page")) {
            // One folder name: the module refuses anything else, the host says so early.
            if (v->empty() || v->find('/') != std::string::npos || v->find("..") != std::string::npos) {
                error = "--save-page needs a folder name (no \"/\", no \"..\")";
                return std::nullopt;
            }
            options.savePage = *v;
        } else if (auto v = value("--trace")) {
            unsigned long mask = 0;
            // Tested before the number, since parseUnsigned would refuse the word.
            if (*v == "off") {
                options.traceOff = true;
            } else if (parseUnsigned(*v, 0xFFFFFFFFul, mask)) {
                // The limit is the largest 32-bit value, so the cast loses nothing.
                options.traceMask = static_cast<uint32_t>(mask);
            } else {
                error = "--trace needs a channel mask or off";
                return std::nullopt;
            }
        } else if (auto v = value("--root")) {
            options.root = *v;
        } else if (auto v = value("--download")) {
            if (v->empty()) {
                error = "--download needs a folder";
                return std::nullopt;
            }
            options.downloadFolder = *v;
        } else if (arg == "--virtual-time") {
            options.virtualTime = true;
        } else if (!arg.empty() && arg[0] == '-') {
            // Reached only after the known options have been tried, so this branch has to stay
            // below them.
            error = "unknown option " + arg;
            return std::nullopt;
        } else if (options.url.empty()) {
            options.url = arg;
        } else {
            error = "only one URL may be given";
            return std::nullopt;
        }
    }
    return options;
}

} // namespace qvbhost
