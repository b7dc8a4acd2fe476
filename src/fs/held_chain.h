#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "fs/tree_access.h"

namespace vantro::fs {

enum class MissingFolders { Fail, Create };

// The folders from one root down to the rows being worked on, each reached from the one above it
// by name without following a link and kept open, so that rows of the same folder (catalogues come
// folder by folder) cost no walk from the root and paths of any length are reached. A link or another
// non-folder where a folder is needed fails with ELOOP or ENOTDIR; a missing one with ENOENT, unless
// it is to be created.
class HeldChain {
public:
    // rootText is the root as shown in messages, ending with "/"; root must outlive the chain.
    HeldChain(const FolderHandle& root, std::string rootText);

    // The folder holding relativePath's last component ("a/b/c" gives the held "a/b").
    [[nodiscard]] Result<const FolderHandle*> ParentOf(std::string_view relativePath, MissingFolders missing);
    // The folder relativeFolder itself ("" is the root; a trailing "/" is allowed).
    [[nodiscard]] Result<const FolderHandle*> FolderAt(std::string_view relativeFolder, MissingFolders missing);
    // Closes every held folder below the root, so the next call reaches its folders afresh.
    void Forget();
    // The next call first checks that each held folder it uses is still the one its name gives (one
    // look per level, no open), and reaches again from the first that is not.
    void CheckAgain() { checked_ = 0; }

    [[nodiscard]] const std::string& RootText() const { return rootText_; }
    [[nodiscard]] std::string Shown(std::string_view relativePath) const;

    // Permission bits for folders this chain creates (before the umask).
    void SetCreatedFolderPermissions(unsigned permissions) { createdPermissions_ = permissions; }
    // The exact bits a folder this chain creates gets, by its path below the root ("a/b"); none
    // leaves it as made. Folders are then made open to us alone until their bits are set, since mkdir
    // applies the umask and a folder should never be readable by others for a moment.
    using CreatedFolderBits = std::function<std::optional<unsigned>(std::string_view relativeFolder)>;
    void SetCreatedFolderBits(CreatedFolderBits bits) { createdBits_ = std::move(bits); }
    // Called with each folder this chain made, held, by its path below the root, before anything is
    // made inside it.
    using CreatedFolderHook = std::function<void(std::string_view relativeFolder, const FolderHandle& made)>;
    void SetCreatedFolderHook(CreatedFolderHook hook) { createdHook_ = std::move(hook); }

private:
    // Level i is the folder named by reached_[0, End); its own name begins after the "/" before it.
    struct Level {
        std::size_t End = 0;
        FolderHandle Folder;
        EntryIdentity Identity;
    };
    // Cuts the chain at the first of the shared levels that its name no longer gives.
    [[nodiscard]] std::size_t StillShared(std::size_t shared);

    [[nodiscard]] std::string_view NameOf(std::size_t level) const;
    // How many held levels relativeFolder (clean: no empty components) shares with the chain.
    [[nodiscard]] std::size_t SharedLevels(std::string_view relativeFolder) const;

    // Closes the held folders of the levels above keepFrom; their names stay for reaching them again.
    void LetUpperLevelsGo(std::size_t keepFrom);
    [[nodiscard]] Result<FolderHandle> OpenLevel(std::size_t level, MissingFolders missing, const std::string& shown);

    const FolderHandle& root_;
    std::string rootText_;
    std::string reached_;  // the relative path of the deepest level, without a trailing "/"
    std::vector<Level> levels_;
    std::size_t checked_ = 0;  // levels known to be what their names give since the last CheckAgain
    unsigned createdPermissions_ = 0777;
    CreatedFolderBits createdBits_;
    CreatedFolderHook createdHook_;
};

// The folder part of a relative path, without its last component ("a/b/c" gives "a/b", "c" gives "").
[[nodiscard]] std::string_view FolderPartOf(std::string_view relativePath);
// The last component ("a/b/c" gives "c"); a trailing "/" is ignored.
[[nodiscard]] std::string_view LastNameOf(std::string_view relativePath);

}  // namespace vantro::fs
