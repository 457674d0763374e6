// A host's listeners for control tests: every call is recorded as one line ("notify 2 50"),
// and the answers come from a table the test fills (answers["confirmScript"] = 1).
//
//   qvbtest::RecordingListener host;
//   control->setControlListener(&host);
//   control->setPolicyListener(&host);
//   host.navigationAnswer = qvbtest::RecordingListener::Defer;   // keep the sender
//   host.linesOf("notify");
#pragma once

#include "qvb/WebControlListener.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace qvbtest {

class RecordingListener : public WebControl::IControlListener, public WebControl::IPolicyListener {
public:
    enum PolicyAnswer { Use,
        Ignore,
        Download,
        Defer };

    std::vector<std::string> lines;
    // Answers by slot name; a slot without an entry answers 0 (checkURL and canShow: 1).
    std::map<std::string, intptr_t> answers;
    PolicyAnswer mimeAnswer { Use };
    PolicyAnswer navigationAnswer { Use };
    // Senders of deferred questions, oldest first.
    std::vector<WebControl::IDecisionSender*> deferred;
    // What createWindow answers.
    std::function<WebControl::IControl*()> createWindowAnswer;
    // Runs after each call is recorded, with the line (for listeners that act back).
    std::function<void(const std::string&)> afterCall;

    std::vector<std::string> linesOf(const std::string& prefix) const;
    bool saw(const std::string& line) const;
    // Index of the first line equal to line, -1 when none.
    int indexOf(const std::string& line) const;

    int32_t confirm(int32_t type, const char* title, const char* text, WebControl::IContentsSender*, intptr_t extra) override;
    void showInfo(const char* title, const char* text, intptr_t) override;
    int32_t checkURL(const char* url, intptr_t) override;
    void notify(int32_t code, int32_t value, intptr_t) override;
    void reportError(int32_t code, const char* text, intptr_t) override;
    int32_t canShow(int32_t x, int32_t y, int32_t width, int32_t height) override;
    intptr_t forwardChromeRequest(intptr_t a, intptr_t b) override;
    int32_t savePageFailed(intptr_t a, intptr_t b) override;
    int32_t setPreferenceForKey(const char* key, const char* value) override;
    int32_t preferenceForKey(const char* key, intptr_t* out) override;
    int32_t maximizeWindow(const char* text) override;
    int32_t resizeWindow(int32_t width, int32_t height) override;
    int32_t isNetworkAvailable() override;
    int32_t readSNSKey(intptr_t* out) override;
    int32_t getWidgetInfo(intptr_t* out) override;
    WebControl::IControl* createWindow() override;
    void closeWindow() override;
    intptr_t showWindow(intptr_t a, intptr_t b) override;
    void requestStarted(const char* text, const char* url, uint32_t identifier) override;
    void requestFinished(uint32_t identifier) override;
    void openURL(const char* url) override;
    void reportURL(const char* url) override;
    int32_t cookiesEnabled() override;
    int32_t openTextEditor(intptr_t a, intptr_t b) override;
    void alert(const char* message) override;
    int32_t confirmScript(const char* message) override;
    int32_t prompt(const char* message, const char* defaultValue) override;
    void wmlsAlert(const char* message) override;
    int32_t wmlsConfirm(intptr_t a, intptr_t b, intptr_t c) override;
    int32_t wmlsPrompt(intptr_t a, intptr_t b) override;
    void showMessage(const char* text) override;
    void reportString(const char* text) override;
    int32_t subscribeFeed(intptr_t a, intptr_t b) override;

    void decideMimePolicy(const char* mimeType, const char* headers, int32_t headersLength, WebControl::IDecisionSender*, int32_t downloadHint) override;
    void decideNavigationPolicy(const char* url, uint8_t navigationType, WebControl::IDecisionSender*) override;

    // The last header text a MIME question carried.
    std::string lastHeaders;

private:
    void record(const std::string& line);
    intptr_t answer(const std::string& slot, intptr_t fallback = 0) const;
    void decide(PolicyAnswer, WebControl::IDecisionSender*);
};

} // namespace qvbtest
