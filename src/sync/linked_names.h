#pragma once

#include <string>
#include <string_view>

#include "base/result.h"
#include "fs/entry_info.h"
#include "sync/layer_names.h"
#include "sync/plan_phase.h"

namespace vantro::sync {

class TreeSides;

// What became of making a destination name another name of its group's first name.
enum class LinkOutcome {
    Linked,      // the name is now the first name's file
    AlreadyOne,  // it was already
    NotNow,      // the two sources are no longer one file, the first's destination is not its mirror,
                 // or something of another kind stands in the way: the name is copied as usual
    Refused,     // the destination's file system keeps no second names (Error): copied as usual
    Failed,      // Error
};

struct LinkResult {
    LinkOutcome Outcome = LinkOutcome::Failed;
    OsError Error;
    bool Existed = false;  // something stood at the name before
    EntryInfo Made;        // Linked, AlreadyOne: the file the name now is; Refused: its device
};

// The answers of a file system or pair of folders that keeps no second names of a file: FAT (EPERM),
// some FUSE programs (ENOSYS, EOPNOTSUPP), a file at its most links (EMLINK), another mount (EXDEV).
[[nodiscard]] bool IsLinkRefusal(int code);

// Makes path in the destination another name of firstPath's destination file, after looking again:
// both source names must still be one file and the first's destination a file of its size. A name
// that exists is replaced through a temporary name and a rename, so a run cut short leaves it as it
// was; every entry is reached through the held folders of sides.
// The reason of a FAILED line for a name that could not be made another name of its first.
[[nodiscard]] std::string LinkFailureReason(const OsError& error, std::string_view firstShown);

[[nodiscard]] LinkResult LinkToFirst(TreeSides& sides, std::string_view path, std::string_view firstPath);

// After the copies and deletions: the plan's Links updates, each destination name that holds its
// source's content as a file of its own made another name of its first name's file. A name whose
// first was to be copied and was not is left as it is (that copy's line says why). Warnings once per
// file system that keeps no such names.
void RunLinkUpdates(PlanCall& call);

}  // namespace vantro::sync
