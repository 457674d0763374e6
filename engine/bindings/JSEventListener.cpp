/*
 * Ties a script function to an event target through the controller and the generation of the
 * window shell it was made in. A function id has a meaning only within that generation, so it is
 * compared before the function is called or released.
 */
#include "engine/bindings/JSEventListener.h"

#include "engine/bindings/ScriptController.h"
#include "engine/dom/Event.h"

namespace WebCore {

JSEventListener::JSEventListener(ScriptController* controller, int functionId, const String& code)
    : m_controller(controller)
    , m_shell(controller->shellGeneration())
    , m_functionId(functionId)
    , m_code(code)
{
}

JSEventListener::~JSEventListener()
{
    if (m_functionId && ScriptController::isLive(m_controller) && m_controller->shellGeneration() == m_shell)
        m_controller->releaseFunction(m_functionId);
}

// The pointers are compared first, so m_controller is used only when it is the caller's own
// controller.
bool JSEventListener::belongsTo(const ScriptController* controller) const { return m_controller == controller && m_functionId && m_controller->shellGeneration() == m_shell; }

void JSEventListener::handleEvent(Event* event, bool)
{
    if (!ScriptController::isLive(m_controller) || !m_controller->isEnabled())
        return;
    if (!m_functionId && !m_code.isEmpty()) {
        // An attribute handler belongs to the window shell its first event meets.
        if (!m_controller->createWindowShell())
            return;
        m_shell = m_controller->shellGeneration();
        m_functionId = m_controller->compileHandler(m_code);
        // The code is dropped even when compiling gave 0, so a handler is compiled at most once.
        m_code = String();
    }
    if (!m_functionId || m_controller->shellGeneration() != m_shell)
        return;
    m_controller->callFunction(m_functionId, event->currentTarget(), event);
}

} // namespace WebCore
