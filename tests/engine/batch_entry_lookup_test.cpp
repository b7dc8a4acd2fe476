#include "engine/batch_entry_lookup.h"
#include "sync/file_operations.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace vantro {

Result<EntryInfo> LookAtInTree(const std::string& root, const std::string& relative);

namespace {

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

}  // namespace
}  // namespace vantro
