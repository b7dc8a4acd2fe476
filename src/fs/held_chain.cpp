#include "fs/held_chain.h"

#include <cerrno>

namespace vantro::fs {

namespace {

std::string_view WithoutTrailingSeparators(std::string_view path) {
    while (!path.empty() && path.back() == '/') path.remove_suffix(1);
    return path;
}

}  // namespace

std::string_view FolderPartOf(std::string_view relativePath) {
    relativePath = WithoutTrailingSeparators(relativePath);
    const std::size_t slash = relativePath.rfind('/');
    return slash == std::string_view::npos ? std::string_view{} : relativePath.substr(0, slash);
}

std::string_view LastNameOf(std::string_view relativePath) {
    relativePath = WithoutTrailingSeparators(relativePath);
    const std::size_t slash = relativePath.rfind('/');
    return slash == std::string_view::npos ? relativePath : relativePath.substr(slash + 1);
}

HeldChain::HeldChain(const FolderHandle& root, std::string rootText) : root_(root), rootText_(std::move(rootText)) {}

void HeldChain::Forget() {
    levels_.clear();
}

std::string HeldChain::Shown(std::string_view relativePath) const {
    std::string shown = rootText_;
    shown.append(relativePath);
    return shown;
}

Result<const FolderHandle*> HeldChain::ParentOf(std::string_view relativePath, MissingFolders missing) {
    return FolderAt(FolderPartOf(relativePath), missing);
}

namespace {

// Enough for the deepest trees people keep; deeper chains let their upper folders go and reach them
// again by name when a later row needs them.
constexpr std::size_t kMostHeldLevels = 256;

bool OutOfHandles(int code) {
    return code == EMFILE || code == ENFILE;
}

}  // namespace

void HeldChain::LetUpperLevelsGo(std::size_t keepFrom) {
    for (std::size_t level = 0; level < keepFrom && level < levels_.size(); ++level) levels_[level].Folder = FolderHandle();
}

Result<FolderHandle> HeldChain::OpenLevel(std::size_t level, MissingFolders missing, const std::string& shown) {
    const FolderHandle& parent = level == 0 ? root_ : levels_[level - 1].Folder;
    const std::string& name = levels_[level].Name;
    Result<FolderHandle> opened = OpenFolder(parent, name, FolderUse::Reach, shown);
    if (!opened && OutOfHandles(opened.Error().Code) && level > 1) {
        // Only the way down from here is needed now.
        LetUpperLevelsGo(level - 1);
        opened = OpenFolder(parent, name, FolderUse::Reach, shown);
    }
    if (!opened && opened.Error().Code == ENOENT && missing == MissingFolders::Create) {
        Status created = CreateFolder(parent, name, createdBits_ ? 0700 : createdPermissions_, shown);
        if (!created && created.Error().Code != EEXIST) return created.Error();
        if (created && createdBits_) {
            std::string relativeFolder;
            for (std::size_t upper = 0; upper <= level; ++upper) {
                if (upper > 0) relativeFolder.push_back('/');
                relativeFolder.append(levels_[upper].Name);
            }
            // A file system without these bits refuses them; the folder is there and usable anyway.
            if (const std::optional<unsigned> bits = createdBits_(relativeFolder))
                static_cast<void>(SetEntryPermissions(parent, name, *bits, shown));
        }
        opened = OpenFolder(parent, name, FolderUse::Reach, shown);
    }
    return opened;
}

Result<const FolderHandle*> HeldChain::FolderAt(std::string_view relativeFolder, MissingFolders missing) {
    relativeFolder = WithoutTrailingSeparators(relativeFolder);
    std::vector<std::string_view> names;
    std::size_t position = 0;
    while (position < relativeFolder.size()) {
        std::size_t end = relativeFolder.find('/', position);
        if (end == std::string_view::npos) end = relativeFolder.size();
        if (end > position) names.push_back(relativeFolder.substr(position, end - position));
        position = end + 1;
    }
    if (names.empty()) return &root_;
    // Keep the levels this folder shares with the one reached last.
    std::size_t depth = 0;
    while (depth < levels_.size() && depth < names.size() && levels_[depth].Name == names[depth]) ++depth;
    levels_.resize(depth);
    for (std::size_t level = depth; level < names.size(); ++level) levels_.push_back(Level{std::string(names[level]), {}});
    // Reach down from the deepest folder still held; levels let go of earlier are reached again by name.
    std::size_t start = levels_.size();
    while (start > 0 && !levels_[start - 1].Folder.IsOpen()) --start;
    std::string shown = rootText_;
    for (std::size_t level = 0; level < start; ++level) shown.append(levels_[level].Name).push_back('/');
    for (std::size_t level = start; level < levels_.size(); ++level) {
        shown.append(levels_[level].Name);
        Result<FolderHandle> opened = OpenLevel(level, missing, shown);
        if (!opened) {
            levels_.resize(level);
            return opened.Error();
        }
        shown.push_back('/');
        levels_[level].Folder = std::move(opened.Value());
    }
    if (levels_.size() > kMostHeldLevels) LetUpperLevelsGo(levels_.size() - kMostHeldLevels / 2);
    return &levels_.back().Folder;
}

}  // namespace vantro::fs
