// A plan carried out with no scan right before it (loaded from a content file, or made by a check
// again) was never walked for the mounts between the trees: the execution reads the mount table
// itself. Each case runs in a child with a private mount namespace, so what it mounts is gone with it.
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "run/job_steps.h"
#include "run/pair_pipeline.h"
#include "support/param_name.h"
#include "support/run_world.h"

namespace vantro::run {
namespace {

using ::testing::HasSubstr;

// The child's exit status when it could not set up its mounts. It differs from the 0 and 1 the
// child ends with after writing its report, so the parent can tell the cases apart.
constexpr int kCannotMount = 200;
constexpr int kFiles = 5;

std::string FileName(int index) {
    return "f" + std::to_string(index) + ".txt";
}

struct ExecuteCase {
    const char* Name;
    bool BindOfASourceFolder;  // else a tmpfs of its own
    bool CheckAgainFirst;      // else the catalogues as a content file leaves them
    bool Refused;
};

void PrintTo(const ExecuteCase& c, std::ostream* out) {
    *out << c.Name;
}

class MountedExecuteTest : public ::testing::TestWithParam<ExecuteCase>, public testing::RunWorld {};

// The parent process forks a child that mounts, fills the destination's rows by hand, runs the
// pipeline and writes what came of it to a report file. The assertions all stand in the parent,
// which reads that report, because a failed expectation in the child would be lost with its
// process.
TEST_P(MountedExecuteTest, AnExecuteWithoutAScanLooksAtTheMountsBetweenTheTrees) {
    if (::geteuid() != 0) GTEST_SKIP() << "mounting needs root";
    // Written before the fork, so that a bind of sub/ shows these same files inside inner/.
    for (int index = 0; index < kFiles; ++index) source.WriteFile("sub/" + FileName(index), "kept\n");
    const std::string inner = destination.MakeFolder("inner");
    const testing::TempFolder reports;
    const std::string report = reports / "report";
    settings.RemoveSlave = true;

    const pid_t child = ::fork();
    if (child == 0) {
        // The order matters: the child leaves the parent's mount namespace first, then makes every
        // mount private, since a shared one would pass the new mounts back to the parent's
        // namespace. Only then does it mount over inner/.
        const bool mounted = ::unshare(CLONE_NEWNS) == 0 &&
                             ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                             (GetParam().BindOfASourceFolder
                                  ? ::mount((source / "sub").c_str(), inner.c_str(), nullptr, MS_BIND, nullptr) == 0
                                  : ::mount("tmpfs", inner.c_str(), "tmpfs", 0, "mode=0755") == 0);
        if (!mounted) ::_exit(kCannotMount);
        // The tmpfs starts empty and hides what lay beneath it, so its files can only be written
        // after the mount. With the bind, inner/ already holds the source's files.
        if (!GetParam().BindOfASourceFolder)
            for (int index = 0; index < kFiles; ++index) destination.WriteFile("inner/" + FileName(index), "stale\n");
        // The destination's rows as a content file gives them, marked for deletion.
        destinationRows.SetMarked(destinationRows.AppendRow("inner/", "0", "FOLDER"), true);
        for (int index = 0; index < kFiles; ++index)
            destinationRows.SetMarked(destinationRows.AppendRow("inner/" + FileName(index), "5", "2020-01-01 00:00:00"),
                                      true);
        // The pipeline is driven directly here, with no RunFrame to ready the state, so the flag
        // is cleared by hand.
        state.StopFlag.store(false);
        JobContext job = Job();
        const JobSteps steps = StandardJobSteps();
        PairPipeline pipeline(job, plan, steps, PairGuards{});
        const Roots pair{source.Path(), destination.Path()};
        if (GetParam().CheckAgainFirst) static_cast<void>(pipeline.Run(PairJob::CheckAgain, pair, PairPosition::Last));
        const PairResult result = pipeline.Run(PairJob::Execute, pair, PairPosition::Last);
        int left = 0;
        // Counted in the child, because the parent does not see the mount. The plain concatenation
        // relies on inner ending in a slash.
        for (int index = 0; index < kFiles; ++index) left += std::filesystem::exists(inner + FileName(index)) ? 1 : 0;
        std::ofstream out(report);
        // The parent reads this back by position: the outcome, the count, then the refusal and the
        // error-log lines as one text.
        out << (result.Outcome == PairOutcome::Refused ? "refused" : "completed") << "\n"
            << left << "\n"
            << result.Refusal << "\n";
        for (const std::string& line : log.Entries(LogTarget::Error)) out << line << "\n";
        // Closed by hand because _exit runs no destructors and would drop buffered text. A failed
        // write or close turns the exit status into 1.
        out.close();
        ::_exit(out ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    // Without the right to mount, the case is skipped on a developer's machine but fails under CI,
    // where a skip could go unnoticed.
    if (WEXITSTATUS(status) == kCannotMount) {
        if (std::getenv("CI") != nullptr) FAIL() << "cannot mount under CI as root";
        GTEST_SKIP() << "no private mount namespace here";
    }
    ASSERT_EQ(WEXITSTATUS(status), 0);
    std::ifstream in(report);
    std::string outcome;
    std::string left;
    std::getline(in, outcome);
    std::getline(in, left);
    const std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    if (GetParam().Refused) {
        EXPECT_EQ(outcome, "refused");
        // Through the bind, the five files counted are the source's own, so a single deletion
        // would show here as 4.
        EXPECT_EQ(left, std::to_string(kFiles)) << said;
        const std::string refusal = "Refused: the source folder " + source / "sub/" + " and the destination folder " +
                                    inner + " are one folder (a mount joins the two trees). Nothing was changed.";
        EXPECT_THAT(said, HasSubstr(refusal + "\n" + refusal)) << "the refusal and its error-log line";
    } else {
        EXPECT_EQ(outcome, "completed") << said;
        EXPECT_EQ(left, "0") << said;
    }
    for (int index = 0; index < kFiles; ++index)
        EXPECT_TRUE(std::filesystem::exists(source / ("sub/" + FileName(index)))) << FileName(index);
}

// The expected outcome follows the kind of mount alone; a check again before the execution must
// not change it.
INSTANTIATE_TEST_SUITE_P(Plans, MountedExecuteTest,
                         ::testing::Values(ExecuteCase{"SourceFolderInDestinationContentFile", true, false, true},
                                           ExecuteCase{"SourceFolderInDestinationCheckAgain", true, true, true},
                                           ExecuteCase{"TmpfsInDestinationContentFile", false, false, false},
                                           ExecuteCase{"TmpfsInDestinationCheckAgain", false, true, false}),
                         testing::NameFrom<&ExecuteCase::Name>{});

}  // namespace
}  // namespace vantro::run
