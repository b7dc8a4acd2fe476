// A rename that must not replace, on a FAT image mounted through FUSE (no RENAME_NOREPLACE, no hard
// links there), with another writer acting in its moment.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "fs/tree_access.h"
#include "support/mounted_image.h"
#include "support/temp_folder.h"

namespace vantro::fs {
namespace {

using vantro::testing::TempFolder;

std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> NamesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// What another writer does in the moment the rename has claimed the new name.
enum class Writer { None, WritesIntoTheName, RenamesItsOwnFileThere, CreatesExclusively };

struct OtherWriter {
    static inline Writer What = Writer::None;
    static inline std::string Folder;
    static inline int Calls = 0;
    static inline int ExclusiveCreateError = 0;

    static void Act(std::string_view /*shownPath*/) {
        ++Calls;
        const std::string target = Folder + "/new.txt";
        switch (What) {
            case Writer::None:
                break;
            case Writer::WritesIntoTheName: {
                std::ofstream(target, std::ios::binary) << "theirs";
                break;
            }
            case Writer::RenamesItsOwnFileThere: {
                std::ofstream(Folder + "/theirs.tmp", std::ios::binary) << "theirs";
                static_cast<void>(::rename((Folder + "/theirs.tmp").c_str(), target.c_str()));
                break;
            }
            case Writer::CreatesExclusively: {
                const int file = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
                ExclusiveCreateError = file < 0 ? errno : 0;
                if (file >= 0) ::close(file);
                break;
            }
        }
    }
};

TEST(NoReplaceRename, OnFatAnotherWritersFileAtTheNewNameIsNeverReplaced) {
    const vantro::testing::MountedImage stick;
    if (stick.Problem()) GTEST_SKIP() << *stick.Problem();
    struct Case {
        const char* Name;
        Writer What;
        int ExpectedError;         // of the rename; 0: it took the name
        const char* ExpectedData;  // at the new name afterwards
    };
    const Case cases[] = {
        {"nobody else", Writer::None, 0, "ours"},
        {"a writer opens the name and writes", Writer::WritesIntoTheName, EEXIST, "theirs"},
        {"a writer renames its own file onto the name", Writer::RenamesItsOwnFileThere, EEXIST, "theirs"},
        {"a writer creates the name exclusively", Writer::CreatesExclusively, 0, "ours"},
    };
    Result<FolderHandle> folder = OpenRoot(stick.Root(), FolderUse::Reach);
    ASSERT_TRUE(folder.Ok());
    OtherWriter::Folder = stick.Root();
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Name);
        for (const std::string& name : NamesIn(stick.Root())) std::filesystem::remove(stick / name);
        std::ofstream(stick / "old.txt", std::ios::binary) << "ours";
        OtherWriter::What = test.What;
        OtherWriter::Calls = 0;
        OtherWriter::ExclusiveCreateError = 0;

        SetNameClaimedHook(&OtherWriter::Act);
        const Status renamed =
            Rename(folder.Value(), "old.txt", folder.Value(), "new.txt", RenameRule::NeverReplace, "new.txt");
        SetNameClaimedHook(nullptr);

        EXPECT_EQ(OtherWriter::Calls, 1);  // the name was claimed, as FAT has no other way
        EXPECT_EQ(renamed.Ok() ? 0 : renamed.Error().Code, test.ExpectedError);
        EXPECT_EQ(Contents(stick / "new.txt"), test.ExpectedData);
        if (test.ExpectedError != 0) {
            EXPECT_EQ(Contents(stick / "old.txt"), "ours");  // ours is still where it was
            EXPECT_EQ(NamesIn(stick.Root()), (std::vector<std::string>{"new.txt", "old.txt"}));
        } else {
            EXPECT_EQ(NamesIn(stick.Root()), std::vector<std::string>{"new.txt"});
        }
        // The claim is the rename's own: an exclusive create of the claimed name is refused.
        if (test.What == Writer::CreatesExclusively) {
            EXPECT_EQ(OtherWriter::ExclusiveCreateError, EEXIST);
        }
    }
    // A name already taken is refused before anything is claimed.
    std::ofstream(stick / "old.txt", std::ios::binary) << "mine";
    const Status refused =
        Rename(folder.Value(), "old.txt", folder.Value(), "new.txt", RenameRule::NeverReplace, "new.txt");
    EXPECT_EQ(refused.Ok() ? 0 : refused.Error().Code, EEXIST);
    EXPECT_EQ(Contents(stick / "new.txt"), "ours");
    EXPECT_EQ(NamesIn(stick.Root()), (std::vector<std::string>{"new.txt", "old.txt"}));
}

}  // namespace
}  // namespace vantro::fs
