#include "engine/platform/LocalizedStrings.h"

namespace WebCore {

static String notSupported() { return String("Not Supported"); }

String submitButtonDefaultLabel() { return String("Submit"); }
String resetButtonDefaultLabel() { return String("Reset"); }
String inputElementAltText() { return String(""); }
String searchableIndexIntroduction() { return String("Searchable Index"); }
String fileButtonChooseFileLabel() { return String("Choose File"); }
String fileButtonNoFileSelectedLabel() { return String("No file selected"); }
String searchMenuNoRecentSearchesText() { return String("No recent searches"); }
String searchMenuRecentSearchesText() { return String("Recent searches"); }
String searchMenuClearRecentSearchesText() { return String("Clear recent searches"); }
String unknownFileSizeText() { return String("Unknown"); }
String imageTitle(const String&, const IntSize&) { return String(""); }

String AXWebAreaText() { return notSupported(); }
String AXLinkText() { return notSupported(); }
String AXListMarkerText() { return notSupported(); }
String AXImageMapText() { return notSupported(); }
String AXHeadingText() { return notSupported(); }
String AXDefinitionListTermText() { return String(""); }
String AXDefinitionListDefinitionText() { return String(""); }
String AXButtonActionVerb() { return notSupported(); }
String AXRadioButtonActionVerb() { return notSupported(); }
String AXTextFieldActionVerb() { return notSupported(); }
String AXCheckedCheckBoxActionVerb() { return notSupported(); }
String AXUncheckedCheckBoxActionVerb() { return notSupported(); }
String AXLinkActionVerb() { return notSupported(); }

String defaultLanguage() { return String("en"); }
String textBreakLocale() { return String("en_us"); }

} // namespace WebCore
