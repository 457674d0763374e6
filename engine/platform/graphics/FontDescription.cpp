/*
 * Sorts a family name into one of the generic families, the default family or a named one,
 * ignoring case and outer spaces.
 */
#include "engine/platform/graphics/FontDescription.h"

namespace WebCore {

FontDescription::GenericFamilyType FontDescription::genericFamily() const
{
    String family = m_family.stripWhiteSpace().lower();
    // A name made only of spaces is empty after stripping and counts as the default family.
    if (family.isEmpty())
        return StandardFamily;
    if (family == "serif")
        return SerifFamily;
    if (family == "sans-serif")
        return SansSerifFamily;
    if (family == "monospace")
        return MonospaceFamily;
    if (family == "cursive")
        return CursiveFamily;
    if (family == "fantasy")
        return FantasyFamily;
    return NoFamily;
}

String FontDescription::familyName() const
{
    switch (genericFamily()) {
    case SerifFamily:
        return "serif";
    case SansSerifFamily:
        return "sans-serif";
    case MonospaceFamily:
        return "monospace";
    case CursiveFamily:
        return "cursive";
    case FantasyFamily:
        return "fantasy";
    case StandardFamily:
        return String();
    case NoFamily:
        break;
    }
    // A named family is returned as stored, while " Serif " comes back from the switch as "serif".
    return m_family;
}

} // namespace WebCore
