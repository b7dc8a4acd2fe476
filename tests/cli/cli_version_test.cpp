// vantro-cli --version prints the version the Debian package carries, so a packaged install and the
// program agree on what is installed.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "cli_process.h"
#include "support/temp_folder.h"

namespace vantro::testing {
namespace {

// The upstream part of debian/changelog's newest version: "vantro (2.0.0-1) unstable; ..." gives 2.0.0.
std::string ChangelogVersion() {
    std::ifstream changelog(std::string(VANTRO_SOURCE_DIR) + "/debian/changelog");
    std::string line;
    std::getline(changelog, line);
    const std::size_t open = line.find('(');
    const std::size_t dash = line.rfind('-', line.find(')'));
    if (open == std::string::npos || dash == std::string::npos || dash < open) return {};
    return line.substr(open + 1, dash - open - 1);
}

TEST(CliVersion, PrintsThePackageVersion) {
    IsolatedHome home;
    const std::string version = ChangelogVersion();
    ASSERT_FALSE(version.empty());
    const ProcessResult result = RunCli({"--version"});
    EXPECT_EQ(result.ExitStatus, 0);
    EXPECT_EQ(result.Output, "vantro-cli " + version + "\n");
    EXPECT_EQ(result.Errors, "");
}

}  // namespace
}  // namespace vantro::testing
