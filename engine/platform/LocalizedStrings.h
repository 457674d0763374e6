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
String AXCheckedCheckBoxActionVerb();
String AXUncheckedCheckBoxActionVerb();
String AXLinkActionVerb();

String defaultLanguage();
String textBreakLocale();

} // namespace WebCore
