/*
 * Picks the navigation class for a mode number and hands that choice to CNavigation as its
 * factory; unrecognised modes still produce an object, so none is refused.
 */
#include "navigation/NavigationFactory.h"

#include "navigation/CFourWayNavigation.h"
#include "navigation/CScrollNavigation.h"
#include "navigation/CVirtualCursor.h"

namespace WebCore {

CNavigation* createNavigationForMode(Page* page, uint8_t mode)
{
    if (mode == NavigationModeVirtualCursor)
        return new CVirtualCursor(page);
    if (mode == NavigationModeFourWay)
        return new CFourWayNavigation(page);
    return new CScrollNavigation(page);
}

void installNavigationFactory() { CNavigation::setFactory(createNavigationForMode); }

} // namespace WebCore
