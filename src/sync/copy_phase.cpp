// The copy phase: every marked source row is copied, or for a folder row created, in the destination.
#include <fmt/format.h>

#include <algorithm>
#include <deque>
#include <future>
#include <latch>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include <cstring>

#include "base/worker_pool.h"
#include "engine/scan/entry_names.h"
#include "fs/held_chain.h"
#include "fs/relative_path.h"
#include "sync/attribute_refusals.h"
#include "sync/copy_source.h"
#include "sync/entry_place.h"
#include "sync/entry_replacement.h"
#include "sync/file_operations.h"
#include "sync/folder_replacement.h"
#include "sync/linked_names.h"
#include "sync/plan_phase.h"
#include "sync/stretch_copy.h"
#include "sync/sync_run.h"
#include "sync/tree_sides.h"

namespace vantro::sync {

namespace {

enum class CopyOutcome { Done, Failed, Interrupted };

FileEntry FolderRow() {
    FileEntry row;
    row.Kind = RowKind::Folder;
    return row;
}

struct CopyResult {
    CopyOutcome Outcome = CopyOutcome::Failed;
    bool Existed = false;
    // The new destination row as a scan would list it, read by the worker that made the entry; a
    // folder row unless a file was made.
    FileEntry Created = FolderRow();
    OsError Error;       // why it failed
    std::string Reason;  // said instead of the system's reason, when it is none of the system's
    // Destination entries that took the row's spelling (they differed only in letter case), as
    // (old path, new path), folders before what is in them.
    std::vector<std::pair<std::string, std::string>> Respelled;
    // Entries of another kind that gave way, whose destination rows go: a path ending with "/" is a
    // folder's, with all rows below it.
    std::vector<std::string> Replaced;
    // A question on the way was answered Cancel: the phase ends.
    bool Cancelled = false;
    // A folder stands in the way and only the run thread may clear it: nothing was done yet.
    bool NeedsRunThread = false;
    // Made another name of this first name's file instead of copied.
    std::string LinkedTo;
};

CopyResult Interrupted() {
    CopyResult result;
    result.Outcome = CopyOutcome::Interrupted;
    return result;
}

CopyResult Failed(OsError error) {
    CopyResult result;
    result.Error = std::move(error);
    return result;
}

CopyResult FailedBecause(std::string reason) {
    CopyResult result;
    result.Reason = std::move(reason);
    return result;
}

std::string_view WithoutTrailingSlash(std::string_view path) {
    if (path.ends_with('/')) path.remove_suffix(1);
    return path;
}

std::string CaseClashReason(const std::string& otherPath) {
    return fmt::format("the destination does not tell letter case apart, and {} takes this name already", otherPath);
}

// Rows below one file in their way are copied on several threads. One at a time looks at what stands
// there and takes it away: a look, then a removal by name, must never meet the folder another thread
// made in the file's place a moment ago (the trash would take it, with what was copied into it).
std::mutex makingWay;

// The folder holding relativePath's entry, made where missing. A file or link standing where the path
// needs a folder (the source has a folder there) gives way to one, as at a folder row's own name, but
// only as the plan's own deletion of it; nothing is ever made through a link. refusal says why an
// entry in the way stays.
// The folder holding relativePath's entry, made where missing; where a folder that shuts a user's run
// out refused a folder in it, the deepest folder there is opened up and the way made again.
Result<const fs::FolderHandle*> ParentOpeningUp(PlanCall& call, fs::HeldChain& chain, std::string_view relativePath) {
    Result<const fs::FolderHandle*> parent = chain.ParentOf(relativePath, fs::MissingFolders::Create);
    if (parent || parent.Error().Code != EACCES) return parent;
    for (std::string_view folder = fs::FolderPartOf(relativePath);; folder = fs::FolderPartOf(folder)) {
        const Result<const fs::FolderHandle*> standing = chain.FolderAt(folder, fs::MissingFolders::Fail);
        if (standing) {
            if (!OpenUpFolder(call, *standing.Value(), folder, chain.Shown(folder))) return parent;
            return chain.ParentOf(relativePath, fs::MissingFolders::Create);
        }
        if (folder.empty()) return parent;
    }
}

Result<const fs::FolderHandle*> ParentMakingWay(PlanCall& call, fs::HeldChain& chain, std::string_view relativePath,
                                                std::vector<std::string>& replaced, std::string& refusal) {
    Result<const fs::FolderHandle*> parent = ParentOpeningUp(call, chain, relativePath);
    if (parent || (parent.Error().Code != ENOTDIR && parent.Error().Code != ELOOP)) return parent;
    const std::lock_guard<std::mutex> alone(makingWay);
    const std::string_view folders = fs::FolderPartOf(relativePath);
    for (std::size_t slash = 0; slash != std::string_view::npos;) {
        slash = folders.find('/', slash == 0 ? 0 : slash + 1);
        const std::string_view folder = folders.substr(0, slash);
        const Result<const fs::FolderHandle*> above = chain.ParentOf(folder, fs::MissingFolders::Fail);
        if (!above) break;
        const std::string shown = chain.Shown(folder);
        const Result<EntryInfo> standing = fs::LookAt(*above.Value(), fs::LastNameOf(folder), shown);
        if (!standing) return parent;
        if (standing->Kind == EntryKind::Folder) continue;
        if (standing->Kind == EntryKind::Missing) break;
        if (!MarkedForDeletion(call.Job.Destination, folder)) {
            refusal = InFoldersWayReason(EntryKindText(standing->Kind, standing->Special), folder);
            return parent;
        }
        const EntryPlace place{above.Value(), fs::LastNameOf(folder), shown};
        const Status removed = RemoveForReplacement(place, chain.Shown(fs::FolderPartOf(folder)), call.Job.Settings);
        // Another thread's row below the same entry may have taken it away a moment ago.
        if (!removed && removed.Error().Code != ENOENT) return removed.Error();
        replaced.emplace_back(folder);
        break;
    }
    // Once more, for the folder made in the entry's place (here or by another thread's row).
    return ParentOpeningUp(call, chain, relativePath);
}

CopyResult CreateFolderRow(PlanCall& call, TreeSides& roots, const std::string& relativePath) {
    // Every component must be a real folder or missing; a link standing where a folder should be is no
    // success, and no folder is ever made through a link. A file there gives way to the folder.
    if (!IsConfinedRelativePath(relativePath))
        return Failed(OsError{EINVAL, "confine", roots.DestinationShown(relativePath)});
    Result<fs::HeldChain*> destination = roots.Destination();
    if (!destination) return Failed(destination.Error());
    CopyResult result;
    const std::string_view folder = relativePath;
    std::string refusal;
    const Result<const fs::FolderHandle*> parent =
        ParentMakingWay(call, *destination.Value(), folder, result.Replaced, refusal);
    if (!refusal.empty()) return FailedBecause(std::move(refusal));
    if (!parent) return Failed(parent.Error());
    const std::string_view name = fs::LastNameOf(folder);
    if (name.empty()) {
        result.Existed = true;
        result.Outcome = CopyOutcome::Done;
        return result;
    }
    const std::string shown = roots.DestinationShown(WithoutTrailingSlash(relativePath));
    const Result<EntryInfo> before = fs::LookAt(*parent.Value(), name, shown);
    result.Existed = before && before->Kind == EntryKind::Folder;
    if (before && before->Kind != EntryKind::Missing && before->Kind != EntryKind::Folder) {
        // A file or link at the folder's own name gives way to it as the plan's deletion of its row.
        const std::string_view bare = WithoutTrailingSlash(relativePath);
        if (!MarkedForDeletion(call.Job.Destination, bare))
            return FailedBecause(InFoldersWayReason(EntryKindText(before->Kind, before->Special), bare));
        const EntryPlace place{parent.Value(), name, shown};
        if (Status removed =
                RemoveForReplacement(place, destination.Value()->Shown(fs::FolderPartOf(bare)), call.Job.Settings);
            !removed)
            return Failed(removed.Error());
        result.Replaced.emplace_back(bare);
    }
    const Result<const fs::FolderHandle*> made = destination.Value()->FolderAt(folder, fs::MissingFolders::Create);
    if (!made) return Failed(made.Error());
    result.Outcome = CopyOutcome::Done;
    return result;
}

// A copy into the folder, once more after opening the folder up where it shut a user's run out: a
// folder the mirror made read-only for its owner takes a later copy all the same.
template <typename Copy>
Status CopyIntoFolder(PlanCall& call, const fs::FolderHandle& folder, std::string_view relativeFolder,
                      const std::string& shownFolder, const Copy& copy) {
    Status copied = copy();
    if (!copied && copied.Error().Code == EACCES && OpenUpFolder(call, folder, relativeFolder, shownFolder))
        copied = copy();
    return copied;
}

// The copy the settings choose, from opened when the source is open already. The system copy has set
// the times on its temporary file already; the own copy sets them afterwards.
Status CopyBySettings(const SyncSettings& settings, const EntryPlace& source, const EntryPlace& destination,
                      const CancelFlag* stop, AttributeRefusals& refusals, FlushBeforeRename flush, Placement placement,
                      const CopySource* opened) {
    const CarriedExtras extras = settings.KeepXattrs ? CarriedExtras::Xattrs : CarriedExtras::None;
    if (!settings.CopyNoWindows) {
        return opened != nullptr
                   ? SystemCopyOpened(*opened, source, destination, stop, &refusals, flush, placement, extras)
                   : SystemCopy(source, destination, stop, &refusals, flush, placement, extras);
    }
    const int buffer = EffectiveCopyBuffer(settings.CopyBuffer);
    Status copied = opened != nullptr
                        ? OwnCopyOpened(buffer, *opened, source, destination, stop, &refusals, flush, placement, extras)
                        : OwnCopy(buffer, source, destination, stop, &refusals, flush, placement, extras);
    if (copied) {
        const Status timed = opened != nullptr ? GiveEntryTimes(opened->Info, destination, &refusals)
                                               : CopyEntryTimes(source, destination, &refusals);
        static_cast<void>(
            KeptOrRefused(timed, KeptAttribute::Times, *destination.Folder, destination.Shown, &refusals));
    }
    return copied;
}

// Takes away the marked destination rows below a folder that a row's file or link replaces, as the
// delete phase takes its rows (its question, trash or not, write protection, log lines), the folders
// they leave empty too, but never the folder itself. Only the run thread has one: rows, questions
// and log lines keep their order there.
class FolderClearing {
public:
    FolderClearing(PlanCall& call, TreeSides& sides)
        : call_(call), sides_(sides), confirmation_(call, "FrmMain.m_acMDeleteConfirm") {}

    enum class End { Done, Cancelled, Stopped };

    // folder: the folder's relative path, without a trailing "/".
    End Clear(std::string_view folder) {
        const std::string prefix = std::string(folder) + '/';
        std::size_t removed = 0;
        for (const MarkedRow& marked : call_.Job.Destination.MarkedRows()) {
            if (!marked.Row.RelativePath.starts_with(prefix)) continue;
            if (call_.Job.State.Stopped()) return End::Stopped;
            // Each row removed before this one moved it up by one.
            const RowDeletion deleted = DeleteMarkedRow(call_, sides_, confirmation_, marked.Index - removed, folder);
            if (deleted == RowDeletion::Cancelled) return End::Cancelled;
            if (deleted == RowDeletion::Removed) ++removed;
        }
        return End::Done;
    }

private:
    PlanCall& call_;
    TreeSides& sides_;
    PhaseConfirmation confirmation_;
};

// What an OpenCopySource failure says stands at the source's name, when it says so.
std::optional<EntryKind> KindOfRefusedSource(int code) {
    switch (code) {
        case EISDIR:
            return EntryKind::Folder;
        case ENOENT:
            return EntryKind::Missing;
        case EOPNOTSUPP:
            return EntryKind::Special;
        case ELOOP:  // a link swapped in between the look and the open
            return EntryKind::Link;
        default:
            return std::nullopt;
    }
}

// The source entry a folder is to give way to, opened and checked to be the kind the plan copies.
Result<CopySource> OpenPlannedSource(const FileEntry& entry, const EntryPlace& source, std::string& reason) {
    Result<CopySource> opened = OpenCopySource(source);
    const std::optional<EntryKind> found =
        opened ? (opened->Kind == CopySourceKind::Link ? EntryKind::Link : EntryKind::File)
               : KindOfRefusedSource(opened.Error().Code);
    if (!found) return opened;
    // A row from a content file does not tell a link from a file.
    const RowKind planned = entry.KeepsTexts && *found == EntryKind::Link ? RowKind::Link : entry.Kind;
    if (std::optional<std::string> changed = SourceNoLongerPlanned(planned, *found)) {
        reason = std::move(*changed);
        return OsError{ESTALE, "copy", source.Shown};
    }
    return opened;
}

// Why the folder at place, which rmdir found not empty, stays: one entry in it and what keeps it.
CopyResult FolderStays(PlanCall& call, const EntryPlace& place, const std::string& relativeFolder, OsError error) {
    const Result<fs::FolderHandle> folder = fs::OpenFolder(*place.Folder, place.Name, fs::FolderUse::List, place.Shown);
    if (!folder) return Failed(std::move(error));
    const Result<std::optional<KeptEntry>> kept = FindKeptEntry(call.Job, folder.Value(), relativeFolder, place.Shown);
    if (!kept || !kept.Value()) return Failed(std::move(error));
    return FailedBecause(FolderKeepsReason(kept.Value()->Path, kept.Value()->Why));
}

// A folder stands where the row's file or link goes. It gives way only where deleting from the
// destination is on, and only by the plan's deletions of what is in it. The source entry is opened and
// checked first, so a source that changed since the plan costs the destination nothing; then the
// folder's marked rows go and the folder itself, only if that left it empty. Nothing when the way is
// clear: opened then holds the source and destination its folder reached again. Without clearing (a
// copy thread) nothing is done and the row goes to the run thread.
std::optional<CopyResult> MakeWayForEntry(PlanCall& call, fs::HeldChain& chain, const FileEntry& entry,
                                          const EntryPlace& source, EntryPlace& destination, FolderClearing* clearing,
                                          std::optional<CopySource>& opened) {
    if (!call.Job.Settings.RemoveSlave)
        return FailedBecause("a folder stands at this name, and deleting from the destination is off");
    if (clearing == nullptr) {
        CopyResult later = Interrupted();
        later.NeedsRunThread = true;
        return later;
    }
    std::string changed;
    Result<CopySource> from = OpenPlannedSource(entry, source, changed);
    if (!changed.empty()) return FailedBecause(std::move(changed));
    if (!from) return Failed(from.Error());
    const FolderClearing::End cleared = clearing->Clear(entry.RelativePath);
    if (cleared == FolderClearing::End::Stopped) return Interrupted();
    if (cleared == FolderClearing::End::Cancelled) {
        CopyResult cancelled = Interrupted();
        cancelled.Cancelled = true;
        return cancelled;
    }
    // Reached again: the deletions moved the chain.
    const Result<const fs::FolderHandle*> parent = chain.ParentOf(entry.RelativePath, fs::MissingFolders::Fail);
    if (!parent) return Failed(parent.Error());
    const EntryPlace place{parent.Value(), fs::LastNameOf(entry.RelativePath), chain.Shown(entry.RelativePath)};
    // Never more than an empty folder: what the plan did not delete keeps it. Gone already when the
    // last deletion took it as a folder left empty.
    Status emptied = fs::RemoveFolder(*place.Folder, place.Name, place.Shown);
    if (!emptied && !call.Job.Settings.EmptyFolders &&
        (emptied.Error().Code == ENOTEMPTY || emptied.Error().Code == EEXIST)) {
        // Empty folders were not compared, so none is in the plan: those left below go by rmdir alone.
        if (const Result<fs::FolderHandle> folder =
                fs::OpenFolder(*place.Folder, place.Name, fs::FolderUse::List, place.Shown)) {
            RemoveEmptyFoldersBelow(call.Job, folder.Value(), entry.RelativePath, place.Shown);
            emptied = fs::RemoveFolder(*place.Folder, place.Name, place.Shown);
        }
    }
    if (!emptied && emptied.Error().Code != ENOENT) {
        if (emptied.Error().Code == ENOTEMPTY || emptied.Error().Code == EEXIST)
            return FolderStays(call, place, entry.RelativePath, emptied.Error());
        return Failed(emptied.Error());
    }
    opened = std::move(from.Value());
    destination.Folder = place.Folder;
    return std::nullopt;
}

// One look gives what a scan would list for the new file.
void DescribeCreatedFile(const EntryPlace& destination, CopyResult& result) {
    const Result<EntryInfo> created = fs::LookAt(*destination.Folder, destination.Name, destination.Shown);
    if (created.Ok() && created->Kind != EntryKind::Missing) {
        result.Created.Kind = created->Kind == EntryKind::Link ? RowKind::Link : RowKind::File;
        result.Created.Size = created->Size;
        result.Created.ModificationTime = created->ModificationTime;
    } else {
        // Gone already: listed with no date, as nothing tells one.
        result.Created = FileEntry::FromTexts({}, "0", "");
    }
}

CopyResult CopyFileRow(PlanCall& call, TreeSides& roots, const FileEntry& entry, AttributeRefusals& refusals,
                       FolderClearing* clearing) {
    const std::string& relativePath = entry.RelativePath;
    // A file row must name an entry below both roots, reached through real folders only.
    const std::string shownDestination = roots.DestinationShown(relativePath);
    if (relativePath.empty() || relativePath.back() == '/') return Failed(OsError{EISDIR, "copy", shownDestination});
    if (!IsConfinedRelativePath(relativePath)) return Failed(OsError{EINVAL, "confine", shownDestination});
    Result<fs::HeldChain*> sourceChain = roots.Source();
    if (!sourceChain) return Failed(sourceChain.Error());
    Result<fs::HeldChain*> destinationChain = roots.Destination();
    if (!destinationChain) return Failed(destinationChain.Error());
    if (const auto reached = sourceChain.Value()->ParentOf(relativePath, fs::MissingFolders::Fail); !reached)
        return Failed(reached.Error());
    std::vector<std::string> replaced;
    std::string refusal;
    const Result<const fs::FolderHandle*> destinationFolder =
        ParentMakingWay(call, *destinationChain.Value(), relativePath, replaced, refusal);
    if (!refusal.empty()) return FailedBecause(std::move(refusal));
    if (!destinationFolder) return Failed(destinationFolder.Error());
    // Again, after the destination's: folders it created looked up their bits on the source chain.
    const Result<const fs::FolderHandle*> sourceFolder =
        sourceChain.Value()->ParentOf(relativePath, fs::MissingFolders::Fail);
    if (!sourceFolder) return Failed(sourceFolder.Error());
    fs::CallReachedHook(relativePath);

    const std::string_view name = fs::LastNameOf(relativePath);
    const EntryPlace source{sourceFolder.Value(), name, roots.SourceShown(relativePath)};
    EntryPlace destination{destinationFolder.Value(), name, shownDestination};
    const SyncSettings& settings = call.Job.Settings;
    CopyResult result;
    result.Replaced = std::move(replaced);
    const Result<EntryInfo> before = fs::LookAt(*destination.Folder, name, destination.Shown);
    result.Existed = before && before->Kind != EntryKind::Missing && before->Kind != EntryKind::Folder;
    // A look that failed tells nothing: whatever may stand there is replaced, as it always was.
    Placement placement = before && before->Kind == EntryKind::Missing ? Placement::NewName : Placement::Replacement;
    std::optional<CopySource> opened;
    if (before && before->Kind == EntryKind::Folder) {
        if (std::optional<CopyResult> blocked =
                MakeWayForEntry(call, *destinationChain.Value(), entry, source, destination, clearing, opened)) {
            blocked->Replaced = std::move(result.Replaced);
            return std::move(*blocked);
        }
        result.Replaced.push_back(relativePath + '/');
        placement = Placement::NewName;
    }
    const CancelFlag* stop = &call.Job.State.StopFlag;
    const FlushBeforeRename flush = result.Existed && settings.Flush == Durability::FlushEachReplacement
                                        ? FlushBeforeRename::Yes
                                        : FlushBeforeRename::No;
    const std::string_view folder = fs::FolderPartOf(relativePath);
    const CopySource* openedSource = opened ? &*opened : nullptr;
    const Status copied = CopyIntoFolder(call, *destination.Folder, folder, roots.DestinationShown(folder), [&] {
        return CopyBySettings(settings, source, destination, stop, refusals, flush, placement, openedSource);
    });
    if (copied) {
        result.Outcome = CopyOutcome::Done;
        if (!result.Existed) DescribeCreatedFile(destination, result);
    } else if (call.Job.State.Stopped()) {
        // Abandoned by Stop: the previous destination is untouched and the row keeps its mark.
        result.Outcome = CopyOutcome::Interrupted;
    } else if (copied.Error().Operation == kSourceChangedOperation) {
        // What the copy read may be a mix of two versions; the next run copies the source afresh.
        result.Reason = "the source changed while it was copied";
    } else {
        result.Error = copied.Error();
    }
    return result;
}

using Respellings = std::vector<std::pair<std::string, std::string>>;

// Gives each component of the destination entry the source row's spelling, from the top: the
// comparison found the entry under otherPath, which differs from relativePath only in letter case.
// Each renamed component is added to done as (old path, new path).
std::optional<CopyResult> RespellComponents(fs::HeldChain& chain, std::string_view relativePath,
                                            std::string_view otherPath, Respellings& done) {
    relativePath = WithoutTrailingSlash(relativePath);
    otherPath = WithoutTrailingSlash(otherPath);
    if (relativePath.size() != otherPath.size()) return std::nullopt;
    for (std::size_t begin = 0; begin < relativePath.size();) {
        std::size_t end = relativePath.find('/', begin);
        if (end == std::string_view::npos) end = relativePath.size();
        const std::string_view wanted = relativePath.substr(begin, end - begin);
        const std::string_view standing = otherPath.substr(begin, end - begin);
        if (wanted != standing) {
            const Result<const fs::FolderHandle*> folder =
                chain.FolderAt(relativePath.substr(0, begin), fs::MissingFolders::Fail);
            if (!folder) return std::nullopt;
            const std::string shown = chain.Shown(relativePath.substr(0, end));
            // Where case counts both may stand side by side; and an earlier row may have renamed it.
            const Result<bool> exact = ListingHoldsName(*folder.Value(), wanted, shown);
            if (!exact) return Failed(exact.Error());
            if (!exact.Value()) {
                if (Status respelled = Respell(*folder.Value(), standing, wanted, shown); !respelled) {
                    // Gone since the comparison: the copy makes the entry under its own spelling.
                    if (respelled.Error().Code == ENOENT) return std::nullopt;
                    return Failed(respelled.Error());
                }
                done.emplace_back(std::string(otherPath.substr(0, begin)) + std::string(standing),
                                  std::string(relativePath.substr(0, end)));
            }
        }
        begin = end + 1;
    }
    return std::nullopt;
}

// A row the comparison found meeting another spelling of its name. Nothing when the row is to be
// carried out as usual (after its destination entry took the row's spelling, when that was asked);
// otherwise the failure.
std::optional<CopyResult> SettleLetterCase(TreeSides& roots, const std::string& relativePath, const RowNote& note,
                                           Respellings& respelled) {
    if (note.What == RowNote::Kind::OtherKind) return std::nullopt;
    if (note.What == RowNote::Kind::Clash) return FailedBecause(CaseClashReason(note.OtherPath));
    Result<fs::HeldChain*> chain = roots.Destination();
    if (!chain) return Failed(chain.Error());
    if (note.What == RowNote::Kind::Respell)
        return RespellComponents(*chain.Value(), relativePath, note.OtherPath, respelled);
    const Result<const fs::FolderHandle*> parent = chain.Value()->ParentOf(relativePath, fs::MissingFolders::Fail);
    // No folder yet, so no entry of any spelling: the usual copy makes it.
    if (!parent) return std::nullopt;
    const std::string_view name = fs::LastNameOf(relativePath);
    const std::string shown = roots.DestinationShown(WithoutTrailingSlash(relativePath));
    const Result<EntryInfo> standing = fs::LookAt(*parent.Value(), name, shown);
    if (!standing) return Failed(standing.Error());
    if (standing->Kind == EntryKind::Missing) return std::nullopt;
    // A destination that tells case apart holds this very name, and both spellings live side by side.
    const Result<bool> exact = ListingHoldsName(*parent.Value(), name, shown);
    if (!exact) return Failed(exact.Error());
    if (exact.Value()) return std::nullopt;
    return FailedBecause(CaseClashReason(note.OtherPath));
}

CopyResult CarryOutRow(PlanCall& call, TreeSides& roots, const FileEntry& entry, AttributeRefusals& refusals,
                       FolderClearing* clearing) {
    const std::int64_t total = entry.ListedSize();
    RunHost& host = call.Job.Host;
    const CopyByteMeter meter(
        [&host, &entry, total](std::int64_t done) { host.FileBytesCopied(entry.RelativePath, done, total); });
    Respellings respelled;
    if (const std::optional<RowNote> note = call.Plan.Notes.Find(entry.RelativePath)) {
        if (std::optional<CopyResult> failed = SettleLetterCase(roots, entry.RelativePath, *note, respelled)) {
            failed->Respelled = std::move(respelled);
            return std::move(*failed);
        }
    }
    CopyResult result = entry.IsFolder() ? CreateFolderRow(call, roots, entry.RelativePath)
                                         : CopyFileRow(call, roots, entry, refusals, clearing);
    result.Respelled = std::move(respelled);
    return result;
}

// A name of a source file with several: made another name of its first name's destination file where
// that holds the source's content (it needed no copy, or this phase has copied it); otherwise, and
// where the destination keeps no such names (noted once per file system), copied as any other row.
CopyResult CarryOutLinked(PlanCall& call, TreeSides& roots, const FileEntry& entry, const NameLink& link,
                          AttributeRefusals& refusals, FolderClearing* clearing) {
    if (link.FirstUpToDate || call.CopiedFirstNames.contains(link.FirstPath)) {
        const LinkResult linked = LinkToFirst(roots, entry.RelativePath, link.FirstPath);
        CopyResult result;
        switch (linked.Outcome) {
            case LinkOutcome::Linked:
            case LinkOutcome::AlreadyOne:
                result.Outcome = CopyOutcome::Done;
                result.Existed = linked.Existed;
                result.Created.Kind = RowKind::File;
                result.Created.Size = linked.Made.Size;
                result.Created.ModificationTime = linked.Made.ModificationTime;
                result.LinkedTo = link.FirstPath;
                return result;
            case LinkOutcome::Failed:
                result.Error = linked.Error;
                result.Reason = LinkFailureReason(linked.Error, roots.DestinationShown(link.FirstPath));
                return result;
            case LinkOutcome::Refused:
                refusals.Note(linked.Made.Identity.Device, KeptAttribute::HardLinks, linked.Error,
                              roots.DestinationShown(entry.RelativePath));
                break;
            case LinkOutcome::NotNow:
                break;
        }
    }
    return CarryOutRow(call, roots, entry, refusals, clearing);
}

// Space on the device and open handles are shared by the copies in flight: a copy that ran out of
// them may fit alone, once the others are done.
bool ShortOfShared(const CopyResult& result) {
    if (result.Outcome != CopyOutcome::Failed || !result.Reason.empty()) return false;
    const int code = result.Error.Code;
    return code == ENOSPC || code == EDQUOT || code == EMFILE || code == ENFILE;
}

// The destination rows of an entry that gave way to one of another kind.
void ForgetReplacedRows(FolderCatalogue& destination, const std::string& path) {
    for (std::size_t row = destination.Count(); row-- > 0;) {
        const std::string text = destination.GetText(row, CatalogueColumn::RelativePath);
        if (text == path || (path.ends_with('/') && text.starts_with(path))) destination.RemoveRow(row);
    }
}

// The destination rows of an entry that took a row's spelling: a folder's rows below it too.
void RespellRows(FolderCatalogue& destination, const std::string& from, const std::string& to) {
    const std::string folder = from + '/';
    for (std::size_t row = 0; row < destination.Count(); ++row) {
        const std::string text = destination.GetText(row, CatalogueColumn::RelativePath);
        if (text == from || text.starts_with(folder))
            destination.SetText(row, CatalogueColumn::RelativePath, to + text.substr(from.size()));
    }
}

// A failure on the source's side (a file that cannot be read) is said to be there: the line names
// the destination, which the copy was to create.
[[nodiscard]] bool FailedAtTheSource(const PlanCall& call, const CopyResult& result) {
    return result.Reason.empty() && result.Error.Code != 0 && !call.Pair.Source.empty() &&
           result.Error.Path.starts_with(call.Pair.Source);
}

RunFailure CopyFailure(const PlanCall& call, const FileEntry& entry, const CopyResult& result) {
    RunFailure failure = EntryFailure(FailureKind::Create, CaptionSide::Destination, call.Pair.Destination,
                                      entry.RelativePath, result.Error);
    failure.Reason = result.Reason;
    failure.AtSource = FailedAtTheSource(call, result);
    return failure;
}

// A file or link of the plan's deletions that gave way to a folder: told and logged as the delete
// phase tells its rows (a folder's rows were deleted by that phase's own row work).
void TellGivenWay(PlanCall& call, const std::string& path) {
    JobContext& job = call.Job;
    if (path.ends_with('/') || !MarkedForDeletion(job.Destination, path)) return;
    job.Host.EntryCarriedOut({CarriedOutEntry::Operation::Delete, path, true, nullptr, 0});
    LogActivity(job, call.Pair.Destination + path +
                         (job.Settings.Recycle ? " - sucessfully recycled" : " - sucessfully removed"));
}

// The outcome of one row on the run thread: its mark, the new destination row and the log lines.
// A row outside the marks (an attribute update copied instead) has no row to unmark.
void RecordOutcome(PlanCall& call, std::optional<std::size_t> row, const FileEntry& entry, const CopyResult& result) {
    JobContext& job = call.Job;
    const std::string destination = call.Pair.Destination + entry.RelativePath;
    for (const std::string& replaced : result.Replaced) {
        TellGivenWay(call, replaced);
        ForgetReplacedRows(job.Destination, replaced);
        NoteChangedEntry(call, replaced);
    }
    for (const auto& [from, to] : result.Respelled) RespellRows(job.Destination, from, to);
    std::optional<RunFailure> failure;
    if (result.Outcome == CopyOutcome::Failed) failure = CopyFailure(call, entry, result);
    const CarriedOutEntry told{CarriedOutEntry::Operation::Copy, entry.RelativePath,
                               result.Outcome == CopyOutcome::Done, failure ? &*failure : nullptr, entry.ListedSize()};
    if (result.Outcome != CopyOutcome::Interrupted) job.Host.EntryCarriedOut(told);
    switch (result.Outcome) {
        case CopyOutcome::Done:
            if (row) job.Source.SetMarked(*row, false);
            NoteChangedEntry(call, entry.RelativePath);
            if (entry.IsFolder() && !result.Existed) NoteFolderToTime(call, entry.RelativePath);
            if (!result.Existed) {
                FileEntry created = result.Created;
                created.RelativePath = entry.RelativePath;
                job.Destination.Append(created);
                LogActivity(job, entry.RelativePath + '\t' + created.SizeText() + '\t' + created.DateText());
            }
            if (result.LinkedTo.empty()) {
                LogActivity(job, destination + " - created successfully");
            } else {
                LogActivity(job, destination + " - linked to " + call.Pair.Destination + result.LinkedTo);
            }
            if (call.Plan.HardLinks.IsFirstName(entry.RelativePath)) call.CopiedFirstNames.insert(entry.RelativePath);
            break;
        case CopyOutcome::Failed:
            job.State.NotCopiedCount.fetch_add(1);
            LogEntryFailure(job, *failure);
            break;
        case CopyOutcome::Interrupted:
            break;
    }
}

// Copies run on a few threads while the run thread hands the rows out and reports them in the
// catalogue's order, so logs, marks and the status line read as if one row followed the other.
// Small files are bound by per-file system calls, which overlap well.
constexpr std::size_t kMostCopyThreads = 8;
constexpr std::size_t kRowsAheadPerThread = 8;

// A row handed out: its decision is taken, its copy may still be under way.
struct HandedOutRow {
    std::size_t Row;
    FileEntry Entry;
    std::optional<std::future<CopyResult>> Result;  // none for a row the answers skip
};

class CopyPipeline {
public:
    explicit CopyPipeline(PlanCall& call)
        : call_(call),
          progress_(call.Job, "FrmMain.m_acMCopyingMaster", call.Job.Source.CountMarked()),
          roots_(call.Job, call.Pair, &call.Refusals),
          clearing_(call, roots_),
          refusals_(call.Refusals) {
        const std::size_t threads = PoolThreadCount(kMostCopyThreads);
        if (threads > 1) {
            workers_ = std::make_unique<WorkerPool<TreeSides>>(
                threads, [&call] { return std::make_unique<TreeSides>(call.Job, call.Pair, &call.Refusals); });
            if (workers_->ThreadCount() < 2) workers_.reset();
        }
    }

    PhaseEnd Run(PhaseConfirmation& confirmation) {
        JobContext& job = call_.Job;
        for (std::size_t row = 0; row < job.Source.Count() && !job.State.Stopped(); ++row) {
            FileEntry entry = job.Source.GetRow(row);
            if (!entry.Marked) continue;
            // The status line names the row when its decision is taken, as it would one at a time.
            progress_.Reached(entry.RelativePath);
            if (const NameLink* link = LinkOf(entry)) {
                if (CarryOutLinkedHere(confirmation, row, entry, *link) == PhaseEnd::Cancelled)
                    return PhaseEnd::Cancelled;
                continue;
            }
            if (!workers_ || confirmation.WillAsk() || Noted(entry) || FolderRowReplaces(entry)) {
                // A question is put only once everything before it is done and reported; a noted row
                // (another spelling or another kind in its way) waits for the rows before it, which
                // may be that spelling or lie in that way.
                if (ReportAll() == PhaseEnd::Cancelled) return PhaseEnd::Cancelled;
                if (CarryOutHere(confirmation, row, entry) == PhaseEnd::Cancelled) return PhaseEnd::Cancelled;
                continue;
            }
            HandOut(confirmation.Answered(), row, std::move(entry));
            if (handedOut_.size() >= workers_->ThreadCount() * kRowsAheadPerThread) {
                ReportFront();
                if (cancelled_) return ReportAll();
            }
        }
        return ReportAll();
    }

private:
    // A folder row whose name holds an entry of another kind: plans not made by this run's comparison
    // (content files, hand-made) carry no note of it, and the rows before it may lie below it.
    [[nodiscard]] bool FolderRowReplaces(const FileEntry& entry) {
        if (!entry.IsFolder() || !IsConfinedRelativePath(entry.RelativePath)) return false;
        const std::string_view name = fs::LastNameOf(entry.RelativePath);
        if (name.empty()) return false;
        Result<fs::HeldChain*> chain = roots_.Destination();
        if (!chain) return false;
        const Result<const fs::FolderHandle*> parent =
            chain.Value()->ParentOf(entry.RelativePath, fs::MissingFolders::Fail);
        if (!parent) return false;
        const Result<EntryInfo> standing =
            fs::LookAt(*parent.Value(), name, roots_.DestinationShown(entry.RelativePath));
        return standing && standing->Kind != EntryKind::Missing && standing->Kind != EntryKind::Folder;
    }

    [[nodiscard]] bool Noted(const FileEntry& entry) const {
        const RowNotes& notes = call_.Plan.Notes;
        return !notes.Empty() && notes.Find(entry.RelativePath).has_value();
    }

    // The plan's link for a file row of a name linked to another, unless a note of its spelling or of
    // an entry in its way asks for the usual copy.
    [[nodiscard]] const NameLink* LinkOf(const FileEntry& entry) const {
        if (entry.IsFolder() || Noted(entry)) return nullptr;
        return call_.Plan.HardLinks.Find(entry.RelativePath);
    }

    // On the run thread, once the rows handed out before it (its first name's copy among them) are
    // reported.
    PhaseEnd CarryOutLinkedHere(PhaseConfirmation& confirmation, std::size_t row, const FileEntry& entry,
                                const NameLink& link) {
        if (ReportAll() == PhaseEnd::Cancelled) return PhaseEnd::Cancelled;
        return CarryOutHere(confirmation, row, entry, &link);
    }

    PhaseEnd CarryOutHere(PhaseConfirmation& confirmation, std::size_t row, const FileEntry& entry,
                          const NameLink* link = nullptr) {
        const EntryDecision decision = confirmation.Decide(call_.Pair.Source + entry.RelativePath);
        if (decision == EntryDecision::Cancel) return PhaseEnd::Cancelled;
        if (decision != EntryDecision::CarryOut) return PhaseEnd::Completed;
        const CopyResult result = link != nullptr ? CarryOutLinked(call_, roots_, entry, *link, refusals_, &clearing_)
                                                  : CarryOutRow(call_, roots_, entry, refusals_, &clearing_);
        RecordOutcome(call_, row, entry, result);
        return result.Cancelled ? PhaseEnd::Cancelled : PhaseEnd::Completed;
    }

    void HandOut(EntryDecision decision, std::size_t row, FileEntry entry) {
        HandedOutRow handed{row, std::move(entry), std::nullopt};
        if (decision == EntryDecision::CarryOut) {
            PlanCall& call = call_;
            AttributeRefusals& refusals = refusals_;
            handed.Result = workers_->Submit<CopyResult>([&call, &refusals, entry = handed.Entry](TreeSides& roots) {
                // A row not begun when Stop came is left as it is, marked.
                if (call.Job.State.Stopped()) return Interrupted();
                // No clearing here: a folder in the way keeps what is in it (see FolderClearing).
                return CarryOutRow(call, roots, entry, refusals, nullptr);
            });
        }
        handedOut_.push_back(std::move(handed));
    }

    void ReportFront() {
        HandedOutRow handed = std::move(handedOut_.front());
        handedOut_.pop_front();
        if (!handed.Result) return;
        CopyResult result = handed.Result->get();
        if (result.NeedsRunThread) {
            // A folder in the row's way: cleared here, where the rows, questions and log lines are in
            // order; after a Cancel the row keeps its mark.
            if (cancelled_) return;
            result = CarryOutRow(call_, roots_, handed.Entry, refusals_, &clearing_);
            cancelled_ = result.Cancelled;
        } else if (ShortOfShared(result) && !cancelled_) {
            result = AgainAlone(handed.Entry, std::move(result));
            cancelled_ = result.Cancelled;
        }
        RecordOutcome(call_, handed.Row, handed.Entry, result);
    }

    // A row that ran short of space or handles is tried once more on this thread when every copy
    // handed out after it has finished, so it fails only where it does not fit by itself. What the
    // first try changed (entries that gave way, spellings taken) is kept in the outcome.
    CopyResult AgainAlone(const FileEntry& entry, CopyResult first) {
        for (const HandedOutRow& other : handedOut_) {
            if (other.Result) other.Result->wait();
        }
        LetWorkersGo();
        CopyResult again =
            call_.Job.State.Stopped() ? Interrupted() : CarryOutRow(call_, roots_, entry, refusals_, &clearing_);
        again.Replaced.insert(again.Replaced.begin(), first.Replaced.begin(), first.Replaced.end());
        again.Respelled.insert(again.Respelled.begin(), first.Respelled.begin(), first.Respelled.end());
        return again;
    }

    // Each idle copy thread closes the folders it holds, which a copy alone may need: each task waits
    // until every thread has one, so no thread takes two.
    void LetWorkersGo() {
        const std::size_t threads = workers_->ThreadCount();
        std::latch everyThread(static_cast<std::ptrdiff_t>(threads));
        std::vector<std::future<bool>> letGo;
        letGo.reserve(threads);
        for (std::size_t thread = 0; thread < threads; ++thread) {
            letGo.push_back(workers_->Submit<bool>([&everyThread](TreeSides& sides) {
                sides.LetGo();
                everyThread.arrive_and_wait();
                return true;
            }));
        }
        for (std::future<bool>& done : letGo) done.wait();
    }

    // Every row handed out, also after a Cancel: what was carried out is reported.
    PhaseEnd ReportAll() {
        while (!handedOut_.empty()) ReportFront();
        return cancelled_ ? PhaseEnd::Cancelled : PhaseEnd::Completed;
    }

    PlanCall& call_;
    PhaseProgress progress_;
    TreeSides roots_;
    FolderClearing clearing_;
    AttributeRefusals& refusals_;  // before the workers, which note into it
    std::unique_ptr<WorkerPool<TreeSides>> workers_;
    std::deque<HandedOutRow> handedOut_;
    bool cancelled_ = false;  // a question on a row's way was answered Cancel
};

}  // namespace

PhaseEnd RunCopyPhase(PlanCall& call) {
    WriteCopyHeader(call.Job);
    std::int64_t bytes = 0;
    for (const MarkedRow& marked : call.Job.Source.MarkedRows()) bytes += marked.Row.ListedSize();
    PhaseConfirmation confirmation(call, "FrmMain.m_acMCopyConfirm");
    CopyPipeline pipeline(call);
    // After the phase's count of entries: a front end may show bytes in its place.
    call.Job.Host.SetBytesToCopy(bytes);
    const PhaseEnd end = pipeline.Run(confirmation);
    // What the destination's file systems could not keep, once per file system, after every row of
    // the phase is reported. A warning: the copies are done and counted so.
    WriteAttributeWarnings(call);
    return end;
}

UnmarkedCopy CopyUnmarkedEntry(PlanCall& call, TreeSides& sides, const FileEntry& entry, CopyTelling telling) {
    FolderClearing clearing(call, sides);
    const CopyResult result = CarryOutRow(call, sides, entry, call.Refusals, &clearing);
    UnmarkedCopy outcome;
    outcome.Done = result.Outcome == CopyOutcome::Done;
    if (telling == CopyTelling::Told) {
        RecordOutcome(call, std::nullopt, entry, result);
        return outcome;
    }
    if (outcome.Done) NoteChangedEntry(call, entry.RelativePath);
    if (result.Outcome == CopyOutcome::Failed) outcome.Failure = CopyFailure(call, entry, result);
    return outcome;
}

}  // namespace vantro::sync
