// vantro-cli over one entry of every kind on each side: the plan lists every entry that goes and
// comes, and after one sync the destination is a mirror that a second analyze leaves alone.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "cli_process.h"
#include "support/temp_folder.h"

namespace vantro::testing {
namespace {

namespace fs = std::filesystem;

constexpr std::time_t kTime = 1500000000;

// What stands at an entry's name on one side.
enum class Kind {
    Missing,
    File,            // "abc"
    LongerFile,      // "abcdef"
    NewerFile,       // "abc", a day later
    Folder,          // holding in.txt
    OtherFolder,     // holding other.txt
    EmptyFolder,     //
    NestedEmpty,     // holding only the empty folder e
    Link,            // to "north"
    RetargetedLink,  // to "south": as long, as old
};

void SetTime(const std::string& path, std::time_t seconds) {
    const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

void WriteAt(const std::string& path, const std::string& text, std::time_t seconds) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
    SetTime(path, seconds);
}

void Make(const std::string& path, Kind kind) {
    switch (kind) {
        case Kind::Missing:
            break;
        case Kind::File:
            WriteAt(path, "abc", kTime);
            break;
        case Kind::LongerFile:
            WriteAt(path, "abcdef", kTime);
            break;
        case Kind::NewerFile:
            WriteAt(path, "abc", kTime + 86400);
            break;
        case Kind::Folder:
            WriteAt(path + "/in.txt", "in", kTime);
            break;
        case Kind::OtherFolder:
            WriteAt(path + "/other.txt", "other", kTime);
            break;
        case Kind::EmptyFolder:
            fs::create_directories(path);
            break;
        case Kind::NestedEmpty:
            fs::create_directories(path + "/e");
            break;
        case Kind::Link:
        case Kind::RetargetedLink:
            fs::create_directories(fs::path(path).parent_path());
            ASSERT_EQ(::symlink(kind == Kind::Link ? "north" : "south", path.c_str()), 0) << path;
            SetTime(path, kTime);
            break;
    }
}

// Every entry below root with its kind and what a mirror must carry of it; folders only with
// withFolders (without empty folders compared, a folder is only the way to what it holds).
std::map<std::string, std::string> Entries(const std::string& root, bool withFolders) {
    std::map<std::string, std::string> entries;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const std::string path = it->path().string();
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0) continue;
        std::string text;
        if (S_ISLNK(info.st_mode)) {
            text = "link " + fs::read_symlink(it->path()).string();
        } else if (S_ISDIR(info.st_mode)) {
            if (!withFolders) continue;
            text = "folder";
        } else {
            text = "file " + ReadWholeFile(path) + " " + std::to_string(info.st_mtim.tv_sec);
        }
        entries[path.substr(root.size())] = text;
    }
    return entries;
}

// The plan's operation lines ("+ path" and "- path", without their sizes) for the entries below folder.
std::set<std::string> PlanLinesBelow(const std::string& output, const std::string& folder) {
    std::set<std::string> lines;
    std::istringstream text(output);
    for (std::string line; std::getline(text, line);) {
        if (line.size() < 2 || (line[0] != '+' && line[0] != '-') || line[1] != ' ') continue;
        line = line.substr(0, line.find('\t'));
        if (line.compare(2, folder.size(), folder) == 0) lines.insert(line);
    }
    return lines;
}

bool HasOperations(const std::string& output) {
    return !PlanLinesBelow(output, "").empty();
}

struct Case {
    const char* Name;
    Kind Source;
    Kind Destination;
    // The plan's lines for the case's entry x, its folder left out; checked where given.
    std::vector<std::string> Plan = {};
};

// The options a run takes, and what the trees must be after one sync.
struct Options {
    const char* Name;
    std::vector<std::string> Arguments;
    bool EmptyFolders = false;
};

class CliConvergence : public ::testing::Test {
protected:
    // Each case in a folder of its own, present on both sides, with x as the entry compared. A file
    // beside them keeps the source from looking empty.
    void Build(const std::vector<Case>& cases) {
        fs::remove_all(source_.Path());
        fs::remove_all(destination_.Path());
        WriteAt(source_ / "keep.txt", "keep", kTime);
        WriteAt(destination_ / "keep.txt", "keep", kTime);
        for (const Case& c : cases) {
            fs::create_directories(source_ / c.Name);
            fs::create_directories(destination_ / c.Name);
            Make(source_ / (std::string(c.Name) + "/x"), c.Source);
            Make(destination_ / (std::string(c.Name) + "/x"), c.Destination);
        }
    }

    std::vector<std::string> Arguments(const char* command, const Options& options) {
        std::vector<std::string> arguments = {command, source_.Path(), destination_.Path()};
        arguments.insert(arguments.end(), options.Arguments.begin(), options.Arguments.end());
        return arguments;
    }

    // One sync of all cases in both phase orders: the plan's lines where a case names them, a sync
    // done, a mirror, and a second analyze that plans nothing.
    void ExpectConvergence(const std::vector<Case>& cases, Options options) {
        for (const char* order : {"--add", "--delete-first"}) {
            SCOPED_TRACE(std::string(options.Name) + " " + order);
            options.Arguments.push_back(order);
            Build(cases);

            const ProcessResult plan = RunCli(Arguments("analyze", options));
            ASSERT_EQ(plan.ExitStatus, 0) << plan.Errors;
            for (const Case& c : cases) {
                if (c.Plan.empty()) continue;
                std::set<std::string> expected;
                for (const std::string& line : c.Plan)
                    expected.insert(line.substr(0, 2) + c.Name + "/" + line.substr(2));
                EXPECT_EQ(PlanLinesBelow(plan.Output, std::string(c.Name) + "/"), expected) << c.Name;
            }

            const ProcessResult run = RunCli(Arguments("sync", options));
            EXPECT_EQ(run.ExitStatus, 0) << run.Output << run.Errors;
            EXPECT_NE(run.Errors.find("Synchronization done. ("), std::string::npos) << run.Errors;
            EXPECT_EQ(Entries(destination_.Path(), options.EmptyFolders),
                      Entries(source_.Path(), options.EmptyFolders));

            const ProcessResult again = RunCli(Arguments("analyze", options));
            EXPECT_EQ(again.ExitStatus, 0) << again.Errors;
            EXPECT_FALSE(HasOperations(again.Output)) << again.Output;
            options.Arguments.pop_back();
        }
    }

    IsolatedHome home_;
    TempFolder source_;
    TempFolder destination_;
};

// Every case where an empty folder stands on either side, with empty folders compared: each entry
// that goes or comes has its line, and a folder the source has stays when what was in it goes.
TEST_F(CliConvergence, EveryEmptyFolderCaseIsPlannedWholeAndConverges) {
    const std::vector<Case> cases = {
        {"new-empty", Kind::EmptyFolder, Kind::Missing, {"+ x/"}},
        {"empty-over-file", Kind::EmptyFolder, Kind::File, {"+ x/", "- x"}},
        {"empty-over-link", Kind::EmptyFolder, Kind::Link, {"+ x/", "- x"}},
        {"empty-over-folder", Kind::EmptyFolder, Kind::Folder, {"- x/in.txt"}},
        {"empty-over-nested", Kind::EmptyFolder, Kind::NestedEmpty, {"- x/e/"}},
        {"empty-alike", Kind::EmptyFolder, Kind::EmptyFolder},
        {"gone-empty", Kind::Missing, Kind::EmptyFolder, {"- x/"}},
        {"file-over-empty", Kind::File, Kind::EmptyFolder, {"+ x", "- x/"}},
        {"link-over-empty", Kind::Link, Kind::EmptyFolder, {"+ x", "- x/"}},
        {"folder-over-empty", Kind::Folder, Kind::EmptyFolder, {"+ x/in.txt"}},
        {"nested-over-file", Kind::NestedEmpty, Kind::File, {"+ x/e/", "- x"}},
        {"nested-over-folder", Kind::NestedEmpty, Kind::Folder, {"+ x/e/", "- x/in.txt"}},
    };
    ExpectConvergence(cases, {"empty folders", {"--empty-folders"}, true});
}

const char* NameOf(Kind kind) {
    static constexpr const char* kNames[] = {"missing",      "file",  "longer-file",  "newer-file", "folder",
                                             "other-folder", "empty", "nested-empty", "link",       "retargeted-link"};
    return kNames[static_cast<std::size_t>(kind)];
}

// Every pair of kinds on the two sides, and the same kind differing in size, date, target or what a
// folder holds: with and without empty folders compared, in both phase orders.
TEST_F(CliConvergence, EveryPairOfKindsConvergesInOneSync) {
    static std::vector<std::string> names;
    std::vector<Case> cases;
    const Kind kinds[] = {Kind::Missing, Kind::File, Kind::Folder, Kind::EmptyFolder, Kind::NestedEmpty, Kind::Link};
    const std::pair<Kind, Kind> differing[] = {{Kind::File, Kind::LongerFile},
                                               {Kind::File, Kind::NewerFile},
                                               {Kind::NewerFile, Kind::File},
                                               {Kind::Link, Kind::RetargetedLink},
                                               {Kind::Folder, Kind::OtherFolder}};
    std::vector<std::pair<Kind, Kind>> pairs(std::begin(differing), std::end(differing));
    for (const Kind source : kinds)
        for (const Kind destination : kinds)
            if (source != Kind::Missing || destination != Kind::Missing) pairs.emplace_back(source, destination);
    names.reserve(pairs.size());
    for (const auto& [source, destination] : pairs) {
        names.push_back(std::string(NameOf(source)) + "-over-" + NameOf(destination));
        cases.push_back({names.back().c_str(), source, destination});
    }
    ExpectConvergence(cases, {"files only", {}});
    ExpectConvergence(cases, {"empty folders", {"--empty-folders"}, true});
}

}  // namespace
}  // namespace vantro::testing
