/*
 * Runs the timeout of the current card. Attaching reads the timeout and starts the timer, a task
 * event stops it and saves what is left, and a refresh event starts it again from m_timeout.
 * Expiry is reported to the document, which gets the parent card. m_started and m_fired stop a
 * repeated attach from starting it anew until detach resets both.
 */
#include "wap/wml/WMLTimerElement.h"

#include "engine/page/Frame.h"
#include "wap/wml/WMLBrowserContext.h"
#include "wap/wml/WMLDocument.h"
#include "wap/wml/WmlCardElement.h"

#include <algorithm>

namespace WebCore {

WMLTimerElement::WMLTimerElement(const QualifiedName& name, Document* document)
    : WMLElement(name, document)
    , m_timer(this, &WMLTimerElement::fired)
{
}

WMLTimerElement::~WMLTimerElement() { m_timer.stop(); }

WmlCardElement* WMLTimerElement::parentCard() const
{
    for (Node* node = parentNode(); node; node = node->parentNode()) {
        if (node->isElementNode() && static_cast<Element*>(node)->localName() == "card")
            return static_cast<WmlCardElement*>(node);
    }
    return nullptr;
}

// Reads name and value in whichever order they were written: a named timer keeps its timeout in
// the variable, which the value only initialises.
double WMLTimerElement::readTimeout()
{
    String value = getAttribute(String("value")).string().stripWhiteSpace();
    String name = getAttribute(String("name"));
    WMLBrowserContext* context = document()->frame() ? document()->frame()->wmlBrowserContext() : nullptr;
    if (!name.isEmpty() && context) {
        // An existing variable wins: with value "50" and a variable holding "20", the timeout is
        // 20. The second check keeps the attribute's value if the variable still does not exist.
        if (!context->hasVariable(name))
            context->addVariable(name, value, WMLBrowserContext::NoEscape);
        if (context->hasVariable(name))
            value = context->variable(name).stripWhiteSpace();
    }
    bool ok = false;
    double timeout = value.toDouble(&ok);
    // Text that is not a number counts as 0, which attach treats as no timer.
    return ok ? timeout : 0;
}

void WMLTimerElement::attach()
{
    WMLElement::attach();
    if (m_started || m_fired)
        return;
    WmlCardElement* card = parentCard();
    if (!card || !card->isCurrentCard())
        return;
    // Read only once the card is known to be current, so timers of other cards do not create their
    // variables.
    m_timeout = readTimeout();
    if (m_timeout <= 0)
        return;
    start();
    m_started = true;
}

void WMLTimerElement::detach()
{
    stop();
    m_started = false;
    m_fired = false;
    WMLElement::detach();
}

void WMLTimerElement::start()
{
    // A refresh during a running countdown must not restart it.
    if (m_timer.isActive())
        return;
    // Tenths become seconds, with one second as the minimum: 50 runs for 5 s, and 5 runs for 1 s
    // instead of 0.5 s.
    m_timer.startOneShot(std::max(m_timeout / 10, 1.0));
}

void WMLTimerElement::stop()
{
    if (m_timer.isActive())
        m_timer.stop();
}

bool WMLTimerElement::handleWMLEvent(int kind, bool, bool*)
{
    // Must be read before stop(), while the timer still has a fire time. With 2.37 s left
    // m_timeout becomes 23.7, and the variable gets the rounded "24".
    if (kind == WMLTaskEvent && m_timer.isActive()) {
        // The card is left: keep the remaining time so that the timer resumes from there.
        m_timeout = m_timer.nextFireInterval() * 10;
        stop();
        String name = getAttribute(String("name"));
        WMLBrowserContext* context = document()->frame() ? document()->frame()->wmlBrowserContext() : nullptr;
        if (!name.isEmpty() && context)
            context->setVariable(name, String::number(static_cast<int>(m_timeout + 0.5)));
    } else if (kind == WMLRefreshEvent && m_timeout > 0)
        start();
    return false;
}

void WMLTimerElement::fired(Timer<WMLTimerElement>*)
{
    // The document may navigate on expiry and drop this element, so it is kept alive meanwhile.
    RefPtr<Node> protect(this);
    m_fired = true;
    WMLDocument* document = wmlDocument();
    if (!document || document->leftByFrame())
        return;
    document->cardTimerExpired(parentCard());
}

} // namespace WebCore
