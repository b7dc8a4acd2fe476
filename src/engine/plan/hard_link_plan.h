#pragma once

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/job_context.h"
#include "engine/layer_names.h"
#include "engine/run_roots.h"
#include "engine/scan/linked_names.h"
#include "fs/entry_info.h"

namespace vantro::engine::plan {

struct PairPlan;

// A destination name that is to become another name of the file at its group's first name.
struct NameLink {
    std::string FirstPath;
    // The first name needed no copy when the plan was made: its destination holds the source's
    // content already. Otherwise it is linked to only once this run has copied it.
    bool FirstUpToDate = false;
};

// How the source's names of one file are mirrored as one file.
struct HardLinkPlan {
    // From the scan the plan was made after: each side's files with more than one name.
    LinkedNames SourceLinked;
    LinkedNames DestinationLinked;
    // By path: names marked for a copy that are linked instead, and names planned as a Links update.
    std::map<std::string, NameLink, std::less<>> Links;

    // The first names the links go to.
    std::set<std::string, std::less<>> FirstNames;

    [[nodiscard]] const NameLink* Find(std::string_view path) const {
        const auto found = Links.find(path);
        return found == Links.end() ? nullptr : &found->second;
    }
    [[nodiscard]] bool IsFirstName(std::string_view path) const { return FirstNames.contains(path); }
    void Clear() {
        Links.clear();
        FirstNames.clear();
    }
};

// One source name of a file with several, as the comparison left it.
struct GroupName {
    bool Marked = false;  // for a copy
    // The destination entry at its path when it is a file; none when missing or of another kind.
    std::optional<EntryIdentity> Destination;
};

enum class NameStep : std::uint8_t {
    Nothing,
    First,              // the name the others are linked to
    LinkInsteadOfCopy,  // marked: linked to the first instead of copied
    LinkUpdate,         // equal in content, but not yet the first's file: made a link to it
};

// What becomes of each name of one source file, in order. The first is the first name that is
// copied or whose destination has a file to link to; names before it are left as they are. A name
// with no file in the destination that is not marked is none of this plan's business (adding may be
// off, or the row held back); one that is one file with the first already needs nothing.
[[nodiscard]] std::vector<NameStep> LinkGroupSteps(const std::vector<GroupName>& names, bool destinationKeepsLinks);

// Mirrors the source's names of one file as one file: fills plan.HardLinks.Links and adds the Links
// updates to plan.AttributeUpdates, in catalogue order, from the source's linked names the last scan
// kept and the marks the comparison just made. The destination's names are looked at on disk, but
// where the comparison follows its scan a name the destination's scan found linked is taken as found.
// Nothing with KeepHardLinks off or after a stop; Links bits an earlier comparison planned go.
void PlanHardLinks(JobContext& job, const Roots& roots, bool followsScan, PairPlan& plan);

}  // namespace vantro::engine::plan
