#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "fs/tree_access.h"
#include "sync/layer_names.h"

namespace vantro::sync {

// One entry as the operations reach it: a held folder and a single name in it, with the path that
// messages show. The folder is the caller's and outlives the operation.
struct EntryPlace {
    const fs::FolderHandle* Folder = nullptr;
    std::string_view Name;
    std::string Shown;
};

// For callers outside the trees (tests, tools) that name an entry by its path: its folder opened by
// the path's folder part (links there followed, as a path lookup would) and the entry's own name.
class PathPlace {
public:
    [[nodiscard]] static Result<PathPlace> Open(const std::string& path);
    [[nodiscard]] EntryPlace Place() const { return EntryPlace{&folder_, name_, path_}; }

private:
    PathPlace(fs::FolderHandle folder, std::string path, std::string name)
        : folder_(std::move(folder)), path_(std::move(path)), name_(std::move(name)) {}
    fs::FolderHandle folder_;
    std::string path_;
    std::string name_;
};

}  // namespace vantro::sync
