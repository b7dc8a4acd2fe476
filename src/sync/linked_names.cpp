/*
 * Makes destination names further hard links of one file, as the plan lists them. RunLinkUpdates
 * walks the attribute updates and hands each due name to LinkToFirst, which looks at both source
 * names, the first name's destination file and whatever stands at the name, then links directly or
 * through a temporary name. The LinkResult comes back to LinkUpdate, which turns it into an
 * activity line, a counted failure or a noted refusal. The copy phase has to be over by then,
 * since CopiedFirstNames decides which names are due.
 */
#include "sync/linked_names.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <optional>

#include "fs/held_chain.h"
#include "fs/relative_path.h"
#include "fs/temporary_name.h"
#include "sync/attribute_refusals.h"
#include "sync/tree_sides.h"

namespace vantro::sync {

namespace {

// Far above the copies' own numbers, so the two never take turns at one name.
std::atomic<unsigned long> nextLinkName{1UL << 40U};
// Only a temporary name that is already taken costs another try; after 16 of them ReplaceByLink
// gives up with EEXIST.
constexpr int kNameAttempts = 16;

LinkResult Outcome(LinkOutcome outcome, OsError error = {}) {
    LinkResult result;
    result.Outcome = outcome;
    result.Error = std::move(error);
    return result;
}

// EXDEV, for example, becomes Refused, which LinkUpdate only notes for a warning, while EACCES
// becomes Failed, which it counts as not copied.
LinkResult FromFailure(const OsError& error) {
    return Outcome(IsLinkRefusal(error.Code) ? LinkOutcome::Refused : LinkOutcome::Failed, error);
}

// Whether both source names are still one file; their common look, when they are.
Result<std::optional<EntryInfo>> SourcesStillOne(fs::HeldChain& source, TreeSides& sides, std::string_view path,
                                                 std::string_view firstPath) {
    std::optional<EntryInfo> seen;
    for (const std::string_view name : {firstPath, path}) {
        const Result<const fs::FolderHandle*> folder = source.ParentOf(name, fs::MissingFolders::Fail);
        if (!folder) return folder.Error();
        const Result<EntryInfo> info = fs::LookAt(*folder.Value(), fs::LastNameOf(name), sides.SourceShown(name));
        if (!info) return info.Error();
        // The first pass has nothing to compare with; the second needs the same identity. A name
        // that is gone or no longer a file gives an empty result, not an error, and so ends as
        // NotNow.
        if (info->Kind != EntryKind::File || (seen && seen->Identity != info->Identity))
            return std::optional<EntryInfo>{};
        seen = info.Value();
    }
    return seen;
}

// Gives the name to a new name of the first's file, beside it, then renames it over what stands there.
LinkResult ReplaceByLink(const fs::FolderHandle& firstFolder, std::string_view firstName,
                         const fs::FolderHandle& folder, std::string_view name, const std::string& shown) {
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const std::string temporary =
            fs::TemporaryCopyName(fs::CurrentProcessNumber(), nextLinkName.fetch_add(1, std::memory_order_relaxed));
        const Status linked = fs::LinkEntry(firstFolder, firstName, folder, temporary, shown);
        if (!linked && linked.Error().Code == EEXIST) continue;
        if (!linked) return FromFailure(linked.Error());
        // Until this rename the old entry stands untouched at the name, so a failure up to here
        // loses nothing but the temporary name.
        const Status renamed = fs::Rename(folder, temporary, folder, name, fs::RenameRule::Replace, shown);
        if (!renamed) {
            static_cast<void>(fs::RemoveFile(folder, temporary, shown));
            return Outcome(LinkOutcome::Failed, renamed.Error());
        }
        return Outcome(LinkOutcome::Linked);
    }
    return Outcome(LinkOutcome::Failed, OsError{EEXIST, "link", shown});
}

}  // namespace

bool IsLinkRefusal(int code) {
    return code == EPERM || code == EMLINK || code == EOPNOTSUPP || code == ENOTSUP || code == EXDEV || code == ENOSYS;
}

// Nothing at the name changes before all the looks are done, though folders missing above it may
// already have been made. NotNow leaves the name to the caller, without an error.
LinkResult LinkToFirst(TreeSides& sides, std::string_view path, std::string_view firstPath) {
    if (!IsConfinedRelativePath(path) || !IsConfinedRelativePath(firstPath))
        return Outcome(LinkOutcome::Failed, OsError{EINVAL, "confine", sides.DestinationShown(path)});
    Result<fs::HeldChain*> source = sides.Source();
    if (!source) return Outcome(LinkOutcome::Failed, source.Error());
    const Result<std::optional<EntryInfo>> sourceFile = SourcesStillOne(*source.Value(), sides, path, firstPath);
    if (!sourceFile) return Outcome(LinkOutcome::Failed, sourceFile.Error());
    if (!sourceFile.Value()) return Outcome(LinkOutcome::NotNow);

    Result<fs::HeldChain*> destination = sides.Destination();
    if (!destination) return Outcome(LinkOutcome::Failed, destination.Error());
    const std::string firstShown = sides.DestinationShown(firstPath);
    const Result<const fs::FolderHandle*> firstParent =
        destination.Value()->ParentOf(firstPath, fs::MissingFolders::Fail);
    // Whatever kept the first name's folder from being reached, there is no file to link to, so
    // this is not a failure.
    if (!firstParent) return Outcome(LinkOutcome::NotNow);
    // Its own handle: reaching the name's folder may move the chain.
    const Result<fs::FolderHandle> firstFolder = fs::Duplicate(*firstParent.Value(), firstShown);
    if (!firstFolder) return Outcome(LinkOutcome::Failed, firstFolder.Error());
    const std::string_view firstName = fs::LastNameOf(firstPath);
    const Result<EntryInfo> first = fs::LookAt(firstFolder.Value(), firstName, firstShown);
    if (!first) return Outcome(LinkOutcome::Failed, first.Error());
    // Only kind and size are compared, the content is not read: 4096 bytes in the source against
    // 4095 here gives NotNow. A first name that is missing ends here too.
    if (first->Kind != EntryKind::File || first->Size != sourceFile.Value()->Size) return Outcome(LinkOutcome::NotNow);

    const std::string shown = sides.DestinationShown(path);
    const Result<const fs::FolderHandle*> parent = destination.Value()->ParentOf(path, fs::MissingFolders::Create);
    // A file or link where a folder should be: the usual copy makes way, as the plan allows.
    if (!parent && (parent.Error().Code == ENOTDIR || parent.Error().Code == ELOOP))
        return Outcome(LinkOutcome::NotNow);
    if (!parent) return Outcome(LinkOutcome::Failed, parent.Error());
    const std::string_view name = fs::LastNameOf(path);
    const Result<EntryInfo> standing = fs::LookAt(*parent.Value(), name, shown);
    if (!standing) return Outcome(LinkOutcome::Failed, standing.Error());
    fs::CallReachedHook(path);
    LinkResult result;
    if (standing->Kind == EntryKind::Missing) {
        // A name that turned up since the look makes this fail with EEXIST, which counts as
        // Failed; nothing is overwritten.
        const Status linked = fs::LinkEntry(firstFolder.Value(), firstName, *parent.Value(), name, shown);
        result = linked ? Outcome(LinkOutcome::Linked) : FromFailure(linked.Error());
    } else if (standing->Kind == EntryKind::Folder) {
        // A rename cannot put a file over a folder.
        return Outcome(LinkOutcome::NotNow);
    } else if (standing->Identity == first->Identity) {
        // This has to be caught before ReplaceByLink: POSIX rename does nothing when both names
        // are already the same file, so the temporary name would stay behind.
        result = Outcome(LinkOutcome::AlreadyOne);
    } else {
        result = ReplaceByLink(firstFolder.Value(), firstName, *parent.Value(), name, shown);
    }
    // Failures of the link itself get these too: LinkUpdate files a refusal under the device in
    // Made.
    result.Existed = standing->Kind != EntryKind::Missing;
    result.Made = first.Value();
    return result;
}

std::string LinkFailureReason(const OsError& error, std::string_view firstShown) {
    return (error.Code != 0 ? SystemReason(error.Code) : std::string("failed")) + " (made another name of " +
           std::string(firstShown) + ")";
}

namespace {

void WriteLinkFailure(PlanCall& call, const std::string& path, const OsError& error, std::string reason) {
    RunFailure failure =
        EntryFailure(FailureKind::Create, CaptionSide::Destination, call.Pair.Destination, path, error);
    // Replaces the reason that came with the error, so NotNow can pass an empty error and still
    // say why.
    failure.Reason = std::move(reason);
    call.Job.State.NotCopiedCount.fetch_add(1);
    LogFailure(call.Job, failure);
}

// One Links update; a refusal is noted for the warnings.
void LinkUpdate(PlanCall& call, TreeSides& sides, const std::string& path, const NameLink& link) {
    const LinkResult linked = LinkToFirst(sides, path, link.FirstPath);
    const std::string first = sides.DestinationShown(link.FirstPath);
    switch (linked.Outcome) {
        case LinkOutcome::Linked:
        case LinkOutcome::AlreadyOne:
            // AlreadyOne is logged in the same words but changed nothing, so it notes no folder
            // for new times.
            if (linked.Outcome == LinkOutcome::Linked) NoteChangedEntry(call, path);
            LogActivity(call.Job, sides.DestinationShown(path) + " - linked to " + first);
            return;
        case LinkOutcome::Refused:
            call.Refusals.Note(linked.Made.Identity.Device, KeptAttribute::HardLinks, linked.Error,
                               sides.DestinationShown(path));
            return;
        case LinkOutcome::NotNow:
            WriteLinkFailure(call, path, {}, "the source changed since the comparison; the next run copies it");
            return;
        case LinkOutcome::Failed:
            WriteLinkFailure(call, path, linked.Error, LinkFailureReason(linked.Error, first));
            return;
    }
}

}  // namespace

void RunLinkUpdates(PlanCall& call) {
    const HardLinkPlan& links = call.Plan.HardLinks;
    if (links.Links.empty()) return;
    TreeSides sides(call.Job, call.Pair);
    for (const AttributeUpdate& update : call.Plan.AttributeUpdates) {
        // A stop leaves the loop, not the function: refusals noted so far are still written as
        // warnings below.
        if (call.Job.State.Stopped()) break;
        if (!Has(update.Differs, AttributeKind::Links)) continue;
        const NameLink* link = links.Find(update.RelativePath);
        if (link == nullptr) continue;
        // The first name must have matched its source already or been copied in this call.
        // Otherwise the link would swap this name's content for the first name's outdated one.
        if (!link->FirstUpToDate && !call.CopiedFirstNames.contains(link->FirstPath)) continue;
        LinkUpdate(call, sides, update.RelativePath, *link);
    }
    WriteAttributeWarnings(call);
}

}  // namespace vantro::sync
