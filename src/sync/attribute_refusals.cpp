#include "sync/attribute_refusals.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "sync/entry_place.h"

namespace vantro {

namespace {

constexpr std::array<std::string_view, 3> kAttributeNames{"owner and group", "permission bits", "modification times"};

std::string ReasonText(const OsError& error) {
    const char* reason = strerrordesc_np(error.Code);
    return reason != nullptr ? reason : "unknown error";
}

}  // namespace

bool IsAttributeRefusal(int code) {
    return code == EPERM || code == EOPNOTSUPP || code == ENOTSUP || code == EINVAL || code == ENOSYS;
}

void AttributeRefusals::Note(std::uint64_t device, KeptAttribute attribute, const OsError& error,
                             std::string_view shownPath) {
    std::lock_guard lock(mutex_);
    FileSystem* found = nullptr;
    for (FileSystem& fileSystem : fileSystems_)
        if (fileSystem.Device == device) found = &fileSystem;
    if (found == nullptr) found = &fileSystems_.emplace_back(FileSystem{device, std::string(shownPath), {}});
    std::optional<OsError>& reason = found->Reasons[static_cast<std::size_t>(attribute)];
    if (!reason) reason = error;
}

std::vector<std::string> AttributeRefusals::WarningLines() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> lines;
    for (const FileSystem& fileSystem : fileSystems_) {
        std::string line = fileSystem.FirstPath + " - WARNING, copies on this file system are kept without";
        bool first = true;
        for (std::size_t index = 0; index < fileSystem.Reasons.size(); ++index) {
            if (!fileSystem.Reasons[index]) continue;
            line += first ? " " : "; without ";
            line += kAttributeNames[index];
            line += ": " + ReasonText(*fileSystem.Reasons[index]);
            first = false;
        }
        if (fileSystem.Reasons[static_cast<std::size_t>(KeptAttribute::Times)])
            line += ". The date test will see these files as changed";
        lines.push_back(std::move(line));
    }
    return lines;
}

Status KeptOrRefused(Status attempt, KeptAttribute attribute, const fs::FileHandle& file, std::string_view shownPath,
                     AttributeRefusals* refusals) {
    if (attempt || !IsAttributeRefusal(attempt.Error().Code)) return attempt;
    if (refusals != nullptr) {
        const Result<EntryInfo> info = fs::LookAtFile(file, shownPath);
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

Status KeepTimesAfterRename(const EntryInfo& source, const EntryPlace& placed, AttributeRefusals* refusals) {
    const Result<EntryInfo> now = fs::LookAt(*placed.Folder, placed.Name, placed.Shown);
    // Within FAT's two seconds the time was kept as well as this file system can keep it.
    if (!now || now->Kind != EntryKind::File ||
        std::llabs(now->ModificationSeconds() - source.ModificationSeconds()) <= 2)
        return {};
    return KeptOrRefused(
        fs::SetEntryTimes(*placed.Folder, placed.Name, source.AccessTime, source.ModificationTime, placed.Shown),
        KeptAttribute::Times, *placed.Folder, placed.Shown, refusals);
}

}  // namespace vantro
