#include "sync/attribute_refusals.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "engine/run_failure.h"
#include "support/time_zone.h"

namespace vantro::sync {
namespace {

// Times a file system could not keep are said once per file system, with the first such file, beside
// (not inside) the line of the attributes it refused.
TEST(AttributeRefusals, SaysMovedTimesOncePerFileSystem) {
    const testing::ScopedTimeZone zone("UTC");
    AttributeRefusals refusals;
    refusals.Note(1, KeptAttribute::Permissions, OsError{ENOSYS, "fchmod", "/stick/a"}, "/stick/a");
    refusals.NoteMovedTime(1, {-305'121'600, 5}, {315'576'000, 0}, "/stick/1960.txt");
    refusals.NoteMovedTime(1, {10'413'792'000, 0}, {4'354'768'798, 0}, "/stick/2300.txt");
    refusals.NoteMovedTime(2, {20'000'000'000, 0}, {15'032'385'535, 0}, "/disk/far.txt");
    static_cast<void>(refusals.KeepsFatRange(3));  // asked about, nothing to say
    const std::vector<std::string> expected{
        "/stick/a - WARNING, copies on this file system are kept without permission bits: Function not implemented",
        "/stick/1960.txt - WARNING, this file system cannot keep every modification time; such times are kept as "
        "near as it can (1960-05-01 12:00:00 as 1980-01-01 12:00:00)",
        "/disk/far.txt - WARNING, this file system cannot keep every modification time; such times are kept as near "
        "as it can (2603-10-11 11:33:20 as 2446-05-10 22:38:55)",
    };
    std::vector<std::string> lines;
    for (const KeptInPart& warning : refusals.Warnings()) {
        RunFailure failure = FailureAt(FailureKind::KeptInPart, CaptionSide::Destination, "/", warning.Path);
        failure.Reason = warning.Said;
        lines.push_back(FailureLine(failure));
    }
    EXPECT_EQ(lines, expected);
}

// Phases of one run share the refusals: each phase's end says only what no earlier one said, and a
// set taken without being kept makes the file system unable for the rest of the run.
TEST(AttributeRefusals, EachPhaseSaysOnlyWhatIsNewAndWhatIsNotKeptStaysUnable) {
    AttributeRefusals refusals;
    refusals.Note(1, KeptAttribute::Owner, OsError{EPERM, "chown", "/stick/a"}, "/stick/a");
    const std::vector<KeptInPart> first = refusals.NewWarnings();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].Said, "copies on this file system are kept without owner and group: Operation not permitted");

    refusals.Note(1, KeptAttribute::Owner, OsError{EPERM, "chown", "/stick/b"}, "/stick/b");
    refusals.Note(1, KeptAttribute::Xattrs, OsError{ENOTSUP, "setxattr", "/stick/b"}, "/stick/b");
    EXPECT_TRUE(refusals.ReadBackFirst(2, KeptAttribute::Permissions));
    EXPECT_FALSE(refusals.ReadBackFirst(2, KeptAttribute::Permissions));
    EXPECT_FALSE(refusals.Unable(2, KeptAttribute::Permissions));
    refusals.NoteNotKept(2, KeptAttribute::Permissions, "/other/c");
    EXPECT_TRUE(refusals.Unable(2, KeptAttribute::Permissions));
    EXPECT_FALSE(refusals.Unable(2, KeptAttribute::Times));
    EXPECT_TRUE(refusals.Unable(1, KeptAttribute::Xattrs));

    const std::vector<KeptInPart> second = refusals.NewWarnings();
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(second[0].Said,
              "copies on this file system are kept without extended attributes: Operation not supported");
    EXPECT_EQ(second[1].Path, "/other/c");
    EXPECT_EQ(
        second[1].Said,
        "this file system accepts permission bits but does not keep them; they are not set on it again in this run");
    EXPECT_TRUE(refusals.NewWarnings().empty());
    // The whole account stays for those that ask for it.
    EXPECT_EQ(refusals.Warnings().size(), 2u);
}

}  // namespace
}  // namespace vantro::sync
