#include "fs/held_chain.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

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
    reached_.clear();
    checked_ = 0;
}

std::size_t HeldChain::StillShared(std::size_t shared) {
    for (std::size_t level = checked_; level < shared; ++level) {
        const FolderHandle& parent = level == 0 ? root_ : levels_[level - 1].Folder;
        if (!levels_[level].Folder.IsOpen() || (level > 0 && !parent.IsOpen())) return level;
        const Result<EntryInfo> named = LookAt(parent, NameOf(level), {});
        if (!named || named->Kind != EntryKind::Folder || named->Identity != levels_[level].Identity) return level;
    }
    checked_ = std::max(checked_, shared);
    return shared;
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
    for (std::size_t level = 0; level < keepFrom && level < levels_.size(); ++level)
        levels_[level].Folder = FolderHandle();
}

std::string_view HeldChain::NameOf(std::size_t level) const {
    const std::size_t begin = level == 0 ? 0 : levels_[level - 1].End + 1;
    return std::string_view(reached_).substr(begin, levels_[level].End - begin);
}

// Rows come folder by folder, so a path mostly shares all or most of its folders with the last one:
// one comparison of the texts and a search over the levels' ends, whatever the depth.
std::size_t HeldChain::SharedLevels(std::string_view relativeFolder) const {
    const std::size_t limit = std::min(relativeFolder.size(), reached_.size());
    std::size_t same = 0;
    // Eight bytes at a time, then byte by byte.
    while (same + 8 <= limit) {
        std::uint64_t left = 0;
        std::uint64_t right = 0;
        std::memcpy(&left, relativeFolder.data() + same, 8);
        std::memcpy(&right, reached_.data() + same, 8);
        if (left != right) break;
        same += 8;
    }
    while (same < limit && relativeFolder[same] == reached_[same]) ++same;
    const auto after = std::upper_bound(levels_.begin(), levels_.end(), same,
                                        [](std::size_t position, const Level& level) { return position < level.End; });
    std::size_t shared = static_cast<std::size_t>(after - levels_.begin());
    // A level that ends exactly where the texts part is shared only if the new path's name ends there too.
    if (shared > 0 && levels_[shared - 1].End == same && same < relativeFolder.size() && relativeFolder[same] != '/')
        --shared;
    return shared;
}

Result<FolderHandle> HeldChain::OpenLevel(std::size_t level, MissingFolders missing, const std::string& shown) {
    const FolderHandle& parent = level == 0 ? root_ : levels_[level - 1].Folder;
    const std::string name(NameOf(level));
    Result<FolderHandle> opened = OpenFolder(parent, name, FolderUse::Reach, shown);
    if (!opened && OutOfHandles(opened.Error().Code) && level > 1) {
        // Only the way down from here is needed now.
        LetUpperLevelsGo(level - 1);
        opened = OpenFolder(parent, name, FolderUse::Reach, shown);
    }
    if (!opened && opened.Error().Code == ENOENT && missing == MissingFolders::Create) {
        Status created = CreateFolder(parent, name, createdBits_ ? 0700 : createdPermissions_, shown);
        if (!created && created.Error().Code != EEXIST) return created.Error();
        const std::string_view relativeFolder = std::string_view(reached_).substr(0, levels_[level].End);
        if (created && createdBits_) {
            // A file system without these bits refuses them; the folder is there and usable anyway.
            if (const std::optional<unsigned> bits = createdBits_(relativeFolder))
                static_cast<void>(SetEntryPermissions(parent, name, *bits, shown));
        }
        opened = OpenFolder(parent, name, FolderUse::Reach, shown);
        if (created && opened && createdHook_) createdHook_(relativeFolder, opened.Value());
    }
    return opened;
}

namespace {

// Catalogue paths are clean. Only the part below the folder reached last can hold an empty component
// that the comparison did not see, so the part shared with it is not searched again.
bool MayHoldEmptyComponent(std::string_view relativeFolder, std::string_view reached) {
    const std::size_t suffix = std::min(reached.size(), relativeFolder.size());
    return relativeFolder.starts_with('/') ||
           relativeFolder.find("//", suffix == 0 ? 0 : suffix - 1) != std::string_view::npos ||
           (suffix > 0 && relativeFolder.compare(0, suffix, reached, 0, suffix) != 0 &&
            relativeFolder.find("//") != std::string_view::npos);
}

std::string WithoutEmptyComponents(std::string_view path) {
    std::string cleaned;
    for (std::size_t position = 0; position < path.size();) {
        std::size_t end = path.find('/', position);
        if (end == std::string_view::npos) end = path.size();
        if (end > position) {
            if (!cleaned.empty()) cleaned.push_back('/');
            cleaned.append(path.substr(position, end - position));
        }
        position = end + 1;
    }
    return cleaned;
}

}  // namespace

Result<const FolderHandle*> HeldChain::FolderAt(std::string_view relativeFolder, MissingFolders missing) {
    relativeFolder = WithoutTrailingSeparators(relativeFolder);
    // Any text other than a catalogue path is made clean first.
    std::string cleaned;
    if (MayHoldEmptyComponent(relativeFolder, reached_)) {
        cleaned = WithoutEmptyComponents(relativeFolder);
        relativeFolder = cleaned;
    }
    if (relativeFolder.empty()) return &root_;
    const std::size_t shared = StillShared(SharedLevels(relativeFolder));
    levels_.resize(shared);
    checked_ = std::min(checked_, shared);
    reached_.resize(shared == 0 ? 0 : levels_.back().End);
    // The new levels below the shared ones, by their ends in the new text.
    for (std::size_t position = reached_.empty() ? 0 : reached_.size() + 1; position <= relativeFolder.size();) {
        std::size_t end = relativeFolder.find('/', position);
        if (end == std::string_view::npos) end = relativeFolder.size();
        levels_.push_back(Level{end, {}, {}});
        position = end + 1;
    }
    reached_.assign(relativeFolder);
    // Reach down from the deepest folder still held; levels let go of earlier are reached again by name.
    std::size_t start = levels_.size();
    while (start > 0 && !levels_[start - 1].Folder.IsOpen()) --start;
    for (std::size_t level = start; level < levels_.size(); ++level) {
        const std::string shown = rootText_ + std::string(std::string_view(reached_).substr(0, levels_[level].End));
        Result<FolderHandle> opened = OpenLevel(level, missing, shown);
        if (!opened) {
            levels_.resize(level);
            reached_.resize(level == 0 ? 0 : levels_.back().End);
            return opened.Error();
        }
        const Result<EntryInfo> info = LookAtFolder(opened.Value(), shown);
        if (info) levels_[level].Identity = info->Identity;
        levels_[level].Folder = std::move(opened.Value());
    }
    checked_ = levels_.size();
    if (levels_.size() > kMostHeldLevels) LetUpperLevelsGo(levels_.size() - kMostHeldLevels / 2);
    return &levels_.back().Folder;
}

}  // namespace vantro::fs
