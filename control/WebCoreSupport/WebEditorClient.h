/*
 * Answers the engine's editing questions with constants: editing is enabled and may begin and end,
 * while text checks, key commands and word selection before a menu are declined. No answer depends
 * on the control.
 */
#pragma once

#include "engine/page/EditorClient.h"
#include "memory/CObjectBase.h"

#include <stdint.h>

namespace WebControl {

class WebControl;

// Editing with the engine's own behaviour: no undo, no spelling or grammar checks.
class WebEditorClient final : public WebCore::EditorClient, public WMM::CObjectBase {
public:
    explicit WebEditorClient(WebControl* control)
        : m_control(control)
    {
    }

    // The private destructor leaves this as the way to free the client, which must come from new.
    void pageDestroyed() override { delete this; }
    bool shouldBeginEditing() override { return true; }
    bool shouldEndEditing() override { return true; }
    bool isEditable() override { return false; }
    bool isContinuousSpellCheckingEnabled() override { return false; }
    bool isGrammarCheckingEnabled() override { return false; }
    bool doTextFieldCommandFromEvent(WebCore::Element*, WebCore::KeyboardEvent*) override { return false; }
    bool selectWordBeforeMenuEvent() override { return false; }
    bool isEditingEnabled() override { return true; }
    WebControl* control() const { return m_control; }
    uint8_t flag() const { return m_flag; }

private:
    ~WebEditorClient() override = default;

    // Borrowed: the client's destructor leaves the control alone.
    WebControl* m_control;
    uint8_t m_flag { 0 };
};

} // namespace WebControl
