/*
 * Runs a deck as one document in which a single card is current. Attaching after the parse picks
 * the first card, and entering a card sends it the enter event, which may switch to another card
 * through goToTarget(). A move within the deck changes m_currentCardName and the URL, then enters
 * the card and re-renders; other targets go to the frame's loader. m_entering marks a running
 * enter or timer dispatch: a nested move then just records its card, and the dispatcher enters it.
 * Softkeys are dropped on detach, so each re-render starts with none.
 */
#include "wap/wml/WMLDocument.h"

#include "control/WebCoreSupport/WebFrameLoaderClient.h"
#include "engine/history/BackForwardList.h"
#include "engine/history/HistoryItem.h"
#include "engine/loader/FrameLoader.h"
#include "engine/loader/FrameLoaderClient.h"
#include "engine/page/Chrome.h"
#include "engine/page/ChromeClient.h"
#include "engine/page/Frame.h"
#include "engine/page/Page.h"
#include "wap/wml/WMLBrowserContext.h"
#include "wap/wml/WMLDoElement.h"
#include "wap/wml/WMLElementFactory.h"
#include "wap/wml/WMLScriptInterface.h"
#include "wap/wml/WMLTemplateElement.h"
#include "wap/wml/WmlCardElement.h"

namespace WebCore {

// Entering a card may switch to another card; a deck whose cards keep switching stops here.
static const int maximumCardSwitches = 32;

PassRefPtr<Document> WMLDocument::create(DOMImplementation* implementation, Frame* frame)
{
    WMLElementFactory::init();
    return adoptRef(new WMLDocument(implementation, frame));
}

WMLDocument::WMLDocument(DOMImplementation* implementation, Frame* frame)
    : Document(implementation, frame, WMLKind)
    , m_loadTimer(this, &WMLDocument::loadTimerFired)
{
    if (frame)
        WMLBrowserContext::ensure(frame);
}

WMLDocument::~WMLDocument() = default;

WMLDocument* WMLDocument::from(Document* document)
{
    // The kind is tested first, so null and ordinary documents leave before the dynamic_cast.
    if (!document || !document->isWMLDocument())
        return nullptr;
    return dynamic_cast<WMLDocument*>(document);
}

WMLBrowserContext* WMLDocument::browserContext() const { return frame() ? frame()->wmlBrowserContext() : nullptr; }

void WMLDocument::attach()
{
    // Cards are entered once the whole deck is there: the parser attaches the document when
    // parsing ends.
    if (!m_cardSet && !parsing()) {
        if (m_accessDenied) {
            reportAccessDenied();
            return;
        }
        // Runs before Document::attach(), so renderers are built for the card that entry settled
        // on. It also sets m_cardSet, even for a deck without cards, which keeps the later attach
        // of a re-render from entering the first card again.
        enterFirstCard();
    }
    // Also reached while the parser is still running, when the block above is skipped: a refused
    // deck gets no renderers then either.
    if (m_accessDenied)
        return;
    Document::attach();
}

String WMLDocument::displayText(const String& data) const { return substituteVariables(frame(), data, WMLBrowserContext::NoEscape); }

void WMLDocument::detach()
{
    // Keys go from the highest number down, so no remaining key changes its number. With three
    // keys the client is told to clear 3, 2 and 1; starting at the front would clear number 1
    // three times and leave 2 and 3 labelled.
    while (!m_softkeys.empty())
        unregisterSoftkey(softkeyCount());
    Document::detach();
}

void WMLDocument::reportAccessDenied()
{
    // A refused deck leaves m_cardSet false, so a second attach comes here again; the flag keeps
    // it from going back two pages.
    if (m_accessDenialReported)
        return;
    m_accessDenialReported = true;
    if (WMLBrowserContext* context = browserContext()) {
        // The flag belongs to the frame's context, not to this deck, so it is set back to allowed
        // before the step back.
        context->setAccessAllowed(true);
        if (context->client())
            context->client()->showLoadMessage("Access denied");
        else if (frame())
            frame()->loader()->client()->showLoadMessage("Access denied");
    }
    if (page())
        page()->goBack();
}

// Just records the card; entering and re-rendering are up to the caller. m_cardChanged is set even
// when the name stays the same, so a card whose enter event targets itself counts as a switch and
// is entered again.
void WMLDocument::setCurrentCard(const String& name)
{
    m_currentCardName = name;
    m_cardChanged = true;
    m_cardSet = true;
}

static bool isCard(Node* node) { return node->isElementNode() && static_cast<Element*>(node)->localName() == "card"; }

WmlCardElement* WMLDocument::cardNamed(const String& name) const
{
    // The walk is in document order, so of several cards with the same id the first one wins.
    for (Node* node = firstChild(); node; node = node->traverseNextNode()) {
        if (isCard(node) && static_cast<Element*>(node)->getAttribute(String("id")) == name)
            return static_cast<WmlCardElement*>(node);
    }
    return nullptr;
}

WmlCardElement* WMLDocument::currentCard() const { return m_currentCardName.isNull() ? nullptr : cardNamed(m_currentCardName); }

WmlCardElement* WMLDocument::firstCard() const
{
    for (Node* node = firstChild(); node; node = node->traverseNextNode()) {
        if (isCard(node))
            return static_cast<WmlCardElement*>(node);
    }
    return nullptr;
}

WMLTemplateElement* WMLDocument::deckTemplate() const
{
    for (Node* node = firstChild(); node; node = node->traverseNextNode()) {
        if (node->isElementNode() && static_cast<Element*>(node)->localName() == "template")
            return static_cast<WMLTemplateElement*>(node);
    }
    return nullptr;
}

void WMLDocument::enterFirstCard()
{
    // The deck's URL may name the card to show; otherwise (or when no card has that id) the
    // first card is shown.
    String name = url().ref();
    if (name.isEmpty() || !cardNamed(name)) {
        WmlCardElement* first = firstCard();
        name = first ? String(first->getAttribute(String("id"))) : String("");
    }
    setCurrentCard(name.isNull() ? String("") : name);
    // The history item names the card shown, so a step back to it finds the card.
    HistoryItem* item = frame() ? frame()->loader()->currentHistoryItem() : nullptr;
    // An item that already has a fragment is left alone. Otherwise deck.wml with a first card
    // "main" becomes deck.wml#main, in the item and the document alike.
    if (item && !name.isEmpty() && !KURL(item->urlString()).hasRef()) {
        KURL cardURL = url();
        cardURL.setRef(name);
        item->setURL(cardURL);
        setURL(cardURL);
    }
    // A deck reached by a step back enters its card backward.
    bool back = frame() && frame()->loader()->loadType() == FrameLoadTypeBack;
    enterCurrentCard(!back);
}

void WMLDocument::enterCurrentCard(bool forward)
{
    // Handlers run below may navigate away; the reference keeps the deck alive for the member
    // writes after the loop.
    RefPtr<Document> protect(this);
    // A card marked newcontext starts the context afresh when entered forward: no variables,
    // no history behind it. Steps back keep both.
    WmlCardElement* entered = currentCard();
    if (forward && entered && entered->getAttribute(String("newcontext")) == "true") {
        if (WMLBrowserContext* context = browserContext())
            context->newContext();
    }
    m_entering = true;
    // If entering card a goes to "#b", goToTarget() records b, sees m_entering and returns. The
    // second pass then enters b, and the loop ends there when b switches no further. At the limit,
    // the last card switched to stays current without an enter event.
    for (int pass = 0; pass < maximumCardSwitches; ++pass) {
        m_cardChanged = false;
        m_templateBusy = false;
        RefPtr<WmlCardElement> card = currentCard();
        if (!card)
            break;
        bool handled = false;
        card->handleWMLEvent(WMLEnterCardEvent, forward, &handled);
        // The template gets the event unless the card has switched away. Unlike with a timer, a
        // card that handled the event does not keep it from the template.
        if (!m_cardChanged) {
            if (RefPtr<WMLTemplateElement> deckTemplate = this->deckTemplate())
                deckTemplate->handleWMLEvent(WMLEnterCardEvent, forward, &handled);
        }
        if (!m_cardChanged)
            break;
        // Even when the deck was reached by a step back, the cards it switches to are entered
        // forward.
        forward = true;
    }
    m_entering = false;
    clearCardBusyState();
}

void WMLDocument::cardTimerExpired(WmlCardElement* timerCard)
{
    RefPtr<Document> protect(this);
    String before = m_currentCardName;
    bool handled = false;
    m_cardChanged = false;
    m_entering = true;
    if (RefPtr<WmlCardElement> card = currentCard())
        card->handleWMLEvent(WMLTimerEvent, true, &handled);
    // The first dispatch may have switched cards; the template is asked only when nothing was
    // handled and the card whose timer expired is still current.
    if (!handled && timerCard == currentCard()) {
        if (RefPtr<WMLTemplateElement> deckTemplate = this->deckTemplate())
            deckTemplate->handleWMLEvent(WMLTimerEvent, true, &handled);
    }
    m_entering = false;
    clearCardBusyState();
    // m_entering kept goToTarget() from entering the new card during the dispatch, so it is
    // entered here, after the flag is cleared.
    if (m_currentCardName != before) {
        enterCurrentCard(true);
        rerenderWML();
        return;
    }
    // Text is substituted for display, so changed variables need a re-render even when the card
    // stays the same.
    if (m_variablesChanged) {
        m_variablesChanged = false;
        rerenderWML();
    }
}

void WMLDocument::clearCardBusyState()
{
    // All cards are cleared, not just the current one, because a chain of switches may have passed
    // through several.
    for (Node* node = firstChild(); node; node = node->traverseNextNode()) {
        if (isCard(node))
            static_cast<WmlCardElement*>(node)->clearBusyState();
    }
}

// False for a document without a frame, so callers that go on to use the frame test it separately.
bool WMLDocument::leftByFrame() const { return frame() && frame()->document() != this; }

void WMLDocument::goToTarget(const String& target, bool forward, bool asRedirect)
{
    // A deck its frame has left (a timer of it may still run) navigates nothing.
    if (target.isEmpty() || leftByFrame())
        return;
    KURL resolved = completeURL(target);
    // From deck.wml#a, both "#b" and "deck.wml#b" switch the card, while plain "deck.wml" has no
    // fragment and is loaded. Reading target[0] relies on the empty check above.
    bool sameDeck = target[0] == '#' || (resolved.hasRef() && resolved.withoutRef() == url().withoutRef());
    if (!sameDeck) {
        if (!frame())
            return;
        if (asRedirect)
            frame()->loader()->scheduleRedirection(0, resolved.string());
        else
            frame()->loader()->scheduleLocationChange(resolved.string(), url().string(), false, true);
        return;
    }
    String name = resolved.ref();
    KURL cardURL = url();
    cardURL.setRef(name);
    setURL(cardURL);
    if (forward) {
        // The new card is shown from the page's top, in a backing store fitted to it.
        if (ChromeClient* chrome = page() ? page()->chrome()->client() : nullptr) {
            chrome->backingStorePoint(0, 0);
            chrome->relayoutBackingStore();
        }
        // The entry is added before the card is entered, so entries for cards its enter event goes
        // on to come after it.
        if (WMLBrowserContext* context = browserContext())
            context->addHistoryEntry(cardURL);
    }
    setCurrentCard(name);
    // Inside an enter or timer dispatch the dispatch goes on with the new card itself.
    if (m_entering)
        return;
    enterCurrentCard(forward);
    rerenderWML();
}

void WMLDocument::scheduleWMLLoad(const ResourceRequest& request)
{
    if (leftByFrame())
        return;
    // There is one slot: if a second task asks for a load before the timer fires, its request
    // replaces the first.
    m_scheduledRequest = request;
    // Card entry and timers run inside the load or timer that brought them: their loads wait
    // for a timer of their own. A key's or link's task loads at once.
    if (m_entering) {
        m_loadTimer.startOneShot(0);
        return;
    }
    loadTimerFired(&m_loadTimer);
}

void WMLDocument::loadTimerFired(Timer<WMLDocument>*)
{
    // Tested again because the frame may have moved on between starting the timer and its firing.
    if (!frame() || leftByFrame())
        return;
    RefPtr<Document> protect(this);
    ResourceRequest request = m_scheduledRequest;
    // Emptied before the load starts, so a request scheduled during load() is not wiped
    // afterwards.
    m_scheduledRequest = ResourceRequest();
    frame()->loader()->load(request);
}

bool WMLDocument::goBackInHistory()
{
    Page* page = this->page();
    BackForwardList* list = page ? page->backForwardList() : nullptr;
    HistoryItem* back = list ? list->backItem() : nullptr;
    if (leftByFrame())
        return false;
    if (!back) {
        reportNoPagesBackward();
        return false;
    }
    KURL itemURL = back->url();
    String name = itemURL.ref();
    // An item without a fragment stands for the first card: a step back from deck.wml#b to
    // deck.wml looks for the first card's id.
    if (itemURL.withoutRef() == url().withoutRef() && name.isEmpty()) {
        WmlCardElement* first = firstCard();
        name = first ? String(first->getAttribute(String("id"))) : String();
    }
    // Another deck, or a card this deck does not have: the engine loads the item.
    if (itemURL.withoutRef() != url().withoutRef() || name.isEmpty() || !cardNamed(name)) {
        frame()->loader()->scheduleHistoryNavigation(-1);
        return true;
    }
    // The list moves before the card is entered, so a forward move made by its enter event starts
    // from the right position.
    list->goBack();
    KURL cardURL = url();
    cardURL.setRef(name);
    setURL(cardURL);
    setCurrentCard(name);
    if (m_entering)
        return true;
    // Entered backward, so a newcontext card keeps its variables and history.
    enterCurrentCard(false);
    rerenderWML();
    return true;
}

void WMLDocument::reportNoPagesBackward()
{
    if (!frame())
        return;
    if (auto* client = dynamic_cast<WebControl::WebFrameLoaderClient*>(frame()->loader()->client()))
        client->noPagesBackward();
}

WMLScriptInterface* WMLDocument::scriptInterface()
{
    // Made on first use and owned by the deck, so the returned pointer must not outlive it.
    if (!m_scriptInterface)
        m_scriptInterface.reset(new WMLScriptInterface(this));
    return m_scriptInterface.get();
}

void WMLDocument::prefetchScript(const KURL& url)
{
    if (frame() && !leftByFrame())
        scriptInterface()->prefetch(url);
}

void WMLDocument::callScript(const KURL& url, bool queued)
{
    if (!frame() || leftByFrame())
        return;
    // The fragment is the call itself: unit.wmls#check('a%20b') gives check('a b').
    String call = decodeURLEscapeSequences(url.ref());
    if (queued)
        scriptInterface()->queueCall(url, call);
    else
        scriptInterface()->callFunction(url, call);
}

void WMLDocument::rerenderWML()
{
    // The first flag stops recursion from the detach and attach below. An unattached deck has
    // nothing to rebuild; its coming attach shows the current state.
    if (m_rerendering || m_rerenderBlocked || !attached())
        return;
    m_rerendering = true;
    // The render step rebuilds from the tree: the shown card and the variables changed.
    incDOMTreeVersion();
    detach();
    attach();
    m_rerendering = false;
}

WMLDoElement* WMLDocument::softkey(int number) const
{
    if (number < 1 || number > softkeyCount())
        return nullptr;
    return m_softkeys[number - 1].get();
}

void WMLDocument::updateSoftkey(int number, const String& label)
{
    WMLBrowserContext* context = browserContext();
    if (context && context->client())
        context->client()->updateWmlSoftkeys(number, label);
    else if (frame())
        frame()->loader()->client()->updateWmlSoftkeys(number, label);
}

static bool isInTemplate(Node* node)
{
    for (Node* ancestor = node->parentNode(); ancestor; ancestor = ancestor->parentNode()) {
        if (ancestor->isElementNode() && static_cast<Element*>(ancestor)->localName() == "template")
            return true;
    }
    return false;
}

void WMLDocument::registerSoftkey(WMLDoElement* element)
{
    if (!frame() || !element)
        return;
    String name = element->name();
    String type = element->type();
    for (int number = 1; number <= softkeyCount(); ++number) {
        WMLDoElement* registered = softkey(number);
        // A named do is matched by name alone, an unnamed one by type. With neither it matches
        // nothing and is added as a new key.
        bool matches = !name.isEmpty() ? registered->name() == name : !type.isEmpty() && registered->type() == type;
        if (!matches)
            continue;
        if (registered == element)
            return;
        // The card's own do replaces the deck-level one of the template.
        if (isInTemplate(registered))
            unregisterSoftkey(number);
        break;
    }
    // Tested after the replacement above, so a card's do holding a noop removes the template's key
    // and puts nothing in its place.
    if (element->containsNoop())
        return;
    // Added first, so softkeyCount() is already the new key's number: with two keys present it
    // becomes 3.
    m_softkeys.push_back(element);
    updateSoftkey(softkeyCount(), element->label());
}

void WMLDocument::unregisterSoftkey(int number)
{
    if (number < 1 || number > softkeyCount())
        return;
    updateSoftkey(number, String());
    m_softkeys.erase(m_softkeys.begin() + (number - 1));
}

String WMLDocument::softkeyLabel(int number) const
{
    WMLDoElement* element = softkey(number);
    return element ? element->label() : String();
}

bool WMLDocument::activateSoftkey(int number)
{
    // The task may re-render the deck, which empties m_softkeys; this reference keeps the element
    // alive until its handler returns.
    RefPtr<WMLDoElement> element = softkey(number);
    if (!element)
        return false;
    bool handled = false;
    element->handleWMLEvent(WMLSoftkeyEvent, true, &handled);
    return handled;
}

} // namespace WebCore
