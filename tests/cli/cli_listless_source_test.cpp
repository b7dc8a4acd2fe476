// Below a source folder that cannot be listed nothing is in the catalogue, but a look by name there
// is definite: what it finds absent is deleted, what it finds stays, and below a folder that cannot
// even be entered nothing goes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "cli_process.h"
#include "cli_tree_safety.h"
#include "support/temp_folder.h"

namespace vantro::testing {
namespace {

namespace fs = std::filesystem;

TEST(CliListlessSource, ALookByNameBelowAFolderThatCannotBeListedIsDefinite) {
    IsolatedHome home;
    TempFolder source;
    TempFolder destination;
    source.WriteFile("top.txt", "top");
    source.WriteFile("listless/kept.txt", "same");
    source.WriteFile("closed/a.txt", "a");
    destination.WriteFile("listless/kept.txt", "same");
    destination.WriteFile("listless/gone.txt", "g");
    destination.WriteFile("closed/a.txt", "a");
    destination.WriteFile("closed/b.txt", "b");
    ProcessOptions options;
    if (::geteuid() == 0) {
        const std::string setpriv = FindProgram("setpriv");
        if (setpriv.empty()) VANTRO_SKIP_BECAUSE("setpriv is not installed, so the run cannot drop root");
        options.Launcher = {setpriv, "--reuid=65534", "--regid=65534", "--clear-groups"};
        ChownTree(destination.Path(), 65534, 65534);
        ChownTree(home.Folder().Path(), 65534, 65534);
    }
    ASSERT_EQ(::chmod(source.Path().c_str(), 0755), 0);
    // Searched but not listed, and not even searched.
    ASSERT_EQ(::chmod((source / "listless").c_str(), 0111), 0);
    ASSERT_EQ(::chmod((source / "closed").c_str(), 0), 0);
    const ProcessResult run = RunCli({"sync", source.Path(), destination.Path(), "--no-log"}, options);
    ASSERT_EQ(::chmod((source / "listless").c_str(), 0755), 0);
    ASSERT_EQ(::chmod((source / "closed").c_str(), 0755), 0);

    EXPECT_EQ(run.ExitStatus, 1) << run.Errors;
    EXPECT_TRUE(fs::exists(destination / "listless/kept.txt")) << run.Errors;
    EXPECT_FALSE(fs::exists(destination / "listless/gone.txt")) << run.Errors;
    EXPECT_TRUE(fs::exists(destination / "closed/a.txt")) << run.Errors;
    EXPECT_TRUE(fs::exists(destination / "closed/b.txt")) << run.Errors;
}

}  // namespace
}  // namespace vantro::testing
