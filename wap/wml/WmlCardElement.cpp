/*
 * Answers events for the deck's current card. Timer and entry events choose at most one target,
 * navigate to it and then go on to the children, while task and refresh events are just passed
 * down. Afterwards m_busy stays set, so the card ignores further events until clearBusyState is
 * called.
 */
#include "wap/wml/WmlCardElement.h"

#include "engine/history/BackForwardList.h"
#include "engine/page/Page.h"
#include "wap/wml/WMLDoElement.h"
#include "wap/wml/WMLDocument.h"

namespace WebCore {

bool WmlCardElement::isCurrentCard() const
{
    WMLDocument* document = wmlDocument();
    // Without the null test, a card that has no id would match a document that has no current card
    // name.
    return document && !document->currentCardName().isNull() && getAttribute(String("id")) == document->currentCardName();
}

void WmlCardElement::attach()
{
    WMLDocument* document = wmlDocument();
    // Other cards in the deck must not offer their softkeys or replace the title.
    if (document && isCurrentCard()) {
        WMLDoElement::registerSoftkeysBelow(document, this);
        document->setTitle(title());
    }
    WMLElement::attach();
}

void WmlCardElement::clearBusyState()
{
    m_busy = false;
    m_enteredForward = false;
    m_enteredBackward = false;
}

bool WmlCardElement::handleWMLEvent(int kind, bool flag, bool* handled)
{
    WMLDocument* document = wmlDocument();
    if (m_busy || !document || !isCurrentCard())
        return false;
    if (kind == WMLTaskEvent || kind == WMLRefreshEvent) {
        dispatchWMLEventToChildren(this, kind, flag, handled);
        return false;
    }
    RefPtr<Node> protect(this);
    m_busy = true;
    String onTimer = substitutedAttribute("ontimer");
    String onForward = substitutedAttribute("onenterforward");
    String onBackward = substitutedAttribute("onenterbackward");
    bool acts = false;
    String target;
    bool asRedirect = true;
    if (kind == WMLTimerEvent && !onTimer.isEmpty()) {
        acts = true;
        target = onTimer;
        asRedirect = false;
    } else if (kind == WMLTimerEvent || kind == WMLEnterCardEvent) {
        // This also serves a timer event without ontimer. The entered marks let each direction act
        // once until they are cleared.
        if (flag && !m_enteredForward && !onForward.isEmpty()) {
            acts = true;
            target = onForward;
        } else if (!flag && !m_enteredBackward && !onBackward.isEmpty()) {
            acts = true;
            target = onBackward;
            // Steps the history back before the onenterbackward target is loaded.
            if (document->page() && document->page()->backForwardList())
                document->page()->backForwardList()->goBack();
        }
    }
    if (acts) {
        *handled = true;
        // Marked before navigating, so the mark already holds if goToTarget leads back to this
        // card.
        if (flag)
            m_enteredForward = true;
        else
            m_enteredBackward = true;
        document->goToTarget(target, true, asRedirect);
    }
    dispatchWMLEventToChildren(this, kind, flag, handled);
    return acts;
}

} // namespace WebCore
