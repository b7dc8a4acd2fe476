#include "sync/temporary_copy.h"

#include <atomic>
#include <cerrno>
#include <utility>

#include "fs/temporary_name.h"

namespace vantro::sync {

namespace {

// Name clashes happen only with leftovers of an earlier process that had our number; a few tries pass them.
constexpr int kNameAttempts = 64;

std::atomic<unsigned long> nextSequence{0};
std::atomic<CopyMomentHook> copyMomentHook{nullptr};

std::string NextTemporaryName() {
    return TemporaryCopyName(fs::CurrentProcessNumber(), nextSequence.fetch_add(1, std::memory_order_relaxed));
}

// The destination must name an entry inside a folder, never the folder itself.
Status CheckDestination(const EntryPlace& destination) {
    if (destination.Folder == nullptr || destination.Name.empty()) return OsError{ENOENT, "open", destination.Shown};
    if (!fs::IsSingleName(destination.Name)) return OsError{EINVAL, "open", destination.Shown};
    return {};
}

// Locked, and still ours under its name: a sweep of another run may have removed the file in the
// moment between its creation and the lock, and then it is made again.
Result<bool> LockAsOurs(const EntryPlace& destination, const std::string& name, const fs::FileHandle& file) {
    const Result<bool> locked = fs::LockExclusive(file, fs::LockWait::Wait, destination.Shown);
    if (!locked) return locked.Error();
    return fs::StillNamed(*destination.Folder, name, file, destination.Shown);
}

}  // namespace

TemporaryCopy::TemporaryCopy(const EntryPlace& destination, std::string name, fs::FileHandle file, Placement placement)
    : folder_(destination.Folder),
      name_(std::move(name)),
      placement_(placement),
      destinationName_(destination.Name),
      shown_(destination.Shown),
      file_(std::move(file)) {}

TemporaryCopy::TemporaryCopy(TemporaryCopy&& other) noexcept
    : folder_(other.folder_),
      name_(std::exchange(other.name_, {})),
      placement_(other.placement_),
      destinationName_(std::move(other.destinationName_)),
      shown_(std::move(other.shown_)),
      file_(std::move(other.file_)),
      lockHolder_(std::move(other.lockHolder_)) {}

TemporaryCopy::~TemporaryCopy() {
    // Removed while still locked, so no other run ever sees it unlocked under our name.
    if (!name_.empty()) static_cast<void>(fs::RemoveFile(*folder_, name_, shown_));
    static_cast<void>(file_.Close());
    static_cast<void>(lockHolder_.Close());
}

Result<TemporaryCopy> TemporaryCopy::CreateFile(const EntryPlace& destination, unsigned permissions,
                                                Placement placement) {
    if (Status checked = CheckDestination(destination); !checked) return checked.Error();
    if (placement == Placement::NewName) {
        Result<fs::FileHandle> unnamed = fs::CreateUnnamedFile(*destination.Folder, permissions, destination.Shown);
        if (unnamed) return TemporaryCopy(destination, {}, std::move(unnamed.Value()), placement);
        if (unnamed.Error().Code != EOPNOTSUPP) return unnamed.Error();
    }
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        std::string name = NextTemporaryName();
        Result<fs::FileHandle> created = fs::CreateFile(*destination.Folder, name, permissions, destination.Shown);
        if (!created) {
            if (created.Error().Code == EEXIST) continue;
            return created.Error();
        }
        const Result<bool> ours = LockAsOurs(destination, name, created.Value());
        if (!ours) {
            static_cast<void>(fs::RemoveFile(*destination.Folder, name, destination.Shown));
            return ours.Error();
        }
        if (!ours.Value()) continue;
        return TemporaryCopy(destination, std::move(name), std::move(created.Value()), placement);
    }
    return OsError{EEXIST, "open", destination.Shown};
}

Result<TemporaryCopy> TemporaryCopy::CreateLink(const EntryPlace& destination, const std::string& target) {
    if (Status checked = CheckDestination(destination); !checked) return checked.Error();
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        std::string name = NextTemporaryName();
        const Status created = fs::CreateLink(*destination.Folder, name, target, destination.Shown);
        if (created) return TemporaryCopy(destination, std::move(name), fs::FileHandle(), Placement::Replacement);
        if (created.Error().Code != EEXIST) return created.Error();
    }
    return OsError{EEXIST, "symlink", destination.Shown};
}

Status TemporaryCopy::Commit(bool flushFirst) {
    if (flushFirst && file_.IsOpen()) {
        if (Status flushed = fs::FlushFile(file_, shown_); !flushed) return flushed;
    }
    if (name_.empty()) return LinkUnnamed();
    if (file_.IsOpen()) {
        // Closed first, so a late write error fails the copy before it replaces anything; the lock
        // lives on in the open description the other handle shares, so a sweep of another run finds
        // the file locked until it has its name (a rename of a large fresh file can take a while).
        Result<fs::FileHandle> holder = fs::DuplicateFile(file_, shown_);
        if (!holder) return holder.Error();
        lockHolder_ = std::move(holder.Value());
        if (file_.Close() != 0) return LastOsError("close", shown_);
    }
    CallCopyMomentHook(CopyMoment::BeforeNaming, shown_);
    // A new name is never taken from an entry that appeared there since the look.
    const fs::RenameRule rule =
        placement_ == Placement::NewName ? fs::RenameRule::NeverReplace : fs::RenameRule::Replace;
    if (Status renamed = fs::Rename(*folder_, name_, *folder_, destinationName_, rule, shown_); !renamed)
        return renamed;
    name_.clear();
    static_cast<void>(lockHolder_.Close());  // nothing was written through it
    return {};
}

Status TemporaryCopy::LinkUnnamed() {
    // The file needs a handle to be linked by, but a late write error shows only when the last one
    // written through is closed: that one closes first, and the file gets its name only after it.
    Result<fs::FileHandle> kept = fs::DuplicateFile(file_, shown_);
    if (!kept) return kept.Error();
    if (file_.Close() != 0) return LastOsError("close", shown_);
    CallCopyMomentHook(CopyMoment::BeforeNaming, shown_);
    if (Status linked = fs::LinkUnnamedFile(kept.Value(), *folder_, destinationName_, shown_); !linked) return linked;
    static_cast<void>(kept->Close());  // after the close above nothing is left to report
    return {};
}

void SetCopyMomentHook(CopyMomentHook hook) {
    copyMomentHook.store(hook, std::memory_order_relaxed);
}

void CallCopyMomentHook(CopyMoment moment, std::string_view destination) {
    if (const CopyMomentHook hook = copyMomentHook.load(std::memory_order_relaxed)) hook(moment, destination);
}

}  // namespace vantro::sync
