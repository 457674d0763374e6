#pragma once

#include "engine/platform/PopupMenu.h"
#include "engine/wtf/AtomicString.h"
#include "engine/wtf/String.h"
#include "engine/wtf/Vector.h"

namespace WebCore {

// The popup of a search field: a single-choice popup whose recent searches the port does not
// keep between pages (implemented by the port).
class SearchPopupMenu : public PopupMenu {
public:
    static PassRefPtr<SearchPopupMenu> create(PopupMenuClient*);

    void saveRecentSearches(const AtomicString& name, const Vector<String>& searchItems);
    void loadRecentSearches(const AtomicString& name, Vector<String>& searchItems);
    bool enabled();

private:
    explicit SearchPopupMenu(PopupMenuClient*);
};

} // namespace WebCore
