/*
 * Turns what a comparison marked and what a run carried out into JSON Lines, one compact object
 * per line on the screen's output. Marked catalogue rows become planned entries, listed in the
 * order of the run's phases. An analysis prints these at once; a sync hands them to Expect, and
 * later results are matched to them by operation and path. An entry's told flag keeps PrintNotDone
 * from reporting it again. Roots must be set before absolute paths in errors or warnings can be
 * told relative to a side.
 */
#include "cli/json_report.h"

#include <glib.h>

#include <array>
#include <memory>
#include <nlohmann/json.hpp>
#include <utility>

#include "engine/plan/root_entry_lookup.h"

namespace vantro::cli {

namespace {

using Json = nlohmann::ordered_json;

// Through the run's own root, never following a link on the way.
std::unique_ptr<RootEntryLookup> LookupBelow(RunRoots& roots, const std::string& root) {
    // The lookup takes over the shared handle, so the root stays open as long as the lookup lives.
    // If the root cannot be opened, the lookup gets the path alone and the listing still goes on.
    Result<std::shared_ptr<const fs::FolderHandle>> held = roots.Open(root);
    if (!held) return std::make_unique<RootEntryLookup>(root);
    return std::make_unique<RootEntryLookup>(std::move(held.Value()), root);
}

// Returns only string literals. PlannedEntry keeps the result as a string_view and is copied into
// the report's plan, so text with a shorter life would dangle there.
std::string_view KindOf(const FileEntry& row, RootEntryLookup& root) {
    if (row.IsFolder()) return "folder";
    // A scanned row knows its kind; only a row read from texts has to look.
    if (!row.KeepsTexts) return row.Kind == RowKind::Link ? "link" : "file";
    // A look that fails, for instance because the entry has gone since, is told as "file" and does
    // not stop the listing.
    const Result<EntryInfo> entry = root.Look(row.RelativePath);
    return entry && entry->Kind == EntryKind::Link ? "link" : "file";
}

// A path that already ends with a slash stays as it is: "a" and "a/" both become "a/" for a
// folder.
std::string AsFolderPath(std::string path, bool folder) {
    if (folder && !path.ends_with('/')) path += '/';
    return path;
}

void AppendCopies(std::vector<PlannedEntry>& entries, const FolderCatalogue& source, const CopyReasons& reasons,
                  RootEntryLookup& root) {
    for (const MarkedRow& marked : source.MarkedRows()) {
        const FileEntry& row = marked.Row;
        entries.push_back({CarriedOutEntry::Operation::Copy, AsFolderPath(row.RelativePath, row.IsFolder()),
                           ReasonText(reasons.Of(row.RelativePath, true)), KindOf(row, root), row.ListedSize()});
    }
}

void AppendDeletions(std::vector<PlannedEntry>& entries, const FolderCatalogue& destination, RootEntryLookup& root) {
    for (const MarkedRow& marked : destination.MarkedRows()) {
        const FileEntry& row = marked.Row;
        // Catalogues hold folder rows only for empty folders.
        entries.push_back({CarriedOutEntry::Operation::Delete, AsFolderPath(row.RelativePath, row.IsFolder()),
                           row.IsFolder() ? "empty-folder" : "extra", KindOf(row, root), row.ListedSize()});
    }
}

// Paths are bytes: one that is no UTF-8 is given as its bytes in base64.
void PutPath(Json& object, std::string_view key, std::string_view path) {
    // Validation gets the length because a string_view need not end with a zero byte. The key
    // changes with the form, "path" or "path_base64", so a reader can tell encoded bytes from
    // plain text.
    if (g_utf8_validate(path.data(), static_cast<gssize>(path.size()), nullptr)) {
        object[std::string(key)] = path;
        return;
    }
    // GLib allocates the encoded text, so it must be released with g_free.
    const std::unique_ptr<gchar, decltype(&g_free)> encoded(
        g_base64_encode(reinterpret_cast<const guchar*>(path.data()), path.size()), &g_free);
    object[std::string(key) + "_base64"] = std::string(encoded.get());
}

// Text from the system or a file name may be any bytes; what is no UTF-8 is replaced, never dropped.
std::string Dump(const Json& object) {
    return object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Callers append "result" and "error" to this object; the ordered JSON type keeps the keys in the
// order they are added.
Json EntryObject(const PlannedEntry& entry) {
    Json object;
    object["op"] = entry.What == CarriedOutEntry::Operation::Copy ? "copy" : "delete";
    PutPath(object, "path", entry.Path);
    object["reason"] = entry.Reason;
    object["kind"] = entry.Kind;
    object["size"] = entry.Size;
    return object;
}

std::string_view KindWord(RowKind kind) {
    switch (kind) {
        case RowKind::Folder:
            return "folder";
        case RowKind::Link:
            return "link";
        case RowKind::File:
            break;
    }
    return "file";
}

Json AttributeObject(const AttributeUpdate& update) {
    Json object;
    object["op"] = "attributes";
    // An update with an empty RelativePath gets no slash added, even for a folder; its path is
    // told just as AttributeUpdatePath gives it.
    PutPath(object, "path",
            AsFolderPath(std::string(AttributeUpdatePath(update)),
                         update.Kind == RowKind::Folder && !update.RelativePath.empty()));
    object["kind"] = KindWord(update.Kind);
    Json differs = Json::array();
    for (const AttributeKind kind :
         {AttributeKind::Mode, AttributeKind::Owner, AttributeKind::Time, AttributeKind::Xattrs, AttributeKind::Links})
        if (Has(update.Differs, kind)) differs.push_back(AttributeWord(kind));
    object["differs"] = differs;
    return object;
}

}  // namespace

std::string_view ReasonText(CopyReason reason) {
    switch (reason) {
        case CopyReason::Size:
            return "size";
        case CopyReason::Date:
            return "date";
        case CopyReason::Content:
            return "content";
        case CopyReason::Kind:
            return "kind";
        case CopyReason::None:
        case CopyReason::Missing:
            break;
    }
    return "missing";
}

// The order must be the one the run uses, since the list is printed as it stands and its indexes
// become the keys to each entry's told flag. Both lookups live only for this call.
std::vector<PlannedEntry> PlannedEntries(const FolderCatalogue& source, const FolderCatalogue& destination,
                                         const CopyReasons& reasons, RunRoots& roots, const std::string& sourceRoot,
                                         const std::string& destinationRoot, PhaseOrder order) {
    std::vector<PlannedEntry> entries;
    const std::unique_ptr<RootEntryLookup> sourceSide = LookupBelow(roots, sourceRoot);
    const std::unique_ptr<RootEntryLookup> destinationSide = LookupBelow(roots, destinationRoot);
    if (order == PhaseOrder::CopyFirst) {
        AppendCopies(entries, source, reasons, *sourceSide);
        AppendDeletions(entries, destination, *destinationSide);
    } else {
        AppendDeletions(entries, destination, *destinationSide);
        AppendCopies(entries, source, reasons, *sourceSide);
    }
    return entries;
}

void JsonReport::PrintLine(const std::string& line, bool flush) {
    screen_.PrintOutput(line);
    if (flush) screen_.FlushOutput();
}

void JsonReport::PrintPlan(const std::vector<PlannedEntry>& entries,
                           const std::vector<AttributeUpdate>& attributeUpdates) {
    // The lines are written unflushed and flushed once at the end, which spares a flush per entry
    // in a long plan.
    for (const PlannedEntry& entry : entries) PrintLine(Dump(EntryObject(entry)), false);
    for (const AttributeUpdate& update : attributeUpdates) PrintLine(Dump(AttributeObject(update)), false);
    screen_.FlushOutput();
}

SidePath PathOnSide(std::string_view path, std::string_view sourceRoot, std::string_view destinationRoot) {
    for (const auto& [root, side] : {std::pair{sourceRoot, "source"}, std::pair{destinationRoot, "destination"}}) {
        // Every path starts with an empty string, so a root not yet set would otherwise claim all
        // paths for its side.
        if (root.empty()) continue;
        const std::string_view bare = root.ends_with('/') ? root.substr(0, root.size() - 1) : root;
        // With the root "/a/", both "/a/" and "/a" give ".", and "/a/x/y" gives "x/y". "/ab" does
        // not match, thanks to the slash at the root's end. The source is tried first, so it wins
        // where both roots match.
        if (path == root || path == bare) return {".", side};
        if (path.starts_with(root)) return {std::string(path.substr(root.size())), side};
    }
    return {std::string(path), {}};
}

void JsonReport::SetRoots(std::string sourceRoot, std::string destinationRoot) {
    sourceRoot_ = std::move(sourceRoot);
    destinationRoot_ = std::move(destinationRoot);
}

void JsonReport::Expect(const std::vector<PlannedEntry>& entries) {
    // This has to come before the plan is replaced, because it reads the earlier plan and its
    // flags.
    PrintNotDone();
    expected_ = entries;
    told_.assign(entries.size(), false);
    expectedCopies_.clear();
    expectedDeletions_.clear();
    // Copies and deletions have separate maps because one path may be in both: a copy of "a" at
    // index 0 and a deletion of "a" at index 1 each keep their own index.
    for (std::size_t index = 0; index < entries.size(); ++index)
        (entries[index].What == CarriedOutEntry::Operation::Copy ? expectedCopies_
                                                                 : expectedDeletions_)[entries[index].Path] = index;
}

void JsonReport::PrintNotDone() {
    for (std::size_t index = 0; index < expected_.size(); ++index) {
        if (told_[index]) continue;
        // Marking the entry makes a second call print nothing more. The counters stay untouched:
        // an entry not done is neither carried out nor failed.
        told_[index] = true;
        Json object = EntryObject(expected_[index]);
        object["result"] = "not done";
        PrintLine(Dump(object), false);
    }
    screen_.FlushOutput();
}

void JsonReport::PrintCarriedOut(const CarriedOutEntry& done) {
    const bool copy = done.What == CarriedOutEntry::Operation::Copy;
    auto& expected = copy ? expectedCopies_ : expectedDeletions_;
    // These values stand when the plan does not hold the path; a match below replaces them with
    // the planned reason, kind and size.
    PlannedEntry entry{done.What, std::string(done.RelativePath), copy ? "missing" : "extra", "file", done.Bytes};
    auto found = expected.find(entry.Path);
    // Planned folders end with a slash, but the reported path may lack it: "d" is found as "d/" on
    // this second try.
    if (found == expected.end()) found = expected.find(entry.Path + '/');
    if (found != expected.end()) {
        entry = expected_[found->second];
        told_[found->second] = true;
    }
    Json object = EntryObject(entry);
    object["result"] = done.Done ? "done" : "failed";
    // The "error" key is there for every failed entry, with an empty text when no failure was
    // passed along.
    if (!done.Done) object["error"] = done.Failure != nullptr ? FailureReason(*done.Failure) : std::string();
    if (done.Done) {
        (copy ? carriedOut_.Copies : carriedOut_.Deletions) += 1;
        // For an entry found in the plan this adds the planned size, the same number its line
        // shows, not done.Bytes. Deletions add no bytes.
        if (copy) carriedOut_.Bytes += entry.Size;
    } else {
        carriedOut_.Failed += 1;
    }
    // Flushed at once, so that a reader of the output can follow the sync entry by entry.
    PrintLine(Dump(object), true);
}

void JsonReport::PrintProblem(std::string_view key, std::string_view text, std::string_view path) {
    Json object;
    object[std::string(key)] = text;
    if (!path.empty()) {
        // The path comes in absolute and is cut down to its side here. One outside both roots is
        // printed unchanged and gets no "side" key.
        const SidePath named = PathOnSide(path, sourceRoot_, destinationRoot_);
        PutPath(object, "path", named.Path);
        if (!named.Side.empty()) object["side"] = named.Side;
    }
    PrintLine(Dump(object), true);
}

void JsonReport::PrintFailure(const RunFailure& failure, std::string_view text) {
    Json object;
    object[FailureTarget(failure) == LogTarget::Warning ? "warning" : "error"] = text;
    if (NamesAnEntry(failure)) {
        // A failure with a side always gets a path, "." standing for the root itself. Without a
        // side, an empty path is left out altogether. The path is already relative, so PathOnSide
        // is not needed.
        if (failure.Side) {
            PutPath(object, "path", failure.RelativePath.empty() ? std::string_view(".") : failure.RelativePath);
            object["side"] = *failure.Side == CaptionSide::Source ? "source" : "destination";
        } else if (!failure.RelativePath.empty()) {
            PutPath(object, "path", failure.RelativePath);
        }
    }
    PrintLine(Dump(object), true);
}

void JsonReport::PrintError(std::string_view text, std::string_view path) {
    PrintProblem("error", text, path);
}

void JsonReport::PrintWarning(std::string_view text, std::string_view path) {
    PrintProblem("warning", text, path);
}

void JsonReport::PrintSummary(const JsonTotals& totals, RunEnd end) {
    // Indexed by the value of RunEnd, so the words must keep the order of its enumerators; at()
    // throws for a value beyond the array.
    static constexpr std::array<std::string_view, 4> kStatus{"done", "failed", "interrupted", "refused"};
    Json summary;
    summary["status"] = kStatus.at(static_cast<std::size_t>(end));
    summary["copy"] = totals.Copies;
    summary["delete"] = totals.Deletions;
    summary["bytes"] = totals.Bytes;
    summary["failed"] = totals.Failed;
    Json object;
    object["summary"] = summary;
    PrintLine(Dump(object), true);
}

}  // namespace vantro::cli
