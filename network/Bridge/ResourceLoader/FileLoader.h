#pragma once

#include "network/Bridge/ResourceLoader/UrlLoader.h"

namespace WebCore {

// The loader of saved pages: file: URLs of the folders under "/User/Br/SavedPage".
class FileLoader : public UrlLoader {
public:
    static PassRefPtr<FileLoader> create(ContentDispatcher*);

private:
    explicit FileLoader(ContentDispatcher*);
    PassRefPtr<BaseTransaction> createTransaction(UrlRequestInfo*) override;
};

} // namespace WebCore
