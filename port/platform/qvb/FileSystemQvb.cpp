/*
 * Maps the engine's file calls onto the platform's file layer, turning each path into UTF-8 on the
 * way. Opening a file first makes its directory when that is absent, and the handle it yields is
 * what the read, write and close functions take.
 */
#include "engine/platform/FileSystem.h"

#include "platform/QVBalFile.h"
#include "port/platform/qvb/NotImplemented.h"

#include <string>

namespace WebCore {

// The string is returned by value, so a c_str() taken from it lasts only until the end of the
// calling statement.
static std::string platformPath(const String& path) { return path.utf8String(); }

bool fileExists(const String& path) { return QVBalFileExists(platformPath(path).c_str()); }

bool deleteFile(const String& path) { return QVBalFileRemove(platformPath(path).c_str()); }

bool deleteEmptyDirectory(const String& path) { return QVBalDirRemove(platformPath(path).c_str()); }

// The result is written only on success. An empty file gives 0 and true, since -1 alone marks
// failure.
bool getFileSize(const String& path, long long& result)
{
    int size = QVBalFileGetSize(platformPath(path).c_str());
    if (size == -1)
        return false;
    result = size;
    return true;
}

bool getFileModificationTime(const String&, time_t&)
{
    notImplemented();
    return false;
}

String pathGetFileName(const String& path)
{
    // "a/b.txt" gives "b.txt", and a path ending in "/" gives an empty name.
    int slash = path.reverseFind('/');
    if (slash < 0)
        return path;
    return path.substring(slash + 1);
}

String directoryName(const String&)
{
    notImplemented();
    return String("");
}

bool makeAllDirectories(const String& path)
{
    std::string full = platformPath(path);
    if (QVBalDirExists(full.c_str()))
        return true;
    // Find the shortest prefix ending in "/" that is not a directory yet, then make it and
    // every longer one.
    size_t slash = full.find('/', 1);
    // The search began at index 1, so a leading "/" is not tried as a directory of its own.
    while (slash != std::string::npos && QVBalDirExists(full.substr(0, slash + 1).c_str()))
        slash = full.find('/', slash + 1);
    int made = 0;
    // With "/a/" present, "/a/b/c" has "/a/b/" made here and "/a/b/c" made below.
    for (; slash != std::string::npos; slash = full.find('/', slash + 1))
        made = QVBalDirCreate(full.substr(0, slash + 1).c_str());
    // A path ending in "/" was already made by the loop, and this check avoids making it twice.
    if (!QVBalDirExists(full.c_str()))
        made = QVBalDirCreate(full.c_str());
    return made;
}

// The parts are joined without a separator, so directory must end in "/". The path is returned
// whatever the open gave; look at handle for the outcome.
String openFileInDirectory(const String& directory, const String& name, int mode, PlatformFileHandle& handle)
{
    handle = invalidPlatformFileHandle;
    if (!QVBalDirExists(platformPath(directory).c_str()) && !makeAllDirectories(directory))
        return String("");
    std::string full = platformPath(directory) + platformPath(name);
    handle = QVBalFileOpen(full.c_str(), mode);
    return String::fromUTF8(full.c_str());
}

bool readFromFile(PlatformFileHandle handle, char* buffer, int length, int& readCount)
{
    readCount = 0;
    return QVBalFileRead(handle, buffer, length, &readCount);
}

bool readFromFileAt(PlatformFileHandle handle, int origin, int offset, char* buffer, int length, int& readCount)
{
    QVBalFileSeek(handle, origin, offset);
    return readFromFile(handle, buffer, length, readCount);
}

void closeFile(PlatformFileHandle handle) { QVBalFileClose(handle); }

// Gives -1 for an invalid handle, 0 for a failed write and otherwise the full length.
int writeToFile(PlatformFileHandle handle, const char* data, int length)
{
    if (handle == invalidPlatformFileHandle)
        return -1;
    return QVBalFileWrite(handle, data, length) ? length : 0;
}

bool unloadModule(void*)
{
    notImplemented();
    return false;
}

} // namespace WebCore
