// The native editor's attribute record and the input-format rules a field's mask gives it.
#include "engine/platform/PlatformTextEditor.h"

#include "platform/QVBalDebug.h"
#include "platform/QVBalUiControl.h"
#include "port/platform/krt/EditBoxWindowMgr.h"

#include <algorithm>

namespace WebCore {

namespace {

    const int32_t maxPasswordLength = 1023;
    const int32_t maxSingleLineLength = 1837;
    const int32_t maxMultiLineLength = 2048;
    const uint32_t mainWindowStyle = 0x4000C0;
    const uint32_t multiLineStyle = 2;
    const uint32_t passwordStyle = 0x1402;
    const uint32_t fieldStyle = 0x1400;

    bool isDigit(UChar c)
    {
        return c >= '0' && c <= '9';
    }

    bool isLetter(UChar c)
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    }

    // The letters the walk of a mask counts, and the mode each one sets.
    struct MaskLetter {
        char letter;
        uint8_t inputMode;
    };

    // Walks a mask: a run of digits is a count for the letter after it, a counted letter without
    // a count and (when other characters count) any literal add one. The last counted letter sets
    // the mode letter and input mode. Answers the candidate length.
    int32_t walkMask(const String& mask, const MaskLetter* letters, size_t letterCount, bool literalsCount, PlatformTextEditorAttributes& attributes)
    {
        int32_t total = 0;
        int32_t count = 0;
        bool afterDigit = false;
        for (unsigned i = 0; i < mask.length(); ++i) {
            UChar c = mask[i];
            if (isDigit(c)) {
                // The cap of 1 << 20 (1048576) keeps the next count * 10 + 9 within 32 bits,
                // however many digits the mask holds.
                count = std::min(count * 10 + (c - '0'), 1 << 20);
                afterDigit = true;
                continue;
            }
            // A pending count is added at the first character that is not a digit, whatever that
            // character is. With literals counted, "3N-2N" gives 3 at the first N, 1 for the dash
            // and 2 at the second N, so 6.
            total += count;
            count = 0;
            const MaskLetter* found = nullptr;
            for (size_t l = 0; l < letterCount; ++l) {
                if (c == static_cast<UChar>(letters[l].letter))
                    found = &letters[l];
            }
            if (found) {
                // The flag, not the count, tells "no count" from "a count of zero": "N" adds one,
                // while "0N" adds nothing and gives 0.
                if (!afterDigit)
                    ++total;
                attributes.modeLetter = found->letter;
                attributes.inputMode = found->inputMode;
            } else if (literalsCount && !isLetter(c) && c != '\\')
                ++total;
            afterDigit = false;
        }
        // Digits at the end of the mask have no letter after them but still count: "N12" gives 1 +
        // 12 = 13.
        return total + count;
    }

    // Counts the different format letters in a mask, stopping at two.
    int formatLetterKinds(const String& mask)
    {
        static const char letters[] = { 'a', 'A', 'n', 'N', 'x', 'X', 'm', 'M' };
        int kinds = 0;
        for (char letter : letters) {
            // Upper and lower case are different kinds, so "Aa" gives 2. The caller only asks
            // whether there are fewer than two, so counting further would change nothing.
            if (mask.contains(static_cast<UChar>(letter)) && ++kinds == 2)
                break;
        }
        return kinds;
    }

    // The numeric rules of a mask with "N" or "n". Answers the candidate length.
    int32_t applyNumericFormat(const String& mask, PlatformTextEditorAttributes& attributes)
    {
        // An asterisk before the letter lifts the length limit. The default length returned here
        // makes applyInputFormat leave maxLength as it was.
        if (mask.contains("*N")) {
            attributes.modeLetter = 'N';
            attributes.inputMode = 0;
            return PlatformTextEditor::defaultMaxLength;
        }
        if (mask.contains("*n")) {
            attributes.modeLetter = 'n';
            attributes.inputMode = 7;
            return PlatformTextEditor::defaultMaxLength;
        }
        static const MaskLetter letters[] = { { 'N', 0 }, { 'n', 7 } };
        return walkMask(mask, letters, 2, true, attributes);
    }

    // The rules of a mask of letters of one case ("A", "X", "M" or "a", "x", "m"). Answers the
    // candidate length.
    int32_t applyLetterFormat(const String& mask, bool upper, PlatformTextEditorAttributes& attributes)
    {
        // The caller's letters are written in lower case; for an upper-case mask the ASCII offset
        // turns 'x' into 'X', so one set of rules serves both cases.
        auto letter = [upper](char c) { return static_cast<char>(upper ? c - 'a' + 'A' : c); };
        auto any = [&](char c) {
            String single(std::string(1, letter(c)));
            return mask.contains(String("*") + single) || mask.contains(single + "*" + single);
        };
        uint8_t letterCase = upper ? 2 : 1;
        static const char unlimited[] = { 'x', 'm', 'a' };
        for (char c : unlimited) {
            if (!any(c))
                continue;
            attributes.modeLetter = letter(c);
            attributes.inputMode = c == 'a' ? 6 : 8;
            attributes.letterCase = letterCase;
            return PlatformTextEditor::defaultMaxLength;
        }
        // This mask has two kinds of letter and comes here through its own branch in
        // applyInputFormat. Its letter case of 0 becomes 1 in platformLetterCase, unlike the 2 and
        // 0 of the one-case masks.
        if (upper && mask == "A*a") {
            attributes.modeLetter = 'A';
            attributes.inputMode = 6;
            attributes.letterCase = 0;
            return PlatformTextEditor::defaultMaxLength;
        }
        // The walk below sets only the mode letter and input mode, so the letter case has to be
        // set here.
        attributes.inputMode = 6;
        attributes.letterCase = letterCase;
        const MaskLetter letters[] = { { letter('a'), 6 }, { letter('x'), 8 }, { letter('m'), 8 } };
        // Literals are not counted for letters: "AA-AA" gives 4, where the numeric "NN-NN" gives
        // 5.
        return walkMask(mask, letters, 3, false, attributes);
    }

} // namespace

// Replaces the whole record, so a caller must set text, mask and flags after this call, not
// before. Fields not named here, such as isPassword and isInline, become zero or empty.
void PlatformTextEditor::defaultAttributes(PlatformTextEditorAttributes& attributes, int32_t platformLanguage)
{
    attributes = PlatformTextEditorAttributes();
    attributes.maxLength = defaultMaxLength;
    attributes.modeLetter = 'M';
    // Selector 8 lies just past the eight entries of the table in allowedCharacterMask, so the
    // field gets the mask of its control family: 97 for the secret family, 3183 for the plain one.
    attributes.characterSet = 8;
    attributes.inputLanguage = platformLanguage;
    attributes.colors[0] = 0;
    attributes.colors[1] = 0xFE7F;
    attributes.colors[2] = 0xFE7F;
    attributes.fontSize = 9.0f;
    // -1 stands for "no window" throughout; open() fails for an inline field that still has it.
    attributes.inlineWindow = -1;
    attributes.inputMode = 1;
    attributes.letterCase = 1;
    attributes.hostWindow = -1;
}

String PlatformTextEditor::unescapeMask(const String& mask)
{
    std::u16string result;
    for (unsigned i = 0; i < mask.length(); ++i) {
        // The character after a backslash is copied without being looked at, so an escaped
        // backslash yields one backslash. A lone backslash at the end has nothing to escape and is
        // kept.
        if (mask[i] == '\\' && i + 1 < mask.length())
            ++i;
        result.push_back(mask[i]);
    }
    return String(result);
}

// Starts from a plain candidate length and lets the first matching rule replace it. A mask mixing
// format letters, such as "AAnn", matches no rule and keeps its unescaped length of 4, with mode
// letter, input mode and letter case untouched. The numeric rules are tried first, then upper
// case, then lower case.
void PlatformTextEditor::applyInputFormat(PlatformTextEditorAttributes& attributes, int phase)
{
    const String& mask = attributes.inputFormatMask;
    if (phase || mask.isEmpty())
        return;
    attributes.unescapedMask = unescapeMask(mask);
    // Counting after unescaping keeps the backslashes out of the length.
    int32_t candidate = mask.contains('*') ? defaultMaxLength : static_cast<int32_t>(attributes.unescapedMask.length());
    bool oneKind = mask != "A*a" && formatLetterKinds(mask) < 2;
    if (oneKind && (mask.contains('N') || mask.contains('n')))
        candidate = applyNumericFormat(mask, attributes);
    else if (oneKind && (mask.contains('A') || mask.contains('X') || mask.contains('M')))
        candidate = applyLetterFormat(mask, true, attributes);
    else if (oneKind && (mask.contains('a') || mask.contains('x') || mask.contains('m')))
        candidate = applyLetterFormat(mask, false, attributes);
    else if (mask == "A*a")
        candidate = applyLetterFormat(mask, true, attributes);

    // A mask can count to nothing, as "0N" does; the field then gets the default length rather
    // than a limit of zero.
    if (candidate < 1) {
        attributes.maxLength = defaultMaxLength;
        return;
    }
    // A candidate equal to the default means "no limit from the mask", so a caller's maxLength of
    // 20 survives "*N". A counted mask replaces it, even with a larger value: "25N" turns 20 into
    // 25.
    if (candidate != defaultMaxLength)
        attributes.maxLength = candidate;
}

int PlatformTextEditor::platformInputMode(uint8_t inputMode)
{
    // Of the modes the masks set, only the 0 of "N" has its own platform value, 5; 6, 7 and 8 fall
    // to the default 0.
    switch (inputMode) {
    case 0:
        return 5;
    case 3:
        return 6;
    case 2:
        return 1;
    default:
        return 0;
    }
}

int PlatformTextEditor::platformLetterCase(uint8_t letterCase)
{
    switch (letterCase) {
    case 1:
        return 0;
    case 2:
        return 2;
    default:
        return 1;
    }
}

// Selectors 0 to 7 index the table whatever the family; from 8 up the family decides. Selector 0,
// which open() forces for input mode 0, gives 32.
int PlatformTextEditor::allowedCharacterMask(uint8_t characterSet, EditControlFamily family)
{
    static const int masks[] = { 32, 1, 2, 64, 3, 35, 65, 96 };
    if (characterSet < sizeof(masks) / sizeof(masks[0]))
        return masks[characterSet];
    return family == EditControlFamilySecret ? 97 : 3183;
}

EditControlFamily PlatformTextEditor::controlFamily(const PlatformTextEditorAttributes& attributes)
{
    // Multi-line is tested first, so a multi-line password field still gets a control of the plain
    // family.
    if (attributes.isMultiLine)
        return EditControlFamilyPlain;
    if (attributes.isPassword || attributes.isInline)
        return EditControlFamilySecret;
    return EditControlFamilyPlain;
}

// Clamps the length to what the kind of control takes: 1024 becomes 1023 for a password, and 5000
// becomes 1837 on a single line or 2048 on several. Zero and negative lengths give 0, on which
// setUpControl sets no limit.
int32_t PlatformTextEditor::controlMaxLength(const PlatformTextEditorAttributes& attributes)
{
    int32_t length = attributes.maxLength;
    if (attributes.isPassword)
        length = std::min(length, maxPasswordLength);
    if (length < 1)
        return 0;
    return std::min(length, attributes.isMultiLine ? maxMultiLineLength : maxSingleLineLength);
}

PassRefPtr<PlatformTextEditor> PlatformTextEditor::create(PlatformTextEditorClient* client, bool inlineCapable)
{
    return adoptRef(new PlatformTextEditor(client, inlineCapable));
}

PlatformTextEditor::PlatformTextEditor(PlatformTextEditorClient* client, bool inlineCapable)
    : m_client(client)
    , m_inlineCapable(inlineCapable)
{
    defaultAttributes(m_attributes, 0);
}

PlatformTextEditor::~PlatformTextEditor()
{
    // The window manager was given a raw pointer to this editor, so it must be unregistered before
    // the object goes away.
    close();
}

void PlatformTextEditor::releaseWindowMgr()
{
    EditBoxWindowMgr::destroyInstance();
}

int32_t PlatformTextEditor::createMainWindow()
{
    int width = 0;
    int height = 0;
    QVBalGetScreenSize(&width, &height);
    int32_t window = QVBalCreateListMainWindow(width, height, mainWindowStyle, EditBoxWindowMgr::mainWindowHandlers());
    if (window == -1)
        QVBalDebug(QVBAL_TRACE_ERROR, "platform text Edit box createMainWindow:Window creation failed \n");
    return window;
}

bool PlatformTextEditor::createSelfWindow(int32_t window)
{
    // The family is kept because the later edit calls need it together with the control's handle.
    m_family = controlFamily(m_attributes);
    const KrtWmHandlerRange* table = EditBoxWindowMgr::editControlHandlers();
    uint32_t style = m_attributes.isPassword ? passwordStyle : fieldStyle;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int32_t rect[4] = { 0, 0, 0, 0 };
    // An inline control is placed at the field's own rectangle inside the host window; otherwise
    // it fills the editor's own main window from its origin. An inline multi-line field replaces
    // the password style instead of adding to it.
    if (m_attributes.isInline) {
        table = EditBoxWindowMgr::inlineEditorHandlers();
        x = m_attributes.x;
        y = m_attributes.y;
        width = m_attributes.width;
        height = m_attributes.height;
        if (m_attributes.isMultiLine)
            style = multiLineStyle;
    } else if (QVBalGetWindowRect(window, rect)) {
        width = rect[2];
        height = rect[3];
    }
    m_editControl = QVBalCreateEdit(m_family, window, style, x, y, width, height, table);
    if (m_editControl == -1) {
        QVBalDebug(QVBAL_TRACE_ERROR, "platform text edit box createSelfWindow:Window creation failed \n");
        return false;
    }
    setUpControl();
    return true;
}

void PlatformTextEditor::setUpControl()
{
    QVBalEditSetMask(m_family, m_editControl, allowedCharacterMask(m_attributes.characterSet, m_family), 1);
    QVBalEditSetInputMode(m_family, m_editControl, platformInputMode(m_attributes.inputMode));
    if (int32_t length = controlMaxLength(m_attributes))
        QVBalEditSetMaxLength(m_family, m_editControl, length);
    if (m_attributes.text.isEmpty())
        return;
    // The platform call gets no length, so it needs the zero-terminated buffer of this local
    // string.
    std::u16string text = m_attributes.text.toU16();
    QVBalEditSetText(m_family, m_editControl, reinterpret_cast<const uint16_t*>(text.c_str()));
}

// Makes or borrows the main window, creates the control in it, then registers and shows the
// editor. An editor that is already open answers its window and ignores the new attributes.
// Failure answers -1.
int32_t PlatformTextEditor::open(const PlatformTextEditorAttributes& attributes)
{
    if (m_mainWindow != -1)
        return m_mainWindow;
    m_attributes = attributes;
    // Only a password field in an editor made inline-capable is edited in place; any other field
    // gets a main window of its own.
    if (!m_attributes.isPassword || !m_inlineCapable)
        m_attributes.isInline = 0;
    m_ownsMainWindow = !m_attributes.isInline;
    int32_t window = m_ownsMainWindow ? createMainWindow() : m_attributes.inlineWindow;
    if (window == -1)
        return -1;
    // Must come before createSelfWindow, since setUpControl reads the character set: input mode 0
    // then goes with allowed-character mask 32.
    if (!m_attributes.inputMode)
        m_attributes.characterSet = 0;
    // Stored before the control is made, so that close() can also close an owned main window when
    // that fails.
    m_mainWindow = window;
    if (!createSelfWindow(window)) {
        close();
        return -1;
    }
    EditBoxWindowMgr::instance()->addEditor(this);
    QVBalSetTopWindow(m_editControl);
    // A borrowed host window is left alone: only the control is redrawn, and only an owned window
    // is updated.
    QVBalInvalidateWindow(m_ownsMainWindow ? m_mainWindow : m_editControl);
    if (m_ownsMainWindow)
        QVBalUpdateWindow(m_mainWindow);
    return m_mainWindow;
}

// Unregisters first, then closes the control before the window that holds it. An inline field's
// host window is only forgotten, never closed. Resetting the handles to -1 lets open() start
// afresh.
void PlatformTextEditor::close()
{
    EditBoxWindowMgr::instance()->removeEditor(this);
    if (QVBalIsWindowValid(m_editControl))
        QVBalCloseWindow(m_editControl, __FILE__, __LINE__);
    if (m_ownsMainWindow && QVBalIsWindowValid(m_mainWindow))
        QVBalCloseWindow(m_mainWindow, __FILE__, __LINE__);
    m_editControl = -1;
    m_mainWindow = -1;
    m_ownsMainWindow = false;
}

void PlatformTextEditor::refresh(const PlatformTextEditorAttributes& attributes)
{
    if (!isOpen() || !m_attributes.isInline)
        return;
    // Modes from 9 up are ignored, and an unchanged mode makes no platform call.
    if (attributes.inputMode < 9 && attributes.inputMode != m_attributes.inputMode) {
        m_attributes.inputMode = attributes.inputMode;
        QVBalEditSetInputMode(m_family, m_editControl, platformInputMode(m_attributes.inputMode));
    }
    // The platform layer has no input-language call: the language stays as opened.
    if (attributes.inputLanguage >= 0)
        m_attributes.inputLanguage = attributes.inputLanguage;
}

void PlatformTextEditor::commitText()
{
    EditBoxWindowMgr::instance()->sendTextToClient(m_editControl);
}

} // namespace WebCore
