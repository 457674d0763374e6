#pragma once

#include "engine/page/ScheduledAction.h"
#include "engine/wtf/String.h"

namespace WebCore {

class ScriptController;

// The function or code of a setTimeout or setInterval.
class JSScheduledAction : public ScheduledAction {
public:
    JSScheduledAction(ScriptController*, int functionId, const String& code);
    ~JSScheduledAction() override;

    void execute(Frame*) override;

private:
    ScriptController* m_controller;
    unsigned m_shell;
    int m_functionId;
    String m_code;
};

} // namespace WebCore
