#pragma once

#include "engine/wtf/FastMalloc.h"
#include "engine/wtf/HashSet.h"
#include "engine/wtf/String.h"

namespace WebCore {

// The links every page of the module counts as visited. One group, made when first asked for
// and kept outside the controls' instances (it outlives any one of them).
class PageGroup {
    WTF_MAKE_FAST_ALLOCATED;

public:
    static PageGroup& shared();
    // Gives the group back (the engine stops); the next use makes a new, empty one.
    static void releaseShared();

    void addVisitedLink(const String& url);
    bool isLinkVisited(const String& url) const { return m_visitedLinks.count(url); }
    size_t visitedLinkCount() const { return m_visitedLinks.size(); }

private:
    HashSet<String, StringHash> m_visitedLinks;
    static PageGroup* s_shared;
};

} // namespace WebCore
