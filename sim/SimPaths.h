// Mapping of platform paths ("/User/Br/QVB/x") to host paths below a sandbox root
// ("<root>/User/Br/QVB/x"). Nothing maps outside the root: "." and ".." steps are refused and
// symbolic links are followed only while they stay inside it.
#pragma once

#include <string>

namespace krtsim {

enum class FollowLast { No,
    Yes };

// The host path for a platform path below `root`, or "" when it cannot be mapped: not absolute,
// a "." or ".." step, an empty root, a parent that does not resolve inside the root, or (with
// FollowLast::Yes) a last step that is a link leading outside the root or nowhere. With
// FollowLast::No the last step is kept as it is (for removing or renaming a link itself).
// Repeated slashes count as one. The platform path "/" maps to the root itself.
std::string mapPlatformPath(const std::string& root, const std::string& platformPath, FollowLast = FollowLast::Yes);

// The host path of a platform path on the live Platform's file service (its sandbox root, and
// the system font directory), or "" when it cannot be mapped or no Platform lives.
std::string hostPathOf(const std::string& platformPath);

} // namespace krtsim
