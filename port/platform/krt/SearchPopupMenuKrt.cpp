// Search fields' popups: plain single-choice popups; recent searches are not kept.
#include "engine/platform/SearchPopupMenu.h"

#include "port/platform/qvb/NotImplemented.h"

namespace WebCore {

PassRefPtr<SearchPopupMenu> SearchPopupMenu::create(PopupMenuClient* client)
{
    return adoptRef(new SearchPopupMenu(client));
}

SearchPopupMenu::SearchPopupMenu(PopupMenuClient* client)
    : PopupMenu(client, false)
{
}

void SearchPopupMenu::saveRecentSearches(const AtomicString&, const Vector<String>&) { }

void SearchPopupMenu::loadRecentSearches(const AtomicString&, Vector<String>&) { }

bool SearchPopupMenu::enabled()
{
    notImplemented();
    return true;
}

} // namespace WebCore
