#include "engine/plan/comparison_rules.h"

#include "engine/layer_names.h"
#include "engine/plan/row_comparison.h"
#include "fs/held_chain.h"
#include "fs/local_date.h"

namespace vantro::engine::plan {

ComparisonOptions ComparisonOptionsFor(const SyncSettings& settings, const DateTolerance& tolerance) {
    ComparisonOptions options;
    options.AddMaster = settings.AddMaster;
    options.CheckSize = settings.CheckSize;
    // A date mode without a selection never fires, so there is nothing to look at.
    options.CheckDate = settings.CheckDate && settings.DateMode >= 0 && settings.DateMode <= 12;
    options.DateMode = settings.DateMode;
    options.DateOffsetMinutes = DateModeOffsetMinutes(settings.DateMode);
    options.CheckContent = settings.CheckContent && settings.CompareMethod >= 0 && settings.CompareMethod <= 3;
    options.CompareMethod = settings.CompareMethod;
    options.RemoveSlave = settings.RemoveSlave;
    options.Exclude = ExcludePatterns(settings.ExcludePatterns);
    options.Tolerance = tolerance;
    return options;
}

bool DateDiffers(const EntryInfo& destination, const Result<EntryInfo>& source, const ComparisonOptions& options) {
    const DateTolerance& tolerance = options.Tolerance;
    const bool sourceFound = source.Ok() && source->Kind != EntryKind::Missing;
    const std::int64_t destinationSeconds = destination.ModificationSeconds();
    if (sourceFound && (options.DateOffsetMinutes == 0 || tolerance.Seconds > 0) &&
        DatesMatch(source->ModificationTime, destination.ModificationTime, tolerance))
        return false;
    const std::string destinationDate = FormatLocalDate(RoundedToTolerance(destinationSeconds, tolerance), 0);
    if (destinationDate.empty()) return false;
    const std::string sourceDate =
        sourceFound
            ? FormatLocalDate(RoundedToTolerance(source->ModificationSeconds(), tolerance), options.DateOffsetMinutes)
            : std::string();
    return DateTestFires(options.DateMode, sourceDate, destinationDate);
}

CopyVerdict QuickTestVerdict(const FileEntry& row, const EntryInfo& destination,
                             const std::optional<Result<EntryInfo>>& source, const ComparisonOptions& options) {
    if (options.CheckSize && !SizeMatches(row.Size, destination.Size)) return {CopyReason::Size};
    const bool dateDiffers = options.CheckDate && source && DateDiffers(destination, *source, options);
    // The kind alone is no reason where adding is off: the source's kind would be an addition.
    if (source && source->Ok() && KindsDiffer(source->Value(), destination) && (dateDiffers || options.AddMaster))
        return {dateDiffers ? CopyReason::Date : CopyReason::Kind, true};
    return {dateDiffers ? CopyReason::Date : CopyReason::None};
}

namespace {

bool BothLinks(const FileEntry& row, const EntryInfo& destination, const std::optional<Result<EntryInfo>>& source) {
    if (destination.Kind != EntryKind::Link) return false;
    if (source && source->Ok()) return source->Value().Kind == EntryKind::Link;
    return row.Kind == RowKind::Link;
}

}  // namespace

CopyVerdict SourceRowCopyVerdict(const FileEntry& row, const EntryInfo& destination,
                                 const std::optional<Result<EntryInfo>>& source, const ComparisonOptions& options) {
    // An entry of another kind at the row's own name gives way to the row's kind. That is an addition
    // of the source's kind, so without adding the entry stays as it is.
    if (!EntryExistsForRow(row, destination)) {
        if (!options.AddMaster) return {};
        if (destination.Kind == EntryKind::Missing) return {CopyReason::Missing};
        // An entry of another kind that is excluded as what it is ("cache/" over a file "cache").
        if (options.Exclude.Excludes(LookupPath(row), destination.Kind == EntryKind::Folder)) return {};
        return {CopyReason::Kind, true};
    }
    if (row.IsFolder()) return {};
    CopyVerdict verdict = QuickTestVerdict(row, destination, source, options);
    // Two links of the same length and time may point anywhere: their targets are always compared.
    verdict.ContentDecides =
        verdict.Reason == CopyReason::None && (options.CheckContent || BothLinks(row, destination, source));
    return verdict;
}

ContentAnswer CompareDigests(std::string_view sourceDigest, std::string_view destinationDigest) {
    if (sourceDigest.empty() && destinationDigest.empty()) return ContentAnswer::NeitherReadable;
    if (sourceDigest.empty()) return ContentAnswer::SourceUnreadable;
    if (destinationDigest.empty()) return ContentAnswer::DestinationUnreadable;
    return sourceDigest == destinationDigest ? ContentAnswer::Same : ContentAnswer::Differ;
}

CopyReason ContentTestReason(ContentAnswer answer) {
    switch (answer) {
        case ContentAnswer::Differ:
        case ContentAnswer::SourceUnreadable:
        case ContentAnswer::DestinationUnreadable:
        case ContentAnswer::NeitherReadable:
            return CopyReason::Content;
        case ContentAnswer::Same:
        case ContentAnswer::NotRead:
            return CopyReason::None;
    }
    return CopyReason::None;
}

std::optional<RowNote> LaterSpellingNote(std::size_t row, const CaseIndex::Match& inSource) {
    if (!inSource.OtherRow || *inSource.OtherRow >= row) return std::nullopt;
    return RowNote{RowNote::Kind::LaterSpelling, inSource.OtherPath};
}

LetterCaseMark LetterCaseMarkFor(std::string_view path, const CaseIndex::Match& inDestination,
                                 bool sourceHasDestinationSpelling,
                                 const std::set<std::string, std::less<>>& respelledFolders) {
    LetterCaseMark mark;
    if (!OtherSpellingOnly(inDestination)) return mark;
    const std::string& other = inDestination.OtherPath;
    mark.ReachedRow = inDestination.OtherRow;
    if (sourceHasDestinationSpelling) {
        mark.Marked = true;
        mark.Note = RowNote{RowNote::Kind::Clash, other};
        return mark;
    }
    // Folders on the way spelt otherwise are renamed by the first row marked below them.
    const bool ownNameDiffers = fs::LastNameOf(other) != fs::LastNameOf(path);
    std::string_view folders = ownNameDiffers ? std::string_view(other) : fs::FolderPartOf(other);
    if (folders.ends_with('/')) folders.remove_suffix(1);
    const bool carried = respelledFolders.contains(folders);
    mark.RespelledFolders.emplace(folders);
    if (carried && !ownNameDiffers) return mark;
    mark.Marked = true;
    mark.Note = RowNote{RowNote::Kind::Respell, other};
    return mark;
}

namespace {

// The looks that confirm an absence, once the quick look found the entry absent in the source.
DeletionVerdict ConfirmedAbsence(const FileEntry& row, const DestinationRowFacts& facts) {
    if (!facts.SourceRoot) return DeletionVerdict::LookAtSourceRoot;
    const Result<EntryInfo>& root = *facts.SourceRoot;
    if (!root.Ok()) return DeletionVerdict::SourceCannotBeExamined;
    // A held root that was removed has no links left, and its names are all absent.
    if (root->Kind != EntryKind::Folder || root->LinkCount == 0) return DeletionVerdict::SourceFolderGone;
    if (!facts.SourceAgain) return DeletionVerdict::LookAgain;
    const Result<EntryInfo>& again = *facts.SourceAgain;
    if (!again.Ok()) return DeletionVerdict::SourceCannotBeExamined;
    return EntryExistsForRow(row, again.Value()) ? DeletionVerdict::Keep : DeletionVerdict::Goes;
}

}  // namespace

bool AtOrBelowAnyFolder(std::string_view path, const std::set<std::string, std::less<>>& folders) {
    if (folders.empty()) return false;
    for (std::size_t slash = path.find('/'); slash != std::string_view::npos; slash = path.find('/', slash + 1)) {
        if (folders.contains(path.substr(0, slash + 1))) return true;
    }
    return !path.empty() && !path.ends_with('/') && folders.contains(std::string(path) + '/');
}

DeletionVerdict DestinationRowVerdict(const FileEntry& row, const DestinationRowFacts& facts,
                                      const ComparisonOptions& options) {
    if (options.Exclude.ExcludesRow(row.RelativePath)) return DeletionVerdict::Keep;
    if (!facts.Confined) return DeletionVerdict::LeavesFolder;
    // No quick look to go by (the run stopped before it): the row stays.
    if (facts.PresentInSource || !facts.Source) return DeletionVerdict::Keep;
    const Result<EntryInfo>& source = *facts.Source;
    if (!source.Ok()) return DeletionVerdict::SourceCannotBeExamined;
    if (EntryExistsForRow(row, source.Value()) || !options.RemoveSlave) return DeletionVerdict::Keep;
    if (facts.SourceFolderVanished) return DeletionVerdict::Keep;
    return ConfirmedAbsence(row, facts);
}

}  // namespace vantro::engine::plan
