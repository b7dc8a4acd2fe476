#include "sync/copy_source.h"

#include <cerrno>

#include "fs/extended_attributes.h"
#include "sync/attribute_changes.h"
#include "sync/temporary_copy.h"

namespace vantro::sync {

Result<CopySource> OpenCopySource(const EntryPlace& source) {
    CopySource opened;
    const Result<EntryInfo> looked = fs::LookAt(*source.Folder, source.Name, source.Shown);
    if (!looked) return looked.Error();
    if (looked->Kind == EntryKind::Missing) return OsError{ENOENT, "lstat", source.Shown};
    if (looked->Kind == EntryKind::Link) {
        Result<std::string> target =
            fs::ReadLinkTarget(*source.Folder, source.Name, static_cast<std::size_t>(looked->Size), source.Shown);
        if (!target) return target.Error();
        opened.Kind = CopySourceKind::Link;
        opened.Info = looked.Value();
        opened.LinkTarget = std::move(target.Value());
        return opened;
    }
    if (looked->Kind == EntryKind::Folder) return OsError{EISDIR, "copy", source.Shown};
    if (looked->Kind != EntryKind::File) return OsError{EOPNOTSUPP, "copy", source.Shown};
    Result<fs::ReadableFile> file = fs::OpenForReading(*source.Folder, source.Name, source.Shown);
    if (!file) {
        const OsError& error = file.Error();
        return OsError{error.Code, error.Code == EOPNOTSUPP || error.Code == EISDIR ? "copy" : error.Operation,
                       source.Shown};
    }
    opened.File = std::move(file.Value().File);
    opened.Info = file.Value().Info;
    return opened;
}

Status SourceUnchanged(const CopySource& source, const std::string& shown) {
    const Result<EntryInfo> now = fs::LookAtFile(source.File, shown);
    if (!now) return now.Error();
    if (now->Size != source.Info.Size || now->ModificationTime != source.Info.ModificationTime)
        return OsError{EAGAIN, kSourceChangedOperation, shown};
    return {};
}

Status CarryExtras(const CopySource& from, const fs::FileHandle& out, const std::string& shown,
                   AttributeRefusals* refusals, CarriedExtras extras) {
    if (extras != CarriedExtras::Xattrs) return {};
    // One list call for the source; most files have nothing to carry.
    const Result<fs::ExtendedAttributes> read = fs::ReadFileAttributes(from.File, shown);
    if (!read) return read.Error();
    // A folder's default ACL gave the new file an access ACL the source may lack. A file system
    // without ACLs, or a file that took none, answers so: either way there is nothing to take away.
    for (const std::string_view name : InheritedAclsToRemove(read.Value(), MadeKind::File))
        static_cast<void>(fs::RemoveFileAttribute(out, name, shown));
    const fs::ExtendedAttributes wanted = MirroredOf(read.Value(), fs::EffectiveUser() == 0, false);
    if (wanted.empty()) return {};
    for (const fs::ExtendedAttribute& attribute : wanted) {
        const Status set = fs::SetFileAttribute(out, attribute, shown);
        if (!set) return KeptOrRefused(set, KeptAttribute::Xattrs, out, shown, refusals);
    }
    // Read back once per file system: one that takes them without keeping them is said so.
    if (refusals == nullptr) return {};
    const Result<EntryInfo> info = fs::LookAtFile(out, shown);
    if (!info || !refusals->ReadBackFirst(info->Identity.Device, KeptAttribute::Xattrs)) return {};
    const Result<fs::ExtendedAttributes> kept = fs::ReadFileAttributes(out, shown);
    if (!kept) return kept.Error();
    if (!ChangesBetween(read.Value(), kept.Value(), fs::EffectiveUser() == 0, false).Empty())
        refusals->NoteNotKept(info->Identity.Device, KeptAttribute::Xattrs, shown);
    return {};
}

Status CopyLink(const CopySource& link, const EntryPlace& destination, AttributeRefusals* refusals) {
    Result<TemporaryCopy> copy = TemporaryCopy::CreateLink(destination, link.LinkTarget);
    if (!copy) return copy.Error();
    if (fs::EffectiveUser() == 0)  // as for files: root keeps the owner; a failure leaves the link ours
        static_cast<void>(fs::SetEntryOwner(copy->Folder(), copy->Name(), link.Info.Owner, link.Info.Group, {}));
    if (Status timed = KeptOrRefused(fs::SetEntryTimes(copy->Folder(), copy->Name(), link.Info.AccessTime,
                                                       link.Info.ModificationTime, destination.Shown),
                                     KeptAttribute::Times, copy->Folder(), destination.Shown, refusals);
        !timed)
        return timed;
    return copy->Commit();
}

}  // namespace vantro::sync
