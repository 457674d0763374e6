// The simulated file service (group 9): platform paths live below a sandbox root on the host
// (see SimPaths.h). The system font directory "/System/Font/" is served read-only from the
// fonts-dejavu packages and the Arabic face of fonts-kacst-one; the platform's font file names
// map onto those files.
#pragma once

#include "krt/KrtFileService.h"

#include <dirent.h>
#include <map>
#include <string>

namespace krtsim {

class SimFileSystem {
public:
    explicit SimFileSystem(std::string root = {});
    ~SimFileSystem();
    SimFileSystem(const SimFileSystem&) = delete;
    SimFileSystem& operator=(const SimFileSystem&) = delete;

    // The sandbox root; it is created when missing. Open handles stay valid.
    void setRoot(const std::string& root);
    const std::string& root() const { return m_root; }
    // Where the system fonts come from (default: the fonts-dejavu directory).
    void setFontDirectory(const std::string& directory) { m_fontDirectory = directory; }
    // Where the browser's resource pictures come from when the sandbox has none of its own.
    void setResourceDirectory(const std::string& directory) { m_resourceDirectory = directory; }
    // The host path of a platform path, "" when it cannot be mapped (see mapPlatformPath);
    // "/System/Font/<name>" gives the host font file.
    std::string hostPath(const std::string& platformPath) const;

    // The service group's calls (see KrtFileService.h).
    KrtHandle fileCreate(const char* path, int32_t mode);
    KrtHandle fileOpen(const char* path, int32_t mode);
    int32_t fileClose(KrtHandle file);
    int32_t fileRead(KrtHandle file, void* buffer, int32_t count, int32_t* readCount);
    int32_t fileWrite(KrtHandle file, const void* buffer, int32_t count);
    int32_t fileFlush(KrtHandle file);
    int32_t fileRemove(const char* path);
    int32_t fileRename(const char* oldPath, const char* newPath);
    int32_t fileSeek(KrtHandle file, int32_t origin, int32_t offset);
    int32_t fileTell(KrtHandle file);
    int32_t fileRewind(KrtHandle file);
    int32_t fileGetAttr(const char* path, KrtFileAttr* attr);
    int32_t dirCreate(const char* path);
    KrtHandle dirOpen(const char* path);
    int32_t dirClose(KrtHandle dir);
    int32_t dirRemove(const char* path);
    int32_t dirReadNext(KrtHandle dir, KrtDirEntry* entry);

    size_t openFileCount() const { return m_files.size(); }
    size_t openDirCount() const { return m_dirs.size(); }

    // The function table of the group, calling the live Platform's file system.
    static const KrtFileService* serviceTable();

private:
    struct OpenDir {
        DIR* dir;
        std::string platformPath;
    };
    KrtHandle openWith(const char* path, int flags);
    std::string fontFile(const std::string& name) const;
    bool isFontPath(const std::string& platformPath) const;
    // A picture of the resource folder missing from the sandbox is read from the browser's
    // packaged pictures; the sandbox's own file wins.
    std::string resourceFallback(const std::string& platformPath, const std::string& host) const;

    std::string m_root;
    std::string m_fontDirectory;
    std::string m_resourceDirectory;
    std::map<KrtHandle, int> m_files;
    std::map<KrtHandle, OpenDir> m_dirs;
    KrtHandle m_nextHandle = 1;
};

} // namespace krtsim
