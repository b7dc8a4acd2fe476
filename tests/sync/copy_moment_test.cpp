// What happens to a copy at its two late moments: another run's sweep while it takes its name, and a
// source written to while it was read.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include "fs/temporary_name.h"
#include "plan_fixture.h"
#include "support/path_operations.h"
#include "sync/entry_place.h"
#include "sync/file_operations.h"
#include "sync/stale_copy_sweep.h"

namespace vantro::synctest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::StartsWith;

std::vector<std::string> TemporaryCopiesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(kTemporaryCopyPrefix)) names.push_back(name);
    }
    return names;
}

// Installs a hook for the life of the object, so a failed assertion never leaves it behind.
class MomentHook {
public:
    explicit MomentHook(CopyMomentHook hook) { SetCopyMomentHook(hook); }
    ~MomentHook() { SetCopyMomentHook(nullptr); }
    MomentHook(const MomentHook&) = delete;
    MomentHook& operator=(const MomentHook&) = delete;
};

// Plays another run that sweeps the destination's folder in the moment a copy takes its name, as a
// slow rename of a large fresh file gives it time to.
struct ConcurrentSweep {
    static inline std::string Folder;
    static inline std::atomic<int> Seen = 0;
    static inline std::atomic<int> Removed = 0;

    static void Sweep(CopyMoment moment, std::string_view /*destination*/) {
        if (moment != CopyMoment::BeforeNaming) return;
        for (const std::string& name : TemporaryCopiesIn(Folder)) {
            ++Seen;
            const Result<PathPlace> place = PathPlace::Open(Folder + name);
            if (place && RemoveTemporaryLeftover(place->Place())) ++Removed;
        }
    }
};

TEST(CopyLock, ASweepWhileTheCopyTakesItsNameLeavesItAlone) {
    for (const bool ownCopy : {false, true}) {
        SCOPED_TRACE(ownCopy ? "own copy" : "system copy");
        const testing::TempFolder folder;
        const std::string source = folder.WriteFile("source.txt", "the finished copy");
        const std::string destination = folder.WriteFile("destination.txt", "previous");
        ConcurrentSweep::Folder = folder / "";
        ConcurrentSweep::Seen = 0;
        ConcurrentSweep::Removed = 0;

        const MomentHook hook(&ConcurrentSweep::Sweep);
        const Status copied =
            ownCopy ? testing::BufferedCopyFile(0, source, destination) : testing::ShellCopyFile(source, destination);

        EXPECT_TRUE(copied.Ok()) << (copied.Ok() ? "" : copied.Error().Message());
        EXPECT_EQ(ConcurrentSweep::Seen.load(), 1);  // the sweep did meet the finished copy
        EXPECT_EQ(ConcurrentSweep::Removed.load(), 0);
        EXPECT_EQ(Contents(destination), "the finished copy");
        EXPECT_THAT(TemporaryCopiesIn(folder.Path()), IsEmpty());
    }
}

// Rewrites the source in place, same size, once its content has been copied and before the copy
// takes its name: what the copy read may be half of each version.
struct InPlaceRewrite {
    static inline std::string Source;

    static void Rewrite(CopyMoment moment, std::string_view /*destination*/) {
        if (moment != CopyMoment::ContentWritten) return;
        const int file = ::open(Source.c_str(), O_WRONLY | O_CLOEXEC);
        if (file < 0) return;
        static_cast<void>(::pwrite(file, "VERSION", 7, 0));
        ::close(file);
    }
};

class ChangingSource : public PlanFixture {};

TEST_F(ChangingSource, ASourceWrittenToDuringItsCopyFailsTheRowAndLeavesTheDestination) {
    struct Case {
        const char* Name;
        bool OwnCopy;
        bool DestinationExists;
    };
    const Case cases[] = {
        {"replacing, system copy", false, true},
        {"replacing, own copy", true, true},
        {"new name, system copy", false, false},
        {"new name, own copy", true, false},
    };
    InPlaceRewrite::Source = source / "a.txt";
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Name);
        WriteFileAt(source, "a.txt", "version one of the file", kNew);
        std::filesystem::remove(destination / "a.txt");
        if (test.DestinationExists) WriteFileAt(destination, "a.txt", "old", kOld);
        const auto before = Snapshot(destination.Path());
        settings.CopyNoWindows = test.OwnCopy;
        sourceRows.Clear();
        destinationRows.Clear();
        log.Clear();
        state.NotCopiedCount.store(0);
        MarkSource("a.txt");

        {
            const MomentHook hook(&InPlaceRewrite::Rewrite);
            Execute();
        }

        EXPECT_EQ(Snapshot(destination.Path()), before);
        EXPECT_THAT(ErrorLines(),
                    ElementsAre(destination / "a.txt" + " - FAILED to create: the source changed while it was copied"));
        EXPECT_EQ(state.NotCopiedCount.load(), 1);
        EXPECT_TRUE(sourceRows.IsMarked(0));
        EXPECT_EQ(destinationRows.Count(), 0u);
        EXPECT_THAT(host.LastStatus(), StartsWith("Synchronisierung failed!! Not copied: 1, not deleted: 0 ("));
    }
    // Left alone, the same file copies.
    WriteFileAt(source, "a.txt", "version one of the file", kNew);
    sourceRows.Clear();
    log.Clear();
    MarkSource("a.txt");
    Execute();
    EXPECT_EQ(Contents(destination / "a.txt"), "version one of the file");
    EXPECT_THAT(ErrorLines(), IsEmpty());
}

}  // namespace
}  // namespace vantro::synctest
