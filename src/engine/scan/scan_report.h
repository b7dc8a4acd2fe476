#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/layer_names.h"
#include "engine/scan/folder_readings.h"
#include "engine/scan/linked_names.h"
#include "engine/scan/time_evidence.h"

namespace vantro::engine::scan {

// What a scan hands to the comparison that follows it.
struct ScanReport {
    // The catalogues' revisions as the scan left them: while both still hold, a row scanned a moment
    // ago tells its entry's kind, size and time as a look would.
    std::uint64_t SourceRevision = 0;
    std::uint64_t DestinationRevision = 0;
    // What the scan saw of each side's file times; the date test's tolerance looks at it.
    TimeEvidence SourceTimes;
    TimeEvidence DestinationTimes;
    // The source's files and links that the name, extension, hidden and exclude filters left out: a
    // source whose rows hold no file may still hold files.
    std::uint64_t SourceFilesLeftOut = 0;
    // Each side's folders as they were when listed: a folder that reads the same later still holds
    // the entries its rows tell.
    FolderReadings SourceFolders;
    FolderReadings DestinationFolders;
    // Source entries, by relative path without a trailing "/", that the scan met and said it did not
    // take (not to be read, changed while read, vanished, neither file nor folder, a copy being
    // written): a later listing of their folder leaves them as said.
    std::vector<std::string> SourceEntriesSaid;
    // Each side's files with more than one name, by path: the comparison mirrors the source's names of
    // one file as one file, and knows which destination names are one file already.
    LinkedNames SourceLinked;
    LinkedNames DestinationLinked;
    // Temporary copies of other runs that the destination's walk met, by relative path; a sync
    // removes those nobody is writing any more.
    std::vector<std::string> TemporaryLeftovers;
    // Source folders, by relative path ending with "/", that were listed in their parent and gone
    // when the walk came to open them: what the destination holds at and below them is kept.
    std::vector<std::string> VanishedSourceFolders;
    // Set when the trees meet (or the scan stopped before that could be told): the run changes nothing.
    std::optional<std::string> Refusal;

    // The first reason given stands.
    void RefuseChanges(std::string reason) {
        if (!Refusal) Refusal = std::move(reason);
    }
};

}  // namespace vantro::engine::scan
