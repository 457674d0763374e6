/*
 * Defines anyName: null prefix, star as local name and namespace.
 */
#include "engine/dom/QualifiedName.h"

namespace WebCore {

const QualifiedName anyName(nullAtom, starAtom, starAtom);

} // namespace WebCore
