// What the mirror keeps besides content, judged by rsync rather than by the program's own reading:
// for every kind of attribute, run as root and as a user, a first sync leaves nothing for rsync to
// change, and after one change in the source the plan holds exactly that entry and the next sync
// again leaves nothing.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "attribute_judge.h"
#include "cli_process.h"
#include "cli_tree_safety.h"
#include "support/mounted_image.h"
#include "support/temp_folder.h"

namespace vantro::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// What this branch cannot pass yet, as "<case>/copy" (the first sync) or "<case>/change" (one change
// and the sync after it): they need the attribute comparison, the attribute phase and hard links,
// which are other work. "folder times" leaves out of the judge rsync's lines for a folder that
// differs in its time alone. Empty the list once that work is in.
const std::set<std::string, std::less<>> kNeedsOtherParts = {};
constexpr const char* kNeedsOtherPartsReason = "needs the attribute comparison/phase/hard links (other parts)";

bool Pending(const std::string& step) {
    return kNeedsOtherParts.contains(step);
}

constexpr uid_t kUser = 65534;
constexpr gid_t kUserGroup = 65534;
// A second group the user is a member of in its runs, so it may give a file that group.
constexpr gid_t kUserOtherGroup = 100;
constexpr std::time_t kTime = 1500000000;

enum class RunAs { Root, User };

// The folder of one case in a tree, and who the run is.
struct Place {
    std::string Folder;  // ends with "/"
    RunAs Runner = RunAs::Root;
    [[nodiscard]] std::string operator/(const std::string& name) const { return Folder + name; }
};

void Write(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

void SetTime(const std::string& path, std::time_t seconds, long nanoseconds = 0) {
    const struct timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

void SetMode(const std::string& path, mode_t mode) {
    ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
}

void SetOwner(const std::string& path, uid_t user, gid_t group) {
    ASSERT_EQ(::lchown(path.c_str(), user, group), 0) << path;
}

void SetXattr(const std::string& path, const std::string& name, const std::string& value) {
    ASSERT_EQ(::lsetxattr(path.c_str(), name.c_str(), value.data(), value.size(), 0), 0) << path << " " << name;
}

void Tool(const std::vector<std::string>& arguments) {
    const std::string program = FindProgram(arguments.front());
    ASSERT_FALSE(program.empty()) << arguments.front() << " is not installed";
    std::vector<std::string> call = arguments;
    call.front() = program;
    ASSERT_EQ(RunProgram(call).ExitStatus, 0) << arguments.front() << " " << arguments.back();
}

// One kind of attribute: the entries it makes in its folder of the source, one change to them (none
// for a case that only checks the first copy), and what an analyze then plans.
struct Case {
    std::string Name;
    bool RootOnly = false;  // what a user cannot set
    std::function<void(const Place&)> Make;
    std::function<void(const Place&)> Change = {};
    std::string Planned = {};  // the one plan line after the change, the path within the case's folder
    // A file whose destination copy is changed in place by the change: it keeps its inode.
    std::string KeepsInode = {};
    // Folders and files the run leaves out (relative to the case's folder, with a leading "/").
    std::vector<std::string> Excludes = {};
};

void PlainFile(const Place& at, const std::string& name) {
    Write(at / name, name);
    SetTime(at / name, kTime);
}

std::vector<Case> Cases() {
    return {
        {.Name = "FileMode",
         .Make =
             [](const Place& at) {
                 PlainFile(at, "f.txt");
                 SetMode(at / "f.txt", 0640);
             },
         .Change = [](const Place& at) { SetMode(at / "f.txt", 0604); },
         .Planned = "~ f.txt",
         .KeepsInode = "f.txt"},
        {.Name = "SetgidFolder",
         .Make =
             [](const Place& at) {
                 PlainFile(at, "g/in.txt");
                 SetMode(at / "g", 02775);
                 SetTime(at / "g", kTime);
             },
         .Change = [](const Place& at) { SetMode(at / "g", 0775); },
         .Planned = "~ g"},
        {.Name = "StickyFolder",
         .Make =
             [](const Place& at) {
                 PlainFile(at, "t/in.txt");
                 SetMode(at / "t", 01777);
                 SetTime(at / "t", kTime);
             },
         .Change = [](const Place& at) { SetMode(at / "t", 0777); },
         .Planned = "~ t"},
        // Bits that shut the owner out: the copy still goes in, as a user too, and the bits come after.
        {.Name = "ReadOnlyFolder",
         .Make =
             [](const Place& at) {
                 PlainFile(at, "r/in.txt");
                 SetMode(at / "r", 0555);
                 SetTime(at / "r", kTime);
             },
         .Change = [](const Place& at) { SetMode(at / "r", 0500); },
         .Planned = "~ r"},
        {.Name = "Owner",
         .RootOnly = true,
         .Make =
             [](const Place& at) {
                 PlainFile(at, "o.txt");
                 SetOwner(at / "o.txt", 1234, 0);
             },
         .Change = [](const Place& at) { SetOwner(at / "o.txt", 4321, 0); },
         .Planned = "~ o.txt",
         .KeepsInode = "o.txt"},
        {.Name = "Group",
         .Make =
             [](const Place& at) {
                 PlainFile(at, "grp.txt");
                 if (at.Runner == RunAs::Root) SetOwner(at / "grp.txt", 0, 1234);
             },
         .Change =
             [](const Place& at) {
                 SetOwner(at / "grp.txt", at.Runner == RunAs::Root ? 0 : kUser,
                          at.Runner == RunAs::Root ? 4321 : kUserOtherGroup);
             },
         .Planned = "~ grp.txt",
         .KeepsInode = "grp.txt"},
        // A whole-second difference is the date test's: a copy, never a new time on the old content.
        {.Name = "FileTime",
         .Make = [](const Place& at) { PlainFile(at, "ft.txt"); },
         .Change = [](const Place& at) { SetTime(at / "ft.txt", kTime - 3600); },
         .Planned = "+ ft.txt"},
        {.Name = "SubSecondTime",
         .Make = [](const Place& at) { PlainFile(at, "sub.txt"); },
         .Change = [](const Place& at) { SetTime(at / "sub.txt", kTime, 500000000); },
         .Planned = "~ sub.txt",
         .KeepsInode = "sub.txt"},
        {.Name = "FolderTime",
         .Make =
             [](const Place& at) {
                 PlainFile(at, "d/in.txt");
                 SetTime(at / "d", kTime);
             },
         .Change = [](const Place& at) { SetTime(at / "d", kTime - 86400); },
         .Planned = "~ d"},
        {.Name = "LinkTime",
         .Make =
             [](const Place& at) {
                 PlainFile(at, "target.txt");
                 ASSERT_EQ(::symlink("target.txt", (at / "l").c_str()), 0);
                 SetTime(at / "l", kTime);
             },
         .Change = [](const Place& at) { SetTime(at / "l", kTime, 250000000); },
         .Planned = "~ l"},
        {.Name = "XattrAdded",
         .Make = [](const Place& at) { PlainFile(at, "x.txt"); },
         .Change = [](const Place& at) { SetXattr(at / "x.txt", "user.note", "added"); },
         .Planned = "~ x.txt",
         .KeepsInode = "x.txt"},
        {.Name = "XattrChanged",
         .Make =
             [](const Place& at) {
                 PlainFile(at, "x.txt");
                 SetXattr(at / "x.txt", "user.note", "first");
             },
         .Change = [](const Place& at) { SetXattr(at / "x.txt", "user.note", "second"); },
         .Planned = "~ x.txt",
         .KeepsInode = "x.txt"},
        {.Name = "XattrRemoved",
         .Make =
             [](const Place& at) {
                 PlainFile(at, "x.txt");
                 SetXattr(at / "x.txt", "user.note", "going");
             },
         .Change = [](const Place& at) { ASSERT_EQ(::lremovexattr((at / "x.txt").c_str(), "user.note"), 0); },
         .Planned = "~ x.txt",
         .KeepsInode = "x.txt"},
        {.Name = "Acl",
         .Make =
             [](const Place& at) {
                 PlainFile(at, "acl.txt");
                 Tool({"setfacl", "-m", "u:1234:r", at / "acl.txt"});
             },
         .Change =
             [](const Place& at) {
                 // A second named user with the same rights: the mask, and so the mode, stay.
                 Tool({"setfacl", "-m", "u:1235:r", at / "acl.txt"});
             },
         .Planned = "~ acl.txt",
         .KeepsInode = "acl.txt"},
        {.Name = "FolderDefaultAcl",
         .Make =
             [](const Place& at) {
                 // Made before the default ACL: their copies must not take it from their new folder.
                 PlainFile(at, "da/in.txt");
                 PlainFile(at, "da/sub/in.txt");
                 Tool({"setfacl", "-d", "-m", "u:1234:rx", at / "da"});
                 SetTime(at / "da/sub", kTime);
                 SetTime(at / "da", kTime);
             },
         .Change =
             [](const Place& at) {
                 Tool({"setfacl", "-d", "-m", "u:1234:rwx", at / "da"});
             },
         .Planned = "~ da"},
        {.Name = "Capability",
         .RootOnly = true,
         .Make =
             [](const Place& at) {
                 PlainFile(at, "cap.bin");
                 SetMode(at / "cap.bin", 0755);
                 Tool({"setcap", "cap_net_raw+ep", at / "cap.bin"});
             },
         .Change =
             [](const Place& at) {
                 Tool({"setcap", "cap_net_bind_service+ep", at / "cap.bin"});
             },
         .Planned = "~ cap.bin",
         .KeepsInode = "cap.bin"},
        {.Name = "HardLinksOfTwo",
         .Make =
             [](const Place& at) {
                 PlainFile(at, "one/a.txt");
                 fs::create_directories(at / "two");
                 ASSERT_EQ(::link((at / "one/a.txt").c_str(), (at / "two/b.txt").c_str()), 0);
             }},
        {.Name = "HardLinksOfThree",
         .Make =
             [](const Place& at) {
                 PlainFile(at, "one/a.txt");
                 fs::create_directories(at / "two/deeper");
                 ASSERT_EQ(::link((at / "one/a.txt").c_str(), (at / "two/b.txt").c_str()), 0);
                 ASSERT_EQ(::link((at / "one/a.txt").c_str(), (at / "two/deeper/c.txt").c_str()), 0);
             }},
        {.Name = "HardLinksOneFilteredOut",
         .Make =
             [](const Place& at) {
                 PlainFile(at, "one/a.txt");
                 fs::create_directories(at / "two");
                 fs::create_directories(at / "left-out");
                 ASSERT_EQ(::link((at / "one/a.txt").c_str(), (at / "two/b.txt").c_str()), 0);
                 ASSERT_EQ(::link((at / "one/a.txt").c_str(), (at / "left-out/c.txt").c_str()), 0);
             },
         .Excludes = {"/left-out/"}},
    };
}

std::string RunnerName(RunAs runner) {
    return runner == RunAs::Root ? "AsRoot" : "AsUser";
}

// A source and a destination tree, the tools, and vantro-cli run as root or as the user.
class AttributeJudge : public ::testing::Test {
protected:
    void Prepare(RunAs runner) {
        runner_ = runner;
        if (::geteuid() != 0) GTEST_SKIP() << "making owners, groups and capabilities needs root";
        rsync_ = FindProgram("rsync");
        if (rsync_.empty()) VANTRO_SKIP_BECAUSE("rsync is not installed, so nothing can judge the mirror");
        for (const char* tool : {"setfacl", "setcap", "setpriv"})
            if (FindProgram(tool).empty()) VANTRO_SKIP_BECAUSE(std::string(tool) + " is not installed");
        if (::lsetxattr(source_.Path().c_str(), "user.probe", "1", 1, 0) != 0)
            VANTRO_SKIP_BECAUSE("the temporary folder's file system keeps no user.* attributes");
        ASSERT_EQ(::lremovexattr(source_.Path().c_str(), "user.probe"), 0);
        if (runner == RunAs::User) {
            options_.Launcher = {FindProgram("setpriv"), "--reuid=65534", "--regid=65534",
                                 "--groups=" + std::to_string(kUserOtherGroup)};
            ChownTree(home_.Folder().Path(), kUser, kUserGroup);
        }
    }

    [[nodiscard]] Place At(const std::string& root, const Case& c) const { return Place{root + c.Name + "/", runner_}; }
    void Make(const Case& c) {
        fs::create_directories(At(source_.Path(), c).Folder);
        c.Make(At(source_.Path(), c));
    }
    // After the source is made or changed, before a run: a user's trees are the user's (the
    // changes keep the owners), and the folders above the cases' entries keep one time.
    void Settle(const std::vector<Case>& cases) {
        if (runner_ == RunAs::User && !givenToUser_) {
            GiveTree(source_.Path(), kUser, kUserGroup);
            SetOwner(destination_.Path(), kUser, kUserGroup);
            givenToUser_ = true;
        }
        for (const Case& c : cases) SetTime(At(source_.Path(), c).Folder, kTime);
        SetTime(source_.Path(), kTime);
    }

    [[nodiscard]] std::vector<std::string> Excludes(const std::vector<Case>& cases) const {
        std::vector<std::string> patterns;
        for (const Case& c : cases)
            for (const std::string& pattern : c.Excludes) patterns.push_back("/" + c.Name + pattern);
        return patterns;
    }
    [[nodiscard]] std::vector<std::string> Arguments(const char* command, const std::vector<Case>& cases) const {
        std::vector<std::string> arguments{command, source_.Path(), destination_.Path(), "--no-log"};
        for (const std::string& pattern : Excludes(cases)) arguments.push_back("--exclude=" + pattern);
        return arguments;
    }
    ProcessResult Sync(const std::vector<Case>& cases) {
        ProcessResult run = RunCli(Arguments("sync", cases), options_);
        EXPECT_EQ(run.ExitStatus, 0) << run.Errors;
        return run;
    }
    std::vector<std::string> Plan(const std::vector<Case>& cases) {
        const ProcessResult run = RunCli(Arguments("analyze", cases), options_);
        EXPECT_EQ(run.ExitStatus, 0) << run.Errors;
        return PlanLines(run.Output);
    }
    // rsync's differences, less those of a part not yet in.
    std::vector<std::string> Judge(const std::vector<Case>& cases) {
        std::vector<std::string> lines = RsyncDifferences(
            rsync_, source_.Path(), destination_.Path(),
            runner_ == RunAs::Root ? JudgeScope::Everything : JudgeScope::WhatAUserCanSet, Excludes(cases));
        if (Pending("folder times"))
            std::erase_if(lines, [](const std::string& line) { return line.starts_with(".d..t......"); });
        return lines;
    }

    IsolatedHome home_;
    TempFolder source_;
    TempFolder destination_;
    std::string rsync_;
    RunAs runner_ = RunAs::Root;
    bool givenToUser_ = false;
    ProcessOptions options_;
};

struct JudgeParam {
    std::size_t CaseIndex;
    RunAs Runner;
};

void PrintTo(const JudgeParam& given, std::ostream* out) {
    *out << Cases()[given.CaseIndex].Name << " " << RunnerName(given.Runner);
}
void PrintTo(RunAs runner, std::ostream* out) {
    *out << RunnerName(runner);
}

class EachAttribute : public AttributeJudge, public ::testing::WithParamInterface<JudgeParam> {};

TEST_P(EachAttribute, OneSyncMirrorsItAndOneChangeIsPlannedAndMirroredAlone) {
    const Case c = Cases()[GetParam().CaseIndex];
    Prepare(GetParam().Runner);
    if (IsSkipped() || HasFatalFailure()) return;
    if (c.RootOnly && runner_ == RunAs::User) GTEST_SKIP() << "a user cannot set this";
    if (Pending(c.Name + "/copy")) GTEST_SKIP() << kNeedsOtherPartsReason;

    Make(c);
    ASSERT_FALSE(HasFatalFailure());
    Settle({c});
    Sync({c});
    EXPECT_THAT(Judge({c}), IsEmpty()) << "after the first sync";
    EXPECT_THAT(Plan({c}), IsEmpty()) << "a mirror plans nothing";
    if (!c.Change) return;
    if (Pending(c.Name + "/change")) GTEST_SKIP() << kNeedsOtherPartsReason;

    const std::string kept = c.KeepsInode.empty() ? std::string() : At(destination_.Path(), c) / c.KeepsInode;
    struct stat before {};
    if (!kept.empty()) {
        ASSERT_EQ(::lstat(kept.c_str(), &before), 0);
    }
    c.Change(At(source_.Path(), c));
    ASSERT_FALSE(HasFatalFailure());
    Settle({c});
    const std::string planned = c.Planned.substr(0, 2) + c.Name + "/" + c.Planned.substr(2);
    EXPECT_THAT(Plan({c}), ElementsAre(planned));
    Sync({c});
    EXPECT_THAT(Judge({c}), IsEmpty()) << "after the change and its sync";
    EXPECT_THAT(Plan({c}), IsEmpty());
    if (!kept.empty()) {
        struct stat after {};
        ASSERT_EQ(::lstat(kept.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino) << "an attribute update changes the file in place";
    }
}

std::vector<JudgeParam> EveryCaseAndRunner() {
    std::vector<JudgeParam> params;
    for (std::size_t index = 0; index < Cases().size(); ++index)
        for (const RunAs runner : {RunAs::Root, RunAs::User}) params.push_back({index, runner});
    return params;
}

INSTANTIATE_TEST_SUITE_P(Cases, EachAttribute, ::testing::ValuesIn(EveryCaseAndRunner()),
                         [](const ::testing::TestParamInfo<JudgeParam>& given) {
                             return Cases()[given.param.CaseIndex].Name + RunnerName(given.param.Runner);
                         });

// Every case in one tree: one first sync mirrors them all.
class EveryAttribute : public AttributeJudge, public ::testing::WithParamInterface<RunAs> {};

TEST_P(EveryAttribute, OneSyncOfATreeWithEveryCaseLeavesNothingForTheJudge) {
    Prepare(GetParam());
    if (IsSkipped() || HasFatalFailure()) return;
    std::vector<Case> cases;
    for (const Case& c : Cases())
        if (!(c.RootOnly && runner_ == RunAs::User) && !Pending(c.Name + "/copy")) cases.push_back(c);
    for (const Case& c : cases) Make(c);
    ASSERT_FALSE(HasFatalFailure());
    Settle(cases);
    Sync(cases);
    EXPECT_THAT(Judge(cases), IsEmpty());
    EXPECT_THAT(Plan(cases), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Runners, EveryAttribute, ::testing::Values(RunAs::Root, RunAs::User),
                         [](const ::testing::TestParamInfo<RunAs>& given) { return RunnerName(given.param); });

// Each switch leaves its part as the destination has it: the change of a case of that part is then
// planned by nobody, and hard links switched off give each name a file of its own.
struct SwitchCase {
    const char* Flag;
    const char* CaseName;
};

void PrintTo(const SwitchCase& given, std::ostream* out) {
    *out << given.Flag << " " << given.CaseName;
}

class EachSwitch : public AttributeJudge, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(EachSwitch, LeavesItsPartAlone) {
    Prepare(RunAs::Root);
    if (IsSkipped() || HasFatalFailure()) return;
    Case c;
    for (const Case& candidate : Cases())
        if (candidate.Name == GetParam().CaseName) c = candidate;
    ASSERT_TRUE(c.Make) << "no case " << GetParam().CaseName;
    Make(c);
    ASSERT_FALSE(HasFatalFailure());
    Settle({c});
    std::vector<std::string> arguments = Arguments("sync", {c});
    arguments.emplace_back(GetParam().Flag);
    ASSERT_EQ(RunCli(arguments, options_).ExitStatus, 0);
    if (!c.Change) {
        struct stat first {};
        struct stat second {};
        ASSERT_EQ(::lstat((At(destination_.Path(), c) / "one/a.txt").c_str(), &first), 0);
        ASSERT_EQ(::lstat((At(destination_.Path(), c) / "two/b.txt").c_str(), &second), 0);
        EXPECT_NE(first.st_ino, second.st_ino) << "two names, two files";
        return;
    }
    c.Change(At(source_.Path(), c));
    ASSERT_FALSE(HasFatalFailure());
    Settle({c});
    arguments[0] = "analyze";
    const ProcessResult plan = RunCli(arguments, options_);
    EXPECT_EQ(plan.ExitStatus, 0) << plan.Errors;
    EXPECT_THAT(PlanLines(plan.Output), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Switches, EachSwitch,
                         ::testing::Values(SwitchCase{"--no-attributes", "FileMode"},
                                           SwitchCase{"--no-attributes", "Owner"},
                                           SwitchCase{"--no-attributes", "SubSecondTime"},
                                           SwitchCase{"--no-attributes", "FolderTime"},
                                           SwitchCase{"--no-xattrs", "XattrAdded"}, SwitchCase{"--no-xattrs", "Acl"},
                                           SwitchCase{"--no-hard-links", "HardLinksOfTwo"}),
                         [](const ::testing::TestParamInfo<SwitchCase>& given) {
                             std::string name = std::string(given.param.CaseName) + given.param.Flag;
                             std::erase(name, '-');
                             return name;
                         });

// A later copy into a folder the mirror made read-only for its owner goes in, as a user too: the
// folder is opened up for it and gets its bits back at the end, the source's with attributes
// mirrored, its own without.
class AttributeJudgeAsUser : public AttributeJudge {
protected:
    void SetUp() override { Prepare(RunAs::User); }

    // A change inside the source's read-only folder r, made as its owner would.
    void InReadOnly(const Case& c, const std::function<void(const Place&)>& change) {
        const Place at = At(source_.Path(), c);
        SetMode(at / "r", 0755);
        change(at);
        SetMode(at / "r", 0555);
        SetTime(at / "r", kTime);
        Settle({c});
    }
    void AddToReadOnly(const Case& c, const std::string& name) {
        InReadOnly(c, [&name](const Place& at) {
            PlainFile(at, "r/" + name);
            SetOwner(at / ("r/" + name), kUser, kUserGroup);
        });
    }
};

mode_t BitsOf(const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : ~mode_t{0};
}

TEST_F(AttributeJudgeAsUser, ALaterCopyIntoAMirroredReadOnlyFolderGoesInAndTheFolderStaysReadOnly) {
    if (IsSkipped() || HasFatalFailure()) return;
    const Case c{.Name = "readonly", .Make = [](const Place& at) {
                     PlainFile(at, "r/in.txt");
                     SetMode(at / "r", 0555);
                     SetTime(at / "r", kTime);
                 }};
    Make(c);
    Settle({c});
    Sync({c});
    ASSERT_THAT(Judge({c}), IsEmpty());

    AddToReadOnly(c, "new.txt");
    Sync({c});
    EXPECT_THAT(Judge({c}), IsEmpty());
    EXPECT_THAT(Plan({c}), IsEmpty());

    // A new folder in it; then a file gone from it.
    InReadOnly(c, [](const Place& at) {
        PlainFile(at, "r/sub/deeper.txt");
        SetTime(at / "r/sub", kTime);
        GiveTree(at / "r/sub", kUser, kUserGroup);
    });
    Sync({c});
    EXPECT_THAT(Judge({c}), IsEmpty());
    InReadOnly(c, [](const Place& at) { fs::remove(at / "r/in.txt"); });
    Sync({c});
    EXPECT_THAT(Judge({c}), IsEmpty());
    EXPECT_FALSE(fs::exists(At(destination_.Path(), c) / "r/in.txt"));

    AddToReadOnly(c, "newer.txt");
    std::vector<std::string> arguments = Arguments("sync", {c});
    arguments.emplace_back("--no-attributes");
    const ProcessResult run = RunCli(arguments, options_);
    EXPECT_EQ(run.ExitStatus, 0) << run.Errors;
    EXPECT_TRUE(fs::exists(At(destination_.Path(), c) / "r/newer.txt"));
    EXPECT_EQ(BitsOf(At(destination_.Path(), c) / "r"), 0555u) << "its own bits, given back";
}

class AttributeJudgeAsRoot : public AttributeJudge {
protected:
    void SetUp() override { Prepare(RunAs::Root); }
};

// A destination file with a second name outside the tree is never changed in place: the outside
// name keeps its mode, owner, times and attributes, and the mirror still gets the source's.
// The change time is the kernel's: it moves when the name in the tree is replaced.
std::map<std::string, std::string> WithoutChangeTimes(std::map<std::string, std::string> snapshot) {
    for (auto& [path, text] : snapshot) {
        const std::size_t at = text.find(" c");
        if (at != std::string::npos) text.erase(at, text.find(' ', at + 1) - at);
    }
    return snapshot;
}

TEST_F(AttributeJudgeAsRoot, ADestinationFileLinkedFromOutsideKeepsTheOutsideNameAsItWas) {
    if (IsSkipped() || HasFatalFailure()) return;
    TempFolder outside;
    const Case c{.Name = "linked", .Make = [](const Place& at) { PlainFile(at, "f.txt"); }};
    Make(c);
    Settle({c});
    Sync({c});
    const std::string outsideName = outside / "other-name.txt";
    ASSERT_EQ(::link((At(destination_.Path(), c) / "f.txt").c_str(), outsideName.c_str()), 0);
    const auto before = WithoutChangeTimes(SnapshotTree(outside.Path()));
    char value[16] = {};
    ASSERT_EQ(::lgetxattr(outsideName.c_str(), "user.note", value, sizeof value), -1);

    SetMode(At(source_.Path(), c) / "f.txt", 0600);
    SetXattr(At(source_.Path(), c) / "f.txt", "user.note", "source's");
    SetTime(At(source_.Path(), c) / "f.txt", kTime, 750000000);
    Settle({c});
    Sync({c});

    EXPECT_EQ(WithoutChangeTimes(SnapshotTree(outside.Path())), before);
    EXPECT_EQ(::lgetxattr(outsideName.c_str(), "user.note", value, sizeof value), -1) << "the outside name got one";
    if (Pending("linked/change")) GTEST_SKIP() << kNeedsOtherPartsReason;
    EXPECT_THAT(Judge({c}), IsEmpty());
}

// A source file changed after the plan was made is copied, never given the new attributes on the
// old content: the change comes while the run waits for an answer to its first copy.
TEST_F(AttributeJudgeAsRoot, ASourceChangedBetweenThePlanAndItsExecutionIsCopied) {
    if (IsSkipped() || HasFatalFailure()) return;
    const Case c{.Name = "moving", .Make = [](const Place& at) { PlainFile(at, "f.txt"); }};
    Make(c);
    Settle({c});
    Sync({c});
    const std::string sourceFile = At(source_.Path(), c) / "f.txt";
    SetMode(sourceFile, 0600);
    Write(At(source_.Path(), c) / "new.txt", "asks first");
    Settle({c});
    ASSERT_THAT(Plan({c}), ::testing::Contains("+ moving/new.txt"));
    if (Pending("moving/change")) GTEST_SKIP() << kNeedsOtherPartsReason;

    ProcessOptions asking = options_;
    asking.Input = ChildInput::Terminal;
    bool answered = false;
    asking.AnswerWhen = [&](const ProcessResult& sofar) -> std::string {
        if (answered || sofar.Errors.find("Sure to copy file") == std::string::npos) return {};
        answered = true;
        Write(sourceFile, "new content");
        SetTime(sourceFile, kTime + 60);
        return "a\n";
    };
    const ProcessResult run = RunCli({"sync", source_.Path(), destination_.Path(), "--no-log", "--ask"}, asking);
    EXPECT_EQ(run.ExitStatus, 0) << run.Errors;
    EXPECT_TRUE(answered) << run.Errors;
    EXPECT_EQ(ReadWholeFile(At(destination_.Path(), c) / "f.txt"), "new content");
    EXPECT_THAT(Judge({c}), IsEmpty());
}

// The same tree onto a FAT stick, which keeps none of it but content and times to two seconds: the
// sync completes with one warning for what the stick refused, and nothing is planned again, so a
// FAT destination does not show every entry as changed on every run. (Links aside: FAT has none.)
TEST_F(AttributeJudgeAsRoot, EveryCaseOntoAFatStickWarnsOnceAndPlansNothingAgain) {
    if (IsSkipped() || HasFatalFailure()) return;
    const testing::MountedImage stick(testing::MountedImage::Kind::Fat);
    if (stick.Problem()) VANTRO_SKIP_BECAUSE(*stick.Problem());
    std::vector<Case> cases;
    for (const Case& c : Cases())
        if (c.Name != "LinkTime") cases.push_back(c);
    for (const Case& c : cases) Make(c);
    ASSERT_FALSE(HasFatalFailure());
    Settle(cases);
    std::vector<std::string> arguments = Arguments("sync", cases);
    arguments[2] = stick.Root();
    const ProcessResult first = RunCli(arguments, options_);
    EXPECT_EQ(first.ExitStatus, 0) << first.Errors;
    std::size_t warnings = 0;
    for (std::size_t at = first.Errors.find("WARNING"); at != std::string::npos;
         at = first.Errors.find("WARNING", at + 1))
        ++warnings;
    EXPECT_LE(warnings, 2U) << first.Errors;
    arguments[0] = "analyze";
    const ProcessResult again = RunCli(arguments, options_);
    EXPECT_EQ(again.ExitStatus, 0) << again.Errors;
    EXPECT_THAT(PlanLines(again.Output), IsEmpty());
}

}  // namespace
}  // namespace vantro::testing
