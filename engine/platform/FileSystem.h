#pragma once

#include "engine/wtf/String.h"

#include <cstdint>

namespace WebCore {

// A file opened through the platform (-1 for none).
typedef int32_t PlatformFileHandle;
const PlatformFileHandle invalidPlatformFileHandle = -1;

// File operations over the platform's files (implemented by the port). Paths are the
// platform's ("/User/Br/..."), passed through as UTF-8.
bool fileExists(const String& path);
bool deleteFile(const String& path);
bool deleteEmptyDirectory(const String& path);
bool getFileSize(const String& path, long long& result);
bool getFileModificationTime(const String& path, time_t& result);
String pathGetFileName(const String& path);
String directoryName(const String& path);
bool makeAllDirectories(const String& path);
// Opens directory + name (the directory ends in "/"), making the directory first when it is
// missing; the full path, or an empty one when the directory cannot be made.
String openFileInDirectory(const String& directory, const String& name, int mode, PlatformFileHandle& handle);
bool readFromFile(PlatformFileHandle, char* buffer, int length, int& readCount);
bool readFromFileAt(PlatformFileHandle, int origin, int offset, char* buffer, int length, int& readCount);
void closeFile(PlatformFileHandle);
// The count written, 0 on failure, -1 for the invalid handle.
int writeToFile(PlatformFileHandle, const char* data, int length);
bool unloadModule(void* module);

} // namespace WebCore
