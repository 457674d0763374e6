// A page on the test network whose scripts run through its frame's ScriptController, with a
// chrome client that records what scripts ask of it; and a simulated platform with the memory
// manager, whose script notifier is the script engine's out-of-memory flag.
#pragma once

#include "engine/bindings/ScriptController.h"
#include "memory/WMMTypes.h"
#include "tests/engine/support/PortSharedTimer.h"
#include "tests/engine/support/TestLoader.h"
#include "tests/support/PlatformFixture.h"

#include <memory>
#include <string>
#include <vector>

namespace BindingsTest {

struct RecordingChrome : EngineTest::TestPageClients {
    void runJavaScriptAlert(WebCore::Frame*, const WebCore::String& message) override { asked.push_back("alert " + message.utf8().toStdString()); }
    bool runJavaScriptConfirm(WebCore::Frame*, const WebCore::String& message) override
    {
        asked.push_back("confirm " + message.utf8().toStdString());
        return confirmAnswer;
    }
    bool runJavaScriptPrompt(WebCore::Frame*, const WebCore::String& message, const WebCore::String& initial, WebCore::String& result) override
    {
        asked.push_back("prompt " + message.utf8().toStdString() + "|" + initial.utf8().toStdString());
        result = WebCore::String::fromUTF8(promptAnswer.c_str());
        return true;
    }
    void addMessageToConsole(const WebCore::String& message, unsigned, const WebCore::String&) override { console.push_back(message.utf8().toStdString()); }
    bool isWidget() const override { return widget; }

    std::vector<std::string> asked;
    std::vector<std::string> console;
    bool confirmAnswer { false };
    std::string promptAnswer;
    bool widget { false };
};

class ScriptPage {
public:
    ScriptPage();
    ~ScriptPage();

    // Serves `html` as http://site.test/ and loads it.
    void loadHTML(const std::string& html);
    void serve(const std::string& html);
    void load();
    // Runs `source`; the value or the exception text.
    WebCore::ScriptValue run(const std::string& source);
    std::string value(const std::string& source) { return run(source).text().utf8().toStdString(); }
    WebCore::Document* document() const;
    WebCore::ScriptController* script() const;

    EngineTest::PortSharedTimer timer;
    EngineTest::TestNetwork network;
    std::vector<std::string> log;
    RecordingChrome chrome;
    EngineTest::TestFrameLoaderClient client;
    WebCore::Page* page;
    WebCore::Frame* frame;
};

// Fills the current allocator instance until it can grow no more, then gives `leftBytes` of
// it back; the out-of-memory state that entered is left again. With fragments, the free
// pieces too small for a block are filled as well, so that a collector's count finds no more
// than leftBytes. release (or the end of the object) gives the rest back.
class Ballast {
public:
    explicit Ballast(size_t leftBytes = 0, bool fragments = false);
    ~Ballast() { release(); }
    void release();

private:
    std::vector<void*> m_blocks;
};

class ScriptMemoryTest : public ::testing::Test {
protected:
    void TearDown() override;
    // A platform with `heapSize` bytes of heap and the memory manager on it.
    void start(size_t heapSize = 64u << 20);
    WMM::InstanceId startWithControl();
    krtsim::Platform& platform() { return m_session->platform(); }

    struct CountingNotifier : WMM::IWMMNotifier {
        void notifyShortage() override { ++shortages; }
        void notifyRecovered() override { ++recoveries; }
        int shortages { 0 };
        int recoveries { 0 };
    };
    CountingNotifier controlNotifier;

private:
    std::unique_ptr<qvbtest::ModuleSession> m_session;
};

} // namespace BindingsTest
