/*
 * Remembers, for each device number, which attributes its file system refused, accepted but
 * dropped, or kept only roughly, and turns that into a few warnings per file system instead of one
 * per file. The result of an attempt to set an attribute goes through KeptOrRefused, which records
 * a refusal and lets the copy go on, while other errors are handed back. Later calls ask Unable
 * what has already failed on a device. One mutex guards the shared list, and the private helpers
 * that search or read it rely on their caller holding it.
 */
#include "sync/attribute_refusals.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "engine/plan/date_tolerance.h"
#include "fs/local_date.h"
#include "sync/entry_place.h"

namespace vantro::sync {

namespace {

// Indexed by the value of KeptAttribute, as the Reasons and NotKept arrays are, so the order here
// must follow that enum or warnings name the wrong attribute.
constexpr std::array<std::string_view, kKeptAttributeCount> kAttributeNames{
    "owner and group", "permission bits", "modification times", "extended attributes", "hard links"};

// FAT keeps times to two seconds.
bool WithinTwoSeconds(FileTime first, FileTime second) {
    const std::int64_t difference = SecondsBetween(first, second);
    return difference >= -2 && difference <= 2;
}

// Without a refusals object there is nowhere to remember the answer, so the device is asked on
// each call.
bool KeepsFatRange(std::uint64_t device, AttributeRefusals* refusals) {
    return refusals != nullptr ? refusals->KeepsFatRange(device) : DeviceOnFat(device);
}

// Needs at least one reason, or the sentence breaks off after "without". With reasons for indexes
// 0 and 4 it reads "... kept without owner and group: <reason>; without hard links: <reason>".
std::string RefusalWords(const std::array<std::optional<OsError>, kKeptAttributeCount>& reasons) {
    std::string line = "copies on this file system are kept without";
    bool first = true;
    for (std::size_t index = 0; index < reasons.size(); ++index) {
        if (!reasons[index]) continue;
        line += first ? " " : "; without ";
        line += kAttributeNames[index];
        line += ": " + SystemReason(reasons[index]->Code);
        first = false;
    }
    if (reasons[static_cast<std::size_t>(KeptAttribute::Times)])
        line += ". The date test will see these files as changed";
    return line;
}

// Needs at least one flag set, since the sentence has no wording for an empty list.
std::string NotKeptWords(const std::array<bool, kKeptAttributeCount>& notKept) {
    std::string kinds;
    for (std::size_t index = 0; index < notKept.size(); ++index) {
        if (!notKept[index]) continue;
        if (!kinds.empty()) kinds += ", ";
        kinds += kAttributeNames[index];
    }
    return "this file system accepts " + kinds + " but does not keep them; they are not set on it again in this run";
}

}  // namespace

// EOPNOTSUPP and ENOTSUP are the same number on Linux but differ on some systems; a chain of
// comparisons allows both, where a switch would not compile with equal labels. Codes outside this
// list, such as EIO or ENOSPC, stay real errors.
bool IsAttributeRefusal(int code) {
    return code == EPERM || code == EOPNOTSUPP || code == ENOTSUP || code == EINVAL || code == ENOSYS;
}

// Adds a blank entry for a device not seen before. The caller must hold mutex_ and drop the
// reference when it lets go, because another thread may then add to the list.
AttributeRefusals::FileSystem& AttributeRefusals::Find(std::uint64_t device) {
    for (FileSystem& fileSystem : fileSystems_)
        if (fileSystem.Device == device) return fileSystem;
    // The values are matched by position, so adding or moving a member of FileSystem means
    // changing this line too.
    return fileSystems_.emplace_back(FileSystem{device, {}, {}, {}, {}, {}, {}, {}, {}, {}, false});
}

// Returns null instead of adding an entry, which keeps Unable const. The caller holds mutex_.
const AttributeRefusals::FileSystem* AttributeRefusals::Found(std::uint64_t device) const {
    for (const FileSystem& fileSystem : fileSystems_)
        if (fileSystem.Device == device) return &fileSystem;
    return nullptr;
}

// True once for each pair of device and attribute. The flag is read and set under one lock, so of
// two threads asking together only one gets true.
bool AttributeRefusals::ReadBackFirst(std::uint64_t device, KeptAttribute attribute) {
    std::lock_guard lock(mutex_);
    bool& done = Find(device).ReadBack[static_cast<std::size_t>(attribute)];
    return !std::exchange(done, true);
}

void AttributeRefusals::NoteNotKept(std::uint64_t device, KeptAttribute attribute, std::string_view shownPath) {
    std::lock_guard lock(mutex_);
    FileSystem& found = Find(device);
    if (found.NotKeptPath.empty()) found.NotKeptPath = shownPath;
    found.NotKept[static_cast<std::size_t>(attribute)] = true;
}

// A device with nothing noted gives false, so the attribute is still tried there.
bool AttributeRefusals::Unable(std::uint64_t device, KeptAttribute attribute) const {
    std::lock_guard lock(mutex_);
    const FileSystem* found = Found(device);
    const auto index = static_cast<std::size_t>(attribute);
    return found != nullptr && (found->NotKept[index] || found->Reasons[index].has_value());
}

// Keeps the first path per device but the first reason per attribute. If a.txt is refused its
// owner and b.txt later its times, the one warning shows a.txt with both reasons.
void AttributeRefusals::Note(std::uint64_t device, KeptAttribute attribute, const OsError& error,
                             std::string_view shownPath) {
    std::lock_guard lock(mutex_);
    FileSystem& found = Find(device);
    if (found.FirstPath.empty()) found.FirstPath = shownPath;
    std::optional<OsError>& reason = found.Reasons[static_cast<std::size_t>(attribute)];
    if (!reason) reason = error;
}

void AttributeRefusals::NoteMovedTime(std::uint64_t device, FileTime wanted, FileTime kept,
                                      std::string_view shownPath) {
    std::lock_guard lock(mutex_);
    FileSystem& found = Find(device);
    if (!found.Moved) found.Moved = MovedTime{std::string(shownPath), wanted, kept};
}

bool AttributeRefusals::KeepsFatRange(std::uint64_t device) {
    {
        // The inner block ends this lock before the device is asked, so other threads need not
        // wait for that, and before the same mutex is locked again below.
        std::lock_guard lock(mutex_);
        const FileSystem& found = Find(device);
        if (found.FatRange) return *found.FatRange;
    }
    // Read outside the lock; two threads asking at once both find the same answer.
    const bool fat = DeviceOnFat(device);
    std::lock_guard lock(mutex_);
    // Looked up afresh, since the earlier reference may not have outlived the unlocked stretch. A
    // false answer is stored as well and saves the next question.
    Find(device).FatRange = fat;
    return fat;
}

// Gives up to three warnings: refused, moved times, not kept. What the said flags mark is left
// out, so if owner was told before and times are new, only times are named. The caller holds
// mutex_.
std::vector<KeptInPart> AttributeRefusals::WarningsOf(const FileSystem& fileSystem,
                                                      const std::array<bool, kKeptAttributeCount>& refusedSaid,
                                                      const std::array<bool, kKeptAttributeCount>& notKeptSaid,
                                                      bool movedSaid) {
    std::vector<KeptInPart> warnings;
    std::array<std::optional<OsError>, kKeptAttributeCount> reasons;
    std::array<bool, kKeptAttributeCount> notKept{};
    bool anyReason = false;
    bool anyNotKept = false;
    for (std::size_t index = 0; index < kKeptAttributeCount; ++index) {
        if (!refusedSaid[index] && fileSystem.Reasons[index]) reasons[index] = fileSystem.Reasons[index];
        notKept[index] = !notKeptSaid[index] && fileSystem.NotKept[index];
        anyReason = anyReason || reasons[index].has_value();
        anyNotKept = anyNotKept || notKept[index];
    }
    if (anyReason) warnings.push_back({fileSystem.FirstPath, RefusalWords(reasons)});
    if (fileSystem.Moved && !movedSaid)
        warnings.push_back({fileSystem.Moved->Path,
                            "this file system cannot keep every modification time; such times are kept as near as "
                            "it can (" +
                                FormatLocalDate(fileSystem.Moved->Wanted.Seconds) + " as " +
                                FormatLocalDate(fileSystem.Moved->Kept.Seconds) + ")"});
    if (anyNotKept) warnings.push_back({fileSystem.NotKeptPath, NotKeptWords(notKept)});
    return warnings;
}

// Passes blank flags and sets none, so it repeats everything noted so far and does not affect what
// NewWarnings tells next.
std::vector<KeptInPart> AttributeRefusals::Warnings() const {
    std::lock_guard lock(mutex_);
    std::vector<KeptInPart> warnings;
    for (const FileSystem& fileSystem : fileSystems_) {
        std::vector<KeptInPart> own = WarningsOf(fileSystem, {}, {}, false);
        warnings.insert(warnings.end(), own.begin(), own.end());
    }
    return warnings;
}

std::vector<KeptInPart> AttributeRefusals::NewWarnings() {
    std::lock_guard lock(mutex_);
    std::vector<KeptInPart> warnings;
    for (FileSystem& fileSystem : fileSystems_) {
        std::vector<KeptInPart> own =
            WarningsOf(fileSystem, fileSystem.SaidRefused, fileSystem.SaidNotKept, fileSystem.SaidMoved);
        warnings.insert(warnings.end(), own.begin(), own.end());
        // Marked under the same lock that built the warnings; otherwise something noted in between
        // would count as told without having been shown.
        for (std::size_t index = 0; index < kKeptAttributeCount; ++index) {
            fileSystem.SaidRefused[index] = fileSystem.SaidRefused[index] || fileSystem.Reasons[index].has_value();
            fileSystem.SaidNotKept[index] = fileSystem.SaidNotKept[index] || fileSystem.NotKept[index];
        }
        fileSystem.SaidMoved = fileSystem.SaidMoved || fileSystem.Moved.has_value();
    }
    return warnings;
}

Status KeptOrRefused(Status attempt, KeptAttribute attribute, const fs::FileHandle& file, std::string_view shownPath,
                     AttributeRefusals* refusals) {
    if (attempt || !IsAttributeRefusal(attempt.Error().Code)) return attempt;
    if (refusals != nullptr) {
        const Result<EntryInfo> info = fs::LookAtFile(file, shownPath);
        // If the file cannot be looked at, the refusal is filed under device 0, so it still
        // reaches the warnings.
        refusals->Note(info ? info->Identity.Device : 0, attribute, attempt.Error(), shownPath);
    }
    return {};
}

Status KeptOrRefused(Status attempt, KeptAttribute attribute, const fs::FolderHandle& folder,
                     std::string_view shownPath, AttributeRefusals* refusals) {
    if (attempt || !IsAttributeRefusal(attempt.Error().Code)) return attempt;
    if (refusals != nullptr) {
        const Result<EntryInfo> info = fs::LookAtFolder(folder, shownPath);
        refusals->Note(info ? info->Identity.Device : 0, attribute, attempt.Error(), shownPath);
    }
    return {};
}

// Only the modification time decides whether anything is set, but the access time is then set with
// it. An entry that is gone, unreadable or no longer a file is left alone without an error.
Status KeepTimesAfterRename(const EntryInfo& source, const EntryPlace& placed, AttributeRefusals* refusals) {
    const Result<EntryInfo> now = fs::LookAt(*placed.Folder, placed.Name, placed.Shown);
    // Within FAT's two seconds the time was kept as well as this file system can keep it.
    if (!now || now->Kind != EntryKind::File || WithinTwoSeconds(now->ModificationTime, source.ModificationTime))
        return {};
    // FAT's drivers wrap a time outside its range around (1960 becomes 2088): the nearest end is kept.
    const bool outsideFat = NearestFatTime(source.ModificationTime) != source.ModificationTime ||
                            NearestFatTime(source.AccessTime) != source.AccessTime;
    // The device is asked only when the FAT limits would change one of the two times, so ordinary
    // dates never cost that question.
    const bool fat = outsideFat && KeepsFatRange(now->Identity.Device, refusals);
    const FileTime access = fat ? NearestFatTime(source.AccessTime) : source.AccessTime;
    const FileTime modification = fat ? NearestFatTime(source.ModificationTime) : source.ModificationTime;
    const Status set = fs::SetEntryTimes(*placed.Folder, placed.Name, access, modification, placed.Shown);
    // The folder handle stands in for the file here, so a refusal is noted under the device of the
    // folder holding it.
    if (!set) return KeptOrRefused(set, KeptAttribute::Times, *placed.Folder, placed.Shown, refusals);
    // A successful call does not prove the time was stored as given, so it is read back and
    // compared with the source, not with the adjusted value. A 1960 time kept as 1980 is therefore
    // still reported.
    const Result<EntryInfo> kept = fs::LookAt(*placed.Folder, placed.Name, placed.Shown);
    if (refusals != nullptr && kept && kept->Kind == EntryKind::File &&
        !WithinTwoSeconds(kept->ModificationTime, source.ModificationTime))
        refusals->NoteMovedTime(kept->Identity.Device, source.ModificationTime, kept->ModificationTime, placed.Shown);
    return {};
}

}  // namespace vantro::sync
