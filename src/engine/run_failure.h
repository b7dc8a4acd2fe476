#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "engine/layer_names.h"
#include "engine/log_sink.h"
#include "engine/run_host.h"
#include "fs/entry_info.h"

namespace vantro::engine {

// What went wrong, or what was refused, at the step of the run that met it. Each kind has one line
// of its own (FailureLine); the fields it reads are named beside it.
enum class FailureKind : std::uint8_t {
    // The scan: nothing below the entry is known, so nothing is copied or deleted on its account.
    NotScanned,        // a folder not opened or listed, an entry not looked at: Error
    ChangedWhileRead,  // listed as Listed, looked at as Seen (and Special): Error.Path
    SpecialEntry,      // a warning: neither file, link nor folder (Special): Error.Path
    Vanished,          // a warning: a folder gone between its parent's listing and its own open: Error
    CopyBeingWritten,  // a warning: a file named like a temporary copy that a live run holds
    OtherRoot,         // a refusal: the other side's root met at the path inside this tree
    // The comparison.
    DestinationUnexamined,  // not marked for copying: Error
    LeavesFolder,           // not compared: the row's path climbs out of its root
    SourceRootGone,         // not marked for deletion: the source root is not there
    SourceUnexamined,       // not marked for deletion: Error
    // Carrying out.
    Create,            // a copy failed: Reason where the program refused it, otherwise Error (AtSource)
    Remove,            // Error
    Recycle,           // Error
    UpdateAttributes,  // an attribute update failed: Reason where the program refused it, otherwise Error
    WriteToDevice,     // the destination's file system did not take the run's writes: Error
    KeptInPart,        // a warning: what the destination could not keep of the copies (Reason)
    OtherFileSystem,   // a warning: a folder on another device left out on both sides
    GuessedFat,        // a warning: a root's file system of unknown type (Reason) taken for FAT by its times
    Refusal,           // every change of the run refused: Reason is the whole line
};

// A failure, refusal or warning as a value, made where it happens and turned into text only where a
// person or a script reads it: the error-log line (FailureLine), the terminal's copy of it and
// vantro-cli's --json object. Names are bytes, whatever they hold.
struct RunFailure {
    FailureKind What = FailureKind::NotScanned;
    // The tree the path lies in; none for a path in neither root (a refusal's).
    std::optional<CaptionSide> Side;
    std::string Root;          // that tree's root as the run names it, with its "/"
    std::string RelativePath;  // below Root, "" for the root itself; a folder's may end with "/"
    OsError Error;             // the system's answer; Code 0 where no call failed
    std::string Reason;        // the program's own words where no system call gave the reason
    bool AtSource = false;     // a copy that failed reading its source, not writing the destination
    EntryKind Listed = EntryKind::Missing;
    EntryKind Seen = EntryKind::Missing;
    SpecialKind Special = SpecialKind::None;

    // Root and RelativePath: the entry the line names.
    [[nodiscard]] std::string Path() const { return Root + RelativePath; }
};

// The failure of the entry at relativePath below root on side; error is the system's answer.
[[nodiscard]] RunFailure EntryFailure(FailureKind what, CaptionSide side, std::string root, std::string relativePath,
                                      OsError error = {});
// A refusal of every change of the run, in its own words.
[[nodiscard]] RunFailure RefusalOf(std::string text);

// The failure of path, which lies below root (with its "/") or is root itself, on side. A path
// outside root keeps no side and is named as it is.
[[nodiscard]] RunFailure FailureAt(FailureKind what, CaptionSide side, std::string_view root, std::string_view path);

// The error-log line: the run's texts, byte for byte.
[[nodiscard]] std::string FailureLine(const RunFailure& failure);
// The error log takes every failure; a warning says of something done that it was done in part, or
// of an entry no mirror holds.
[[nodiscard]] LogTarget FailureTarget(const RunFailure& failure);
// Why an entry's copy or deletion failed, in a few words ("Permission denied (reading the source)"),
// as the entry's own report gives it.
[[nodiscard]] std::string FailureReason(const RunFailure& failure);
// Whether the failure is about one entry (or folder) a report may name by its path; a refusal, or
// a row whose path climbs out of its tree, is about the run.
[[nodiscard]] bool NamesAnEntry(const RunFailure& failure);

// A failure line with the system's reason after it: "<line>: <reason>", and the error's own detail
// in brackets where it has one: "<line>: <reason> (<detail>)".
[[nodiscard]] std::string WithReason(const std::string& line, const OsError& error);

}  // namespace vantro::engine
