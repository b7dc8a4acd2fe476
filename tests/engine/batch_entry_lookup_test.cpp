#include "engine/batch_entry_lookup.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace vantro {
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

    BatchEntryLookup batch(root.Path(), 4);
    std::vector<std::optional<Result<EntryInfo>>> answers;
    batch.LookAll(paths, answers);

    ASSERT_EQ(answers.size(), paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
        SCOPED_TRACE(relative[i]);
        ASSERT_EQ(answers[i].has_value(), paths[i].has_value());
        if (!paths[i]) continue;
        const Result<EntryInfo> expected = LookAt(root / relative[i]);
        ASSERT_EQ(answers[i]->Ok(), expected.Ok());
        if (!expected.Ok()) {
            EXPECT_EQ(answers[i]->Error().Code, expected.Error().Code);
            continue;
        }
        EXPECT_EQ(answers[i]->Value().Kind, expected->Kind);
        EXPECT_EQ(answers[i]->Value().Size, expected->Size);
    }
}

}  // namespace
}  // namespace vantro
