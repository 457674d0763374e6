#pragma once

#include <stdint.h>

namespace WebCore {

class CNavigation;
class Page;

// The navigation object of a mode: virtual cursor (2), four-way (4), scroll for every other.
CNavigation* createNavigationForMode(Page*, uint8_t mode);
// Makes pages build their navigation objects with createNavigationForMode.
void installNavigationFactory();

} // namespace WebCore
