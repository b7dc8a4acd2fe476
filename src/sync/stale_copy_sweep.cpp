/*
 * Removes an entry only after its name has parsed as a temporary copy's and a test chosen by its
 * kind has passed: a lock for a file, an age for a link. A failed look, open or lock gives false
 * and leaves the entry in place.
 */
#include "sync/stale_copy_sweep.h"

#include <chrono>

#include "fs/temporary_name.h"

namespace vantro::sync {

namespace {

constexpr std::int64_t kLinkLeftoverAge = std::int64_t{600} * kNanosecondsPerSecond;

FileTime Now() {
    return FileTime::FromNanoseconds(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count());
}

bool RemoveUnlockedFile(const EntryPlace& entry) {
    const Result<fs::FileHandle> opened = fs::OpenToLock(*entry.Folder, entry.Name, entry.Shown);
    if (!opened) return false;
    // Waiting here would stall the sweep for as long as another run keeps writing its copy.
    const Result<bool> locked = fs::LockExclusive(opened.Value(), fs::LockWait::DontWait, entry.Shown);
    if (!locked || !locked.Value()) return false;
    // Ours now; removed only if the name still is this file, while the lock keeps writers waiting.
    const Result<bool> same = fs::StillNamed(*entry.Folder, entry.Name, opened.Value(), entry.Shown);
    return same && same.Value() && fs::RemoveFile(*entry.Folder, entry.Name, entry.Shown).Ok();
}

}  // namespace

bool RemoveTemporaryLeftover(const EntryPlace& entry) {
    if (!OwnerOfTemporaryCopy(entry.Name)) return false;
    const Result<EntryInfo> info = fs::LookAt(*entry.Folder, entry.Name, entry.Shown);
    if (!info) return false;
    if (info->Kind == EntryKind::File) return RemoveUnlockedFile(entry);
    // A link changed 600 seconds ago or less stays; at 601 it goes.
    if (info->Kind == EntryKind::Link && NanosecondsBetween(info->ChangeTime, Now()) > kLinkLeftoverAge)
        return fs::RemoveFile(*entry.Folder, entry.Name, entry.Shown).Ok();
    // A folder stays even under a temporary copy's name.
    return false;
}

}  // namespace vantro::sync
