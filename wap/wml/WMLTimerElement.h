#pragma once

#include "engine/platform/Timer.h"
#include "wap/wml/WMLElement.h"

namespace WebCore {

class WmlCardElement;

// The card timer: started when its card is shown, it sends the card the timer event when it
// expires. The timeout is in tenths of a second; with a name, the variable of that name holds it
// (set from the value when the variable does not exist yet).
class WMLTimerElement : public WMLElement {
public:
    WMLTimerElement(const QualifiedName&, Document*);
    ~WMLTimerElement() override;

    void attach() override;
    void detach() override;
    bool handleWMLEvent(int kind, bool flag, bool* handled) override;

    void start();
    void stop();
    bool isActive() const { return m_timer.isActive(); }
    // The timeout in tenths of a second that the next start uses.
    double timeout() const { return m_timeout; }
    WmlCardElement* parentCard() const;

private:
    void fired(Timer<WMLTimerElement>*);
    double readTimeout();

    Timer<WMLTimerElement> m_timer;
    double m_timeout { 0 };
    bool m_started { false };
    bool m_fired { false };
};

} // namespace WebCore
