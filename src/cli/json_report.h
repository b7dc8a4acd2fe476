#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "cli/layer_names.h"
#include "cli/plan_listing.h"
#include "cli/terminal_screen.h"
#include "engine/folder_catalogue.h"
#include "engine/plan/copy_reasons.h"
#include "engine/run_failure.h"
#include "engine/run_host.h"
#include "engine/run_roots.h"

namespace vantro::cli {

// One entry of a plan as --json tells it.
struct PlannedEntry {
    CarriedOutEntry::Operation What = CarriedOutEntry::Operation::Copy;
    std::string Path;  // relative, a folder's ending with "/"
    std::string_view Reason;
    std::string_view Kind;
    std::int64_t Size = 0;
};

struct JsonTotals {
    std::int64_t Copies = 0;
    std::int64_t Deletions = 0;
    std::int64_t Bytes = 0;
    std::int64_t Failed = 0;
};

// What a comparison marked, as entries in the order the run takes them, each copy with the plan's
// reason for its path. A row's kind is looked at on disk (the source's entry for a copy, the destination's for a
// deletion): catalogue rows do not tell links from files.
[[nodiscard]] std::vector<PlannedEntry> PlannedEntries(const FolderCatalogue& source,
                                                       const FolderCatalogue& destination, const CopyReasons& reasons,
                                                       RunRoots& roots, const std::string& sourceRoot,
                                                       const std::string& destinationRoot, PhaseOrder order);

// The reason text of a copy; "missing" for a row with no reason noted (a plan not made by this run).
[[nodiscard]] std::string_view ReasonText(CopyReason reason);

// How the run ended, as the exit status tells it.
enum class RunEnd { Done, Failed, Interrupted, Refused };

// A path as --json names it: relative to the root of the side it lies in ("." for the root itself),
// with the side; a path in neither root is given as it is, without a side.
struct SidePath {
    std::string Path;
    std::string_view Side;  // "source", "destination" or empty
};
[[nodiscard]] SidePath PathOnSide(std::string_view path, std::string_view sourceRoot, std::string_view destinationRoot);

// JSON Lines on standard output, one object per line: entries, errors, warnings and the summary.
class JsonReport {
public:
    explicit JsonReport(TerminalScreen& screen) : screen_(screen) {}

    // The roots of the pair now begun ("/" at their ends), which the paths of PrintError are told
    // against; a RunFailure names its own side.
    void SetRoots(std::string sourceRoot, std::string destinationRoot);
    // analyze: every entry of the plan, without results.
    // analyze: the plan's entries, then its attribute updates ("op": "attributes", with what differs).
    void PrintPlan(const std::vector<PlannedEntry>& entries, const std::vector<AttributeUpdate>& attributeUpdates = {});
    // sync: the plan of the pair now begun, so that each entry can be told once carried out. The
    // entries of an earlier plan not told by then are told as not done.
    void Expect(const std::vector<PlannedEntry>& entries);
    void PrintCarriedOut(const CarriedOutEntry& entry);
    // The entries of the plan that were not carried out (a stop, a refusal), with "result": "not done".
    void PrintNotDone();
    // {"error": text, "path", "side"} or {"warning": ...}; path absolute, or empty for none.
    void PrintError(std::string_view text, std::string_view path);
    void PrintWarning(std::string_view text, std::string_view path);
    // The same for a failure or warning of the run: text is its line; the path and side are the
    // value's own, the path relative to its side's root.
    void PrintFailure(const RunFailure& failure, std::string_view text);
    void PrintSummary(const JsonTotals& totals, RunEnd end);

    // What the sync carried out and what failed so far.
    [[nodiscard]] const JsonTotals& CarriedOut() const { return carriedOut_; }

private:
    void PrintLine(const std::string& line, bool flush);
    void PrintProblem(std::string_view key, std::string_view text, std::string_view path);

    TerminalScreen& screen_;
    std::string sourceRoot_;
    std::string destinationRoot_;
    // The plan in its order, whether each entry was told, and each entry's index by path.
    std::vector<PlannedEntry> expected_;
    std::vector<bool> told_;
    std::unordered_map<std::string, std::size_t> expectedCopies_;
    std::unordered_map<std::string, std::size_t> expectedDeletions_;
    JsonTotals carriedOut_;
};

}  // namespace vantro::cli
