#pragma once

#include "engine/dom/EventListener.h"
#include "engine/wtf/PassRefPtr.h"
#include "engine/wtf/String.h"

namespace WebCore {

class ScriptController;

// A script function (or the code of an on* attribute, compiled when first needed) called for
// events of its node. It does nothing once the window shell it belongs to is gone.
class JSEventListener : public EventListener {
public:
    static PassRefPtr<JSEventListener> create(ScriptController* controller, int functionId)
    {
        return adoptRef(new JSEventListener(controller, functionId, String()));
    }
    static PassRefPtr<JSEventListener> createInline(ScriptController* controller, const String& code)
    {
        return adoptRef(new JSEventListener(controller, 0, code));
    }
    ~JSEventListener() override;

    void handleEvent(Event*, bool isWindowEvent = false) override;
    int functionId() const { return m_functionId; }
    // Whether it is a function of the current window shell of `controller`.
    bool belongsTo(const ScriptController*) const;

private:
    JSEventListener(ScriptController*, int functionId, const String& code);

    ScriptController* m_controller;
    unsigned m_shell;
    int m_functionId;
    String m_code;
};

} // namespace WebCore
