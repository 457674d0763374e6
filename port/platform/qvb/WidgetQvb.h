#pragma once

namespace WebCore {

class ChromeClient;
class Widget;

// The chrome client of the page whose root view holds the widget, or null.
ChromeClient* chromeClientOf(Widget*);

} // namespace WebCore
