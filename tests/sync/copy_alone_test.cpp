// Copies that run short of what they share (space on the device, open handles) while others are in
// flight are tried again alone, and fail only where they do not fit by themselves.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "base/worker_pool.h"
#include "fs/temporary_name.h"
#include "plan_fixture.h"
#include "support/sanitized_build.h"
#include "sync/file_operations.h"

namespace vantro::synctest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::StartsWith;
using ::vantro::testing::kNoHandlesForTheChecks;
using ::vantro::testing::kSanitizedBuild;

constexpr std::size_t kMebibyte = std::size_t{1} << 20;

// Holds each copy a moment once its content is written, so the copies of a run overlap as they would
// with large files.
void Linger(CopyMoment moment, std::string_view /*destination*/) {
    if (moment == CopyMoment::ContentWritten) std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

class LingeringCopies {
public:
    LingeringCopies() { SetCopyMomentHook(&Linger); }
    ~LingeringCopies() { SetCopyMomentHook(nullptr); }
    LingeringCopies(const LingeringCopies&) = delete;
    LingeringCopies& operator=(const LingeringCopies&) = delete;
};

// A small tmpfs mounted over a folder for the life of the object.
class SmallDisk {
public:
    SmallDisk(std::string folder, std::size_t bytes) : folder_(std::move(folder)) {
        const std::string options = "size=" + std::to_string(bytes);
        mounted_ = ::mount("tmpfs", folder_.c_str(), "tmpfs", 0, options.c_str()) == 0;
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    [[nodiscard]] bool Mounted() const { return mounted_; }

private:
    std::string folder_;
    bool mounted_ = false;
};

std::vector<std::string> TemporaryCopiesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(kTemporaryCopyPrefix)) names.push_back(name);
    }
    return names;
}

class CopyAlone : public PlanFixture {
protected:
    void SetUp() override {
        if (PoolThreadCount(8) < 2) GTEST_SKIP() << "one core: the copies never run side by side";
    }
};

TEST_F(CopyAlone, ReplacementsThatDoNotFitSideBySideOnANearlyFullDiskAreCopiedOneAfterTheOther) {
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a tmpfs needs root";
    const SmallDisk disk(destination.Path(), 4 * kMebibyte + kMebibyte / 2);
    ASSERT_TRUE(disk.Mounted());
    // Three files of 1 MiB to replace, 1.5 MiB free: each replacement fits alone, two at once do not.
    const std::vector<std::string> names = {"a.bin", "b.bin", "c.bin"};
    for (const std::string& name : names) {
        WriteFileAt(destination, name, std::string(kMebibyte, 'o'), kOld);
        WriteFileAt(source, name, std::string(kMebibyte, 'n'), kNew);
        MarkSource(name);
    }
    // Larger than the free space even alone: it fails, and says why.
    WriteFileAt(source, "large.bin", std::string(2 * kMebibyte, 'l'), kNew);
    MarkSource("large.bin");

    {
        const LingeringCopies lingering;
        Execute();
    }

    for (const std::string& name : names)
        EXPECT_TRUE(Contents(destination / name) == std::string(kMebibyte, 'n')) << name;
    EXPECT_THAT(ErrorLines(), ElementsAre(destination / "large.bin" + " - FAILED to create: No space left on device"));
    EXPECT_EQ(state.NotCopiedCount.load(), 1);
    EXPECT_FALSE(PathExists(destination / "large.bin"));
    EXPECT_THAT(TemporaryCopiesIn(destination.Path()), IsEmpty());
}

// Open handles of this process, by number.
std::set<int> OpenHandles() {
    std::vector<int> listed;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        listed.push_back(std::stoi(entry.path().filename().string()));
    std::set<int> open;
    for (const int handle : listed) {
        if (::fcntl(handle, F_GETFD) != -1) open.insert(handle);  // not the listing's own, closed by now
    }
    return open;
}

// The open-file limit that leaves exactly free handle numbers unused.
rlim_t LimitLeaving(int free) {
    const std::set<int> open = OpenHandles();
    int number = 0;
    for (int unused = 0;; ++number) {
        if (open.count(number) == 0 && ++unused > free) break;
    }
    return static_cast<rlim_t>(number);
}

// Files at the root, and files each in folders of their own, whose folders the copy threads hold.
struct HandleCase {
    const char* Name;
    std::vector<std::string> Files;
    int FoldersPerSide;  // what one copy's chain holds open on each side
};

void PrintTo(const HandleCase& handleCase, std::ostream* out) {
    *out << handleCase.Name;
}

class CopyAloneOfHandles : public CopyAlone, public ::testing::WithParamInterface<HandleCase> {};

TEST_P(CopyAloneOfHandles, CopiesThatRunOutOfHandlesSideBySideAreCopiedOneAfterTheOther) {
    if (kSanitizedBuild) GTEST_SKIP() << kNoHandlesForTheChecks;
    const std::vector<std::string>& names = GetParam().Files;
    for (const std::string& name : names) {
        WriteFileAt(destination, name, "old " + name, kOld);
        WriteFileAt(source, name, "new " + name, kNew);
        MarkSource(name);
    }
    // The limit binds the whole process, so the run goes in a child. Left free: the two roots, one
    // copy's handles (source, copy, and the one that keeps its lock through the rename) and its
    // folders on both sides, so two copies side by side run out.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const LingeringCopies lingering;
        const rlim_t limit = LimitLeaving(2 + 3 + 2 * GetParam().FoldersPerSide);
        const struct rlimit lowered = {limit, limit};
        if (::setrlimit(RLIMIT_NOFILE, &lowered) != 0) ::_exit(2);
        Execute();
        for (const std::string& line : ErrorLines()) std::fprintf(stderr, "%s\n", line.c_str());
        ::_exit(state.NotCopiedCount.load() == 0 && ErrorLines().empty() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    for (const std::string& name : names) EXPECT_EQ(Contents(destination / name), "new " + name);
    EXPECT_THAT(TemporaryCopiesIn(destination.Path()), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Trees, CopyAloneOfHandles,
                         ::testing::Values(HandleCase{"AtTheRoot", {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"}, 0},
                                           HandleCase{"InFoldersOfTheirOwn",
                                                      {"a/x/a.txt", "b/x/b.txt", "c/x/c.txt", "d/x/d.txt", "e/x/e.txt",
                                                       "f/x/f.txt", "g/x/g.txt", "h/x/h.txt", "i/x/i.txt"},
                                                      2}),
                         [](const auto& instance) { return std::string(instance.param.Name); });

}  // namespace
}  // namespace vantro::synctest
