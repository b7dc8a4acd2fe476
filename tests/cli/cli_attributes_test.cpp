// vantro-cli on a real file system: an entry whose permission bits changed after a sync is listed as
// an attribute update, in the listing and in --json, and nothing else is.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli_process.h"
#include "support/temp_folder.h"

namespace vantro::testing {
namespace {

namespace fs = std::filesystem;

// Runs the tool through RunCli on a pair of temporary folders and checks what it prints. Lines
// cuts that output into lines, which the tests match by their first two characters or parse as one
// JSON object each. The first test syncs, checks that analyze reports no attribute updates, then
// changes one mode in the source and analyzes again. The second sets the modes of the two roots
// directly and needs no sync. Both call MatchRoots before analyzing, so that the roots agree in
// modification time.
std::vector<std::string> Lines(const std::string& output) {
    std::vector<std::string> lines;
    // A closing newline adds no empty line, and text after the last newline still counts: "a\nb\n"
    // and "a\nb" both give a and b. Empty output gives no lines.
    for (std::size_t start = 0; start < output.size();) {
        const std::size_t end = output.find('\n', start);
        lines.push_back(output.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

class CliAttributes : public ::testing::Test {
protected:
    IsolatedHome home_;
    TempFolder source_;
    TempFolder destination_;

    // The destination root's time as the source's: the sync's own copies moved it.
    void MatchRoots() const { fs::last_write_time(destination_.Path(), fs::last_write_time(source_.Path())); }
};

TEST_F(CliAttributes, AModeChangedAfterASyncIsListedAsAnAttributeUpdate) {
    source_.WriteFile("a", "alpha");
    source_.WriteFile("b", "bravo");
    const ProcessResult sync = RunCli({"sync", source_.Path(), destination_.Path(), "--quiet"});
    ASSERT_EQ(sync.ExitStatus, 0) << sync.Errors;
    MatchRoots();

    const ProcessResult synced = RunCli({"analyze", source_.Path(), destination_.Path()});
    EXPECT_EQ(synced.ExitStatus, 0) << synced.Errors;
    for (const std::string& line : Lines(synced.Output)) EXPECT_FALSE(line.starts_with("~ ")) << synced.Output;
    EXPECT_EQ(synced.Output.find("have to be updated in attributes"), std::string::npos) << synced.Output;

    // chmod leaves content, size and modification time as they were, so the mode is all that
    // changes here.
    ASSERT_EQ(::chmod((source_ / "a").c_str(), 0600), 0);
    const ProcessResult changed = RunCli({"analyze", source_.Path(), destination_.Path()});
    EXPECT_EQ(changed.ExitStatus, 0) << changed.Errors;
    const std::vector<std::string> lines = Lines(changed.Output);
    std::vector<std::string> plan;
    // Additions and deletions are collected too, so an unexpected one fails the comparison below.
    for (const std::string& line : lines)
        if (line.starts_with("+ ") || line.starts_with("- ") || line.starts_with("~ ")) plan.push_back(line);
    EXPECT_EQ(plan, std::vector<std::string>{"~ a"}) << changed.Output;
    // Stops the test here, because back() on an empty vector is undefined.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "1 entries have to be updated in attributes") << changed.Output;

    const ProcessResult json = RunCli({"analyze", source_.Path(), destination_.Path(), "--json"});
    EXPECT_EQ(json.ExitStatus, 0) << json.Errors;
    const std::vector<std::string> objects = Lines(json.Output);
    ASSERT_EQ(objects.size(), 2u) << json.Output;
    // Comparing parsed values ignores key order and spacing, but an extra or missing key still
    // fails.
    EXPECT_EQ(nlohmann::json::parse(objects[0]),
              nlohmann::json::parse(R"({"op":"attributes","path":"a","kind":"file","differs":["mode"]})"));
    EXPECT_TRUE(nlohmann::json::parse(objects[1]).contains("summary"));
}

// The destination root is named "." in both reports.
TEST_F(CliAttributes, TheRootIsNamedByADot) {
    // Both modes are set explicitly, so the difference, 0750 against 0755, does not depend on the
    // umask.
    ASSERT_EQ(::chmod(source_.Path().c_str(), 0750), 0);
    ASSERT_EQ(::chmod(destination_.Path().c_str(), 0755), 0);
    MatchRoots();
    const ProcessResult listed = RunCli({"analyze", source_.Path(), destination_.Path()});
    const std::vector<std::string> lines = Lines(listed.Output);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "~ ."), lines.end()) << listed.Output;
    const ProcessResult json = RunCli({"analyze", source_.Path(), destination_.Path(), "--json"});
    const std::vector<std::string> objects = Lines(json.Output);
    ASSERT_FALSE(objects.empty()) << json.Output;
    EXPECT_EQ(nlohmann::json::parse(objects[0])["path"], ".") << json.Output;
}

}  // namespace
}  // namespace vantro::testing
