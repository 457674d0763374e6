#pragma once

#include "engine/wtf/PassRefPtr.h"
#include "engine/wtf/RefCounted.h"
#include "engine/wtf/String.h"

#include <cstdint>

namespace WebCore {

// What a text control hands the native editor: its value, the format rules and the window.
struct PlatformTextEditorAttributes {
    int32_t maxLength;
    String text;
    String inputFormatMask;
    String unescapedMask;
    char modeLetter;
    uint8_t characterSet;
    int32_t inputLanguage;
    uint16_t colors[3];
    float fontSize;
    uint8_t isInline;
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
    int32_t inlineWindow;
    uint8_t isPassword;
    uint8_t isMultiLine;
    uint8_t inputMode;
    uint8_t letterCase;
    uint8_t prediction;
    int32_t hostWindow;
};

// The two families of native edit controls: family 2 serves password fields.
enum EditControlFamily : uint8_t {
    EditControlFamilyPlain = 1,
    EditControlFamilySecret = 2,
};

// What the native editor tells the text control it edits.
class PlatformTextEditorClient {
public:
    virtual ~PlatformTextEditorClient() = default;
    // The edited text, for the control to take as its value.
    virtual void textChanged(const String&) = 0;
    virtual void nativeEditingEnded(bool accept, bool reopen) = 0;
    // A submit key in the editor: the text is committed first when asked.
    virtual void submitKey(int keyCode, bool commit) = 0;
};

// The platform's native editor for one text control (implemented by the port): a full-screen
// window with an edit control, or an edit control over the field inside the control's window.
class PlatformTextEditor : public RefCounted<PlatformTextEditor> {
public:
    static const int32_t defaultMaxLength = 1024;

    static PassRefPtr<PlatformTextEditor> create(PlatformTextEditorClient*, bool inlineCapable);
    ~PlatformTextEditor();

    // Opens the editor with a copy of the attributes; answers the main window, -1 when no
    // window could be made (the editor then stays closed).
    int32_t open(const PlatformTextEditorAttributes&);
    void close();
    // Hands the edit control's text to the client.
    void commitText();
    // Pushes a changed input mode of an open inline editor to its edit control.
    void refresh(const PlatformTextEditorAttributes&);
    bool isOpen() const { return m_editControl != -1; }
    PlatformTextEditorClient* client() const { return m_client; }
    void disconnectClient() { m_client = nullptr; }
    const PlatformTextEditorAttributes& attributes() const { return m_attributes; }
    EditControlFamily family() const { return m_family; }
    int32_t mainWindow() const { return m_mainWindow; }
    int32_t editControl() const { return m_editControl; }
    // Destroys the registry of open editors (when a browser control goes away).
    static void releaseWindowMgr();

    // Fills the defaults, with the given platform language as input language.
    static void defaultAttributes(PlatformTextEditorAttributes&, int32_t platformLanguage);
    // Phase 0 derives length, mode letter, input mode and case from the mask.
    static void applyInputFormat(PlatformTextEditorAttributes&, int phase);

    // The platform's input mode and letter case for the attribute values.
    static int platformInputMode(uint8_t inputMode);
    static int platformLetterCase(uint8_t letterCase);
    // The platform's allowed-character mask for a character-set selector.
    static int allowedCharacterMask(uint8_t characterSet, EditControlFamily);
    // The family of the edit control that edits a field.
    static EditControlFamily controlFamily(const PlatformTextEditorAttributes&);
    // The maximum length given to the edit control: 0 when none is set.
    static int32_t controlMaxLength(const PlatformTextEditorAttributes&);
    // The mask without its escaping backslashes.
    static String unescapeMask(const String& mask);

private:
    PlatformTextEditor(PlatformTextEditorClient*, bool inlineCapable);
    int32_t createMainWindow();
    bool createSelfWindow(int32_t window);
    void setUpControl();

    PlatformTextEditorClient* m_client;
    PlatformTextEditorAttributes m_attributes;
    EditControlFamily m_family { EditControlFamilyPlain };
    int32_t m_mainWindow { -1 };
    int32_t m_editControl { -1 };
    bool m_inlineCapable;
    bool m_ownsMainWindow { false };
};

} // namespace WebCore
