/*
 * Checks how a RunFailure becomes text: the full log line with its target, the short reason for an
 * entry's own report, and the split of a path into side and relative part. Small builders make the
 * failures, most of them below the roots /src/ and /dst/, so the expected lines can be written out
 * in full. Those lines hold the English words for the errno values, so a change of wording
 * anywhere in the chain shows up here.
 */
#include "engine/run_failure.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

namespace vantro::engine {
namespace {

// Takes the root from the side, so the two cannot disagree. The default OsError serves the kinds
// whose line quotes no system error, such as SourceRootGone.
RunFailure At(FailureKind what, CaptionSide side, std::string relative, OsError error = {}) {
    return EntryFailure(what, side, side == CaptionSide::Source ? "/src/" : "/dst/", std::move(relative),
                        std::move(error));
}

// Reason carries the type of the file system here; when it is empty the line leaves out the
// brackets. The relative path is empty because the failure is about the root itself, so the line
// begins with "/dst/".
RunFailure GuessedFat(std::string type) {
    RunFailure failure = At(FailureKind::GuessedFat, CaptionSide::Destination, "");
    failure.Reason = std::move(type);
    return failure;
}

// The detail follows the system's text in brackets in the log line, but FailureReason leaves it
// out.
RunFailure WithDetail(OsError error, std::string detail) {
    error.Detail = std::move(detail);
    return EntryFailure(FailureKind::Recycle, CaptionSide::Destination, "/dst/", "a.txt", std::move(error));
}

// Makes the three shapes of a failed copy: a system error alone, an error met while reading the
// source, and a reason of the program's own with an empty OsError. The line begins with the
// destination's path in each, even where the error's path is the source's. The space in "a
// b/c.txt" shows that the path is written as it is.
RunFailure Copy(OsError error, std::string reason = {}, bool atSource = false) {
    RunFailure failure = At(FailureKind::Create, CaptionSide::Destination, "a b/c.txt", std::move(error));
    failure.Reason = std::move(reason);
    failure.AtSource = atSource;
    return failure;
}

// The code is 0, as no call failed and only the answer was unexpected; the line takes its words
// from Listed and Seen. Special counts where Seen is EntryKind::Special: Socket then reads "a
// socket".
RunFailure Changed(EntryKind listed, EntryKind seen, SpecialKind special = SpecialKind::None) {
    RunFailure failure = At(FailureKind::ChangedWhileRead, CaptionSide::Source, "x", {0, "lstat", "/src/x"});
    failure.Listed = listed;
    failure.Seen = seen;
    failure.Special = special;
    return failure;
}

// Again code 0: the entry was met without an error, and the kind alone gives the words, "a named
// pipe" for Pipe.
RunFailure Special(SpecialKind kind) {
    RunFailure failure = At(FailureKind::SpecialEntry, CaptionSide::Source, "p", {0, "walk", "/src/p"});
    failure.Special = kind;
    return failure;
}

// The system's text is already part of Reason, so the OsError stays empty and the line quotes
// Reason as it stands.
RunFailure KeptInPart() {
    RunFailure failure = At(FailureKind::KeptInPart, CaptionSide::Destination, "a");
    failure.Reason = "copies on this file system are kept without permission bits: Function not implemented";
    return failure;
}

// Built without EntryFailure, since a path that leaves its folder has no place below a root: no
// side is set, and the line shows the relative path alone.
RunFailure LeavesFolder() {
    RunFailure failure;
    failure.What = FailureKind::LeavesFolder;
    failure.RelativePath = "../outside";
    return failure;
}

// One failure with the exact line and target expected for it; Title only tells which case a failed
// check belongs to.
struct LineCase {
    const char* Title;
    RunFailure Failure;
    std::string Line;
    LogTarget Target;
};

// Every kind's line, as the error log has always held it.
TEST(RunFailureLine, EachKindHasTheLogsOwnText) {
    // A kind added later is covered once it has a row here. Entries passed over on purpose and
    // results kept with a caveat go to Warning, the other kinds to Error; a kind whose line
    // depends on its fields has a row for each form, as GuessedFat has with and without a type.
    const std::vector<LineCase> cases{
        {"a folder not listed", At(FailureKind::NotScanned, CaptionSide::Source, "a/", {EACCES, "opendir", "/src/a/"}),
         "Not scanned, cannot be read: opendir '/src/a/': Permission denied", LogTarget::Error},
        {"a kind changed", Changed(EntryKind::File, EntryKind::Folder),
         "Not scanned, changed while it was read: /src/x was listed as a file and is a folder", LogTarget::Error},
        {"a link became a socket", Changed(EntryKind::Link, EntryKind::Special, SpecialKind::Socket),
         "Not scanned, changed while it was read: /src/x was listed as a link and is a socket", LogTarget::Error},
        {"a named pipe", Special(SpecialKind::Pipe), "/src/p - skipped: a named pipe, neither file, link nor folder",
         LogTarget::Warning},
        {"the other root met", At(FailureKind::OtherRoot, CaptionSide::Destination, "m/"),
         "Refused: the folder /dst/m/ is the other side's root folder (a mount or link joins the two trees). "
         "Nothing was changed.",
         LogTarget::Error},
        {"the destination unexamined",
         At(FailureKind::DestinationUnexamined, CaptionSide::Destination, "a", {EIO, "fstatat", "/dst/a"}),
         "Not marked for copying, the destination cannot be examined: fstatat '/dst/a': Input/output error",
         LogTarget::Error},
        {"a path leaving its folder", LeavesFolder(), "Not compared, the path leaves the folder: ../outside",
         LogTarget::Error},
        {"the source root gone", At(FailureKind::SourceRootGone, CaptionSide::Source, ""),
         "Not marked for deletion, the source folder is not there: /src/", LogTarget::Error},
        {"the source unexamined",
         At(FailureKind::SourceUnexamined, CaptionSide::Source, "b", {EMFILE, "openat", "/src/b"}),
         "Not marked for deletion, the source cannot be examined: openat '/src/b': Too many open files",
         LogTarget::Error},
        {"a copy that failed", Copy({EFBIG, "write", "/dst/a b/c.txt"}),
         "/dst/a b/c.txt - FAILED to create: File too large", LogTarget::Error},
        {"a copy failed reading its source", Copy({EACCES, "open", "/src/a b/c.txt"}, {}, true),
         "/dst/a b/c.txt - FAILED to create: Permission denied (reading the source: open '/src/a b/c.txt')",
         LogTarget::Error},
        {"a copy the program refused", Copy({}, "the source changed while it was copied"),
         "/dst/a b/c.txt - FAILED to create: the source changed while it was copied", LogTarget::Error},
        {"a removal", At(FailureKind::Remove, CaptionSide::Destination, "old/", {ENOTEMPTY, "unlinkat", "/dst/old"}),
         "/dst/old/ - FAILED to remove: Directory not empty", LogTarget::Error},
        {"a recycling with its detail", WithDetail({EPERM, "trash", "/dst/a.txt"}, "others may write to the trash"),
         "/dst/a.txt - FAILED to recycle: Operation not permitted (others may write to the trash)", LogTarget::Error},
        {"the device not written",
         At(FailureKind::WriteToDevice, CaptionSide::Destination, "", {EIO, "syncfs", "/dst/"}),
         "/dst/ - FAILED to write to the device: Input/output error", LogTarget::Error},
        {"attributes kept in part", KeptInPart(),
         "/dst/a - WARNING, copies on this file system are kept without permission bits: Function not implemented",
         LogTarget::Warning},
        {"another file system", At(FailureKind::OtherFileSystem, CaptionSide::Source, "mnt/"),
         "/src/mnt/ - skipped: another file system than its root (--one-file-system); left as it is on both sides",
         LogTarget::Warning},
        {"a file system taken for FAT by its times", GuessedFat("fuseblk"),
         "/dst/ - WARNING, the type of this file system is not known (fuseblk); as all its files' times are on even "
         "seconds, the date test takes it for FAT, which keeps times to two seconds and in local time",
         LogTarget::Warning},
        {"one whose type the mount table does not give", GuessedFat(""),
         "/dst/ - WARNING, the type of this file system is not known; as all its files' times are on even seconds, "
         "the date test takes it for FAT, which keeps times to two seconds and in local time",
         LogTarget::Warning},
        {"a refusal", RefusalOf("Refused: the source folder /s/ and the destination folder /d/ are one folder."),
         "Refused: the source folder /s/ and the destination folder /d/ are one folder.", LogTarget::Error},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.Title);
        EXPECT_EQ(FailureLine(c.Failure), c.Line);
        EXPECT_EQ(FailureTarget(c.Failure), c.Target);
    }
}

// An entry's own report says why in a few words, without the path the line names.
TEST(RunFailureLine, AnEntrysReasonIsTheSystemsOrTheProgramsOwn) {
    EXPECT_EQ(FailureReason(Copy({EFBIG, "write", "/dst/a b/c.txt"})), "File too large");
    // The log line goes on with the call and the path after "reading the source"; the short reason
    // stops before them.
    EXPECT_EQ(FailureReason(Copy({EACCES, "open", "/src/a b/c.txt"}, {}, true)),
              "Permission denied (reading the source)");
    EXPECT_EQ(FailureReason(Copy({}, "the source changed while it was copied")),
              "the source changed while it was copied");
    EXPECT_EQ(FailureReason(WithDetail({EPERM, "trash", "/dst/a.txt"}, "others may write")), "Operation not permitted");
}

// A failure is placed in its tree by the path it met, whatever words that path holds.
TEST(RunFailureLine, APathIsPlacedBelowItsRoot) {
    // The root matches with or without its closing slash, but only at the end of a folder name:
    // "/src" gives an empty relative path, while "/srcx/a" shares the letters and is still
    // outside. A slash that closes the entry's own path is kept, as in "d/e/".
    const struct {
        const char* Path;
        // False where the path is not below the root; the failure then has no side and keeps the
        // whole path as its relative one.
        bool OnSide;
        const char* Relative;
    } cases[] = {
        {"/src/", true, ""},
        {"/src", true, ""},
        {"/src/a - FAILED to create: x", true, "a - FAILED to create: x"},
        {"/src/d/e/", true, "d/e/"},
        {"/srcx/a", false, "/srcx/a"},
        {"/elsewhere", false, "/elsewhere"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Path);
        const RunFailure failure = FailureAt(FailureKind::NotScanned, CaptionSide::Source, "/src/", c.Path);
        EXPECT_EQ(failure.Side.has_value(), c.OnSide);
        EXPECT_EQ(failure.RelativePath, c.Relative);
        // Path() joins root and relative part again, so "/src" comes back as "/src/".
        if (c.OnSide) {
            EXPECT_EQ(failure.Path(), std::string("/src/") + c.Relative);
        }
    }
}

}  // namespace
}  // namespace vantro::engine
