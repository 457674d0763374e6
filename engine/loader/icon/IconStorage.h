#pragma once

#include "engine/wtf/String.h"

namespace WebCore {

// Where fetched site icons are kept. The port provides the store; without one no icon is
// fetched.
class IconStorage {
public:
    static IconStorage* shared() { return s_shared; }
    static void setShared(IconStorage* storage) { s_shared = storage; }

    // True when the icon of the URL is stored and recent enough to be used as it is.
    virtual bool isIconFresh(const String& iconURL) const = 0;
    // Keeps the fetched bytes of an icon; a null data pointer says the URL gave none.
    virtual int setIconData(const String& iconURL, const char* data, unsigned size) = 0;

protected:
    virtual ~IconStorage() = default;

private:
    static IconStorage* s_shared;
};

} // namespace WebCore
