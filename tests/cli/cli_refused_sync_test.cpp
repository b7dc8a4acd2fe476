// A sync that the scan refuses, because the two trees meet through a mount, ends saying it was
// refused and exits as refused.
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "cli_process.h"
#include "cli_tree_safety.h"
#include "support/temp_folder.h"

namespace vantro::testing {
namespace {

// The last line of a text without its line end.
std::string LastLine(std::string text) {
    while (!text.empty() && text.back() == '\n') text.pop_back();
    const std::size_t start = text.rfind('\n');
    return start == std::string::npos ? text : text.substr(start + 1);
}

TEST(CliRefusedSync, TreesThatMeetThroughAMountEndTheSyncAsRefused) {
    IsolatedHome home;
    TempFolder source;
    TempFolder destination;
    source.WriteFile("sub/a.txt", "a");
    destination.WriteFile("extra.txt", "x");
    const std::string inner = destination.MakeFolder("inner");
    if (::mount(source.Path().c_str(), inner.c_str(), nullptr, MS_BIND, nullptr) != 0)
        VANTRO_SKIP_BECAUSE(std::string("a bind mount is not possible here: ") + std::strerror(errno));
    const ProcessResult run = RunCli({"sync", source.Path(), destination.Path()});
    ::umount2(inner.c_str(), MNT_DETACH);

    EXPECT_EQ(run.ExitStatus, 2) << run.Errors;
    const std::string end = LastLine(run.Errors);
    EXPECT_EQ(end.rfind("Refused: ", 0), 0u) << run.Errors;
    EXPECT_EQ(run.Errors.find("Analyze done."), std::string::npos) << run.Errors;
    EXPECT_EQ(ReadWholeFile(destination / "extra.txt"), "x") << "nothing was changed";
}

}  // namespace
}  // namespace vantro::testing
