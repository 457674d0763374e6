/*
 * Serves platform file and directory calls from host files below a root directory. A path goes
 * through hostPath, which sends font paths to the font directory and the rest to mapPlatformPath,
 * and the host call then works on the result. Opened files and directories are kept in two maps
 * under handles from one counter, and later calls look the handle up there. Failures come back as
 * 0, -1 or KRT_INVALID_HANDLE rather than as exceptions. The function table at the end forwards
 * each call to the file system of the current Platform.
 */
#include "sim/SimFileSystem.h"

#include "sim/Platform.h"
#include "sim/SimPaths.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace krtsim {

namespace {

    const char kFontPrefix[] = "/System/Font";
    // The platform's own font file names, served from these files (names in the font
    // directory, or absolute paths of faces from other font packages).
    const struct {
        const char* platformName;
        const char* hostName;
    } kFontAliases[] = {
        { "HelveM_EUCJK.ttf", "DejaVuSans.ttf" },
        { "KacstOne.ttf", "/usr/share/fonts/truetype/kacst-one/KacstOne.ttf" },
        { "KacstOne-Bold.ttf", "/usr/share/fonts/truetype/kacst-one/KacstOne-Bold.ttf" },
    };

    // Creates each parent in turn, then the path itself: "/tmp/a/b" gives mkdir of "/tmp",
    // "/tmp/a" and "/tmp/a/b". The search starts at index 1 to skip the leading slash. Results are
    // ignored, as mkdir fails harmlessly on levels that already exist.
    void makeDirectories(const std::string& path)
    {
        for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
            ::mkdir(path.substr(0, slash).c_str(), 0755);
        ::mkdir(path.c_str(), 0755);
    }

    void fillAttr(const struct stat& info, KrtFileAttr* attr)
    {
        std::memset(attr, 0, sizeof(*attr));
        attr->type = S_ISDIR(info.st_mode) ? KRT_DIR_ENTRY_DIR : KRT_DIR_ENTRY_FILE;
        attr->modified = static_cast<uint32_t>(info.st_mtime);
        // Sizes beyond the 32-bit field are capped, so a 3 GB file reports 2147483647 instead of a
        // negative number.
        attr->size = info.st_size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(info.st_size);
    }

} // namespace

SimFileSystem::SimFileSystem(std::string root)
    : m_fontDirectory("/usr/share/fonts/truetype/dejavu")
#ifdef QVB_SIM_RESOURCE_PICTURES
    , m_resourceDirectory(QVB_SIM_RESOURCE_PICTURES)
#endif
{
    // An empty root skips setRoot, so a default-constructed object creates nothing on the host.
    if (!root.empty())
        setRoot(root);
}

SimFileSystem::~SimFileSystem()
{
    // Closes whatever callers left open; closedir also closes the descriptor that dirOpen handed
    // to it.
    for (auto& file : m_files)
        ::close(file.second);
    for (auto& dir : m_dirs)
        ::closedir(dir.second.dir);
}

void SimFileSystem::setRoot(const std::string& root)
{
    m_root = root;
    // Trailing slashes are dropped, but a root of "/" keeps its single one.
    while (m_root.size() > 1 && m_root.back() == '/')
        m_root.pop_back();
    if (!m_root.empty())
        makeDirectories(m_root);
}

bool SimFileSystem::isFontPath(const std::string& platformPath) const
{
    size_t length = sizeof(kFontPrefix) - 1;
    // The character after the 12-character prefix must be a slash or the end, so "/System/Font"
    // and "/System/Font/a.ttf" match while "/System/Fonts" does not. A shorter path already fails
    // the compare, which keeps the index in range.
    return platformPath.compare(0, length, kFontPrefix) == 0
        && (platformPath.size() == length || platformPath[length] == '/');
}

std::string SimFileSystem::fontFile(const std::string& name) const
{
    // Only a plain name in the font directory is accepted; a slash, "." or ".." would lead
    // elsewhere.
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
        return {};
    for (auto& alias : kFontAliases) {
        // An absolute alias is used as it stands, a bare one is joined to the font directory.
        // Names without an alias fall through and are looked up unchanged.
        if (name == alias.platformName)
            return alias.hostName[0] == '/' ? alias.hostName : m_fontDirectory + "/" + alias.hostName;
    }
    return m_fontDirectory + "/" + name;
}

std::string SimFileSystem::resourceFallback(const std::string& platformPath, const std::string& host) const
{
    static const char kResourcePrefix[] = "/User/Br/Rsrc/";
    size_t length = sizeof(kResourcePrefix) - 1;
    if (m_resourceDirectory.empty() || platformPath.compare(0, length, kResourcePrefix) != 0)
        return host;
    std::string name = platformPath.substr(length);
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
        return host;
    struct stat info;
    // lstat rather than stat, so even a dangling link in the sandbox counts as present and keeps
    // the packaged picture from taking its place.
    if (!host.empty() && ::lstat(host.c_str(), &info) == 0)
        return host;
    std::string packaged = m_resourceDirectory + "/" + name;
    // If the packaged picture is missing or not a regular file, the original host path is returned
    // and the open fails or succeeds on that.
    return ::stat(packaged.c_str(), &info) == 0 && S_ISREG(info.st_mode) ? packaged : host;
}

std::string SimFileSystem::hostPath(const std::string& platformPath) const
{
    if (isFontPath(platformPath)) {
        size_t start = sizeof(kFontPrefix) - 1;
        // Repeated slashes are skipped, so "/System/Font//a.ttf" asks for "a.ttf"; with nothing
        // after them the path means the directory itself.
        while (start < platformPath.size() && platformPath[start] == '/')
            ++start;
        if (start == platformPath.size())
            return m_fontDirectory;
        return fontFile(platformPath.substr(start));
    }
    return mapPlatformPath(m_root, platformPath);
}

KrtHandle SimFileSystem::openWith(const char* path, int flags)
{
    if (!path)
        return KRT_INVALID_HANDLE;
    // O_RDONLY is not a bit that can be tested, so the access mode is masked out and compared.
    bool writing = (flags & O_ACCMODE) != O_RDONLY;
    if (isFontPath(path) && writing)
        return KRT_INVALID_HANDLE;
    std::string host = hostPath(path);
    // The fallback is for reading only; a write goes to the sandbox path, and that file then wins
    // on later reads.
    if (!writing)
        host = resourceFallback(path, host);
    if (host.empty())
        return KRT_INVALID_HANDLE;
    // The mapping resolved every link; a link appearing now is not followed.
    int fd = ::open(host.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return KRT_INVALID_HANDLE;
    struct stat info;
    // Opening a directory read-only succeeds on the host, so the type is checked on the descriptor
    // and only regular files get a handle.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return KRT_INVALID_HANDLE;
    }
    // Files and directories draw from the same counter, so a file handle is not mistaken for a
    // directory handle.
    KrtHandle handle = m_nextHandle++;
    m_files[handle] = fd;
    return handle;
}

// Append counts as writing: read with append gives O_RDWR | O_APPEND, append alone O_WRONLY |
// O_APPEND, and a mode with none of these bits O_RDONLY.
static int accessFlags(int32_t mode)
{
    bool read = mode & KRT_FILE_MODE_READ;
    bool write = mode & (KRT_FILE_MODE_WRITE | KRT_FILE_MODE_APPEND);
    int flags = write ? (read ? O_RDWR : O_WRONLY) : O_RDONLY;
    if (mode & KRT_FILE_MODE_APPEND)
        flags |= O_APPEND;
    return flags;
}

KrtHandle SimFileSystem::fileCreate(const char* path, int32_t mode)
{
    int flags = accessFlags(mode);
    // Creation needs write access because O_TRUNC with O_RDONLY is unspecified, so a read-only
    // mode is raised to O_RDWR. This also makes openWith refuse font paths.
    if ((flags & O_ACCMODE) == O_RDONLY)
        flags = (flags & ~O_ACCMODE) | O_RDWR;
    return openWith(path, flags | O_CREAT | O_TRUNC);
}

KrtHandle SimFileSystem::fileOpen(const char* path, int32_t mode)
{
    int flags = accessFlags(mode);
    // Create and truncate requests are ignored for read-only access. Append implies creation, but
    // keeps the existing content unless truncation is also asked for.
    if ((flags & O_ACCMODE) != O_RDONLY) {
        if (mode & (KRT_FILE_MODE_CREATE | KRT_FILE_MODE_TRUNCATE | KRT_FILE_MODE_APPEND))
            flags |= O_CREAT;
        if (mode & KRT_FILE_MODE_TRUNCATE)
            flags |= O_TRUNC;
    }
    return openWith(path, flags);
}

int32_t SimFileSystem::fileClose(KrtHandle file)
{
    auto it = m_files.find(file);
    if (it == m_files.end())
        return 0;
    int result = ::close(it->second);
    // The entry goes even when close reports an error, so a second fileClose on the handle returns
    // 0.
    m_files.erase(it);
    return result == 0;
}

int32_t SimFileSystem::fileRead(KrtHandle file, void* buffer, int32_t count, int32_t* readCount)
{
    if (readCount)
        *readCount = 0;
    auto it = m_files.find(file);
    if (it == m_files.end() || count < 0 || (!buffer && count))
        return 0;
    int32_t total = 0;
    // Loops because read may deliver less than asked. With 60 bytes left and a count of 100, the
    // first pass gives 60, the next gives 0 and ends the loop, and the call returns 1 with
    // readCount 60. At end of file it is therefore success with readCount 0, while an error
    // returns 0 and leaves readCount at 0.
    while (total < count) {
        ssize_t n = ::read(it->second, static_cast<char*>(buffer) + total, count - total);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return 0;
        if (n == 0)
            break;
        total += static_cast<int32_t>(n);
    }
    if (readCount)
        *readCount = total;
    return 1;
}

int32_t SimFileSystem::fileWrite(KrtHandle file, const void* buffer, int32_t count)
{
    auto it = m_files.find(file);
    if (it == m_files.end() || count < 0 || (!buffer && count))
        return 0;
    int32_t total = 0;
    while (total < count) {
        ssize_t n = ::write(it->second, static_cast<const char*>(buffer) + total, count - total);
        if (n < 0 && errno == EINTR)
            continue;
        // Success means the whole count was written; after a failure, part of the data may already
        // be in the file.
        if (n <= 0)
            return 0;
        total += static_cast<int32_t>(n);
    }
    return 1;
}

int32_t SimFileSystem::fileFlush(KrtHandle file)
{
    auto it = m_files.find(file);
    return it != m_files.end() && ::fsync(it->second) == 0;
}

int32_t SimFileSystem::fileRemove(const char* path)
{
    if (!path || isFontPath(path))
        return 0;
    // The last component is not followed, so removing a link deletes the link and not its target.
    // Directories are refused here and belong to dirRemove.
    std::string host = mapPlatformPath(m_root, path, FollowLast::No);
    struct stat info;
    if (host.empty() || ::lstat(host.c_str(), &info) != 0 || S_ISDIR(info.st_mode))
        return 0;
    return ::unlink(host.c_str()) == 0;
}

int32_t SimFileSystem::fileRename(const char* oldPath, const char* newPath)
{
    if (!oldPath || !newPath || isFontPath(oldPath) || isFontPath(newPath))
        return 0;
    std::string from = mapPlatformPath(m_root, oldPath, FollowLast::No);
    std::string to = mapPlatformPath(m_root, newPath, FollowLast::No);
    // The mapped "/" is the sandbox root, which must not be moved away.
    if (from.empty() || to.empty() || from == mapPlatformPath(m_root, "/"))
        return 0;
    return ::rename(from.c_str(), to.c_str()) == 0;
}

int32_t SimFileSystem::fileSeek(KrtHandle file, int32_t origin, int32_t offset)
{
    auto it = m_files.find(file);
    if (it == m_files.end())
        return 0;
    int whence = origin == KRT_FILE_SEEK_SET ? SEEK_SET : origin == KRT_FILE_SEEK_CUR ? SEEK_CUR
        : origin == KRT_FILE_SEEK_END                                                 ? SEEK_END
                                                                                      : -1;
    // An unknown origin is rejected before lseek sees it.
    if (whence < 0)
        return 0;
    return ::lseek(it->second, offset, whence) >= 0;
}

int32_t SimFileSystem::fileTell(KrtHandle file)
{
    auto it = m_files.find(file);
    if (it == m_files.end())
        return -1;
    off_t position = ::lseek(it->second, 0, SEEK_CUR);
    // A position that does not fit the 32-bit result is reported as -1, like a failure.
    return position < 0 || position > INT32_MAX ? -1 : static_cast<int32_t>(position);
}

int32_t SimFileSystem::fileRewind(KrtHandle file)
{
    return fileSeek(file, KRT_FILE_SEEK_SET, 0);
}

int32_t SimFileSystem::fileGetAttr(const char* path, KrtFileAttr* attr)
{
    if (!path || !attr)
        return 0;
    std::string host = hostPath(path);
    struct stat info;
    if (host.empty() || ::stat(host.c_str(), &info) != 0)
        return 0;
    fillAttr(info, attr);
    return 1;
}

int32_t SimFileSystem::dirCreate(const char* path)
{
    if (!path || isFontPath(path))
        return 0;
    std::string host = mapPlatformPath(m_root, path, FollowLast::No);
    // Creates one level only: a missing parent or an existing entry gives 0.
    return !host.empty() && ::mkdir(host.c_str(), 0755) == 0;
}

KrtHandle SimFileSystem::dirOpen(const char* path)
{
    if (!path)
        return KRT_INVALID_HANDLE;
    std::string host = hostPath(path);
    if (host.empty())
        return KRT_INVALID_HANDLE;
    int fd = ::open(host.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return KRT_INVALID_HANDLE;
    // On success the DIR owns the descriptor, so it is closed by hand only when fdopendir fails.
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return KRT_INVALID_HANDLE;
    }
    KrtHandle handle = m_nextHandle++;
    std::string platformPath = path;
    // Trimmed so that dirReadNext can add one slash before a child name: "/a/b//" is stored as
    // "/a/b", and "/" stays.
    while (platformPath.size() > 1 && platformPath.back() == '/')
        platformPath.pop_back();
    m_dirs[handle] = { dir, platformPath };
    return handle;
}

int32_t SimFileSystem::dirClose(KrtHandle dir)
{
    auto it = m_dirs.find(dir);
    if (it == m_dirs.end())
        return 0;
    ::closedir(it->second.dir);
    m_dirs.erase(it);
    return 1;
}

int32_t SimFileSystem::dirRemove(const char* path)
{
    if (!path || isFontPath(path))
        return 0;
    std::string host = mapPlatformPath(m_root, path, FollowLast::No);
    // The root itself is never removed.
    if (host.empty() || host == mapPlatformPath(m_root, "/"))
        return 0;
    return ::rmdir(host.c_str()) == 0;
}

int32_t SimFileSystem::dirReadNext(KrtHandle dir, KrtDirEntry* entry)
{
    auto it = m_dirs.find(dir);
    if (it == m_dirs.end() || !entry)
        return 0;
    while (struct dirent* found = ::readdir(it->second.dir)) {
        std::string name = found->d_name;
        // Names that would not fit with their terminating zero are skipped, not cut, since a
        // shortened name could not be opened again.
        if (name.size() >= sizeof(entry->name))
            continue;
        std::memset(entry, 0, sizeof(*entry));
        std::memcpy(entry->name, name.c_str(), name.size() + 1);
        // Returned without a path lookup, so their size stays 0 from the memset.
        if (name == "." || name == "..") {
            entry->type = KRT_DIR_ENTRY_DIR;
            return 1;
        }
        // Entries are described as a lookup of their platform path would find them, so a
        // link leading outside the root is not listed.
        std::string childPath = it->second.platformPath + (it->second.platformPath == "/" ? "" : "/") + name;
        std::string host = hostPath(childPath);
        struct stat info;
        // Entries that cannot be mapped or examined are passed over, and the loop goes on to the
        // next one. The entry was already written by then, so its content means nothing when the
        // call returns 0.
        if (host.empty() || ::stat(host.c_str(), &info) != 0)
            continue;
        entry->type = S_ISDIR(info.st_mode) ? KRT_DIR_ENTRY_DIR : KRT_DIR_ENTRY_FILE;
        entry->size = info.st_size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(info.st_size);
        return 1;
    }
    return 0;
}

namespace {

    // Without a live Platform the service answers as an empty file system.
    SimFileSystem& fs()
    {
        static SimFileSystem none;
        Platform* platform = Platform::current();
        SimFileSystem* live = platform ? platform->find<SimFileSystem>() : nullptr;
        return live ? *live : none;
    }

    // Lambdas without captures convert to plain function pointers. Each one calls fs() when
    // invoked, so this one constant table follows whichever Platform is current, and handles are
    // looked up in that Platform's file system.
    const KrtFileService kTable = [] {
        KrtFileService table {};
        table.FileCreate = [](const char* p, int32_t m) { return fs().fileCreate(p, m); };
        table.FileOpen = [](const char* p, int32_t m) { return fs().fileOpen(p, m); };
        table.FileClose = [](KrtHandle h) { return fs().fileClose(h); };
        table.FileRead = [](KrtHandle h, void* b, int32_t c, int32_t* r) { return fs().fileRead(h, b, c, r); };
        table.FileWrite = [](KrtHandle h, const void* b, int32_t c) { return fs().fileWrite(h, b, c); };
        table.FileFlush = [](KrtHandle h) { return fs().fileFlush(h); };
        table.FileRemove = [](const char* p) { return fs().fileRemove(p); };
        table.FileRename = [](const char* a, const char* b) { return fs().fileRename(a, b); };
        table.FileSeek = [](KrtHandle h, int32_t o, int32_t off) { return fs().fileSeek(h, o, off); };
        table.FileTell = [](KrtHandle h) { return fs().fileTell(h); };
        table.FileRewind = [](KrtHandle h) { return fs().fileRewind(h); };
        table.FileGetAttr = [](const char* p, KrtFileAttr* a) { return fs().fileGetAttr(p, a); };
        table.DirCreate = [](const char* p) { return fs().dirCreate(p); };
        table.DirOpen = [](const char* p) { return fs().dirOpen(p); };
        table.DirClose = [](KrtHandle h) { return fs().dirClose(h); };
        table.DirRemove = [](const char* p) { return fs().dirRemove(p); };
        table.DirReadNext = [](KrtHandle h, KrtDirEntry* e) { return fs().dirReadNext(h, e); };
        return table;
    }();

} // namespace

const KrtFileService* SimFileSystem::serviceTable()
{
    return &kTable;
}

} // namespace krtsim
