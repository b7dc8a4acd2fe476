/*
 * Judges entries by name and kind without touching the file system, and words the log lines about
 * them. The name tests compare bytes exactly, so letter case counts. The kind texts are fixed
 * phrases with their article, made to fit into the sentences that the two formatting functions
 * build.
 */
#include "engine/scan/entry_names.h"

#include <algorithm>

#include <fmt/format.h>

namespace vantro::engine::scan {

bool IsDotOrDotDotName(std::string_view name) {
    return name == "." || name == "..";
}

bool IsSkippedHiddenName(std::string_view name, bool skipHidden) {
    return skipHidden && !name.empty() && name.front() == '.';
}

bool CountsAsFolderContent(std::string_view name, bool isFolder, bool skipHidden) {
    // Tested first because both names also begin with "." and would otherwise count when they
    // belong to a folder and hidden names are not skipped.
    if (IsDotOrDotDotName(name)) return false;
    // A hidden file still counts while hidden names are skipped: ".env" keeps its folder
    // non-empty.
    return !(isFolder && IsSkippedHiddenName(name, skipHidden));
}

bool IsSystemOwnedRootName(std::string_view name) {
    if (name == "lost+found" || name == ".Trash") return true;
    constexpr std::string_view kPerUserTrash = ".Trash-";
    if (!name.starts_with(kPerUserTrash)) return false;
    const std::string_view user = name.substr(kPerUserTrash.size());
    // ".Trash-1000" passes, ".Trash-bob" does not; the empty test is needed because all_of holds
    // for no characters.
    return !user.empty() && std::all_of(user.begin(), user.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string_view SpecialEntryKind(SpecialKind kind) {
    switch (kind) {
        case SpecialKind::Pipe:
            return "a named pipe";
        case SpecialKind::Socket:
            return "a socket";
        case SpecialKind::CharacterDevice:
            return "a character device";
        case SpecialKind::BlockDevice:
            return "a block device";
        case SpecialKind::None:
        case SpecialKind::Other:
            break;
    }
    return "a special file";
}

std::string SkippedSpecialEntryText(std::string_view path, std::string_view kind) {
    return fmt::format("{} - skipped: {}, neither file, link nor folder", path, kind);
}

std::string_view EntryKindText(EntryKind kind, SpecialKind special) {
    switch (kind) {
        case EntryKind::File:
            return "a file";
        case EntryKind::Link:
            return "a link";
        case EntryKind::Folder:
            return "a folder";
        case EntryKind::Special:
            return SpecialEntryKind(special);
        case EntryKind::Missing:
            break;
    }
    return "gone";
}

std::string ChangedKindText(std::string_view path, EntryKind listed, EntryKind seen, SpecialKind special) {
    // The listing's special kind is not given here, so an entry listed as special reads "a special
    // file".
    return fmt::format("Not scanned, changed while it was read: {} was listed as {} and is {}", path,
                       EntryKindText(listed, SpecialKind::None), EntryKindText(seen, special));
}

}  // namespace vantro::engine::scan
