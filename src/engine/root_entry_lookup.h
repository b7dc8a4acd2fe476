#pragma once

#include <string>
#include <string_view>

#include "base/result.h"
#include "sync/file_operations.h"

namespace vantro {

// Looks at entries below one root as LookAt(root + relative path) would, but by name inside their
// folder, keeping the last folder open: catalogue rows come folder by folder, so most looks resolve
// one path component instead of the whole path. A folder that is not there answers for all its
// entries without asking again.
class RootEntryLookup {
public:
    explicit RootEntryLookup(std::string root);
    ~RootEntryLookup();
    RootEntryLookup(const RootEntryLookup&) = delete;
    RootEntryLookup& operator=(const RootEntryLookup&) = delete;

    // relativePath is "" for the root itself, otherwise an entry's path without a trailing "/".
    [[nodiscard]] Result<EntryInfo> Look(std::string_view relativePath);
    // Closes the open folder, so the next look opens its folder afresh.
    void Forget();

private:
    void OpenFolder(std::string_view folder);

    std::string root_;
    std::string folder_;  // the open folder's path below the root, "" or ending with "/"
    bool haveFolder_ = false;
    int descriptor_ = -1;
    int folderError_ = 0;  // errno of opening folder_, 0 when open
    std::string name_;
};

}  // namespace vantro
