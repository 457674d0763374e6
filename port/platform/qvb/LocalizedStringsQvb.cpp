/*
 * Supplies the engine's user-visible words as fixed English literals, with no lookup of a language
 * or a resource. The functions fall into three groups: real labels for form controls and search
 * menus, a shared placeholder for most accessibility texts, and empty strings where nothing is to
 * be shown. Each call builds its String afresh, and no state is kept between calls.
 */
#include "engine/platform/LocalizedStrings.h"

namespace WebCore {

// Keeps the placeholder in one place, so a change here reaches each accessibility text that uses
// it.
static String notSupported() { return String("Not Supported"); }

String submitButtonDefaultLabel() { return String("Submit"); }
String resetButtonDefaultLabel() { return String("Reset"); }
// Empty, unlike the labels around it, so a caller gets no fallback wording from here.
String inputElementAltText() { return String(""); }
String searchableIndexIntroduction() { return String("Searchable Index"); }
String fileButtonChooseFileLabel() { return String("Choose File"); }
String fileButtonNoFileSelectedLabel() { return String("No file selected"); }
String searchMenuNoRecentSearchesText() { return String("No recent searches"); }
String searchMenuRecentSearchesText() { return String("Recent searches"); }
String searchMenuClearRecentSearchesText() { return String("Clear recent searches"); }
// Stands in for a size as a whole word; it has no number or unit for a caller to parse.
String unknownFileSizeText() { return String("Unknown"); }
// Both the name and the size are ignored, so each image gets the same empty title.
String imageTitle(const String&, const IntSize&) { return String(""); }

String AXWebAreaText() { return notSupported(); }
String AXLinkText() { return notSupported(); }
String AXListMarkerText() { return notSupported(); }
String AXImageMapText() { return notSupported(); }
String AXHeadingText() { return notSupported(); }
// The two definition-list texts are empty rather than the placeholder, so code that looks for "Not
// Supported" will not match them.
String AXDefinitionListTermText() { return String(""); }
String AXDefinitionListDefinitionText() { return String(""); }
// The action verbs share the placeholder too, so a checked and an unchecked box cannot be told
// apart by their verbs.
String AXButtonActionVerb() { return notSupported(); }
String AXRadioButtonActionVerb() { return notSupported(); }
String AXTextFieldActionVerb() { return notSupported(); }
String AXCheckedCheckBoxActionVerb() { return notSupported(); }
String AXUncheckedCheckBoxActionVerb() { return notSupported(); }
String AXLinkActionVerb() { return notSupported(); }

// The handset shows no context menu, so its items have no titles.
String contextMenuItemTagOpenLinkInNewWindow() { return String(""); }
String contextMenuItemTagDownloadLinkToDisk() { return String(""); }
String contextMenuItemTagCopyLinkToClipboard() { return String(""); }
String contextMenuItemTagOpenImageInNewWindow() { return String(""); }
String contextMenuItemTagDownloadImageToDisk() { return String(""); }
String contextMenuItemTagCopyImageToClipboard() { return String(""); }
String contextMenuItemTagOpenFrameInNewWindow() { return String(""); }
String contextMenuItemTagCopy() { return String(""); }
String contextMenuItemTagGoBack() { return String(""); }
String contextMenuItemTagGoForward() { return String(""); }
String contextMenuItemTagStop() { return String(""); }
String contextMenuItemTagReload() { return String(""); }
String contextMenuItemTagCut() { return String(""); }
String contextMenuItemTagPaste() { return String(""); }
String contextMenuItemTagSelectAll() { return String(""); }
String contextMenuItemTagNoGuessesFound() { return String(""); }
String contextMenuItemTagIgnoreSpelling() { return String(""); }
String contextMenuItemTagLearnSpelling() { return String(""); }
String contextMenuItemTagSearchWeb() { return String(""); }
String contextMenuItemTagLookUpInDictionary() { return String(""); }
String contextMenuItemTagOpenLink() { return String(""); }
String contextMenuItemTagIgnoreGrammar() { return String(""); }
String contextMenuItemTagSpellingMenu() { return String(""); }
// The flag is ignored: showing and hiding the panel get the same empty title.
String contextMenuItemTagShowSpellingPanel(bool) { return String(""); }
String contextMenuItemTagCheckSpelling() { return String(""); }
String contextMenuItemTagCheckSpellingWhileTyping() { return String(""); }
String contextMenuItemTagCheckGrammarWithSpelling() { return String(""); }
String contextMenuItemTagFontMenu() { return String(""); }
String contextMenuItemTagBold() { return String(""); }
String contextMenuItemTagItalic() { return String(""); }
String contextMenuItemTagUnderline() { return String(""); }
String contextMenuItemTagOutline() { return String(""); }
String contextMenuItemTagWritingDirectionMenu() { return String(""); }
String contextMenuItemTagDefaultDirection() { return String(""); }
String contextMenuItemTagLeftToRight() { return String(""); }
String contextMenuItemTagRightToLeft() { return String(""); }
String contextMenuItemTagInspectElement() { return String(""); }

// A constant, not a device setting, so changing the handset's language has no effect on it.
String defaultLanguage() { return String("en"); }
// Carries a region after an underscore, so it is not equal to the "en" of defaultLanguage(); do
// not compare the two as whole strings.
String textBreakLocale() { return String("en_us"); }

} // namespace WebCore
