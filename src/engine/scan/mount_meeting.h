#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/layer_names.h"
#include "engine/run_roots.h"
#include "fs/mount_table.h"

namespace vantro::engine::scan {

// Where a mount joins the two trees, from the kernel's table of mounts alone: a mount reached inside
// one root that shows a folder of the other tree (or one holding the other root), or a root that is
// itself a folder of the other tree through a mount of its own. A walk cannot see this where it never
// went (an excluded folder), and an execution without a scan before it has no walk at all.
struct MountMeeting {
    enum class Kind {
        OneFolder,               // SourceFolder and DestinationFolder are one folder
        DestinationHoldsSource,  // DestinationFolder shows the source root with more around it
        SourceHoldsDestination,  // SourceFolder shows the destination root with more around it
        CannotTell,              // Why says what could not be placed
    };
    Kind What = Kind::CannotTell;
    // Below each root ("" for the root itself, else "a/b").
    std::string SourceFolder;
    std::string DestinationFolder;
    std::string Why;
};

// The refusal's text for a meeting of the kind given (not CannotTell), with the two folders as shown:
// the same words whether a walk or the mount table found it.
[[nodiscard]] std::string MeetingRefusalText(MountMeeting::Kind kind, std::string_view sourceFolder,
                                             std::string_view destinationFolder);

// The first place where the trees meet, the destination's mounts looked at first. A null destination
// is a root the run cannot open (nothing of it changes: no meeting); a null source is one whose place
// is unknown, so any mount inside the destination cannot be told apart from it. Roots on one mount
// nest by their paths, which the roots' own check sees; they are not looked at here.
[[nodiscard]] std::optional<MountMeeting> FindMountMeeting(const std::vector<fs::MountEntry>& table,
                                                           const fs::HeldPlace* source,
                                                           const fs::HeldPlace* destination);

// The refusal of every change of the run when the roots, as the run holds them (opened through
// opened), meet through a mount: one read of /proc/self/mountinfo. Its text names both folders, or
// says why it cannot tell.
[[nodiscard]] std::optional<std::string> MountMeetingRefusal(RunRoots& opened, const Roots& roots);

}  // namespace vantro::engine::scan
