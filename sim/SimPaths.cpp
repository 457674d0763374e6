/*
 * Turns a platform path into a host path in two stages. The text is first split into steps, with
 * no look at the disk; then the host resolves the root, the parent and, if asked, a final link.
 * Containment is checked between resolved paths, so links on either side cannot distort the
 * comparison. Every refusal comes back as an empty string.
 */
#include "sim/SimPaths.h"

#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <vector>

namespace krtsim {

namespace {

    // Resolves all links; an empty result also covers a path that does not exist.
    std::string realPath(const std::string& path)
    {
        char buffer[PATH_MAX];
        if (!::realpath(path.c_str(), buffer))
            return {};
        return buffer;
    }

    bool isInside(const std::string& path, const std::string& realRoot)
    {
        if (path == realRoot)
            return true;
        // The slash test below would fail here: for "/etc" it would look at the "e".
        if (realRoot == "/")
            return true;
        // The slash after the prefix matters: "/srv/rootX" begins with "/srv/root" but is a
        // sibling of it.
        return path.size() > realRoot.size() && path.compare(0, realRoot.size(), realRoot) == 0
            && path[realRoot.size()] == '/';
    }

    bool splitSteps(const std::string& platformPath, std::vector<std::string>& steps)
    {
        if (platformPath.empty() || platformPath[0] != '/')
            return false;
        // Empty steps are dropped, so "/User//x/" gives "User" and "x", and "/" gives no steps at
        // all.
        size_t start = 1;
        while (start <= platformPath.size()) {
            size_t end = platformPath.find('/', start);
            if (end == std::string::npos)
                end = platformPath.size();
            std::string step = platformPath.substr(start, end - start);
            if (step == "." || step == "..")
                return false;
            if (!step.empty())
                steps.push_back(step);
            start = end + 1;
        }
        return true;
    }

} // namespace

std::string mapPlatformPath(const std::string& root, const std::string& platformPath, FollowLast followLast)
{
    // Host calls stop at a NUL, so they would see a shorter path than the one checked here.
    if (root.empty() || platformPath.find('\0') != std::string::npos)
        return {};
    std::vector<std::string> steps;
    if (!splitSteps(platformPath, steps))
        return {};
    std::string realRoot = realPath(root);
    if (realRoot.empty())
        return {};
    if (steps.empty())
        return realRoot;

    std::string parent = realRoot;
    for (size_t i = 0; i + 1 < steps.size(); ++i)
        parent += (parent == "/" ? "" : "/") + steps[i];
    if (steps.size() > 1) {
        // Every step before the last must exist; resolving it shows where links lead.
        parent = realPath(parent);
        if (parent.empty() || !isInside(parent, realRoot))
            return {};
    }
    std::string candidate = parent + (parent == "/" ? "" : "/") + steps.back();
    if (followLast == FollowLast::No)
        return candidate;

    struct stat info;
    // lstat looks at the link itself. A name that does not exist yet is returned as it is, so
    // callers can create it.
    if (::lstat(candidate.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
        return candidate;
    // A link: follow it only to something that exists inside the root, so that creating a
    // file through a dangling link cannot reach outside.
    std::string target = realPath(candidate);
    if (target.empty() || !isInside(target, realRoot))
        return {};
    return target;
}

} // namespace krtsim
