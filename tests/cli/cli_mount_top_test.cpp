// A mount that begins inside a tree keeps its own lost+found and trash folders at its top, as a root
// does: the trash holds what runs recycled there, and mirroring it would delete it on the next run.

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "cli_process.h"
#include "cli_tree_safety.h"
#include "support/temp_folder.h"

namespace vantro::testing {
namespace {

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(CliMountTopTest, TheSystemFoldersAtTheTopOfAMountInsideATreeAreNeitherCopiedNorDeleted) {
    const std::string unshare = FindProgram("unshare");
    // The mounts live in the run's own mount namespace: they are gone with the run.
    VANTRO_SKIP_UNLESS_PRIVATE_MOUNTS(unshare);

    IsolatedHome home;
    TempFolder source;
    TempFolder destination;
    TempFolder destinationMount;  // shown as destination/inner
    TempFolder sourceMount;       // shown as source/stick
    source.WriteFile("inner/keep.txt", "keep\n");
    destinationMount.WriteFile(".Trash-0/files/old.txt", "recycled by an earlier run\n");
    destinationMount.WriteFile(".Trash-0/info/old.txt.trashinfo", "[Trash Info]\n");
    destinationMount.WriteFile(".Trash/0/files/shared.txt", "recycled\n");
    destinationMount.WriteFile("lost+found/#1234", "found by fsck\n");
    sourceMount.WriteFile(".Trash-1000/files/theirs.txt", "a user's trash\n");
    sourceMount.WriteFile("photo.jpg", "photo\n");
    const auto before = SnapshotTree(destinationMount.Path());

    ProcessOptions options;
    options.Launcher = {unshare,
                        "-m",
                        "--propagation",
                        "private",
                        "/bin/sh",
                        "-c",
                        "mount --bind \"$1\" \"$2\" && mount --bind \"$3\" \"$4\" || exit 99; shift 4; exec \"$@\"",
                        "sh",
                        destinationMount.Path(),
                        destination.MakeFolder("inner"),
                        sourceMount.Path(),
                        source.MakeFolder("stick")};
    const ProcessResult run = RunCli({"sync", source.Path(), destination.Path(), "--empty-folders"}, options);
    if (run.ExitStatus == 99) VANTRO_SKIP_BECAUSE("mount --bind failed: " + run.Errors);

    EXPECT_EQ(run.ExitStatus, 0) << run.Output << run.Errors;
    EXPECT_FALSE(Contains(run.Output, "Trash")) << run.Output;
    EXPECT_FALSE(Contains(run.Output, "lost+found")) << run.Output;
    auto after = SnapshotTree(destinationMount.Path());
    EXPECT_EQ(ReadWholeFile(destinationMount / "keep.txt"), "keep\n");
    after.erase("keep.txt");
    after.erase(".");  // the copy's own folder changed
    auto expected = before;
    expected.erase(".");
    EXPECT_EQ(after, expected);
    EXPECT_EQ(ReadWholeFile(destination / "stick/photo.jpg"), "photo\n");
    EXPECT_FALSE(std::filesystem::exists(destination / "stick/.Trash-1000"));
}

}  // namespace
}  // namespace vantro::testing
