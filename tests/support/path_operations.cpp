/*
 * Turns paths into the folder-and-name places that the sync's operations take, so a test can act
 * on a single entry. The functions with two paths open the source first, and a place that cannot
 * be opened ends the call with its error before the operation starts. MakeWritable has no result
 * and gives up quietly instead.
 */
#include "support/path_operations.h"

#include <cerrno>

#include "sync/entry_place.h"

namespace vantro::testing {

Status ShellCopyFile(const std::string& source, const std::string& destination, const CancelFlag* cancel) {
    const Result<PathPlace> from = PathPlace::Open(source);
    if (!from) return from.Error();
    const Result<PathPlace> to = PathPlace::Open(destination);
    if (!to) return to.Error();
    return SystemCopy(from->Place(), to->Place(), cancel);
}

Status BufferedCopyFile(int readSize, const std::string& source, const std::string& destination,
                        const CancelFlag* cancel) {
    const Result<PathPlace> from = PathPlace::Open(source);
    if (!from) return from.Error();
    const Result<PathPlace> to = PathPlace::Open(destination);
    if (!to) return to.Error();
    return OwnCopy(readSize, from->Place(), to->Place(), cancel);
}

Status CopyFileTimes(const std::string& source, const std::string& destination) {
    // A folder row's path ends with "/" and names no file: its times are not carried over.
    if (!source.empty() && source.back() == '/') return OsError{ENOENT, "lstat", source};
    const Result<PathPlace> from = PathPlace::Open(source);
    if (!from) return from.Error();
    const Result<PathPlace> to = PathPlace::Open(destination);
    if (!to) return to.Error();
    return CopyEntryTimes(from->Place(), to->Place());
}

Status RecycleFile(const std::string& path, WriteProtection protection) {
    const Result<PathPlace> place = PathPlace::Open(path);
    if (!place) return place.Error();
    const std::size_t slash = path.rfind('/');
    // "a.txt" gives ".", "/x/a.txt" gives "/x", and "/a.txt" gives "/", where cutting at the slash
    // would leave an empty name.
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    return RecycleEntry(place->Place(), folder, protection);
}

void MakeWritable(const std::string& path) {
    const Result<PathPlace> place = PathPlace::Open(path);
    if (!place) return;
    const EntryPlace entry = place->Place();
    const Result<EntryInfo> info = fs::LookAt(*entry.Folder, entry.Name, path);
    // Reading the entry first keeps links out and avoids a needless change where the owner can
    // already write.
    if (!info || info->Kind == EntryKind::Link || info->Kind == EntryKind::Missing || (info->Permissions & 0200) != 0)
        return;
    // Only the owner's write bit is added, so 0444 becomes 0644.
    static_cast<void>(fs::SetEntryPermissions(*entry.Folder, entry.Name, info->Permissions | 0200, path));
}

}  // namespace vantro::testing
