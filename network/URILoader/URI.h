/*
 * A URL as an object of the loader interface.
 */
#ifndef URILOADER_URI_H
#define URILOADER_URI_H

#include "qvb/URILoader.h"

#include <string>

namespace URILoader {

class URI : public IURI {
public:
    explicit URI(const char* spec);
    ~URI() override;

    int32_t GetSpec(const char** out) override;
    int32_t SetSpec(const char* spec) override;

private:
    std::string m_spec;
};

} // namespace URILoader

#endif
