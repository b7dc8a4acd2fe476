/*
 * Decides which destination names become links to another name, so that the source's names of one
 * file end up as one file there. PlanHardLinks drops what an earlier plan held of links, then
 * LinkPlanner groups the source's linked names by identity, reads their catalogue rows in one
 * pass, asks LinkGroupSteps for a step per name and records the links and attribute updates in the
 * plan. The marks have to be set beforehand, since they choose between a copy and a link. Only the
 * plan is written here; the destination is just looked at.
 */
#include "engine/plan/hard_link_plan.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <unordered_map>
#include <utility>

#include "engine/plan/date_tolerance.h"
#include "engine/plan/pair_plan.h"
#include "engine/plan/root_entry_lookup.h"
#include "fs/document_file.h"

namespace vantro::engine::plan {

namespace {

// Stands for a path the catalogue pass has not met, or not met yet.
constexpr std::size_t kNoRow = std::numeric_limits<std::size_t>::max();

// An inode number is unique only within its device, so inode 5 on two devices is two files and
// both numbers take part in the order.
struct IdentityLess {
    bool operator()(const EntryIdentity& left, const EntryIdentity& right) const {
        return left.Device != right.Device ? left.Device < right.Device : left.Inode < right.Inode;
    }
};

// A source row of a linked name, as the comparison left it.
struct SourceRow {
    std::size_t Index = kNoRow;
    // False also for a marked row that is not a file.
    bool Marked = false;
    std::int64_t Size = 0;
    FileTime Time;
};

// The source's names that share a file with another name, grouped, each group in walk order.
std::vector<std::vector<const LinkedName*>> GroupsOf(const LinkedNames& names) {
    // The groups point into names, so the caller must leave that list unchanged while it uses
    // them.
    std::map<EntryIdentity, std::vector<const LinkedName*>, IdentityLess> byFile;
    for (const LinkedName& name : names) byFile[name.Identity].push_back(&name);
    std::vector<std::vector<const LinkedName*>> groups;
    for (auto& [identity, group] : byFile) {
        // A name alone in its group has no partner among the names given, so there is nothing to
        // link it to.
        if (group.size() > 1) groups.push_back(std::move(group));
    }
    return groups;
}

// FAT and exFAT keep no second names of a file, also through FUSE.
bool KeepsNoLinksByType(std::string_view type) {
    // "fuse.exfat" is caught by the ".exfat" ending and "fuse.exfat-fuse" by the last test.
    return IsFatMountType(type) || type == "exfat" || type.ends_with(".exfat") || type.ends_with("exfat-fuse");
}

// A file system that keeps no second names, by its mount type: planning links there would plan them
// on every run.
bool KeepsNoLinks(JobContext& job, const Roots& roots) {
    const Result<std::shared_ptr<const fs::FolderHandle>> root = job.State.Roots.Open(roots.Destination);
    // Each failure in this function answers false, so links count as kept. That affects only the
    // updates of unmarked names: a marked name behind the first is planned as a link either way.
    if (!root) return false;
    const Result<EntryInfo> info = fs::LookAtFolder(*root.Value(), roots.Destination);
    std::string mountinfo;
    if (!info || !fs::ReadRegularFile("/proc/self/mountinfo", mountinfo)) return false;
    const std::optional<std::string> type = MountTypeOf(mountinfo, info->Identity.Device);
    return type && KeepsNoLinksByType(*type);
}

// Works out one plan in one Run. rows_ must be filled before PlanGroup and MergeUpdates, which
// read it with at() and would throw on a path that ReadSourceRows did not enter.
class LinkPlanner {
public:
    LinkPlanner(JobContext& job, const Roots& roots, bool followsScan, PairPlan& plan)
        : job_(job),
          plan_(plan),
          followsScan_(followsScan),
          destination_(HeldRoot(job, roots.Destination), roots.Destination) {}

    void Run(bool destinationKeepsLinks) {
        const std::vector<std::vector<const LinkedName*>> groups = GroupsOf(plan_.HardLinks.SourceLinked);
        if (groups.empty()) return;
        ReadSourceRows(groups);
        // Without this the map stays empty and every destination name is looked at on disk.
        if (followsScan_) {
            for (const LinkedName& name : plan_.HardLinks.DestinationLinked)
                destinationLinked_.emplace(name.RelativePath, name.Identity);
        }
        std::vector<AttributeUpdate> updates;
        for (const std::vector<const LinkedName*>& group : groups) PlanGroup(group, destinationKeepsLinks, updates);
        MergeUpdates(std::move(updates));
    }

private:
    // A root that cannot be opened gives null, and RootEntryLookup then tries to open it by its
    // text at the first look.
    static std::shared_ptr<const fs::FolderHandle> HeldRoot(JobContext& job, const std::string& root) {
        Result<std::shared_ptr<const fs::FolderHandle>> held = job.State.Roots.Open(root);
        return held ? held.Value() : nullptr;
    }

    // One pass over the source catalogue for the rows of every linked name and of every update planned.
    void ReadSourceRows(const std::vector<std::vector<const LinkedName*>>& groups) {
        for (const auto& group : groups) {
            for (const LinkedName* name : group) rows_.emplace(name->RelativePath, SourceRow{});
        }
        // Paths of updates planned earlier are entered too, because MergeUpdates needs their place
        // in the catalogue to sort them.
        for (const AttributeUpdate& update : plan_.AttributeUpdates) rows_.emplace(update.RelativePath, SourceRow{});
        std::size_t index = 0;
        job_.Source.VisitRows([this, &index](const FileEntry& row) {
            const auto found = rows_.find(row.RelativePath);
            // Should a path occur twice, its first row counts.
            if (found != rows_.end() && found->second.Index == kNoRow)
                found->second = {index, row.Marked && row.Kind == RowKind::File, row.Size, row.ModificationTime};
            // Counted for unwanted rows as well, so that Index is the row's place in the whole
            // catalogue.
            ++index;
        });
    }

    // The destination file at path, as its scan found it linked or as a look finds it now.
    std::optional<EntryInfo> DestinationFile(const std::string& path, bool needTimes) {
        // The scan's map holds identities only. A caller that needs size and time must have a look
        // at the disk.
        if (!needTimes) {
            const auto found = destinationLinked_.find(path);
            if (found != destinationLinked_.end()) {
                EntryInfo info;
                info.Kind = EntryKind::File;
                info.Identity = found->second;
                return info;
            }
        }
        const Result<EntryInfo> looked = destination_.Look(path);
        // A failed look counts like a missing entry or one of another kind: there is no file to
        // link.
        if (!looked || looked->Kind != EntryKind::File) return std::nullopt;
        return looked.Value();
    }

    // Turns one group into links and updates. names and kept grow together, so position k means
    // the same name in both and in steps, even when a row was left out.
    void PlanGroup(const std::vector<const LinkedName*>& group, bool destinationKeepsLinks,
                   std::vector<AttributeUpdate>& updates) {
        std::vector<GroupName> names;
        std::vector<const LinkedName*> kept;
        for (const LinkedName* name : group) {
            const SourceRow& row = rows_.at(name->RelativePath);
            // A name the catalogue no longer holds as a file (a content file loaded since) is left out.
            if (row.Index == kNoRow) continue;
            const std::optional<EntryInfo> destination = DestinationFile(name->RelativePath, false);
            names.push_back({row.Marked, destination ? std::optional(destination->Identity) : std::nullopt});
            kept.push_back(name);
        }
        const std::vector<NameStep> steps = LinkGroupSteps(names, destinationKeepsLinks);
        const auto first = std::find(steps.begin(), steps.end(), NameStep::First);
        if (first == steps.end()) return;
        const std::size_t firstAt = static_cast<std::size_t>(first - steps.begin());
        // LinkGroupSteps picks an unmarked first only if its destination has a file, so unmarked
        // means here that no copy is awaited.
        const NameLink link{kept[firstAt]->RelativePath, !names[firstAt].Marked};
        for (std::size_t k = 0; k < steps.size(); ++k) {
            if (steps[k] != NameStep::LinkInsteadOfCopy && steps[k] != NameStep::LinkUpdate) continue;
            const std::string& path = kept[k]->RelativePath;
            // The update comes before the link: if the destination file has gone since the first
            // look, the name gets neither.
            if (steps[k] == NameStep::LinkUpdate && !AddUpdate(path, updates)) continue;
            plan_.HardLinks.Links.insert_or_assign(path, link);
            plan_.HardLinks.FirstNames.insert(link.FirstPath);
        }
    }

    // Looks at the destination again, now with size and time, and returns false without adding
    // anything when no file is there.
    bool AddUpdate(const std::string& path, std::vector<AttributeUpdate>& updates) {
        const std::optional<EntryInfo> destination = DestinationFile(path, true);
        if (!destination) return false;
        const SourceRow& row = rows_.at(path);
        AttributeUpdate update;
        update.RelativePath = path;
        update.Kind = RowKind::File;
        update.Differs = Bit(AttributeKind::Links);
        update.SourceSize = row.Size;
        update.SourceTime = row.Time;
        update.DestinationSize = destination->Size;
        update.DestinationTime = destination->ModificationTime;
        updates.push_back(std::move(update));
        return true;
    }

    // An entry already planned for the path takes the Links bit; the others join in catalogue order.
    void MergeUpdates(std::vector<AttributeUpdate> updates) {
        if (updates.empty()) return;
        std::vector<AttributeUpdate>& planned = plan_.AttributeUpdates;
        std::vector<std::pair<std::size_t, AttributeUpdate>> ordered;
        // Sort key for entries without a row: planned entries at rows 3, none and 8 get the keys
        // 3, 3 and 8, and a new update of row 5 then lands before the last.
        std::size_t last = 0;
        for (AttributeUpdate& update : planned) {
            const std::size_t index = rows_.at(update.RelativePath).Index;
            // An entry of no source row keeps its place after the one before it.
            if (index != kNoRow) last = index;
            ordered.emplace_back(last, std::move(update));
        }
        for (AttributeUpdate& update : updates) {
            const auto same = std::find_if(ordered.begin(), ordered.end(), [&update](const auto& entry) {
                return entry.second.RelativePath == update.RelativePath;
            });
            if (same != ordered.end()) {
                // One path keeps one entry, which carries its earlier differences and the Links
                // bit together.
                same->second.Differs |= update.Differs;
                continue;
            }
            // This index is a real one, since PlanGroup leaves out names without a row.
            ordered.emplace_back(rows_.at(update.RelativePath).Index, std::move(update));
        }
        // The sort must be stable, or an entry that borrowed its key could move ahead of the one
        // it follows.
        std::stable_sort(ordered.begin(), ordered.end(),
                         [](const auto& left, const auto& right) { return left.first < right.first; });
        planned.clear();
        for (auto& entry : ordered) planned.push_back(std::move(entry.second));
    }

    JobContext& job_;
    PairPlan& plan_;
    const bool followsScan_;
    RootEntryLookup destination_;
    std::unordered_map<std::string, SourceRow> rows_;
    std::unordered_map<std::string, EntryIdentity> destinationLinked_;
};

}  // namespace

// For example, unmarked names with no file, file A, file A and file B, then a marked name, give
// Nothing, First, Nothing, LinkUpdate and LinkInsteadOfCopy where the destination keeps links.
// Where it keeps none, the fourth gives Nothing.
std::vector<NameStep> LinkGroupSteps(const std::vector<GroupName>& names, bool destinationKeepsLinks) {
    std::vector<NameStep> steps(names.size(), NameStep::Nothing);
    const auto first =
        std::find_if(names.begin(), names.end(), [](const GroupName& name) { return name.Marked || name.Destination; });
    if (first == names.end()) return steps;
    const std::size_t firstAt = static_cast<std::size_t>(first - names.begin());
    steps[firstAt] = NameStep::First;
    for (std::size_t k = firstAt + 1; k < names.size(); ++k) {
        const GroupName& name = names[k];
        if (name.Marked) {
            steps[k] = NameStep::LinkInsteadOfCopy;
        } else if (name.Destination && destinationKeepsLinks &&
                   (first->Marked || !first->Destination || *first->Destination != *name.Destination)) {
            // With a marked first the identities are not compared, so a name that is already one
            // file with it is planned as an update too.
            steps[k] = NameStep::LinkUpdate;
        }
    }
    return steps;
}

void PlanHardLinks(JobContext& job, const Roots& roots, bool followsScan, PairPlan& plan) {
    // Clears the links and first names but not the scan's linked names, which Run still needs.
    plan.HardLinks.Clear();
    // What an earlier comparison planned of links is planned afresh.
    for (AttributeUpdate& update : plan.AttributeUpdates)
        update.Differs &= static_cast<AttributeSet>(~Bit(AttributeKind::Links));
    // An update that was there for links alone is now empty and goes; one with other differences
    // stays. This comes before the test of the setting, so switching links off also removes those
    // planned earlier.
    std::erase_if(plan.AttributeUpdates, [](const AttributeUpdate& update) { return update.Differs == 0; });
    // A stopped comparison plans no links either.
    if (!job.Settings.KeepHardLinks || job.State.Stopped()) return;
    LinkPlanner(job, roots, followsScan, plan).Run(!KeepsNoLinks(job, roots));
}

}  // namespace vantro::engine::plan
