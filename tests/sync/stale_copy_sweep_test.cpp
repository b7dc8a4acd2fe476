/*
 * Checks which entries the removal of leftover temporary copies deletes: an unlocked file with a
 * fitting name goes, while a locked file, a new link, a folder and a file with another name stay.
 * A child process holds the lock, so it is foreign to the process doing the removal. Each entry is
 * opened as a place and offered in turn, and both the answer and the folder's final contents are
 * compared.
 */
#include "sync/stale_copy_sweep.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "fs/temporary_name.h"
#include "support/temp_folder.h"
#include "sync/entry_place.h"

namespace vantro::sync {
namespace {

using ::testing::UnorderedElementsAre;
using vantro::testing::TempFolder;

std::vector<std::string> NamesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    return names;
}

// A process that holds the lock on path until it is killed, as a run in another PID namespace or on
// another machine would: its process number says nothing here.
class LockHolder {
public:
    explicit LockHolder(const std::string& path) {
        int ready[2];
        if (::pipe(ready) != 0) return;
        child_ = ::fork();
        if (child_ == 0) {
            const int file = ::open(path.c_str(), O_RDONLY);
            // The byte is sent only once the lock is held, and the parent waits for it, so the
            // test cannot run ahead of the lock.
            if (file >= 0 && ::flock(file, LOCK_EX) == 0) static_cast<void>(::write(ready[1], "x", 1));
            for (;;) ::pause();
        }
        char answer = 0;
        locked_ = ::read(ready[0], &answer, 1) == 1;
        ::close(ready[0]);
        ::close(ready[1]);
    }
    ~LockHolder() {
        // After a failed fork the number is still -1, and kill with -1 would signal every process
        // this one is allowed to signal.
        if (child_ <= 0) return;
        ::kill(child_, SIGKILL);
        ::waitpid(child_, nullptr, 0);
    }
    [[nodiscard]] bool Locked() const { return locked_; }

private:
    pid_t child_ = -1;
    bool locked_ = false;
};

TEST(TemporaryLeftovers, OnlyUnlockedFilesOfOurPatternAreRemoved) {
    const TempFolder folder;
    const std::string prefix(kTemporaryCopyPrefix);
    // The largest process number Linux gives out: surely not a process of this machine.
    const std::string unlocked = prefix + "4194304.7";
    const std::string locked = prefix + "4194303.1";
    const std::string freshLink = prefix + "4194302.8";
    const std::string patternFolder = prefix + "4194301.9";
    const std::string otherName = prefix + "notes.txt";
    folder.WriteFile(unlocked, "left over by a killed run");
    folder.WriteFile(locked, "still being written elsewhere");
    ASSERT_EQ(::symlink("anything", (folder / freshLink).c_str()), 0);
    folder.MakeFolder(patternFolder);
    folder.WriteFile(otherName, "not ours");
    const LockHolder holder(folder / locked);
    ASSERT_TRUE(holder.Locked());

    // NamesIn returns a finished list, so removing a file inside the loop does not disturb a
    // directory iteration.
    for (const std::string& name : NamesIn(folder.Path())) {
        const Result<PathPlace> place = PathPlace::Open(folder / name);
        ASSERT_TRUE(place.Ok()) << name;
        EXPECT_EQ(RemoveTemporaryLeftover(place->Place()), name == unlocked) << name;
    }
    EXPECT_THAT(NamesIn(folder.Path()), UnorderedElementsAre(locked, freshLink, patternFolder, otherName));
}

}  // namespace
}  // namespace vantro::sync
