/*
 * Keeps a compact record of the folders a walk entered and finds the first folder that two walks
 * share. Names lie end to end in one string, and parent numbers link each folder to the one above,
 * so a path is built only when asked for. FirstMeeting sorts one walk's folder numbers by identity
 * and looks up the other walk's folders in them in turn.
 */
#include "engine/scan/folder_identities.h"

#include <algorithm>

namespace vantro::engine::scan {

namespace {

// Both the sort and the binary search rely on this one order, device before inode.
bool Before(const EntryIdentity& left, const EntryIdentity& right) {
    return left.Device != right.Device ? left.Device < right.Device : left.Inode < right.Inode;
}

bool Known(const EntryIdentity& identity) {
    return identity.Inode != 0;
}

}  // namespace

void FolderIdentities::Clear() {
    folders_.clear();
    names_.clear();
}

std::uint32_t FolderIdentities::Add(EntryIdentity identity, std::uint32_t parent, std::string_view name) {
    Folder folder;
    folder.Identity = identity;
    // Taken before the append, so it marks where this name will begin.
    folder.NameOffset = names_.size();
    folder.NameLength = static_cast<std::uint32_t>(name.size());
    folder.Parent = parent;
    names_.append(name);
    folders_.push_back(folder);
    return static_cast<std::uint32_t>(folders_.size() - 1);
}

std::string FolderIdentities::RelativePathOf(std::uint32_t folder) const {
    std::vector<std::uint32_t> chain;
    // Climbs until it reaches the root, which is left out; "b" inside "a" is collected as b, a and
    // read backwards into "a/b/".
    for (std::uint32_t at = folder; at != kNoFolder && folders_[at].Parent != kNoFolder; at = folders_[at].Parent)
        chain.push_back(at);
    std::string path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const Folder& each = folders_[*it];
        path.append(names_, each.NameOffset, each.NameLength).push_back('/');
    }
    return path;
}

std::optional<FolderMeeting> FirstMeeting(const FolderIdentities& walked, const FolderIdentities& other,
                                          std::span<const EntryIdentity> aboveOther) {
    // The other walk's folders by number, sorted by identity: four bytes a folder while looking.
    std::vector<std::uint32_t> sorted;
    sorted.reserve(other.Count());
    // Without this, unidentified folders of one device would all look like the same folder.
    for (std::uint32_t folder = 0; folder < other.Count(); ++folder)
        if (Known(other.IdentityOf(folder))) sorted.push_back(folder);
    const auto byIdentity = [&other](std::uint32_t left, std::uint32_t right) {
        return Before(other.IdentityOf(left), other.IdentityOf(right));
    };
    std::sort(sorted.begin(), sorted.end(), byIdentity);
    for (std::uint32_t folder = 0; folder < walked.Count(); ++folder) {
        const EntryIdentity& identity = walked.IdentityOf(folder);
        if (!Known(identity)) continue;
        const auto found = std::lower_bound(sorted.begin(), sorted.end(), identity,
                                            [&other](std::uint32_t each, const EntryIdentity& wanted) {
                                                return Before(other.IdentityOf(each), wanted);
                                            });
        // lower_bound may stop at a greater identity, so equality is still checked.
        if (found != sorted.end() && other.IdentityOf(*found) == identity) return FolderMeeting{folder, *found};
        if (std::find(aboveOther.begin(), aboveOther.end(), identity) != aboveOther.end())
            return FolderMeeting{folder, std::nullopt};
    }
    return std::nullopt;
}

}  // namespace vantro::engine::scan
