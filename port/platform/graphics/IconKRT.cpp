#include "engine/platform/graphics/Icon.h"

#include "port/platform/qvb/NotImplemented.h"

namespace WebCore {

// The handset has no file icons: every file gets an empty icon that paints nothing.

PassRefPtr<Icon> Icon::createIconForFile(const String&)
{
    notImplemented();
    return adoptRef(new Icon);
}

PassRefPtr<Icon> Icon::createIconForFiles(const Vector<String>&)
{
    notImplemented();
    return adoptRef(new Icon);
}

void Icon::paint(GraphicsContext*, const IntRect&) { notImplemented(); }

} // namespace WebCore
