// Command-line options of the host qvb, in the style of headless browsers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qvbhost {

// One step of --keys: a handset key to press, text to type into the open editor, or (code 0
// and no text) a pause of waitMs.
struct HostKey {
    int32_t code = 0;
    int waitMs = 0;
    std::string text;
};

struct HostOptions {
    std::string modulePath; // --module=PATH (default: the build's libqvbweb.so)
    int width = 240; // --window-size=W,H
    int height = 320;
    std::string screenshot = "screenshot.png"; // --screenshot[=FILE]
    int timeout = 10000; // --timeout=MS
    bool dumpRenderTree = false; // --dump-render-tree
    bool memoryStats = false; // --memory-stats
    std::string mode = "normal"; // --mode=normal|small-screen|small-screen-layout
    std::string automation; // --automation=FILE (a URL list run unattended)
    std::string savePage; // --save-page=NAME (under /User/Br/SavedPage/)
    std::vector<HostKey> keys; // --keys=SEQ
    std::string user; // --user=NAME:PASSWORD
    bool ignoreCertificateErrors = false; // --ignore-certificate-errors
    bool acceptDialogs = false; // --accept-dialogs (script confirms answer OK, prompts their default)
    uint32_t traceMask = 0; // --trace=MASK (channel mask; 0 prints only channel 184)
    bool traceOff = false; // --trace=off
    std::string root; // --root=DIR (sandbox of the platform's files)
    std::string downloadFolder; // --download=FOLDER (responses a page cannot show go there)
    bool virtualTime = false; // --virtual-time
    bool help = false;
    std::string url; // the first argument that is not an option
};

// Parses argv; on a bad option returns nothing and sets error.
std::optional<HostOptions> parseHostOptions(const std::vector<std::string>& args, std::string& error);
const char* hostUsage();

} // namespace qvbhost
