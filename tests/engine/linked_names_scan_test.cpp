// The scan keeps the identity of files with more than one name, and of no other entry.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

#include "engine/scan/folder_scan.h"
#include "support/run_world.h"

namespace vantro::engine {
namespace {

using ::testing::Pair;
using ::testing::UnorderedElementsAre;

// Turns the list into a map so that the expectations don't depend on the order in which the scan
// found the names.
std::map<std::string, ino_t> ByPath(const LinkedNames& names) {
    std::map<std::string, ino_t> paths;
    for (const LinkedName& name : names) paths.emplace(name.RelativePath, name.Identity.Inode);
    return paths;
}

// lstat reads the name itself and would not follow a symbolic link. A failed call is reported and
// yields inode 0, since info starts zeroed.
ino_t InodeOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0);
    return info.st_ino;
}

// link() does not create missing folders, so the parent of the new name is made first. The
// existing file must already be there; a failure ends only this helper, not the calling test.
void Link(const testing::TempFolder& root, const std::string& existing, const std::string& name) {
    std::filesystem::create_directories(std::filesystem::path(root / name).parent_path());
    ASSERT_EQ(::link((root / existing).c_str(), (root / name).c_str()), 0);
}

class LinkedNamesScan : public testing::RunWorldTest {
protected:
    LinkedNamesScan() { state.StopFlag = false; }
    ScanReport Scan() {
        JobContext job = Job();
        return ScanFolders(job, {source.Path(), destination.Path()});
    }
};

// a/first has three names on disk, but the excluded b/left-out.bak leaves two to expect. A
// symbolic link adds no name to single, whose link count stays 1. The pattern must be set before
// Scan() runs.
TEST_F(LinkedNamesScan, OnlyFilesWithSeveralNamesAreKeptOnBothSidesAndNamesLeftOutAreNot) {
    source.WriteFile("a/first", "shared");
    Link(source, "a/first", "b/second");
    Link(source, "a/first", "b/left-out.bak");
    source.WriteFile("single", "alone");
    ASSERT_EQ(::symlink("single", (source / "symbolic").c_str()), 0);
    destination.WriteFile("d/one", "dest");
    Link(destination, "d/one", "d/two");
    destination.WriteFile("plain", "p");
    settings.ExcludePatterns = {"*.bak"};

    const ScanReport report = Scan();

    const ino_t shared = InodeOf(source / "a/first");
    EXPECT_THAT(ByPath(report.SourceLinked), UnorderedElementsAre(Pair("a/first", shared), Pair("b/second", shared)));
    EXPECT_THAT(ByPath(report.DestinationLinked), UnorderedElementsAre(Pair("d/one", InodeOf(destination / "d/one")),
                                                                       Pair("d/two", InodeOf(destination / "d/one"))));
    // What a scan hands on reaches the plan.
    plan.TakeFromScan(report);
    EXPECT_EQ(plan.HardLinks.SourceLinked.size(), 2u);
    EXPECT_EQ(plan.HardLinks.DestinationLinked.size(), 2u);
}

}  // namespace
}  // namespace vantro::engine
