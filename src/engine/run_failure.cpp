/*
 * Builds failure values and turns them into text and a log target. EntryFailure, FailureAt and
 * RefusalOf fill in the fields where the failure is met; FailureLine later picks the wording by
 * kind and reads only the fields that kind uses. Where a kind can have both a Reason and an Error,
 * the Reason wins. WithReason adds the system's answer for the kinds that rest on an Error, so
 * these lines share one form.
 */
#include "engine/run_failure.h"

#include <fmt/format.h>

#include <cstring>
#include <utility>

#include "engine/layer_names.h"
#include "engine/scan/entry_names.h"

namespace vantro::engine {

namespace {

// A Reason means the program itself refused the copy, so Error is not consulted. Otherwise the
// system's reason follows, and for a copy that failed while reading, the call and the source path
// too, since the line itself names the entry by Path().
std::string CreateLine(const RunFailure& failure) {
    const std::string path = failure.Path();
    if (!failure.Reason.empty()) return path + " - FAILED to create: " + failure.Reason;
    std::string text = WithReason(path + " - FAILED to create", failure.Error);
    if (failure.AtSource)
        text += fmt::format(" (reading the source: {} '{}')", failure.Error.Operation, failure.Error.Path);
    return text;
}

// A source folder's copy stays until a run that never sees the folder, so a moment's absence (an
// automount, a folder being moved) costs the destination nothing.
std::string VanishedLine(const RunFailure& failure) {
    std::string text = WithReason(failure.Path() + " - WARNING, vanished during the scan", failure.Error);
    if (failure.Side == CaptionSide::Source) text += "; what the destination holds there is kept in this run";
    return text;
}

}  // namespace

// Reason stays empty, so the texts made from this failure draw on error; a caller with words of
// its own sets Reason afterwards.
RunFailure EntryFailure(FailureKind what, CaptionSide side, std::string root, std::string relativePath, OsError error) {
    RunFailure failure;
    failure.What = what;
    failure.Side = side;
    failure.Root = std::move(root);
    failure.RelativePath = std::move(relativePath);
    failure.Error = std::move(error);
    return failure;
}

// Side, Root and RelativePath stay empty, as a refusal concerns the whole run; FailureLine returns
// the text unchanged.
RunFailure RefusalOf(std::string text) {
    RunFailure failure;
    failure.What = FailureKind::Refusal;
    failure.Reason = std::move(text);
    return failure;
}

RunFailure FailureAt(FailureKind what, CaptionSide side, std::string_view root, std::string_view path) {
    RunFailure failure;
    failure.What = what;
    // The root may be named with or without its "/": for root "/a/b/" both "/a/b/" and "/a/b" are
    // the root itself and leave RelativePath empty.
    const std::string_view bare = root.ends_with('/') ? root.substr(0, root.size() - 1) : root;
    if (!root.empty() && (path == root || path == bare)) {
        failure.Side = side;
        failure.Root = root;
    } else if (!root.empty() && path.starts_with(root)) {
        failure.Side = side;
        failure.Root = root;
        // With root "/a/b/", "/a/b/c/d" gives "c/d". As root ends with "/", a neighbour such as
        // "/a/bc" does not match and goes to the last branch.
        failure.RelativePath = path.substr(root.size());
    } else {
        // Root stays empty here, so Path() still gives the full path as it came.
        failure.RelativePath = path;
    }
    return failure;
}

std::string FailureLine(const RunFailure& failure) {
    // No default branch, so a compiler that checks enum switches can point out a new kind without
    // a line here.
    switch (failure.What) {
        case FailureKind::NotScanned:
            return "Not scanned, cannot be read: " + failure.Error.Message();
        case FailureKind::ChangedWhileRead:
            // This kind and the next name the entry by Error.Path, not Path(), so whoever makes
            // them must fill that field even where no system call failed.
            return ChangedKindText(failure.Error.Path, failure.Listed, failure.Seen, failure.Special);
        case FailureKind::SpecialEntry:
            return SkippedSpecialEntryText(failure.Error.Path, SpecialEntryKind(failure.Special));
        case FailureKind::Vanished:
            return VanishedLine(failure);
        case FailureKind::CopyBeingWritten:
            return failure.Path() + " - skipped: a copy that another run is still writing";
        case FailureKind::OtherRoot:
            return fmt::format(
                "Refused: the folder {} is the other side's root folder (a mount or link joins the two "
                "trees). Nothing was changed.",
                failure.Path());
        case FailureKind::DestinationUnexamined:
            return "Not marked for copying, the destination cannot be examined: " + failure.Error.Message();
        case FailureKind::LeavesFolder:
            // Shown without the root, since the path does not stay below it.
            return "Not compared, the path leaves the folder: " + failure.RelativePath;
        case FailureKind::SourceRootGone:
            return "Not marked for deletion, the source folder is not there: " + failure.Path();
        case FailureKind::SourceUnexamined:
            return "Not marked for deletion, the source cannot be examined: " + failure.Error.Message();
        case FailureKind::Create:
            return CreateLine(failure);
        case FailureKind::Remove:
            return WithReason(failure.Path() + " - FAILED to remove", failure.Error);
        case FailureKind::Recycle:
            return WithReason(failure.Path() + " - FAILED to recycle", failure.Error);
        case FailureKind::UpdateAttributes:
            // As for Create, the program's own refusal goes before the system's answer.
            if (!failure.Reason.empty()) return failure.Path() + " - FAILED to update attributes: " + failure.Reason;
            return WithReason(failure.Path() + " - FAILED to update attributes", failure.Error);
        case FailureKind::WriteToDevice:
            return WithReason(failure.Path() + " - FAILED to write to the device", failure.Error);
        case FailureKind::KeptInPart:
            return failure.Path() + " - WARNING, " + failure.Reason;
        case FailureKind::OtherFileSystem:
            return failure.Path() +
                   " - skipped: another file system than its root (--one-file-system); left as it is on both sides";
        case FailureKind::GuessedFat:
            // Reason holds the file system's type name here and is put in brackets; without one
            // the brackets are left out.
            return failure.Path() + " - WARNING, the type of this file system is not known" +
                   (failure.Reason.empty() ? std::string() : " (" + failure.Reason + ")") +
                   "; as all its files' times are on even seconds, the date test takes it for FAT, which keeps "
                   "times to two seconds and in local time";
        case FailureKind::Refusal:
            break;
    }
    // Reached by a refusal, whose Reason is the whole line.
    return failure.Reason;
}

// The kinds that go to the error target are listed although they only break, so each new kind
// calls for a decision. A value that matches no case is logged as an error.
LogTarget FailureTarget(const RunFailure& failure) {
    switch (failure.What) {
        case FailureKind::SpecialEntry:
        case FailureKind::Vanished:
        case FailureKind::CopyBeingWritten:
        case FailureKind::KeptInPart:
        case FailureKind::OtherFileSystem:
        case FailureKind::GuessedFat:
            return LogTarget::Warning;
        case FailureKind::NotScanned:
        case FailureKind::ChangedWhileRead:
        case FailureKind::OtherRoot:
        case FailureKind::DestinationUnexamined:
        case FailureKind::LeavesFolder:
        case FailureKind::SourceRootGone:
        case FailureKind::SourceUnexamined:
        case FailureKind::Create:
        case FailureKind::Remove:
        case FailureKind::Recycle:
        case FailureKind::UpdateAttributes:
        case FailureKind::WriteToDevice:
        case FailureKind::Refusal:
            break;
    }
    return LogTarget::Error;
}

// The short form of what FailureLine tells: no path and no operation, only the reason. The note
// about the source is added to a system reason alone; a Reason is returned as it stands.
std::string FailureReason(const RunFailure& failure) {
    if (!failure.Reason.empty()) return failure.Reason;
    std::string reason = SystemReason(failure.Error.Code);
    if (failure.AtSource) reason += " (reading the source)";
    return reason;
}

// Decided by kind only; whether Path() is empty plays no part.
bool NamesAnEntry(const RunFailure& failure) {
    return failure.What != FailureKind::OtherRoot && failure.What != FailureKind::LeavesFolder &&
           failure.What != FailureKind::Refusal;
}

std::string WithReason(const std::string& line, const OsError& error) {
    // Code 0 means no call failed, so the line stays as it is and a Detail, if set, is dropped
    // with it.
    if (error.Code == 0) return line;
    // The line "/d/x - FAILED to remove" with a permission error and the detail "busy" becomes
    // "/d/x - FAILED to remove: Permission denied (busy)".
    std::string text = line + ": " + SystemReason(error.Code);
    if (!error.Detail.empty()) text += " (" + error.Detail + ")";
    return text;
}

}  // namespace vantro::engine
