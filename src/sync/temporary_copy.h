#pragma once

#include <string>

#include "base/result.h"
#include "fs/tree_access.h"
#include "sync/entry_place.h"
#include "sync/file_operations.h"
#include "sync/layer_names.h"

namespace vantro::sync {

// A copy under construction: a temporary entry in the destination's held folder that becomes the
// destination only through Commit. A file is locked from its creation until it has the destination's
// name (or is removed), so that no other run (in any process namespace or on any machine sharing the
// folder) takes it for a leftover, not even in the moment of a slow rename.
// Destroyed uncommitted, it removes itself, so a failed copy leaves the previous destination exactly
// as it was and nothing beside it.
// For a new name (Placement::NewName) the file is made without any name where the file system allows
// it and linked under the destination's name by Commit: no temporary name, lock or rename is needed.
class TemporaryCopy {
public:
    // An empty regular file, open for writing, created with permissions (before the umask).
    [[nodiscard]] static Result<TemporaryCopy> CreateFile(const EntryPlace& destination, unsigned permissions,
                                                          Placement placement = Placement::Replacement);
    // A symbolic link holding target.
    [[nodiscard]] static Result<TemporaryCopy> CreateLink(const EntryPlace& destination, const std::string& target);

    TemporaryCopy(TemporaryCopy&& other) noexcept;
    TemporaryCopy& operator=(TemporaryCopy&&) = delete;
    TemporaryCopy(const TemporaryCopy&) = delete;
    TemporaryCopy& operator=(const TemporaryCopy&) = delete;
    ~TemporaryCopy();

    [[nodiscard]] const fs::FileHandle& File() const { return file_; }
    [[nodiscard]] const fs::FolderHandle& Folder() const { return *folder_; }
    [[nodiscard]] const std::string& Name() const { return name_; }
    [[nodiscard]] const std::string& Shown() const { return shown_; }

    // Closes the file (a late write error shows here) and renames it over the destination, or for a
    // new name links it there; with flushFirst the content is on the device before it gets the name.
    // The lock is held until the rename is done.
    [[nodiscard]] Status Commit(bool flushFirst = false);

private:
    TemporaryCopy(const EntryPlace& destination, std::string name, fs::FileHandle file, Placement placement);
    [[nodiscard]] Status LinkUnnamed();

    const fs::FolderHandle* folder_;
    std::string name_;  // the temporary name; empty once committed, and for a file made without one
    Placement placement_;
    std::string destinationName_;
    std::string shown_;
    fs::FileHandle file_;
    // Another handle on the written file's open description, which carries its lock: kept open once
    // the written one is closed, until the file has its name or is gone.
    fs::FileHandle lockHolder_;
};

}  // namespace vantro::sync
