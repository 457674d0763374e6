#pragma once

#include "engine/platform/graphics/FloatRect.h"

namespace WebCore {

class Widget;

// What the screen showing a widget is like (port).
int screenDepth(Widget*);
int screenDepthPerComponent(Widget*);
bool screenIsMonochrome(Widget*);
FloatRect screenRect(Widget*);
FloatRect screenAvailableRect(Widget*);

} // namespace WebCore
