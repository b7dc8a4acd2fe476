#include "engine/plan/batch_entry_lookup.h"
#include "sync/file_operations.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/sanitized_build.h"
#include "support/temp_folder.h"

namespace vantro::engine {

Result<EntryInfo> LookAtInTree(const std::string& root, const std::string& relative);

namespace {

using vantro::testing::kNoHandlesForTheChecks;
using vantro::testing::kSanitizedBuild;
using vantro::testing::TempFolder;

// Shares on several threads give the answers one lookup gives, each in its own place.
TEST(BatchEntryLookup, AnswersEveryPathAsOneLookupWould) {
    const TempFolder root;
    std::vector<std::string> relative;
    for (int folder = 0; folder < 8; ++folder) {
        for (int file = 0; file < 400; ++file) {
            const std::string path = fmt::format("f{}/file{}.txt", folder, file);
            if (file % 3 != 0) root.WriteFile(path, std::string(static_cast<std::size_t>(file % 50), 'x'));
            relative.push_back(path);
        }
        relative.push_back(fmt::format("f{}", folder));
        relative.push_back(fmt::format("missing{}/file.txt", folder));
    }
    std::filesystem::create_symlink("loop", root / "loop");
    relative.push_back("loop/x");
    std::vector<std::optional<std::string_view>> paths;
    for (std::size_t i = 0; i < relative.size(); ++i) {
        if (i % 5 == 4)
            paths.emplace_back(std::nullopt);
        else
            paths.emplace_back(relative[i]);
    }

    const TempFolder other;
    BatchEntryLookup batch(other.Path(), root.Path(), 4);
    std::vector<std::optional<Result<EntryInfo>>> answers;
    batch.LookAll(BatchRoot::Second, paths, answers);

    ASSERT_EQ(answers.size(), paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
        SCOPED_TRACE(relative[i]);
        ASSERT_EQ(answers[i].has_value(), paths[i].has_value());
        if (!paths[i]) continue;
        const Result<EntryInfo> expected = LookAtInTree(root.Path(), relative[i]);
        ASSERT_EQ(answers[i]->Ok(), expected.Ok());
        if (!expected.Ok()) {
            EXPECT_EQ(answers[i]->Error().Code, expected.Error().Code);
            continue;
        }
        EXPECT_EQ(answers[i]->Value().Kind, expected->Kind);
        EXPECT_EQ(answers[i]->Value().Size, expected->Size);
    }
}

// The follow-up asks the other root for exactly the paths it picks, on the answers of the first root;
// the next batch, on the same threads, sees what changed on disk in between.
TEST(BatchEntryLookup, FollowsUpUnderTheOtherRootAndLooksAfreshEachBatch) {
    const TempFolder first;
    const TempFolder second;
    std::vector<std::string> relative;
    for (int file = 0; file < 2000; ++file) {
        relative.push_back(fmt::format("d{}/f{}", file / 100, file));
        if (file % 2 == 0) first.WriteFile(relative.back(), "1");
        if (file % 3 == 0) second.WriteFile(relative.back(), "22");
    }
    const BatchEntryLookup::Paths paths(relative.begin(), relative.end());
    BatchEntryLookup batch(first.Path(), second.Path(), 3);
    BatchEntryLookup::Answers answers;
    BatchEntryLookup::Answers followed;
    const auto presentFile = [](std::size_t, const Result<EntryInfo>& answer) {
        return answer.Ok() && answer->Kind == EntryKind::File;
    };
    BatchEntryLookup::Pending pending = batch.Start(BatchRoot::First, paths, answers, presentFile, &followed);
    for (std::size_t i = 0; i < paths.size(); ++i) {
        pending.WaitFor(i);
        ASSERT_TRUE(answers[i] && answers[i]->Ok());
        EXPECT_EQ(answers[i]->Value().Kind, i % 2 == 0 ? EntryKind::File : EntryKind::Missing) << relative[i];
        ASSERT_EQ(followed[i].has_value(), i % 2 == 0) << relative[i];
        if (followed[i]) {
            EXPECT_EQ(followed[i]->Value().Kind, i % 3 == 0 ? EntryKind::File : EntryKind::Missing);
        }
    }

    std::filesystem::remove_all(first / "d0");
    first.WriteFile("d0/f1", "new");
    batch.LookAll(BatchRoot::First, paths, answers);
    EXPECT_EQ(answers[0]->Value().Kind, EntryKind::Missing);
    EXPECT_EQ(answers[1]->Value().Kind, EntryKind::File);
}

// Once abandoned, chunks not yet begun give no answers; the ones already in stay.
TEST(BatchEntryLookup, AnAbandonedBatchLeavesTheRestUnanswered) {
    const TempFolder root;
    const BatchEntryLookup::Paths paths(5000, std::string_view("x"));
    BatchEntryLookup batch(root.Path(), root.Path(), 1);
    BatchEntryLookup::Answers answers;
    std::atomic<int> chunksBegun{0};
    BatchEntryLookup::Pending pending =
        batch.Start(BatchRoot::First, paths, answers, {}, nullptr, [&chunksBegun] { return chunksBegun++ > 0; });
    pending.WaitAll();
    EXPECT_TRUE(answers.front().has_value());
    EXPECT_FALSE(answers.back().has_value());
}

// Every file handle the process may have is taken (below a lowered limit) until Give() or the end.
class HandlesUsedUp {
public:
    HandlesUsedUp() {
        ::getrlimit(RLIMIT_NOFILE, &saved_);
        struct rlimit lowered = saved_;
        lowered.rlim_cur = std::min<rlim_t>(saved_.rlim_cur, 256);
        ::setrlimit(RLIMIT_NOFILE, &lowered);
        Take();
    }
    ~HandlesUsedUp() {
        Give(taken_.size());
        ::setrlimit(RLIMIT_NOFILE, &saved_);
    }
    HandlesUsedUp(const HandlesUsedUp&) = delete;
    HandlesUsedUp& operator=(const HandlesUsedUp&) = delete;

    // Takes every handle there is left.
    void Take() {
        for (;;) {
            const int taken = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
            if (taken < 0) break;
            taken_.push_back(taken);
        }
    }
    void Give(std::size_t count) {
        for (; count > 0 && !taken_.empty(); --count) {
            ::close(taken_.back());
            taken_.pop_back();
        }
    }

private:
    struct rlimit saved_ {};
    std::vector<int> taken_;
};

std::string Deep(std::string_view first, int depth) {
    std::string path(first);
    for (int level = 1; level < depth; ++level) path += fmt::format("/l{}", level);
    return path;
}

// Out of handles, a look lets go of the folders the lookup threads hold and is taken again, instead
// of failing its row; and where even that finds none, the answer says so and is never an absence.
TEST(BatchEntryLookup, RunningOutOfHandlesLetsTheHeldFoldersGoAndLooksAgain) {
    if (kSanitizedBuild) GTEST_SKIP() << kNoHandlesForTheChecks;
    const TempFolder first;
    const TempFolder second;
    const std::string held = Deep("held", 12) + "/file.txt";
    first.WriteFile(held, "h");
    // Deep folders whose names are looked up in chunks enough for every thread; the names need not be there.
    for (int folder = 0; folder < 4; ++folder) first.WriteFile(Deep(fmt::format("t{}", folder), 8) + "/f0", "");
    const std::string wanted = Deep("wanted", 6) + "/file.txt";
    second.WriteFile(wanted, "w");

    // One thread: its chain below the first root holds the handles the second root's look needs.
    {
        BatchEntryLookup lookup(first.Path(), second.Path(), 1);
        const BatchEntryLookup::Paths heldPath{held};
        BatchEntryLookup::Answers answers;
        lookup.LookAll(BatchRoot::First, heldPath, answers);
        ASSERT_TRUE(answers[0]->Ok() && answers[0]->Value().Kind == EntryKind::File);
        HandlesUsedUp used;
        const BatchEntryLookup::Paths wantedPath{wanted};
        lookup.LookAll(BatchRoot::Second, wantedPath, answers);
        ASSERT_TRUE(answers[0]->Ok()) << answers[0]->Error().Message();
        EXPECT_EQ(answers[0]->Value().Kind, EntryKind::File);
    }

    // The lookup threads idle, holding their chains, while a look of the caller's own runs short.
    {
        BatchEntryLookup lookup(first.Path(), second.Path(), 4);
        std::vector<std::string> texts;
        for (int folder = 0; folder < 4; ++folder)
            for (int file = 0; file < 600; ++file)
                texts.push_back(fmt::format("{}/f{}", Deep(fmt::format("t{}", folder), 8), file));
        const BatchEntryLookup::Paths spread(texts.begin(), texts.end());
        BatchEntryLookup::Answers answers;
        lookup.LookAll(BatchRoot::First, spread, answers);
        RootEntryLookup own(second.Path());
        ASSERT_TRUE(own.Root());
        HandlesUsedUp used;
        const Result<EntryInfo> answer = lookup.LookRecovering(own, wanted);
        ASSERT_TRUE(answer.Ok()) << answer.Error().Message();
        EXPECT_EQ(answer->Kind, EntryKind::File);
    }

    // Nothing held to let go: the look cannot tell, and says so; once handles are back it answers.
    {
        BatchEntryLookup lookup(first.Path(), second.Path(), 2);
        const BatchEntryLookup::Paths wantedPath{wanted};
        BatchEntryLookup::Answers answers;
        HandlesUsedUp used;
        lookup.LookAll(BatchRoot::Second, wantedPath, answers);
        ASSERT_FALSE(answers[0]->Ok());
        EXPECT_EQ(answers[0]->Error().Code, EMFILE);
        used.Give(16);
        lookup.LookAll(BatchRoot::Second, wantedPath, answers);
        ASSERT_TRUE(answers[0]->Ok()) << answers[0]->Error().Message();
        EXPECT_EQ(answers[0]->Value().Kind, EntryKind::File);
    }
}

}  // namespace
}  // namespace vantro::engine
