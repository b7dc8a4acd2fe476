#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/job_context.h"
#include "engine/layer_names.h"
#include "engine/run_roots.h"
#include "engine/scan/scan_report.h"

namespace vantro::engine::scan {

// The scan step: empties both catalogues and refills them by walking both roots, with captions, status
// line and the scan's lists in the activity log. Its report is what the comparison needs of it.
[[nodiscard]] ScanReport ScanFolders(JobContext& job, const Roots& roots);

// Source folders the scan listed that changed before the comparison reached them.
struct SourceFoldersAgain {
    // Relative to the root, without the trailing "/" ("" for the root), parents before their folders.
    std::vector<std::string> Folders;
    // Every source folder the scan listed: never entered again. A sub-folder not in it is walked whole.
    std::shared_ptr<const std::unordered_set<std::string>> Listed;
    // Whether the source catalogue has a row of exactly this relative path.
    std::function<bool(std::string_view)> Catalogued;
    // The destination root, which no walk of the source may meet.
    std::optional<EntryIdentity> DestinationRoot;
};

// Lists each folder of again once more, as the scan lists it (its filters, excludes and name rules,
// its captions, its lines in the activity log and the error log), and appends a row for every entry
// that has none: what was made or renamed there after the scan. report takes what the scan's own
// report would (vanished folders, a refusal where the destination root is met).
void ListSourceFoldersAgain(JobContext& job, const Roots& roots, const SourceFoldersAgain& again, ScanReport& report);

}  // namespace vantro::engine::scan
