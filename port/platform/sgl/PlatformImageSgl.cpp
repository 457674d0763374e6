/*
 * Joins the resource folder and a picture name into a path, reads the whole file into memory in
 * chunks and hands the bytes to the image decoder. Empty and oversized files are refused before
 * decoding.
 */
#include "port/platform/sgl/PlatformImageSgl.h"

#include "platform/QVBalFile.h"
#include "platform/QVBalMemory.h"
#include "platform/QVBalUtil.h"
#include "sgl/SglImageDecoder.h"

#include <cstring>
#include <string>

namespace WebCore {

// Resource pictures are small: a larger file is not one of them.
static const int s_maxResourceBytes = 64 * 1024;

bool loadResourceImage(const char* name, SglBitmap* bitmap)
{
    if (!name || !bitmap)
        return false;
    // Resetting first means that the early returns below leave the bitmap empty rather than
    // holding an older picture.
    bitmap->reset();
    const char* folder = QVBalGetResourceDir();
    size_t folderLength = std::strlen(folder);
    size_t nameLength = std::strlen(name);
    // No separator is inserted, so the folder or the name must supply it.
    char* path = static_cast<char*>(QVBalMemAlloc(folderLength + nameLength + 2));
    if (!path)
        return false;
    std::memcpy(path, folder, folderLength);
    std::memcpy(path + folderLength, name, nameLength + 1);
    QVBalFileHandle file = QVBalFileOpen(path, QVBAL_FILE_MODE_READ);
    QVBalMemFree(path);
    if (file == QVBAL_INVALID_FILE_HANDLE)
        return false;
    std::string bytes;
    char chunk[4096];
    int count = 0;
    // Reading stops once the limit is passed, so at most 65536 + 4096 bytes are gathered, and the
    // size check below then refuses the file.
    while (QVBalFileRead(file, chunk, sizeof(chunk), &count) && count > 0 && bytes.size() <= static_cast<size_t>(s_maxResourceBytes))
        bytes.append(chunk, static_cast<size_t>(count));
    QVBalFileClose(file);
    if (bytes.empty() || bytes.size() > static_cast<size_t>(s_maxResourceBytes))
        return false;
    return SglImageDecoder::DecodeMemory(bytes.data(), bytes.size(), bitmap);
}

} // namespace WebCore
