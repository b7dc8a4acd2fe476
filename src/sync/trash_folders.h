#pragma once

#include <cstdint>
#include <string>

#include "base/result.h"
#include "fs/tree_access.h"
#include "sync/layer_names.h"

namespace vantro::sync {

// The two folders of one trash, opened and checked, and the trash's own path for messages.
struct TrashFolders {
    fs::FolderHandle Files;
    fs::FolderHandle Info;
    std::string Shown;
};

// The trash for an entry on mount (fs::MountOf of its folder), found afresh at each call: the home
// trash when it is on that mount, otherwise the trash at the root of that mount, never another. A
// trash folder (the trash, its files/ and info/) is used only when it is a real folder of the
// effective user that nobody else may write to, reached without following a link and checked on the
// handle then used; a shared ".Trash" only with its sticky bit. What the program makes is made 0700.
// A trash that fails a check fails the entry, with the reason in the error's Detail.
[[nodiscard]] Result<TrashFolders> TrashForMount(std::uint64_t mount);

}  // namespace vantro::sync
