/*
 * Declares the engine's texts as free functions that return a String by value, with no shared
 * state and no required order of calls. None takes a language, so the choice of language lies with
 * the port. A port must define each function that the engine calls, or linking fails.
 */
#pragma once

#include "engine/platform/graphics/IntSize.h"
#include "engine/wtf/String.h"

namespace WebCore {

// The user-visible texts the engine asks for (implemented by the port).
String submitButtonDefaultLabel();
String resetButtonDefaultLabel();
String inputElementAltText();
String searchableIndexIntroduction();
String fileButtonChooseFileLabel();
String fileButtonNoFileSelectedLabel();
String searchMenuNoRecentSearchesText();
String searchMenuRecentSearchesText();
String searchMenuClearRecentSearchesText();
String unknownFileSizeText();
// Takes the file name and the image's size as arguments, so the port decides how they are ordered
// and worded within the title.
String imageTitle(const String& filename, const IntSize&);

String AXWebAreaText();
String AXLinkText();
String AXListMarkerText();
String AXImageMapText();
String AXHeadingText();
String AXDefinitionListTermText();
String AXDefinitionListDefinitionText();
String AXButtonActionVerb();
String AXRadioButtonActionVerb();
String AXTextFieldActionVerb();
// The checked and unchecked states have a function each, so the caller picks by the current state
// of the box.
String AXCheckedCheckBoxActionVerb();
String AXUncheckedCheckBoxActionVerb();
String AXLinkActionVerb();

// The context-menu item titles.
String contextMenuItemTagOpenLinkInNewWindow();
String contextMenuItemTagDownloadLinkToDisk();
String contextMenuItemTagCopyLinkToClipboard();
String contextMenuItemTagOpenImageInNewWindow();
String contextMenuItemTagDownloadImageToDisk();
String contextMenuItemTagCopyImageToClipboard();
String contextMenuItemTagOpenFrameInNewWindow();
String contextMenuItemTagCopy();
String contextMenuItemTagGoBack();
String contextMenuItemTagGoForward();
String contextMenuItemTagStop();
String contextMenuItemTagReload();
String contextMenuItemTagCut();
String contextMenuItemTagPaste();
String contextMenuItemTagSelectAll();
String contextMenuItemTagNoGuessesFound();
String contextMenuItemTagIgnoreSpelling();
String contextMenuItemTagLearnSpelling();
String contextMenuItemTagSearchWeb();
String contextMenuItemTagLookUpInDictionary();
String contextMenuItemTagOpenLink();
String contextMenuItemTagIgnoreGrammar();
String contextMenuItemTagSpellingMenu();
// One menu item with two wordings: the flag selects between them, so the caller has to ask again
// when the state changes.
String contextMenuItemTagShowSpellingPanel(bool show);
String contextMenuItemTagCheckSpelling();
String contextMenuItemTagCheckSpellingWhileTyping();
String contextMenuItemTagCheckGrammarWithSpelling();
String contextMenuItemTagFontMenu();
String contextMenuItemTagBold();
String contextMenuItemTagItalic();
String contextMenuItemTagUnderline();
String contextMenuItemTagOutline();
String contextMenuItemTagWritingDirectionMenu();
String contextMenuItemTagDefaultDirection();
String contextMenuItemTagLeftToRight();
String contextMenuItemTagRightToLeft();
String contextMenuItemTagInspectElement();

// These two take no arguments either, so a caller cannot request a particular language or locale
// through them.
String defaultLanguage();
String textBreakLocale();

} // namespace WebCore
