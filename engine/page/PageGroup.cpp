/*
 * Keeps one set of visited links for all pages; making, growing and freeing it run in the
 * process-wide allocation scope, so its memory belongs to no single control.
 */
#include "engine/page/PageGroup.h"

namespace WebCore {

PageGroup* PageGroup::s_shared = nullptr;

PageGroup& PageGroup::shared()
{
    if (!s_shared) {
        WTF::ProcessWideAllocationScope scope;
        s_shared = new PageGroup;
    }
    return *s_shared;
}

void PageGroup::releaseShared()
{
    WTF::ProcessWideAllocationScope scope;
    delete s_shared;
    s_shared = nullptr;
}

void PageGroup::addVisitedLink(const String& url)
{
    if (url.isEmpty())
        return;
    WTF::ProcessWideAllocationScope scope;
    m_visitedLinks.insert(url);
}

} // namespace WebCore
