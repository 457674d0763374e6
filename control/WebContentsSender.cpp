/*
 * Carries the host's answer to a question back to the network code that asked it. create puts a
 * sender in the shared table, a setter gives it a continuation, and the answer methods run that
 * continuation once takeAnswer has let the first answer through. detachAll ends the senders of a
 * control that goes, refusing the cookie and certificate questions that are still open.
 */
#include "control/WebContentsSender.h"

#include "platform/QVBalDebug.h"

#include <algorithm>
#include <new>

namespace WebControl {

std::vector<WebContentsSender*>& WebContentsSender::table()
{
    // Allocated and not deleted, so the table is still there for a detachAll that runs while
    // static objects are being destroyed.
    static std::vector<WebContentsSender*>* s_table = new std::vector<WebContentsSender*>;
    return *s_table;
}

WebContentsSender::WebContentsSender(void* owner, int32_t context, int32_t request, intptr_t value)
    : m_owner(owner)
    , m_context(context)
    , m_request(request)
    , m_value(value)
{
}

WebContentsSender* WebContentsSender::create(void* owner, int32_t context, int32_t request, intptr_t value)
{
    // Not from the control's allocator instance, which goes with the control: the sender must
    // outlive it.
    WebContentsSender* sender = new (std::nothrow) WebContentsSender(owner, context, request, value);
    if (sender)
        table().push_back(sender);
    return sender;
}

void WebContentsSender::detachAll(void* owner)
{
    for (WebContentsSender* sender : table()) {
        if (sender->m_owner != owner)
            continue;
        if (!sender->m_answered && sender->m_cookieDecision)
            sender->m_cookieDecision(sender->m_context, sender->m_request, 0, sender->m_cookie);
        // An open certificate question holds the request manager's queue: it is refused.
        if (!sender->m_answered && sender->m_certificate)
            sender->m_certificate(sender->m_request, 0);
        // With no owner and the answer marked as given, takeAnswer turns down whatever the host
        // still sends.
        sender->m_owner = nullptr;
        sender->m_answered = true;
    }
}

size_t WebContentsSender::liveCount()
{
    return static_cast<size_t>(std::count_if(table().begin(), table().end(), [](WebContentsSender* sender) { return !sender->m_answered; }));
}

bool WebContentsSender::takeAnswer()
{
    if (m_answered || !m_owner)
        return false;
    m_answered = true;
    return true;
}

int32_t WebContentsSender::auth(int32_t decision, const char* userId, const char* password)
{
    // The decision only: credentials never go into a trace.
    QVBalDebug(136, "WebContentsSender::auth Decision[%d] \n", (int)decision);
    if (!takeAnswer() || !m_auth)
        return 1;
    // A decision other than 0 sends no credentials on, whatever the host passed.
    m_auth(m_context, m_request, decision, decision ? nullptr : userId, decision ? nullptr : password);
    return 1;
}

int32_t WebContentsSender::redirect(int32_t accept)
{
    // The continuation is tested first, so a redirect answer to another kind of question does not
    // use up the sender.
    if (!m_redirect || !takeAnswer())
        return 0;
    QVBalDebug(136, "WebContentsSender::redirect Accept[%d] \n", (int)accept);
    int32_t follow = accept ? 1 : 0;
    m_redirect(m_context, m_request, m_appData, follow);
    return follow;
}

int32_t WebContentsSender::cookie(int32_t accept, const char*)
{
    QVBalDebug(136, "WebContentsSender::cookie Accept[%d] \n", (int)accept);
    // Accepting takes exactly 1; another value, such as 2, is passed on as a refusal.
    if (takeAnswer() && m_cookieDecision)
        m_cookieDecision(m_context, m_request, accept == 1 ? 1 : 0, m_cookie);
    return 1;
}

int32_t WebContentsSender::confirm(int32_t type, int32_t accept)
{
    if (type == CONFIRM_CERTIFICATE) {
        QVBalDebug(136, "WebContentsSender::confirm CONFIRM_CERTIFICATE \n");
        if (takeAnswer() && m_certificate)
            m_certificate(m_request, accept ? 1 : 0);
        return 1;
    }
    if (type == CONFIRM_PDP_OTHERUSE) {
        QVBalDebug(136, "WebContentsSender::confirm CONFIRM_PDP_OTHERUSE \n");
        if (takeAnswer() && m_dataConnection)
            m_dataConnection(m_context, accept ? 1 : 0);
        return 1;
    }
    QVBalDebug(184, "WebContentsSender::Confirm Unknown Type(%d) \n", (int)type);
    // A notice has no continuation, so an answer to it just marks the sender as done and liveCount
    // stops counting it.
    takeAnswer();
    return 1;
}

} // namespace WebControl
