/*
 * A URL as an object of the loader interface.
 */
#include "network/URILoader/URI.h"

namespace URILoader {

URI::URI(const char* spec)
    : m_spec(spec ? spec : "")
{
}

URI::~URI() = default;

/* Gives the URI's own text (not a copy); 1, -4 for a null out. */
int32_t URI::GetSpec(const char** out)
{
    if (!out)
        return URILOADER_BAD_ARGUMENT;
    *out = m_spec.c_str();
    return URILOADER_OK;
}

/* Replaces the text; 1, -4 for a null text. */
int32_t URI::SetSpec(const char* spec)
{
    if (!spec)
        return URILOADER_BAD_ARGUMENT;
    m_spec = spec;
    return URILOADER_OK;
}

} // namespace URILoader
