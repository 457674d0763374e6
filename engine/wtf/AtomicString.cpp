/*
 * Defines the shared null, empty and star names that the header declares.
 */
#include "engine/wtf/AtomicString.h"

namespace WebCore {

const AtomicString nullAtom;
const AtomicString emptyAtom("");
const AtomicString starAtom("*");

} // namespace WebCore
