/*
 * Lets a control follow and steer text editing through hooks with neutral defaults. Unless
 * overridden, notifications are ignored and spelling and grammar checking are off; only
 * pageDestroyed must be supplied.
 */
#pragma once

#include "engine/wtf/String.h"

namespace WebCore {

class Element;
class KeyboardEvent;

// Editing hooks of the control (text fields).
class EditorClient {
public:
    virtual void pageDestroyed() = 0;

    // The defaults permit an edit to begin and to end, so a client overrides these only to veto.
    virtual bool shouldBeginEditing() { return true; }
    virtual bool shouldEndEditing() { return true; }
    // Separate from isEditingEnabled, and the defaults differ: this one answers false, that one
    // true.
    virtual bool isEditable() { return false; }
    virtual void respondToChangedContents() { }
    virtual void respondToChangedSelection() { }
    virtual void handleKeyboardEvent(KeyboardEvent*) { }
    virtual void handleInputMethodKeydown(KeyboardEvent*) { }
    virtual void textFieldDidBeginEditing(Element*) { }
    virtual void textFieldDidEndEditing(Element*) { }
    virtual void textDidChangeInTextField(Element*) { }
    // The default false reports that the client did not carry out a command for the event.
    virtual bool doTextFieldCommandFromEvent(Element*, KeyboardEvent*) { return false; }
    virtual void textWillBeDeletedInTextField(Element*) { }
    virtual void textDidChangeInTextArea(Element*) { }
    virtual bool isContinuousSpellCheckingEnabled() { return false; }
    virtual void toggleContinuousSpellChecking() { }
    virtual bool isGrammarCheckingEnabled() { return false; }
    virtual void toggleGrammarChecking() { }
    virtual int spellCheckerDocumentTag() { return 0; }
    virtual bool selectWordBeforeMenuEvent() { return false; }
    virtual bool isEditingEnabled() { return true; }

protected:
    virtual ~EditorClient() = default;
};

} // namespace WebCore
