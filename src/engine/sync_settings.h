#pragma once

#include <string>
#include <vector>

#include "engine/layer_names.h"

namespace vantro::engine {

// A combo box selection that is not one of its entries (a stored index out of range).
inline constexpr int kNoSelection = -1;

// The block size of the program's own copy when none is chosen.
inline constexpr int kDefaultCopyBuffer = 20480;

// Digest used by the content test; the settings store the index.
enum class CompareMethod : int { Md4 = 0, Md5 = 1, Sha1 = 2, Xxh128 = 3 };

// How far a run's end vouches for its copies. By default the destination's file system is written
// to its device once before the run reports its end, so a power cut after "done" loses nothing;
// each replacing copy may also be flushed before it takes the old version's place.
enum class Durability { NoFlush, FlushAtEnd, FlushEachReplacement };

// The job's options. Their keys, defaults, flags and controls are in kOptionTable
// (engine/option_table.h). Readers take a field when their step runs.
struct SyncSettings {
    bool AddMaster = true;
    bool CheckSize = true;
    bool CheckDate = false;
    int DateMode = 0;  // 0..12, or kNoSelection: the date test then marks nothing
    bool CheckContent = false;
    int CompareMethod = 1;  // 0 MD4, 1 MD5, 2 SHA-1, 3 XXH128; any other value switches the content test off
    bool RemoveSlave = true;
    bool EmptyFolders = false;
    std::string Name = "*";
    std::string Extension = "*";
    bool AskOperation = true;
    bool Recycle = false;
    bool IgnoreProtection = false;
    bool CopyNoWindows = false;
    int CopyBuffer = kDefaultCopyBuffer;
    bool CopyFirst = true;
    bool ShowReport = false;
    int EndAction = 0;  // 0 nothing, 1 close, 2 shut down; or kNoSelection
    bool AutoDest = false;
    // Names beginning with "." are files like any other unless this restores the rule of skipping them.
    bool SkipHidden = false;
    // Seconds two modification times may differ by and still count as equal; below 0: 2 where a side
    // is FAT, else none. Chosen per run (vantro-cli --modify-window), never kept in tasks or settings.
    int DateToleranceSeconds = -1;
    // Entries these patterns match are left out on both sides: never copied, deleted or entered.
    std::vector<std::string> ExcludePatterns;
    // The activity log leaves out the scan lists (a line per entry of both trees); every operation,
    // failure and total stays. Kept in the settings, not in tasks.
    bool LogChangesOnly = false;
    // What the mirror keeps of an entry besides its content: permission bits, owner and times
    // (folders' too); names the source links as one file; extended attributes and ACLs.
    bool KeepAttributes = true;
    bool KeepHardLinks = true;
    bool KeepXattrs = true;

    // A setting of the run alone, from the command line; neither settings nor task files keep it.
    Durability Flush = Durability::FlushAtEnd;

    bool operator==(const SyncSettings&) const = default;
};

// Minutes added to the source date by a date mode: 2..6 give -1,-2,-5,-10,-30; 8..12 the same forwards.
[[nodiscard]] int DateModeOffsetMinutes(int dateMode);

// A copy buffer below 1 byte means the default.
[[nodiscard]] inline int EffectiveCopyBuffer(int copyBuffer) {
    return copyBuffer < 1 ? kDefaultCopyBuffer : copyBuffer;
}

}  // namespace vantro::engine
