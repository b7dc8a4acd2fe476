#pragma once

#include <string>
#include <string_view>

#include "base/result.h"

namespace vantro {

// True when a row's path stays below the root it is joined to: not absolute, no "." or ".." component,
// no NUL byte. The empty path (the root's own folder row) stays below it.
[[nodiscard]] bool RelativePathStaysInside(std::string_view relativePath);

// How far the walk must find real folders: a file row's last component may be anything (a link there
// is an entry of its own and is replaced or removed as such); every component of a folder row is a
// folder.
enum class WalkEnd { BeforeLastComponent, ThroughLastComponent };

// Right before an operation on root + relativePath: the path stays inside, and walking it from the root
// one component at a time without following links meets only real folders (or nothing, from which
// point on everything is created afresh). A symbolic link or another non-folder where the path needs a
// folder would take the operation somewhere else, so it fails: ELOOP for a link, ENOTDIR for anything
// else, EINVAL for a path that leaves its root.
[[nodiscard]] Status CheckConfinedPath(const std::string& root, std::string_view relativePath, WalkEnd end);

}  // namespace vantro
