// vantro-cli against real FAT and exFAT images mounted through FUSE, and the date tolerance that
// such sticks need.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cli_process.h"
#include "cli_tree_safety.h"
#include "support/mounted_image.h"
#include "support/temp_folder.h"

namespace vantro::testing {
namespace {

namespace fs = std::filesystem;

// Fixture times are built as this base plus 2 * index, so they stay on even seconds, the step FAT
// keeps; adding 1 gives an odd second that FAT has to cut. Changing the base to an odd number
// would turn that round: destination files would no longer look like FAT's, and the tolerance
// tests would lose their meaning.
constexpr std::int64_t kBaseSeconds = 1'700'000'000;  // even

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Reduces the program's output to its planned copies and deletions, as "+ path" or "- path"
// without the columns after the first tab, so that tests can compare or count them. Attribute
// updates, which start with "~ ", are left out and have to be looked for separately. A line
// without a tab is kept whole, because substr accepts npos as its length.
std::vector<std::string> PlanLines(const std::string& output) {
    std::vector<std::string> plan;
    std::size_t start = 0;
    while (start < output.size()) {
        const std::size_t end = output.find('\n', start);
        const std::string line = output.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (line.starts_with("+ ") || line.starts_with("- ")) plan.push_back(line.substr(0, line.find('\t')));
        // Ends the loop after a last line without a newline. Without it, npos + 1 would wrap to 0
        // and the scan would start over from the first line forever.
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return plan;
}

// The search moves on by one character after a match, so overlapping matches count too: "aa" is
// found twice in "aaa".
int CountOf(const std::string& text, const std::string& part) {
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// Sets access and modification time alike, and on a link itself instead of its target. It has to
// come after the content is written, as writing renews the time. The return type must stay void
// for ASSERT_EQ, which on failure leaves just this helper: the calling test runs on, already
// marked as failed.
void SetModificationTime(const std::string& path, std::int64_t seconds, long nanoseconds) {
    const struct timespec times[2] = {{static_cast<std::time_t>(seconds), nanoseconds},
                                      {static_cast<std::time_t>(seconds), nanoseconds}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// The temporary stream is closed at the end of the statement, so the data is written out before a
// SetModificationTime that follows; a stream still open could flush later and renew the time.
void WriteAt(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

// The type the mount table gives the file system mounted at mountPoint (with its "/").
std::string MountTypeAt(const std::string& mountPoint) {
    // The mount table lists paths without a final "/", so it is cut off here. The blanks on both
    // sides make the whole field match: " /tmp/a " is not found in a line for /tmp/ab.
    const std::string point = " " + mountPoint.substr(0, mountPoint.size() - 1) + " ";
    std::istringstream table(ReadWholeFile("/proc/self/mountinfo"));
    for (std::string line; std::getline(table, line);) {
        // The number of fields before " - " varies from line to line, so the type cannot be found
        // by counting columns. It is the first word after the separator: "... rw shared:1 -
        // fuseblk /dev/sdb1 rw" gives "fuseblk". If no line matches, the function returns an empty
        // string.
        const std::size_t separator = line.find(" - ");
        if (line.find(point) == std::string::npos || separator == std::string::npos) continue;
        const std::string rest = line.substr(separator + 3);
        return rest.substr(0, rest.find(' '));
    }
    return {};
}

// Runs the command through the shell and reports true for exit status 0; a shell that cannot be
// started counts as failure too. Callers put paths in single quotes themselves, since nothing is
// quoted here.
bool Quietly(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

struct StickCase {
    const char* Name;
    vantro::testing::MountedImage::Kind Kind;
    const char* RefusedNameReason;  // what the stick answers for "what?.txt"
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name where it would
// otherwise dump the struct's bytes. It therefore has to stay in the same namespace as StickCase.
void PrintTo(const StickCase& c, std::ostream* out) {
    *out << c.Name;
}

// GoogleTest builds a new fixture object for each test, so home, logs and source start afresh. The
// stick is mounted in the test body instead, where a mount problem can skip the test with its
// reason, and it is gone again before the fixture's members are destroyed.
class CliFatStick : public ::testing::TestWithParam<StickCase> {
protected:
    IsolatedHome home_;
    TempFolder source_;

    // The file is read anew at each call, so a count made from it also covers earlier runs in the
    // same test.
    [[nodiscard]] std::string ErrorLog() const {
        return ReadWholeFile(home_.Folder() / "home/.local/state/Orvane/Vantro/Vantro_Log/VantroErrorLog.txt");
    }

    // More than 20 files in a few folders, on odd seconds with fractions: nothing a FAT stick keeps.
    void WriteSource() {
        // index % 3 spreads the 24 files over three folders of eight. Sizes run from 1 to 2301
        // bytes, so no two files are of equal size.
        for (int index = 0; index < 24; ++index) {
            const std::string path =
                source_.WriteFile("folder" + std::to_string(index % 3) + "/file" + std::to_string(index) + ".txt",
                                  std::string(static_cast<std::size_t>(index * 100 + 1), 'x'));
            ::chmod(path.c_str(), 0640);
            // Another owner, which root's copy tries to keep.
            static_cast<void>(::chown(path.c_str(), 1000, 1000));
            // File 0 gets 1'700'000'001.123456789: a two-second step cannot hold the odd second,
            // nor the fraction.
            SetModificationTime(path, kBaseSeconds + 2 * index + 1, 123'456'789);
        }
    }
};

// One sync is followed by an analyze for each date test. The sync must report what the stick
// cannot keep once, in the log, and the analyses must not take those same losses for changes, or
// the files would be copied again at each run.
TEST_P(CliFatStick, ASyncCopiesEverythingWithOneWarningAndASecondAnalyzeFindsNothing) {
    vantro::testing::MountedImage stick(GetParam().Kind);
    if (stick.Problem()) VANTRO_SKIP_BECAUSE(*stick.Problem());
    WriteSource();

    const ProcessResult first = RunCli({"sync", source_.Path(), stick.Root(), "--quiet"});
    ASSERT_EQ(first.ExitStatus, 0) << first.Errors;
    EXPECT_EQ(first.Errors, "") << "warnings stay off the terminal with --quiet";
    EXPECT_EQ(first.Output, "") << "a quiet sync prints no plan";
    // With --quiet the terminal shows nothing, so the log is where the 24 copies can be counted.
    EXPECT_EQ(CountOf(ReadWholeFile(home_.Folder() / "home/.local/state/Orvane/Vantro/Vantro_Log/VantroLog.txt"),
                      " - created successfully"),
              24);
    const std::string errorLog = ErrorLog();
    // All 24 files carry a mode and a time the stick cannot hold, yet one warning is expected: it
    // is given for the file system, not for the single file.
    EXPECT_EQ(CountOf(errorLog, " - WARNING, copies on this file system are kept without "), 1) << errorLog;
    // The two kinds fail at different steps, so each is recognized by its own text: the permission
    // bits on FAT, owner and group on exFAT.
    if (GetParam().Kind == vantro::testing::MountedImage::Kind::Fat)
        EXPECT_TRUE(Contains(errorLog, "permission bits: Function not implemented")) << errorLog;
    else
        EXPECT_TRUE(Contains(errorLog, "without owner and group: Operation not permitted")) << errorLog;
    for (int index = 0; index < 24; ++index)
        EXPECT_TRUE(
            fs::exists(stick.Root() + "folder" + std::to_string(index % 3) + "/file" + std::to_string(index) + ".txt"))
            << index;

    // The empty list stands for the default date test, which is why test.back() below is guarded
    // by test.empty().
    for (const std::vector<std::string>& test :
         {std::vector<std::string>{}, {"--date", "any"}, {"--date", "older"}, {"--date", "+1min"}}) {
        std::vector<std::string> arguments{"analyze", source_.Path(), stick.Root()};
        arguments.insert(arguments.end(), test.begin(), test.end());
        const ProcessResult again = RunCli(arguments);
        EXPECT_EQ(again.ExitStatus, 0) << again.Errors;
        EXPECT_TRUE(PlanLines(again.Output).empty()) << (test.empty() ? "" : test.back()) << "\n" << again.Output;
        // Nor does anything the stick cannot keep (owner, mode, nanoseconds) count as an attribute to update.
        EXPECT_FALSE(Contains(again.Output, "\n~ ")) << again.Output;
        EXPECT_FALSE(Contains(again.Output, "have to be updated in attributes")) << again.Output;
    }
    if (GetParam().Kind == vantro::testing::MountedImage::Kind::Fat) {
        // To the second, the stick's cut times differ: the tolerance is what made the plans above empty.
        const ProcessResult exact =
            RunCli({"analyze", source_.Path(), stick.Root(), "--date", "any", "--modify-window", "0"});
        // The sources lie on odd seconds with fractions, so with a window of 0 not one of the 24
        // can equal its copy.
        EXPECT_EQ(PlanLines(exact.Output).size(), 24u) << exact.Output;
    }
}

// Two entries that cannot be stored must not stop the third. Exit status 1 tells of a run that
// finished with failures, and --quiet does not hide them: they appear on the terminal as well as
// in the error log.
TEST_P(CliFatStick, ARefusedNameAndALinkFailWithTheirReasonsAndTheRestIsCopied) {
    vantro::testing::MountedImage stick(GetParam().Kind);
    if (stick.Problem()) VANTRO_SKIP_BECAUSE(*stick.Problem());
    source_.WriteFile("what?.txt", "question");
    source_.WriteFile("plain.txt", "plain");
    // The target is relative, and FAT and exFAT alike have no symbolic links, so both kinds are
    // expected to give the same reason here, unlike for the name with "?".
    ASSERT_EQ(::symlink("plain.txt", (source_ / "link").c_str()), 0);

    const ProcessResult run = RunCli({"sync", source_.Path(), stick.Root(), "--quiet"});
    EXPECT_EQ(run.ExitStatus, 1) << run.Errors;
    EXPECT_TRUE(Contains(run.Errors, stick.Root() + "what?.txt - FAILED to create: " + GetParam().RefusedNameReason))
        << run.Errors;
    EXPECT_TRUE(Contains(run.Errors, stick.Root() + "link - FAILED to create: Function not implemented")) << run.Errors;
    EXPECT_EQ(ReadWholeFile(stick.Root() + "plain.txt"), "plain");
    EXPECT_TRUE(Contains(ErrorLog(), "what?.txt - FAILED to create: ")) << ErrorLog();
}

// The warning's object names the file it was met at by the run's own account, not by a reading of
// its line: the " - " in this name stood where the line's path was once taken to end.
TEST_P(CliFatStick, TheJsonWarningNamesTheFileWhateverItsNameHolds) {
    vantro::testing::MountedImage stick(GetParam().Kind);
    if (stick.Problem()) VANTRO_SKIP_BECAUSE(*stick.Problem());
    const std::string path = source_.WriteFile("notes - WARNING, copy.txt", "n");
    ::chmod(path.c_str(), 0640);
    // The owner and the mode set above are what provoke the warning. Changing the owner needs
    // privileges, so its result is deliberately ignored.
    static_cast<void>(::chown(path.c_str(), 1000, 1000));

    const ProcessResult run = RunCli({"sync", source_.Path(), stick.Root(), "--json"});
    ASSERT_EQ(run.ExitStatus, 0) << run.Errors;
    std::vector<nlohmann::json> warnings;
    // Each output line is parsed as a JSON object of its own, and a line that is not valid JSON
    // makes parse throw and the test fail. For a last line without a newline, end - start is a
    // huge count that substr cuts to what is left, and the break keeps end + 1 from wrapping to 0.
    for (std::size_t start = 0, end; start < run.Output.size(); start = end + 1) {
        end = run.Output.find('\n', start);
        const nlohmann::json object = nlohmann::json::parse(run.Output.substr(start, end - start));
        if (object.contains("warning")) warnings.push_back(object);
        if (end == std::string::npos) break;
    }
    ASSERT_EQ(warnings.size(), 1u) << run.Output;
    // The object's path is relative to the synchronized folder, while the warning's text holds the
    // full path below the stick's root.
    EXPECT_EQ(warnings.front()["path"], "notes - WARNING, copy.txt") << run.Output;
    EXPECT_EQ(warnings.front()["side"], "destination");
    EXPECT_TRUE(Contains(warnings.front()["warning"].get<std::string>(),
                         stick.Root() + "notes - WARNING, copy.txt - WARNING, copies on this file system are kept "
                                        "without "))
        << run.Output;
}

// The stick does not tell letter case apart: renaming a file only in case must leave exactly one entry
// with the new spelling and the content, and two source names differing only in case cannot both live there.
TEST_P(CliFatStick, ACaseOnlyRenameKeepsExactlyOneCopyWithTheNewSpelling) {
    // On the stick, "report.txt" and "Report.txt" are one entry. A run that copied the new name
    // and then deleted the old one would remove the single copy, so the test lists the folder to
    // check the spelling and reads the content as well.
    vantro::testing::MountedImage stick(GetParam().Kind);
    if (stick.Problem()) VANTRO_SKIP_BECAUSE(*stick.Problem());
    source_.WriteFile("report.txt", "the only copy");
    ASSERT_EQ(RunCli({"sync", source_.Path(), stick.Root(), "--quiet"}).ExitStatus, 0);

    fs::rename(source_ / "report.txt", source_ / "Report.txt");
    const ProcessResult renamed = RunCli({"sync", source_.Path(), stick.Root(), "--quiet"});
    EXPECT_EQ(renamed.ExitStatus, 0) << renamed.Errors;
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(stick.Root())) names.push_back(entry.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"Report.txt"});
    EXPECT_EQ(ReadWholeFile(stick.Root() + "Report.txt"), "the only copy");
    const ProcessResult again = RunCli({"analyze", source_.Path(), stick.Root()});
    EXPECT_TRUE(PlanLines(again.Output).empty()) << again.Output;

    // The source now holds both spellings, which needs a source file system that tells case apart.
    // The sync has to refuse the second one and leave the content already on the stick as it was.
    source_.WriteFile("report.txt", "a second name for the stick");
    const ProcessResult clash = RunCli({"sync", source_.Path(), stick.Root(), "--quiet"});
    EXPECT_EQ(clash.ExitStatus, 1) << clash.Errors;
    EXPECT_TRUE(Contains(clash.Errors, "does not tell letter case apart")) << clash.Errors;
    EXPECT_EQ(ReadWholeFile(stick.Root() + "Report.txt"), "the only copy");
}

// The stick's own type turns the tolerance on, whatever few files it holds; a FUSE mount that does
// not name its program (exfat-fuse mounts as "fuseblk") is judged by its files' times, which the error
// log says once.
TEST_P(CliFatStick, TheDateToleranceHoldsOnTheStick) {
    vantro::testing::MountedImage stick(GetParam().Kind);
    if (stick.Problem()) VANTRO_SKIP_BECAUSE(*stick.Problem());
    const bool typeUnknown = MountTypeAt(stick.Root()) == "fuseblk";
    SCOPED_TRACE(MountTypeAt(stick.Root()));
    // Rebuilds both sides with the given number of equal pairs and returns how many lines the plan
    // has. The stick's root is emptied entry by entry because a mount point cannot itself be
    // removed. Checks in here are EXPECT, as ASSERT cannot be used in a lambda that returns a
    // value.
    const auto planned = [&](int files) {
        fs::remove_all(source_.Path());
        fs::create_directory(source_.Path());
        for (const auto& entry : fs::directory_iterator(stick.Root())) fs::remove_all(entry.path());
        for (int index = 0; index < files; ++index) {
            const std::string name = "f" + std::to_string(index) + ".txt";
            const std::int64_t seconds = kBaseSeconds + 2 * index;
            // File 0 is 3601 s later than its copy, an hour and one second; the others are 1 s
            // later. FAT keeps local time, so a shift of one hour must be forgiven together with
            // the two-second step.
            SetModificationTime(source_.WriteFile(name, "same"), seconds + (index == 0 ? 3601 : 1), 0);
            WriteAt(stick.Root() + name, "same");
            SetModificationTime(stick.Root() + name, seconds, 0);
        }
        const ProcessResult run = RunCli({"analyze", source_.Path(), stick.Root(), "--date", "any"});
        EXPECT_EQ(run.ExitStatus, 0) << run.Errors;
        return PlanLines(run.Output).size();
    };
    constexpr const char* kGuessed =
        " - WARNING, the type of this file system is not known (fuseblk); as all its "
        "files' times are on even seconds, the date test takes it for FAT, which keeps "
        "times to two seconds and in local time";

    // The single pair is the one that is 3601 s apart. A known type forgives it at once and plans
    // nothing; for "fuseblk" one file on an even second is too little evidence, so it is planned.
    EXPECT_EQ(planned(1), typeUnknown ? 1u : 0u) << "one file tells nothing of an unknown type";
    // Checked before the run with 20 files, which on an unknown type is expected to write this
    // very warning.
    EXPECT_FALSE(Contains(ErrorLog(), "the type of this file system is not known")) << ErrorLog();
    EXPECT_EQ(planned(20), 0u) << "within 2 s, and one hour off";
    EXPECT_EQ(CountOf(ErrorLog(), stick.Root() + kGuessed), typeUnknown ? 1 : 0) << ErrorLog();
}

// The third argument names the instances after StickCase::Name. GoogleTest wants such names unique
// and without blanks or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Sticks, CliFatStick,
    ::testing::Values(StickCase{"Fat", vantro::testing::MountedImage::Kind::Fat, "Operation not permitted"},
                      StickCase{"ExFat", vantro::testing::MountedImage::Kind::ExFat, "No such file or directory"}),
    [](const ::testing::TestParamInfo<StickCase>& instance) { return std::string(instance.param.Name); });

// A tmpfs mounted below a temporary folder for the life of the object.
class MountedTmpfs {
public:
    // A failed mount is recorded and not thrown, so a test has to look at Problem() before it uses
    // Root(). The folder is made first because mount needs an existing mount point.
    MountedTmpfs() {
        mountPoint_ = work_.MakeFolder("tmpfs");
        if (::geteuid() != 0)
            problem_ = "mounting a tmpfs needs root";
        else if (!Quietly("mount -t tmpfs -o size=4m vantro-test '" + mountPoint_ + "'"))
            problem_ = "a tmpfs cannot be mounted here";
        else
            mounted_ = true;
    }
    // Unmounts before work_ is destroyed, as members go after the destructor's body. If the plain
    // umount fails, for instance because a file is still open, the lazy one detaches the mount and
    // leaves the rest to the kernel.
    ~MountedTmpfs() {
        if (mounted_ && !Quietly("umount '" + mountPoint_ + "'"))
            static_cast<void>(Quietly("umount -l '" + mountPoint_ + "'"));
    }
    // A copy would unmount the same mount point a second time.
    MountedTmpfs(const MountedTmpfs&) = delete;
    MountedTmpfs& operator=(const MountedTmpfs&) = delete;

    // Empty when the mount succeeded.
    [[nodiscard]] const std::optional<std::string>& Problem() const { return problem_; }
    [[nodiscard]] const std::string& Root() const { return mountPoint_; }

private:
    TempFolder work_;
    std::string mountPoint_;
    bool mounted_ = false;
    std::optional<std::string> problem_;
};

// The tolerance on ordinary folders: chosen by hand, or found from a side whose times are all cut to
// even seconds.
class CliDateTolerance : public ::testing::Test {
protected:
    IsolatedHome home_;
    TempFolder source_;
    TempFolder destination_;

    [[nodiscard]] std::string ErrorLog() const {
        return ReadWholeFile(home_.Folder() / "home/.local/state/Orvane/Vantro/Vantro_Log/VantroErrorLog.txt");
    }

    // files pairs, the destination's on even whole seconds, the source's secondsLater after them.
    void WritePairs(int files, std::int64_t secondsLater) {
        // WritePairs(1, 3601) puts the source at 1'700'003'601 and the destination at
        // 1'700'000'000. Name and content are the same on both sides, so the date alone can bring
        // a pair into the plan.
        for (int index = 0; index < files; ++index) {
            const std::string name = "f" + std::to_string(index) + ".txt";
            SetModificationTime(source_.WriteFile(name, "same"), kBaseSeconds + 2 * index + secondsLater, 0);
            SetModificationTime(destination_.WriteFile(name, "same"), kBaseSeconds + 2 * index, 0);
        }
    }

    // Runs analyze with --date any, so that a difference in either direction counts, and returns
    // the number of planned lines. The options go last, after the fixed arguments.
    [[nodiscard]] std::size_t Planned(const std::vector<std::string>& options) const {
        std::vector<std::string> arguments{"analyze", source_.Path(), destination_.Path(), "--date", "any"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        const ProcessResult run = RunCli(arguments);
        EXPECT_EQ(run.ExitStatus, 0) << run.Errors;
        return PlanLines(run.Output).size();
    }
};

// The same pair, 1 s apart, is judged three times: without a window, inside one of 2 s, and by an
// exact comparison. Both spellings of the option, with a blank and with "=", are covered.
TEST_F(CliDateTolerance, AModifyWindowByHandLetsCloseDatesPass) {
    WritePairs(1, 1);
    EXPECT_EQ(Planned({}), 1u) << "one file says nothing of the side's file system";
    EXPECT_EQ(Planned({"--modify-window", "2"}), 0u);
    EXPECT_EQ(Planned({"--modify-window=0"}), 1u);
}

// A file system that keeps finer times is never taken for FAT, however its files' times lie: trees
// unpacked from archives or copied from camera cards have them all on even seconds.
TEST_F(CliDateTolerance, EvenSecondsOnAFileSystemKeepingFinerTimesTurnNoToleranceOn) {
    MountedTmpfs tmpfs;
    if (tmpfs.Problem()) VANTRO_SKIP_BECAUSE(*tmpfs.Problem());
    const std::string source = tmpfs.Root() + "source/";
    const std::string destination = tmpfs.Root() + "destination/";
    // Each of these differences would be forgiven if the destination were taken for FAT: 1 and 2 s
    // by the two-second step, 3600 s by the local hour. So f0.txt missing from the plan would show
    // that the tolerance was wrongly on.
    for (const std::int64_t secondsLater : {1, 2, 3600}) {
        SCOPED_TRACE(std::to_string(secondsLater) + " s later");
        fs::remove_all(source);
        fs::remove_all(destination);
        fs::create_directory(source);
        fs::create_directory(destination);
        // The destination gets 24 files on even seconds, more than the 20 that are enough for the
        // guess on a stick of unknown type; the number of files is thus no reason for the guess to
        // stay away.
        for (int index = 0; index < 24; ++index) {
            const std::string name = "f" + std::to_string(index) + ".txt";
            const std::int64_t seconds = kBaseSeconds + 2 * index;
            WriteAt(source + name, "same");
            WriteAt(destination + name, "same");
            SetModificationTime(source + name, seconds + (index == 0 ? secondsLater : 0), 0);
            SetModificationTime(destination + name, seconds, 0);
        }
        const ProcessResult run = RunCli({"analyze", source, destination, "--date", "any"});
        EXPECT_EQ(run.ExitStatus, 0) << run.Errors;
        EXPECT_EQ(PlanLines(run.Output), std::vector<std::string>{"+ f0.txt"}) << run.Output;
        EXPECT_FALSE(Contains(ErrorLog(), "the type of this file system is not known")) << ErrorLog();
    }
}

// If the hour were forgiven, 3601 s would leave 1 s, well inside the window of 2. The pair must
// still be planned: a window given by hand widens the comparison but does not bring the hour's
// shift with it.
TEST_F(CliDateTolerance, AnHourIsAChangeWhereNoSideKeepsLocalTime) {
    WritePairs(1, 3601);
    EXPECT_EQ(Planned({"--modify-window", "2"}), 1u);
}

// A negative number, a word, and 86401, one second more than a day. Exit status 2 marks refused
// arguments, as against 1 for a run in which copies failed.
TEST_F(CliDateTolerance, AWindowOutOfRangeIsRefused) {
    for (const char* text : {"-1", "x", "86401"}) {
        const ProcessResult run = RunCli({"analyze", source_.Path(), destination_.Path(), "--modify-window", text});
        EXPECT_EQ(run.ExitStatus, 2) << text;
        EXPECT_TRUE(Contains(run.Errors, "--modify-window")) << run.Errors;
    }
}

// Times at the edges: before 1970, inside FAT's range, past what one count of nanoseconds holds (2262),
// and near ext4's end (2446). FAT keeps 1980 to 2107: a copy there gets the nearest end of its range.
struct FarTime {
    const char* Name;
    std::int64_t Seconds;
    // Counted forward from Seconds, before 1970 too: -305'121'600 with 123'456'789 is a little
    // later than the full second, not earlier.
    long Nanoseconds;
    std::int64_t FatSeconds;  // what the FAT stick holds afterwards
};
// 10'413'792'000 s are about 1.04e19 ns, more than the 9.22e18 a signed 64-bit count holds, so
// code that goes through one nanosecond count breaks on the last two entries. Both lie past 2107
// and thus share the same FatSeconds.
constexpr FarTime kFarTimes[] = {
    {"1960.txt", -305'121'600, 123'456'789, 315'576'000},      // 1960-05-01 12:00 UTC, kept as 1980-01-01 12:00
    {"1980.txt", 328'701'600, 500'000'000, 328'701'600},       // 1980-06-01 10:00 UTC, to FAT's two seconds
    {"2300.txt", 10'413'792'000, 250'000'000, 4'354'768'798},  // kept as 2107-12-31 09:59:58
    {"2446.txt", 15'031'526'400, 750'000'000, 4'354'768'798},
};

enum class TimeDestination { Folder, Tmpfs, Fat };

struct FarTimeCase {
    const char* Name;
    TimeDestination Destination;
    bool OwnCopy;  // the program's own copy sets the times after the rename, by name
};

void PrintTo(const FarTimeCase& c, std::ostream* out) {
    *out << c.Name;
}

// As with the sticks, source and logs are new for each case; the destination is chosen in the test
// body, where a failed mount can skip it.
class CliFarTimes : public ::testing::TestWithParam<FarTimeCase> {
protected:
    IsolatedHome home_;
    TempFolder source_;

    [[nodiscard]] std::string ErrorLog() const {
        return ReadWholeFile(home_.Folder() / "home/.local/state/Orvane/Vantro/Vantro_Log/VantroErrorLog.txt");
    }
};

TEST_P(CliFarTimes, AreMirroredAsNearAsTheDestinationKeepsThemWithOneWarningAndNotCopiedAgain) {
    TempFolder folder;
    // Declared out here so that a mount made in one of the branches below lasts until the end of
    // the test; as optionals, they mount nothing in the cases that do not need them.
    std::optional<MountedTmpfs> tmpfs;
    std::optional<MountedImage> stick;
    std::string destination = folder.Path();
    if (GetParam().Destination == TimeDestination::Tmpfs) {
        tmpfs.emplace();
        if (tmpfs->Problem()) VANTRO_SKIP_BECAUSE(*tmpfs->Problem());
        destination = tmpfs->Root();
    } else if (GetParam().Destination == TimeDestination::Fat) {
        stick.emplace(vantro::testing::MountedImage::Kind::Fat);
        if (stick->Problem()) VANTRO_SKIP_BECAUSE(*stick->Problem());
        destination = stick->Root();
    }
    for (const FarTime& time : kFarTimes) {
        const std::string path = source_.WriteFile(time.Name, time.Name);
        SetModificationTime(path, time.Seconds, time.Nanoseconds);
        // A file system may accept a time and store a nearer one, so utimensat's success is not
        // enough. The time is read back, and the test skipped if the source itself does not hold
        // it, since the later comparisons would then rest on a wrong start.
        struct stat status {};
        ASSERT_EQ(::lstat(path.c_str(), &status), 0);
        if (status.st_mtim.tv_sec != time.Seconds)
            VANTRO_SKIP_BECAUSE(std::string("the temporary folder's file system cannot keep the time of ") + time.Name);
    }

    std::vector<std::string> sync{"sync", source_.Path(), destination, "--quiet"};
    if (GetParam().OwnCopy) sync.emplace_back("--own-copy");
    const ProcessResult first = RunCli(sync);
    ASSERT_EQ(first.ExitStatus, 0) << first.Errors;
    const bool fat = GetParam().Destination == TimeDestination::Fat;
    const std::string errorLog = ErrorLog();
    // Three of the four times lie outside FAT's range, yet one warning is expected for the whole
    // run. The other destinations must give none.
    EXPECT_EQ(CountOf(errorLog,
                      " - WARNING, this file system cannot keep every modification time; such times are "
                      "kept as near as it can ("),
              fat ? 1 : 0)
        << errorLog;
    for (const FarTime& time : kFarTimes) {
        SCOPED_TRACE(time.Name);
        struct stat status {};
        ASSERT_EQ(::lstat((destination + time.Name).c_str(), &status), 0);
        EXPECT_EQ(status.st_mtim.tv_sec, fat ? time.FatSeconds : time.Seconds);
        EXPECT_EQ(status.st_mtim.tv_nsec, fat ? 0 : time.Nanoseconds);
    }

    // The 1960 copy on FAT is 620'697'600 s later than its source, and still neither date test may
    // plan it: a time at the end of the range has to count as equal, or such files would be copied
    // again at each run.
    for (const std::vector<std::string>& test : {std::vector<std::string>{}, {"--date", "any"}}) {
        std::vector<std::string> arguments{"analyze", source_.Path(), destination};
        arguments.insert(arguments.end(), test.begin(), test.end());
        const ProcessResult again = RunCli(arguments);
        EXPECT_EQ(again.ExitStatus, 0) << again.Errors;
        EXPECT_TRUE(PlanLines(again.Output).empty()) << again.Output;
    }
}

// FAT is run twice, the second time with --own-copy, so that both ways of copying are held to the
// same times and the same single warning.
INSTANTIATE_TEST_SUITE_P(Destinations, CliFarTimes,
                         ::testing::Values(FarTimeCase{"TemporaryFolder", TimeDestination::Folder, false},
                                           FarTimeCase{"Tmpfs", TimeDestination::Tmpfs, false},
                                           FarTimeCase{"Fat", TimeDestination::Fat, false},
                                           FarTimeCase{"FatOwnCopy", TimeDestination::Fat, true}),
                         [](const ::testing::TestParamInfo<FarTimeCase>& instance) {
                             return std::string(instance.param.Name);
                         });

}  // namespace
}  // namespace vantro::testing
