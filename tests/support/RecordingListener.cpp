/*
 * Stands in for a browser host: each callback becomes one text line and a canned reply that the
 * test chose beforehand. A callback formats its name and arguments, hands the line to record(),
 * and only then reads its reply from answers, createWindowAnswer or the policy fields. Because
 * record() runs afterCall in between, a hook can still change the reply to the very call it was
 * told about. Policy questions go through decide(), which calls the sender at once or parks it in
 * deferred for the test to settle.
 */
#include "tests/support/RecordingListener.h"

namespace qvbtest {

// Building a std::string from a null pointer is undefined, so null is spelled out and stays
// visible in the line.
static std::string text(const char* value) { return value ? value : "(null)"; }

void RecordingListener::record(const std::string& line)
{
    lines.push_back(line);
    // The line is already stored here, so the hook finds it with saw(). If the hook triggers
    // further callbacks, their lines land after this one.
    if (afterCall)
        afterCall(line);
}

intptr_t RecordingListener::answer(const std::string& slot, intptr_t fallback) const
{
    // An entry of 0 counts as an answer: answers["checkURL"] = 0 gives 0, not the fallback 1.
    // find() also keeps a mere question from adding an entry to the table.
    auto it = answers.find(slot);
    return it == answers.end() ? fallback : it->second;
}

// The match is on plain text, not on whole call names: "confirm" also returns "confirmScript hi",
// while "confirm " with a trailing space does not. An empty prefix returns every line.
std::vector<std::string> RecordingListener::linesOf(const std::string& prefix) const
{
    std::vector<std::string> found;
    for (const std::string& line : lines) {
        if (line.compare(0, prefix.size(), prefix) == 0)
            found.push_back(line);
    }
    return found;
}

// Index 0 is a hit, hence the comparison with >= 0. The whole line must match, arguments included.
bool RecordingListener::saw(const std::string& line) const { return indexOf(line) >= 0; }

int RecordingListener::indexOf(const std::string& line) const
{
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] == line)
            return static_cast<int>(i);
    }
    return -1;
}

// The sender and the last argument are left out of the line, and the sender is never called from
// here.
int32_t RecordingListener::confirm(int32_t type, const char* title, const char* body, WebControl::IContentsSender*, intptr_t)
{
    record("confirm " + std::to_string(type) + " " + text(title) + " " + text(body));
    return static_cast<int32_t>(answer("confirm"));
}

void RecordingListener::showInfo(const char* title, const char* body, intptr_t) { record("showInfo " + text(title) + " " + text(body)); }

int32_t RecordingListener::checkURL(const char* url, intptr_t)
{
    record("checkURL " + text(url));
    return static_cast<int32_t>(answer("checkURL", 1));
}

void RecordingListener::notify(int32_t code, int32_t value, intptr_t) { record("notify " + std::to_string(code) + " " + std::to_string(value)); }

void RecordingListener::reportError(int32_t code, const char* body, intptr_t) { record("reportError " + std::to_string(code) + " " + text(body)); }

// The four numbers are dropped, so the line to look for is the bare "canShow".
int32_t RecordingListener::canShow(int32_t, int32_t, int32_t, int32_t)
{
    record("canShow");
    return static_cast<int32_t>(answer("canShow", 1));
}

intptr_t RecordingListener::forwardChromeRequest(intptr_t a, intptr_t b)
{
    record("forwardChromeRequest " + std::to_string(a) + " " + std::to_string(b));
    return answer("forwardChromeRequest");
}

int32_t RecordingListener::savePageFailed(intptr_t a, intptr_t b)
{
    record("savePageFailed " + std::to_string(a) + " " + std::to_string(b));
    return static_cast<int32_t>(answer("savePageFailed"));
}

int32_t RecordingListener::setPreferenceForKey(const char* key, const char* value)
{
    record("setPreferenceForKey " + text(key) + " " + text(value));
    return static_cast<int32_t>(answer("setPreferenceForKey"));
}

int32_t RecordingListener::preferenceForKey(const char* key, intptr_t* out)
{
    // Two slots serve one call: with "preferenceForKey.value" set to 7 and "preferenceForKey" set
    // to 1, *out becomes 7 and the call returns 1. *out is written even when the returned answer
    // is 0.
    record("preferenceForKey " + text(key));
    *out = answer("preferenceForKey.value");
    return static_cast<int32_t>(answer("preferenceForKey"));
}

int32_t RecordingListener::maximizeWindow(const char* body)
{
    record("maximizeWindow " + text(body));
    return static_cast<int32_t>(answer("maximizeWindow"));
}

int32_t RecordingListener::resizeWindow(int32_t width, int32_t height)
{
    record("resizeWindow " + std::to_string(width) + " " + std::to_string(height));
    return static_cast<int32_t>(answer("resizeWindow"));
}

int32_t RecordingListener::isNetworkAvailable()
{
    record("isNetworkAvailable");
    return static_cast<int32_t>(answer("isNetworkAvailable"));
}

int32_t RecordingListener::readSNSKey(intptr_t* out)
{
    record("readSNSKey");
    *out = answer("readSNSKey.value");
    return static_cast<int32_t>(answer("readSNSKey"));
}

int32_t RecordingListener::getWidgetInfo(intptr_t* out)
{
    record("getWidgetInfo");
    *out = answer("getWidgetInfo.value");
    return static_cast<int32_t>(answer("getWidgetInfo"));
}

WebControl::IControl* RecordingListener::createWindow()
{
    record("createWindow");
    // Calling an empty std::function throws, so a test that set no factory gets null instead.
    return createWindowAnswer ? createWindowAnswer() : nullptr;
}

void RecordingListener::closeWindow() { record("closeWindow"); }

intptr_t RecordingListener::showWindow(intptr_t a, intptr_t b)
{
    record("showWindow " + std::to_string(a) + " " + std::to_string(b));
    return answer("showWindow");
}

void RecordingListener::requestStarted(const char* method, const char* url, uint32_t identifier)
{
    record("requestStarted " + text(method) + " " + text(url) + " " + std::to_string(identifier));
}

void RecordingListener::requestFinished(uint32_t identifier) { record("requestFinished " + std::to_string(identifier)); }

void RecordingListener::openURL(const char* url) { record("openURL " + text(url)); }

void RecordingListener::reportURL(const char* url) { record("reportURL " + text(url)); }

int32_t RecordingListener::cookiesEnabled()
{
    record("cookiesEnabled");
    return static_cast<int32_t>(answer("cookiesEnabled"));
}

int32_t RecordingListener::openTextEditor(intptr_t a, intptr_t b)
{
    record("openTextEditor " + std::to_string(a) + " " + std::to_string(b));
    return static_cast<int32_t>(answer("openTextEditor"));
}

void RecordingListener::alert(const char* message) { record("alert " + text(message)); }

int32_t RecordingListener::confirmScript(const char* message)
{
    record("confirmScript " + text(message));
    return static_cast<int32_t>(answer("confirmScript"));
}

int32_t RecordingListener::prompt(const char* message, const char* defaultValue)
{
    record("prompt " + text(message) + " " + text(defaultValue));
    return static_cast<int32_t>(answer("prompt"));
}

void RecordingListener::wmlsAlert(const char* message) { record("wmlsAlert " + text(message)); }

int32_t RecordingListener::wmlsConfirm(intptr_t, intptr_t, intptr_t)
{
    // None of the three arguments is recorded, so two calls leave identical lines.
    record("wmlsConfirm");
    return static_cast<int32_t>(answer("wmlsConfirm"));
}

int32_t RecordingListener::wmlsPrompt(intptr_t, intptr_t)
{
    record("wmlsPrompt");
    return static_cast<int32_t>(answer("wmlsPrompt"));
}

void RecordingListener::showMessage(const char* body) { record("showMessage " + text(body)); }

void RecordingListener::reportString(const char* body) { record("reportString " + text(body)); }

int32_t RecordingListener::subscribeFeed(intptr_t, intptr_t)
{
    record("subscribeFeed");
    return static_cast<int32_t>(answer("subscribeFeed"));
}

// Use, Ignore and Download settle the question before the callback returns. Defer makes no call on
// the sender, so the question stays open until the test takes it from deferred.
void RecordingListener::decide(PolicyAnswer policy, WebControl::IDecisionSender* sender)
{
    switch (policy) {
    case Use:
        sender->use();
        return;
    case Ignore:
        sender->ignore();
        return;
    case Download:
        sender->download();
        return;
    case Defer:
        // Only the pointer is kept, without ownership; entries are not removed here once the test
        // has answered them.
        deferred.push_back(sender);
        return;
    }
}

void RecordingListener::decideMimePolicy(const char* mimeType, const char* headers, int32_t headersLength, WebControl::IDecisionSender* sender, int32_t downloadHint)
{
    // Copied by length, so the text needs no terminator. It is stored before record(), which lets
    // an afterCall hook read the headers of the current question.
    lastHeaders.assign(headers, headersLength);
    record("decideMimePolicy " + text(mimeType) + " " + std::to_string(downloadHint));
    decide(mimeAnswer, sender);
}

void RecordingListener::decideNavigationPolicy(const char* url, uint8_t navigationType, WebControl::IDecisionSender* sender)
{
    // std::to_string promotes the byte to int, so type 5 is written as "5" and not as a control
    // character.
    record("decideNavigationPolicy " + text(url) + " " + std::to_string(navigationType));
    decide(navigationAnswer, sender);
}

} // namespace qvbtest
