#pragma once

#include "fs/entry_info.h"
#include "sync/layer_names.h"

namespace vantro::sync {

// Which of the source's owner and group a copy carries.
struct KeptOwnership {
    bool User = false;
    bool Group = false;
};

// What an entry we make carries without being given away: the source's owner and group where they
// happen to be ours.
[[nodiscard]] KeptOwnership OwnershipAsMade(const EntryInfo& source);

// The source's 07777 bits for its copy; set-user and set-group bits are kept only where the copy
// keeps the owner they refer to.
[[nodiscard]] unsigned PermissionBitsToKeep(const EntryInfo& source, KeptOwnership kept);

// Whether a folder with these bits shuts its owner out of writing, entering or listing it: such a
// folder gets its bits only after everything the run puts in it, in the final folder pass.
[[nodiscard]] constexpr bool ShutsOwnerOut(unsigned bits) {
    return (bits & 0700) != 0700;
}

}  // namespace vantro::sync
