#pragma once

#include "engine/wtf/PassRefPtr.h"
#include "engine/wtf/RefCounted.h"
#include "engine/wtf/String.h"
#include "engine/wtf/Vector.h"

namespace WebCore {

class GraphicsContext;
class IntRect;

// The picture a file chooser shows for its chosen files (implemented by the port).
class Icon : public RefCounted<Icon> {
public:
    static PassRefPtr<Icon> createIconForFile(const String& filename);
    static PassRefPtr<Icon> createIconForFiles(const Vector<String>& filenames);

    void paint(GraphicsContext*, const IntRect&);

private:
    Icon() = default;
};

} // namespace WebCore
