// Reading a file of the simulated platform through the platform layer, for checks.
#pragma once

#include "platform/QVBalFile.h"

#include <string>

namespace qvbtest {

// The whole file, or "<none>" when it cannot be opened.
inline std::string readPlatformFile(const std::string& path)
{
    QVBalFileHandle file = QVBalFileOpen(path.c_str(), QVBAL_FILE_MODE_READ);
    if (file == QVBAL_INVALID_FILE_HANDLE)
        return "<none>";
    int size = QVBalFileGetSizeByHandle(file);
    std::string text(size > 0 ? static_cast<size_t>(size) : 0, '\0');
    int got = 0;
    if (!text.empty())
        QVBalFileRead(file, &text[0], static_cast<int>(text.size()), &got);
    QVBalFileClose(file);
    text.resize(static_cast<size_t>(got > 0 ? got : 0));
    return text;
}

} // namespace qvbtest
