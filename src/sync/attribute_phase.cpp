// The attribute phase: entries equal in content whose attributes differ get the source's, on the
// destination entry itself (its data is never read and a file keeps its inode); at the very end the
// folders the run changed get the source folders' times.
#include <algorithm>
#include <cerrno>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "fs/extended_attributes.h"
#include "fs/held_chain.h"
#include "fs/relative_path.h"
#include "sync/attribute_changes.h"
#include "sync/attribute_refusals.h"
#include "sync/kept_permissions.h"
#include "sync/plan_phase.h"
#include "sync/tree_sides.h"

namespace vantro::sync {

namespace {

// What the settings let the run mirror of what differs. Names the source links as one file are the
// hard links' business, not this phase's.
AttributeSet Mirrored(const SyncSettings& settings, AttributeSet differs) {
    // Each setting lets through only its own kinds out of those that differ. With both off the
    // result is 0, and Run leaves the entry alone.
    unsigned wanted = 0;
    if (settings.KeepAttributes)
        wanted |= differs & (Bit(AttributeKind::Mode) | Bit(AttributeKind::Owner) | Bit(AttributeKind::Time));
    if (settings.KeepXattrs) wanted |= differs & Bit(AttributeKind::Xattrs);
    return static_cast<AttributeSet>(wanted);
}

// Whether an entry reads as the comparison saw it.
bool AsPlanned(const EntryInfo& info, RowKind kind, std::int64_t size, FileTime time) {
    // Folders take another path through the updater, so every kind but a link is expected to be a
    // file. Size and time must match exactly.
    const EntryKind expected = kind == RowKind::Link ? EntryKind::Link : EntryKind::File;
    return info.Kind == expected && info.Size == size && info.ModificationTime == time;
}

// The destination entry whose attributes change: a held folder, or a file or link held by O_PATH
// (a link's times and extended attributes by its name in the held parent: no call takes a link's
// own through /proc/self/fd).
class Target {
public:
    // A set folder_ is what makes the methods below choose the folder calls. The handle is kept by
    // pointer and must outlive the target.
    static Target Folder(const fs::FolderHandle& folder, std::string shown) {
        Target target(std::move(shown));
        target.folder_ = &folder;
        return target;
    }
    // The parent, the held handle and the name are all borrowed: the name is a view, so the string
    // it was cut from must outlive the target as well.
    static Target Entry(const fs::FolderHandle& parent, std::string_view name, const fs::FileHandle& held, bool link,
                        std::string shown) {
        Target target(std::move(shown));
        target.parent_ = &parent;
        target.name_ = name;
        target.held_ = &held;
        target.link_ = link;
        return target;
    }

    [[nodiscard]] bool OnLink() const { return link_; }
    [[nodiscard]] const std::string& Shown() const { return shown_; }

    // Reads through the handle, not by path, so it describes the same entry that the setters
    // change, even if the name has been given to another one meanwhile.
    [[nodiscard]] Result<EntryInfo> Look() const {
        return folder_ != nullptr ? fs::LookAtFolder(*folder_, shown_) : fs::LookAtFile(*held_, shown_);
    }
    // Links need no case of their own here; their owner is set through the held handle like a
    // file's.
    [[nodiscard]] Status SetOwner(std::uint32_t owner, std::uint32_t group) const {
        return folder_ != nullptr ? fs::SetFolderOwner(*folder_, owner, group, shown_)
                                  : fs::SetHeldOwner(*held_, owner, group, shown_);
    }
    // There is no branch for links, because AttributeSetter::Permissions returns before it gets
    // here for one.
    [[nodiscard]] Status SetPermissions(unsigned bits) const {
        return folder_ != nullptr ? fs::SetFolderPermissions(*folder_, bits, shown_)
                                  : fs::SetHeldPermissions(*held_, bits, shown_);
    }
    // The folder test has to come first: held_ and parent_ are null for a folder target.
    [[nodiscard]] Status SetTimes(FileTime access, FileTime modification) const {
        if (folder_ != nullptr) return fs::SetFolderTimes(*folder_, access, modification, shown_);
        if (link_) return fs::SetEntryTimes(*parent_, name_, access, modification, shown_);
        return fs::SetHeldTimes(*held_, access, modification, shown_);
    }
    [[nodiscard]] Result<fs::ExtendedAttributes> ReadAttributes() const {
        if (folder_ != nullptr) return fs::ReadFolderAttributes(*folder_, shown_);
        if (link_) return fs::ReadEntryAttributes(*parent_, name_, shown_);
        return fs::ReadHeldAttributes(*held_, shown_);
    }
    [[nodiscard]] Status SetAttribute(const fs::ExtendedAttribute& attribute) const {
        if (folder_ != nullptr) return fs::SetFolderAttribute(*folder_, attribute, shown_);
        if (link_) return fs::SetEntryAttribute(*parent_, name_, attribute, shown_);
        return fs::SetHeldAttribute(*held_, attribute, shown_);
    }
    [[nodiscard]] Status RemoveAttribute(std::string_view name) const {
        if (folder_ != nullptr) return fs::RemoveFolderAttribute(*folder_, name, shown_);
        if (link_) return fs::RemoveEntryAttribute(*parent_, name_, name, shown_);
        return fs::RemoveHeldAttribute(*held_, name, shown_);
    }

private:
    // Private, so that a target comes only from Folder or Entry, which set the pointers that
    // belong together.
    explicit Target(std::string shown) : shown_(std::move(shown)) {}

    const fs::FolderHandle* folder_ = nullptr;
    const fs::FolderHandle* parent_ = nullptr;
    std::string_view name_;
    const fs::FileHandle* held_ = nullptr;
    bool link_ = false;
    std::string shown_;
};

// Sets the source's attributes on one target in the order that keeps them: owner (chown clears the
// set-id bits and capabilities), permission bits, extended attributes, times last. A set the file
// system refuses, or took without keeping when it was read back, is noted and not tried there again.
class AttributeSetter {
public:
    // Refusals are kept by device, so what one file system cannot do is still tried on another one
    // mounted within the same tree.
    AttributeSetter(AttributeRefusals& refusals, const Target& target, std::uint64_t device)
        : refusals_(refusals), target_(target), device_(device) {}

    Status Owner(const EntryInfo& source) {
        // An attribute this device is known not to take counts as done, so the caller goes on to
        // the next one.
        if (refusals_.Unable(device_, KeptAttribute::Owner)) return {};
        const Status set = target_.SetOwner(source.Owner, source.Group);
        if (!set) return Refused(set, KeptAttribute::Owner);
        // Makes Permissions and Attributes run even where the plan saw no difference, to put back
        // what the chown cleared. It is set before the read-back, as the call may have cleared
        // them even if the owner did not stay.
        ownerSet_ = true;
        // A file system may accept the call and still not store the owner, which only a second
        // look shows.
        if (refusals_.ReadBackFirst(device_, KeptAttribute::Owner)) {
            const Result<EntryInfo> now = target_.Look();
            if (!now) return now.Error();
            if (now->Owner != source.Owner || now->Group != source.Group) NotKept(KeptAttribute::Owner);
        }
        return {};
    }

    // Also after a new owner, which took the set-id bits away.
    Status Permissions(const EntryInfo& source, bool differ) {
        // A link has no permission bits of its own to set.
        if (target_.OnLink() || (!differ && !ownerSet_) || refusals_.Unable(device_, KeptAttribute::Permissions))
            return {};
        // Looked at after Owner has run, so both the ownership and the bits are those that stand
        // now.
        const Result<EntryInfo> now = target_.Look();
        if (!now) return now.Error();
        // The bits depend on the ownership the entry really has, which is not the source's when
        // the new owner was refused or not kept.
        const unsigned bits =
            PermissionBitsToKeep(source, KeptOwnership{now->Owner == source.Owner, now->Group == source.Group});
        // The mask takes in the set-id and sticky bits too. Bits already in place cost no call.
        if ((now->Permissions & 07777) == bits) return {};
        const Status set = target_.SetPermissions(bits);
        if (!set) return Refused(set, KeptAttribute::Permissions);
        if (refusals_.ReadBackFirst(device_, KeptAttribute::Permissions)) {
            const Result<EntryInfo> kept = target_.Look();
            if (!kept) return kept.Error();
            if ((kept->Permissions & 07777) != bits) NotKept(KeptAttribute::Permissions);
        }
        return {};
    }

    // Also after a new owner, which took a capability away.
    Status Attributes(const fs::ExtendedAttributes& source, bool differ) {
        if ((!differ && !ownerSet_) || refusals_.Unable(device_, KeptAttribute::Xattrs)) return {};
        // The same answer is used for the comparison and for the read-back, so both filter the
        // names alike.
        const bool root = fs::EffectiveUser() == 0;
        const Result<fs::ExtendedAttributes> standing = target_.ReadAttributes();
        // A file system without extended attributes may already refuse the reading, which is then
        // noted like a refused set.
        if (!standing) return Refused(standing.Error(), KeptAttribute::Xattrs);
        // Compared with what stands now, not with what the plan saw, so a capability the chown
        // cleared turns up among those to set.
        const AttributeChanges changes = ChangesBetween(source, standing.Value(), root, target_.OnLink());
        if (changes.Empty()) return {};
        // The first refusal ends the work on this entry's attributes; those already set stay.
        for (const fs::ExtendedAttribute& attribute : changes.Set)
            if (Status set = target_.SetAttribute(attribute); !set) return Refused(set, KeptAttribute::Xattrs);
        for (const std::string& name : changes.Remove) {
            const Status removed = target_.RemoveAttribute(name);
            // ENODATA means the name is gone already, which is what was wanted.
            if (!removed && removed.Error().Code != ENODATA) return Refused(removed, KeptAttribute::Xattrs);
        }
        if (refusals_.ReadBackFirst(device_, KeptAttribute::Xattrs)) {
            const Result<fs::ExtendedAttributes> kept = target_.ReadAttributes();
            if (!kept) return kept.Error();
            // Anything still left to change after the calls succeeded was accepted but not stored.
            if (!ChangesBetween(source, kept.Value(), root, target_.OnLink()).Empty()) NotKept(KeptAttribute::Xattrs);
        }
        return {};
    }

    Status Times(const EntryInfo& source) {
        if (refusals_.Unable(device_, KeptAttribute::Times)) return {};
        const Status set = target_.SetTimes(source.AccessTime, source.ModificationTime);
        if (!set) return Refused(set, KeptAttribute::Times);
        // Only the modification time is checked. The access time is set with it but not compared.
        if (refusals_.ReadBackFirst(device_, KeptAttribute::Times)) {
            const Result<EntryInfo> kept = target_.Look();
            if (!kept) return kept.Error();
            // FAT keeps times to two seconds: as near as it can is kept.
            if (SecondsBetween(kept->ModificationTime, source.ModificationTime) > 2 ||
                SecondsBetween(source.ModificationTime, kept->ModificationTime) > 2)
                NotKept(KeptAttribute::Times);
        }
        return {};
    }

private:
    // A refusal of the file system is its warning, and the entry goes on; another failure is the entry's.
    Status Refused(const Status& attempt, KeptAttribute attribute) {
        if (!IsAttributeRefusal(attempt.Error().Code)) return attempt;
        refusals_.Note(device_, attribute, attempt.Error(), target_.Shown());
        return {};
    }
    // Lets a failed reading go through the same sorting as a failed set.
    Status Refused(const OsError& error, KeptAttribute attribute) { return Refused(Status(error), attribute); }
    void NotKept(KeptAttribute attribute) { refusals_.NoteNotKept(device_, attribute, target_.Shown()); }

    AttributeRefusals& refusals_;
    // Held by reference, so the target has to outlive the setter.
    const Target& target_;
    std::uint64_t device_;
    bool ownerSet_ = false;
};

// What Update decided for an entry. Updated means the work was done in place. CopyInstead means
// the entry no longer matches the plan and is copied as changed content. FreshCopy means the
// content still matches but the file has further names, so a new file takes its place.
enum class UpdateWay { Updated, CopyInstead, FreshCopy };

// Carries one planned update to its end. Update checks the entry, changes it in place where it can
// and returns an UpdateWay; Run acts on that answer, makes the copy if one is needed and reports
// the outcome. The same TreeSides serves every update of the phase.
class AttributeUpdater {
public:
    explicit AttributeUpdater(PlanCall& call) : call_(call), sides_(call.Job, call.Pair, &call.Refusals) {}

    void Run(const AttributeUpdate& update) {
        const AttributeSet wanted = Mirrored(call_.Job.Settings, update.Differs);
        if (wanted == 0) return;
        const Result<UpdateWay> way = Update(update, wanted);
        // Covers a failure before or during the change in place; what was already set on the entry
        // stays.
        if (!way) return Fail(update, way.Error());
        switch (way.Value()) {
            case UpdateWay::Updated:
                LogActivity(call_.Job,
                            call_.Pair.Destination + update.RelativePath + " - attributes updated successfully");
                return;
            case UpdateWay::CopyInstead:
                // The entry changed since the comparison: its content may differ now, so it is copied.
                static_cast<void>(CopyUnmarkedEntry(call_, sides_, EntryOf(update), CopyTelling::Told));
                return;
            case UpdateWay::FreshCopy: {
                // The copy is asked to stay silent, because its outcome is reported below as an
                // attribute update.
                const UnmarkedCopy copy = CopyUnmarkedEntry(call_, sides_, EntryOf(update), CopyTelling::Untold);
                if (copy.Failure) {
                    // Changed on a copy of the failure, so that the message names the attribute
                    // update and keeps the other details of the failed step.
                    RunFailure failure = *copy.Failure;
                    failure.What = FailureKind::UpdateAttributes;
                    return Tell(failure);
                }
                // A copy that neither failed nor was done leaves no line in the log.
                if (copy.Done)
                    LogActivity(call_.Job,
                                call_.Pair.Destination + update.RelativePath + " - attributes updated successfully");
                return;
            }
        }
    }

private:
    // Describes the entry to the copy with the source's planned size and time; the destination's
    // values are not needed there.
    static FileEntry EntryOf(const AttributeUpdate& update) {
        FileEntry entry;
        entry.RelativePath = update.RelativePath;
        entry.Kind = update.Kind;
        entry.Size = update.SourceSize;
        entry.ModificationTime = update.SourceTime;
        return entry;
    }

    void Fail(const AttributeUpdate& update, const OsError& error) {
        Tell(EntryFailure(FailureKind::UpdateAttributes, CaptionSide::Destination, call_.Pair.Destination,
                          update.RelativePath, error));
    }
    // Each failure told here adds one to the count of entries not copied.
    void Tell(const RunFailure& failure) {
        call_.Job.State.NotCopiedCount.fetch_add(1);
        LogFailure(call_.Job, failure);
    }

    Result<UpdateWay> Update(const AttributeUpdate& update, AttributeSet wanted) {
        const std::string& path = update.RelativePath;
        // Tested before either tree is opened, so no folder is looked up for a path that does not
        // pass.
        if (!IsConfinedRelativePath(path)) return OsError{EINVAL, "confine", sides_.DestinationShown(path)};
        Result<fs::HeldChain*> source = sides_.Source();
        if (!source) return source.Error();
        Result<fs::HeldChain*> destination = sides_.Destination();
        if (!destination) return destination.Error();
        // A path without a last name has nothing to look up in a parent, so it is handled as a
        // folder whatever its kind says.
        if (update.Kind == RowKind::Folder || fs::LastNameOf(path).empty())
            return UpdateFolder(update, wanted, *source.Value(), *destination.Value());
        return UpdateEntry(update, wanted, *source.Value(), *destination.Value());
    }

    Result<UpdateWay> UpdateFolder(const AttributeUpdate& update, AttributeSet wanted, fs::HeldChain& sourceChain,
                                   fs::HeldChain& destinationChain) {
        const std::string& path = update.RelativePath;
        // A folder missing on either side is an error here; this phase changes folders and does
        // not make them.
        const Result<const fs::FolderHandle*> from = sourceChain.FolderAt(path, fs::MissingFolders::Fail);
        if (!from) return from.Error();
        const Result<const fs::FolderHandle*> to = destinationChain.FolderAt(path, fs::MissingFolders::Fail);
        if (!to) return to.Error();
        fs::CallReachedHook(path);
        // Read afresh, so the folder gets the attributes the source has now and not those of the
        // comparison.
        const Result<EntryInfo> source = fs::LookAtFolder(*from.Value(), sides_.SourceShown(path));
        if (!source) return source.Error();
        const Target target = Target::Folder(*to.Value(), sides_.DestinationShown(path));
        const Result<EntryInfo> standing = target.Look();
        if (!standing) return standing.Error();
        // A folder's time waits until nothing more changes inside it.
        if (Has(wanted, AttributeKind::Time)) NoteFolderToTime(call_, path);
        // The device of this very folder, which may be a mount with other abilities than the
        // tree's root.
        AttributeSetter setter(call_.Refusals, target, standing->Identity.Device);
        if (Has(wanted, AttributeKind::Owner)) {
            if (Status owned = setter.Owner(source.Value()); !owned) return owned.Error();
        }
        // Bits that shut the owner out wait for the final folder pass, so what the run still puts
        // in the folder (a fresh copy below) can go in.
        if (ShutsOwnerOut(source->Permissions)) {
            // The list for the times serves the bits too: MirrorFolderTimes sets them when it
            // reaches this folder.
            NoteFolderToTime(call_, path);
        } else if (Status bits = setter.Permissions(source.Value(), Has(wanted, AttributeKind::Mode)); !bits) {
            return bits.Error();
        }
        // Read even when the extended attributes do not differ, because a new owner may have
        // cleared a capability. Attributes returns at once if neither is the case.
        if (call_.Job.Settings.KeepXattrs) {
            const Result<fs::ExtendedAttributes> attributes =
                fs::ReadFolderAttributes(*from.Value(), sides_.SourceShown(path));
            if (!attributes) return attributes.Error();
            if (Status set = setter.Attributes(attributes.Value(), Has(wanted, AttributeKind::Xattrs)); !set)
                return set.Error();
        }
        // Also returned when a set was refused and noted, or when the folder's time still waits
        // for the last pass.
        return UpdateWay::Updated;
    }

    Result<UpdateWay> UpdateEntry(const AttributeUpdate& update, AttributeSet wanted, fs::HeldChain& sourceChain,
                                  fs::HeldChain& destinationChain) {
        const std::string& path = update.RelativePath;
        // The parent is held and the entry found by name inside it, so the path above is not
        // walked again between the steps.
        const Result<const fs::FolderHandle*> from = sourceChain.ParentOf(path, fs::MissingFolders::Fail);
        if (!from) return from.Error();
        const Result<const fs::FolderHandle*> to = destinationChain.ParentOf(path, fs::MissingFolders::Fail);
        if (!to) return to.Error();
        fs::CallReachedHook(path);
        const std::string_view name = fs::LastNameOf(path);
        const std::string sourceShown = sides_.SourceShown(path);
        const std::string shown = sides_.DestinationShown(path);
        const Result<EntryInfo> source = fs::LookAt(*from.Value(), name, sourceShown);
        if (!source) return source.Error();
        // Held first, then looked at: what is checked is what changes.
        const Result<fs::FileHandle> held = fs::HoldEntry(*to.Value(), name, shown);
        if (!held) {
            // The entry vanished after the comparison, and a copy puts it back. Any other error is
            // reported.
            if (held.Error().Code == ENOENT) return UpdateWay::CopyInstead;
            return held.Error();
        }
        const Result<EntryInfo> standing = fs::LookAtFile(held.Value(), shown);
        if (!standing) return standing.Error();
        // The plan took the contents as equal on the strength of these sizes and times. A change
        // on either side ends that, and setting the source's time now would make differing files
        // look equal to a later comparison by date.
        if (!AsPlanned(source.Value(), update.Kind, update.SourceSize, update.SourceTime) ||
            !AsPlanned(standing.Value(), update.Kind, update.DestinationSize, update.DestinationTime))
            return UpdateWay::CopyInstead;
        // Another name of the file may lie outside the tree: it is never changed in place.
        if (standing->Kind == EntryKind::File && standing->LinkCount > 1) return UpdateWay::FreshCopy;

        // The name is a view into the update's path and the handle is local, and both last until
        // the function returns.
        const Target target = Target::Entry(*to.Value(), name, held.Value(), standing->Kind == EntryKind::Link, shown);
        AttributeSetter setter(call_.Refusals, target, standing->Identity.Device);
        if (Has(wanted, AttributeKind::Owner)) {
            if (Status owned = setter.Owner(source.Value()); !owned) return owned.Error();
        }
        // Comes after the owner, since a chown may clear set-id bits that were put in place before
        // it.
        if (Status bits = setter.Permissions(source.Value(), Has(wanted, AttributeKind::Mode)); !bits)
            return bits.Error();
        if (call_.Job.Settings.KeepXattrs) {
            const Result<fs::ExtendedAttributes> attributes = fs::ReadEntryAttributes(*from.Value(), name, sourceShown);
            if (!attributes) return attributes.Error();
            if (Status set = setter.Attributes(attributes.Value(), Has(wanted, AttributeKind::Xattrs)); !set)
                return set.Error();
        }
        // A file or link can have its time at once, as nothing else in this update changes it
        // afterwards; a folder has to wait.
        if (Has(wanted, AttributeKind::Time)) {
            if (Status timed = setter.Times(source.Value()); !timed) return timed.Error();
        }
        return UpdateWay::Updated;
    }

    PlanCall& call_;
    // Keeps the held folders of both trees from one update to the next.
    TreeSides sides_;
};

// Deepest first, so a folder's time is set after every change its own sub-folders' times make.
std::size_t Depth(const std::string& folder) {
    // The empty path is the root with depth 0, "a" has 1 and "a/b" has 2.
    return folder.empty() ? 0 : 1 + static_cast<std::size_t>(std::count(folder.begin(), folder.end(), '/'));
}

// Deepest first, as the folder pass, so no folder is shut before what lies below it.
std::vector<std::pair<std::string, unsigned>> DeepestFirst(
    const std::map<std::string, unsigned, std::less<>>& folders) {
    // The map gives the folders in name order and the stable sort keeps it within a depth: "",
    // "a", "a/b", "c" become "a/b", "a", "c", "".
    std::vector<std::pair<std::string, unsigned>> ordered(folders.begin(), folders.end());
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const auto& a, const auto& b) { return Depth(a.first) > Depth(b.first); });
    return ordered;
}

}  // namespace

// Widens a destination folder whose bits keep its own owner out, so that the run can work inside
// it, and notes the former bits for GiveBackFolderBits. Returns true only when the bits were
// really changed.
bool OpenUpFolder(PlanCall& call, const fs::FolderHandle& folder, std::string_view relativeFolder,
                  const std::string& shown) {
    // Permission bits do not hold root back, so there is nothing to open.
    if (fs::EffectiveUser() == 0) return false;
    const Result<EntryInfo> standing = fs::LookAtFolder(folder, shown);
    // Only a folder's owner, root aside, may change its bits, so another user's folder is left as
    // it is.
    if (!standing || standing->Owner != fs::EffectiveUser() || !ShutsOwnerOut(standing->Permissions)) return false;
    const unsigned bits = standing->Permissions & 07777;
    {
        // Noted before the change, so a widened folder always has its former bits on record.
        // emplace keeps an existing entry, so a second opening cannot replace the first bits with
        // widened ones. If the change then fails, the note merely leads to the same bits being set
        // again.
        const std::lock_guard<std::mutex> alone(call.OpenedLock);
        call.OpenedFolders.emplace(relativeFolder, bits);
    }
    // Adds the owner's rights and leaves the rest: 0555 becomes 0755.
    return fs::SetFolderPermissions(folder, bits | 0700, shown).Ok();
}

// Closes the folders that OpenUpFolder opened. A folder gets the source's bits if attributes are
// mirrored and the source folder can be read, otherwise the bits it had before. It has to follow
// the last change inside these folders, which could fail once they are shut.
void GiveBackFolderBits(PlanCall& call) {
    std::map<std::string, unsigned, std::less<>> opened;
    {
        const std::lock_guard<std::mutex> alone(call.OpenedLock);
        // Taking the whole map keeps the lock short, with no disk access under it, and a second
        // call finds nothing left to do.
        opened.swap(call.OpenedFolders);
    }
    if (opened.empty()) return;
    TreeSides sides(call.Job, call.Pair);
    // A source that cannot be opened is no failure here; the folders then get their former bits.
    Result<fs::HeldChain*> source = sides.Source();
    Result<fs::HeldChain*> destination = sides.Destination();
    for (const auto& [folder, bits] : DeepestFirst(opened)) {
        const std::string shown = sides.DestinationShown(folder);
        // A destination that cannot be opened passes its error to every folder, so each one still
        // open is reported by name.
        const Result<const fs::FolderHandle*> to = destination
                                                       ? destination.Value()->FolderAt(folder, fs::MissingFolders::Fail)
                                                       : Result<const fs::FolderHandle*>(destination.Error());
        Status given;
        if (!to) {
            given = to.Error();
        } else {
            const Result<const fs::FolderHandle*> from =
                source ? source.Value()->FolderAt(folder, fs::MissingFolders::Fail)
                       : Result<const fs::FolderHandle*>(source.Error());
            // An error on the source side is not reported. It only leads to the last branch below.
            const Result<EntryInfo> wanted =
                from ? fs::LookAtFolder(*from.Value(), sides.SourceShown(folder)) : Result<EntryInfo>(from.Error());
            const Target target = Target::Folder(*to.Value(), shown);
            const Result<EntryInfo> standing = target.Look();
            if (!standing) {
                given = standing.Error();
            } else if (call.Job.Settings.KeepAttributes && wanted && wanted->Kind == EntryKind::Folder) {
                // Passing true makes the setter look at the bits although no plan said they
                // differ; it still makes no call when they match.
                given =
                    AttributeSetter(call.Refusals, target, standing->Identity.Device).Permissions(wanted.Value(), true);
            } else {
                // The bits noted by OpenUpFolder, without the rights added for the run.
                given = fs::SetFolderPermissions(*to.Value(), bits, shown);
            }
        }
        // A failure is counted and logged, and the remaining folders still get their bits.
        if (!given) {
            call.Job.State.NotCopiedCount.fetch_add(1);
            LogFailure(call.Job, EntryFailure(FailureKind::UpdateAttributes, CaptionSide::Destination,
                                              call.Pair.Destination, folder, given.Error()));
        }
    }
}

PhaseEnd RunAttributePhase(PlanCall& call) {
    if (call.Plan.AttributeUpdates.empty()) return PhaseEnd::Completed;
    // One updater for the whole phase, so the folders it holds are not opened anew for each entry.
    AttributeUpdater updater(call);
    for (const AttributeUpdate& update : call.Plan.AttributeUpdates) {
        // Tested between entries only, so an update once begun is carried through.
        if (call.Job.State.Stopped()) break;
        updater.Run(update);
    }
    return PhaseEnd::Completed;
}

// Gives the noted folders the source's modification times and the bits held back until now. It
// must come after all other work in the destination, since making, renaming or deleting an entry
// sets its folder's modification time anew.
void MirrorFolderTimes(PlanCall& call) {
    if (!call.Job.Settings.KeepAttributes || call.FoldersToTime.empty()) return;
    // Deepest first matters for the bits too: a parent shut to its owner before its sub-folders
    // were done could no longer be passed through.
    std::vector<std::string> folders(call.FoldersToTime.begin(), call.FoldersToTime.end());
    std::stable_sort(folders.begin(), folders.end(),
                     [](const std::string& a, const std::string& b) { return Depth(a) > Depth(b); });
    TreeSides sides(call.Job, call.Pair);
    Result<fs::HeldChain*> source = sides.Source();
    Result<fs::HeldChain*> destination = sides.Destination();
    // Unlike in GiveBackFolderBits, a tree that cannot be opened ends the pass without a report.
    if (!source || !destination) return;
    for (const std::string& folder : folders) {
        if (!IsConfinedRelativePath(folder)) continue;
        // A folder the source lacks, or one pruned since, has no time to mirror.
        const Result<const fs::FolderHandle*> from = source.Value()->FolderAt(folder, fs::MissingFolders::Fail);
        if (!from) continue;
        const Result<const fs::FolderHandle*> to = destination.Value()->FolderAt(folder, fs::MissingFolders::Fail);
        if (!to) continue;
        const Result<EntryInfo> wanted = fs::LookAtFolder(*from.Value(), sides.SourceShown(folder));
        const Target target = Target::Folder(*to.Value(), sides.DestinationShown(folder));
        const Result<EntryInfo> standing = target.Look();
        // A folder that cannot be looked at on either side is passed over like a missing one.
        if (!wanted || !standing) continue;
        AttributeSetter setter(call.Refusals, target, standing->Identity.Device);
        // The bits that shut the owner out, which a folder made by the run or planned to get them
        // was kept from until now.
        Status done;
        // Other bits were dealt with earlier; only those that shut the owner out are left for this
        // pass.
        if (ShutsOwnerOut(wanted->Permissions)) done = setter.Permissions(wanted.Value(), true);
        // An untouched done counts as success, so the time is set also when there were no bits to
        // set, but not after they failed. A time that already matches costs no call.
        if (done && standing->ModificationTime != wanted->ModificationTime) done = setter.Times(wanted.Value());
        if (!done) {
            // Only a failure to set something gets here; the folders skipped above are not
            // counted.
            call.Job.State.NotCopiedCount.fetch_add(1);
            LogFailure(call.Job, EntryFailure(FailureKind::UpdateAttributes, CaptionSide::Destination,
                                              call.Pair.Destination, folder, done.Error()));
        }
    }
}

}  // namespace vantro::sync
