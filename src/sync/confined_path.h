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

// One root of a run, held open so that each row's check is a single lookup. Right before an operation
// on root + relativePath, Check says whether the path stays inside and, resolved from the root without
// following any link, meets only real folders (or nothing, from which point on everything is created
// afresh). A symbolic link or another non-folder where the path needs a folder would take the
// operation somewhere else, so it fails: ELOOP for a link, ENOTDIR for anything else, EINVAL for a
// path that leaves its root. The root itself is the user's choice and may be reached through links.
class ConfinedRoot {
public:
    explicit ConfinedRoot(std::string root);
    ~ConfinedRoot();
    ConfinedRoot(const ConfinedRoot&) = delete;
    ConfinedRoot& operator=(const ConfinedRoot&) = delete;

    [[nodiscard]] Status Check(std::string_view relativePath, WalkEnd end);

private:
    [[nodiscard]] Status Walk(const std::string& folders) const;

    std::string root_;
    int descriptor_ = -1;  // opened on first need: a destination root may only come into being during the run
};

// The same check for a single path.
[[nodiscard]] Status CheckConfinedPath(const std::string& root, std::string_view relativePath, WalkEnd end);

}  // namespace vantro
