/*
 * Runs a timer's function, or its source text when the function id is 0, in the window shell that
 * was current when the timer was made. After the shell changes, neither is run.
 */
#include "engine/bindings/JSScheduledAction.h"

#include "engine/bindings/ScriptController.h"

namespace WebCore {

JSScheduledAction::JSScheduledAction(ScriptController* controller, int functionId, const String& code)
    : m_controller(controller)
    , m_shell(controller->shellGeneration())
    , m_functionId(functionId)
    , m_code(code)
{
}

JSScheduledAction::~JSScheduledAction()
{
    // The id is released only in the shell it came from; a later shell does not know it.
    if (m_functionId && ScriptController::isLive(m_controller) && m_controller->shellGeneration() == m_shell)
        m_controller->releaseFunction(m_functionId);
}

void JSScheduledAction::execute(Frame*)
{
    // Short of memory or with scripts off a timer does nothing.
    if (!ScriptController::isLive(m_controller) || !m_controller->isEnabled() || m_controller->shellGeneration() != m_shell)
        return;
    if (m_functionId) {
        m_controller->callFunction(m_functionId, nullptr, nullptr);
        return;
    }
    m_controller->executeScript(m_code);
}

} // namespace WebCore
