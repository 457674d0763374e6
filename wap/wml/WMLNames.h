#pragma once

#include "engine/dom/QualifiedName.h"

#include <cstddef>

namespace WebCore {
namespace WMLNames {

    // Builds the qualified names of the WML tags and attributes once; later calls return at once.
    void init();
    // The tags (14) and attributes (224), in their fixed order; null before init.
    const QualifiedName* getWMLTags(size_t& count);
    const QualifiedName* getWMLAttrs(size_t& count);
    // The qualified name of a WML attribute by local name; the attribute-name form the parsers
    // give (no namespace), so it compares equal to parsed attributes.
    const QualifiedName& attr(const char* localName);

} // namespace WMLNames
} // namespace WebCore
