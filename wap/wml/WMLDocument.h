#pragma once

#include "engine/dom/Document.h"
#include "engine/wtf/Vector.h"

namespace WebCore {

class WMLBrowserContext;
class WMLDoElement;
class WMLTemplateElement;
class WmlCardElement;

// A WML deck: one document holding cards, of which only the current one is shown. It keeps the
// current card, the softkeys the current card and the template offer, and enters the first card
// once the whole deck has been parsed (text in several pieces and WBXML alike).
class WMLDocument : public Document {
public:
    static PassRefPtr<Document> create(DOMImplementation*, Frame*);
    // The document as a WML document, or null.
    static WMLDocument* from(Document*);
    ~WMLDocument() override;

    void attach() override;
    // Text shows with the deck's variables substituted.
    String displayText(const String& data) const override;
    void detach() override;

    WMLBrowserContext* browserContext() const;

    // Cards.
    const String& currentCardName() const { return m_currentCardName; }
    void setCurrentCard(const String& name);
    bool cardChanged() const { return m_cardChanged; }
    WmlCardElement* currentCard() const;
    WmlCardElement* cardNamed(const String&) const;
    WmlCardElement* firstCard() const;
    WMLTemplateElement* deckTemplate() const;
    bool templateBusy() const { return m_templateBusy; }
    void setTemplateBusy(bool busy) { m_templateBusy = busy; }
    // Sends the enter event to the current card (and the template), again for each card that
    // entering switched to; clears the cards' busy state after.
    void enterCurrentCard(bool forward);
    // A card timer expired: the current card, else the template, handle it.
    void cardTimerExpired(WmlCardElement* timerCard);
    // Goes to a task or event target: "#card" in this deck switches the card; any other URL,
    // its fragment kept, is loaded. A redirect replaces the current history entry.
    void goToTarget(const String& target, bool forward, bool asRedirect);
    void clearCardBusyState();
    // Whether its frame has gone on to another document.
    bool leftByFrame() const;

    // Detaches and attaches the deck, so the current card, softkeys and timers are made again.
    void rerenderWML();
    void setRerenderBlocked(bool blocked) { m_rerenderBlocked = blocked; }
    bool variablesChanged() const { return m_variablesChanged; }
    void setVariablesChanged(bool changed) { m_variablesChanged = changed; }

    // Access control: set while the deck's access element refused the referring page.
    void setAccessDenied(bool denied) { m_accessDenied = denied; }
    bool accessDenied() const { return m_accessDenied; }

    // Softkeys, numbered 1..count in the order they were offered.
    int softkeyCount() const override { return static_cast<int>(m_softkeys.size()); }
    WMLDoElement* softkey(int number) const;
    void registerSoftkey(WMLDoElement*);
    void unregisterSoftkey(int number);
    // Runs the task of softkey number; false when there is none or nothing acted.
    bool activateSoftkey(int number) override;
    String softkeyLabel(int number) const override;

private:
    WMLDocument(DOMImplementation*, Frame*);
    void enterFirstCard();
    void reportAccessDenied();
    void updateSoftkey(int number, const String& label);

    String m_currentCardName;
    Vector<RefPtr<WMLDoElement>> m_softkeys;
    bool m_cardChanged { false };
    bool m_cardSet { false };
    bool m_templateBusy { false };
    bool m_rerendering { false };
    bool m_rerenderBlocked { false };
    bool m_variablesChanged { false };
    bool m_accessDenied { false };
    bool m_accessDenialReported { false };
    bool m_entering { false };
};

} // namespace WebCore
