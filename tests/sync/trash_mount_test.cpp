// The trash on file systems and mounts of their own: each call runs in a child with a private mount
// namespace, so whatever it mounts is gone with it and nothing outside the test's folders is reached.
#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/path_operations.h"
#include "support/temp_folder.h"
#include "sync/entry_helpers.h"
#include "sync/file_operations.h"
#include "sync/tree_sides.h"

namespace vantro::sync {
namespace {

using testing::Exists;
using ::testing::HasSubstr;
using testing::NamesIn;
using testing::ReadWholeFile;
using testing::StatOf;
using testing::TempFolder;

// CI runs as root, where a failed mount is a broken machine, not a missing permission.
#define VANTRO_TRASH_SKIP(reason)                                                                            \
    do {                                                                                                     \
        if (std::getenv("CI") != nullptr && ::geteuid() == 0) FAIL() << "cannot run under CI: " << (reason); \
        GTEST_SKIP() << (reason);                                                                            \
    } while (false)

constexpr int kCannotMount = 200;
constexpr int kCannotPrepare = 201;
constexpr int kCannotDropRoot = 202;
constexpr uid_t kSpareUser = 54321;
constexpr uid_t kOtherUser = 54322;

bool MakeFolderAs(const std::string& path, uid_t owner, mode_t mode) {
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
    return ::chown(path.c_str(), owner, owner) == 0 && ::chmod(path.c_str(), mode) == 0;
}

bool WriteFileAs(const std::string& path, std::string_view content, uid_t owner) {
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (file < 0) return false;
    const bool written = ::write(file, content.data(), content.size()) == static_cast<ssize_t>(content.size());
    return ::close(file) == 0 && written && ::chown(path.c_str(), owner, owner) == 0;
}

// The folders missing from the first "/" after start to the end of path, owned by owner with mode;
// those there already are left as they are.
bool MakeChainAs(const std::string& path, std::size_t start, uid_t owner, mode_t mode) {
    for (std::size_t slash = path.find('/', start + 1);; slash = path.find('/', slash + 1)) {
        const std::string folder = path.substr(0, slash);
        if (!Exists(folder) && !MakeFolderAs(folder, owner, mode)) return false;
        if (slash == std::string::npos) return true;
    }
}

// Whatever is below folder as "path kind mode owner" lines, links not followed.
void ListInto(const std::string& folder, const std::string& relative, std::string& out) {
    for (const std::string& name : NamesIn(folder)) {
        const std::string path = folder + "/" + name;
        const std::string shown = relative.empty() ? name : relative + "/" + name;
        const struct stat status = StatOf(path);
        const char* kind = S_ISDIR(status.st_mode) ? "folder" : S_ISLNK(status.st_mode) ? "link" : "file";
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", status.st_mode & 07777);
        out += shown + "\t" + kind + " " + mode + " " + std::to_string(status.st_uid) + "\n";
        if (S_ISDIR(status.st_mode)) ListInto(path, shown, out);
    }
}

// What one trash call found: its errno (0: trashed), the reason its error-log line gives, and every
// entry of the volume afterwards.
struct Outcome {
    int Code = -1;
    std::string Reason;
    std::map<std::string, std::string> Entries;  // path below the volume -> "kind mode owner"
};

Outcome ReadOutcome(const std::string& report) {
    Outcome outcome;
    const std::string text = ReadWholeFile(report);
    std::size_t at = 0;
    const auto nextLine = [&] {
        const std::size_t end = text.find('\n', at);
        std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? text.size() : end + 1;
        return line;
    };
    outcome.Code = std::atoi(nextLine().c_str());
    outcome.Reason = nextLine();
    while (at < text.size()) {
        const std::string line = nextLine();
        const std::size_t tab = line.find('\t');
        if (tab != std::string::npos) outcome.Entries[line.substr(0, tab)] = line.substr(tab + 1);
    }
    return outcome;
}

// Runs a trash call as user in a private mount namespace where mountAt has a fresh tmpfs (or, with
// bindFrom, a bind mount of that folder). prepare runs as root first; the child drops to user only
// for the call, and keeps root as its saved user to write what it found to report.
struct Call {
    std::string MountAt;
    std::string BindFrom;  // "" for a tmpfs
    std::string Home;      // HOME; XDG_DATA_HOME is Home + "/.local/share"
    std::string Entry;
    uid_t User = 0;
    std::function<bool()> Prepare;
    std::string Report;
};

int RunCall(const Call& call) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            ::_exit(kCannotMount);
        const bool mounted = call.BindFrom.empty()
                                 ? ::mount("tmpfs", call.MountAt.c_str(), "tmpfs", 0, "mode=0755") == 0
                                 : ::mount(call.BindFrom.c_str(), call.MountAt.c_str(), nullptr, MS_BIND, nullptr) == 0;
        if (!mounted) ::_exit(kCannotMount);
        if (!call.Prepare()) ::_exit(kCannotPrepare);
        ::setenv("HOME", call.Home.c_str(), 1);
        ::setenv("XDG_DATA_HOME", (call.Home + "/.local/share").c_str(), 1);
        if (call.User != 0 && (::setgroups(0, nullptr) != 0 || ::setresgid(call.User, call.User, 0) != 0 ||
                               ::setresuid(call.User, call.User, 0) != 0))
            ::_exit(kCannotDropRoot);
        const Status recycled = testing::RecycleFile(call.Entry, WriteProtection::Respect);
        if (::setresuid(0, 0, 0) != 0) ::_exit(kCannotDropRoot);
        std::string report = std::to_string(recycled.Ok() ? 0 : recycled.Error().Code) + "\n";
        report += (recycled.Ok() ? std::string() : WithReason("", recycled.Error())) + "\n";
        ListInto(call.MountAt, "", report);
        const int file = ::open(call.Report.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (file < 0 || ::write(file, report.data(), report.size()) != static_cast<ssize_t>(report.size()))
            ::_exit(kCannotPrepare);
        ::_exit(0);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

#define VANTRO_RUN_CALL(call, outcome)                                                          \
    do {                                                                                        \
        const int ran = RunCall(call);                                                          \
        if (ran == kCannotMount) VANTRO_TRASH_SKIP("no private mount namespace or mount here"); \
        ASSERT_EQ(ran, 0) << "the child could not prepare, drop root or report";                \
        (outcome) = ReadOutcome((call).Report);                                                 \
    } while (false)

// Where the trash under test is: the home trash, or the one at the root of the entry's mount.
enum class TrashAt { Home, MountOwn, MountShared };

// The trash folder (the home's Trash, .Trash-$uid or .Trash/$uid), and its files/ and info/.
struct Layout {
    std::string Volume;  // the tmpfs
    std::string Trash;   // the trash folder of the case
    uid_t User = 0;
    uid_t Other = 0;
};

struct OwnershipCase {
    const char* Name;
    std::vector<TrashAt> At;
    std::function<bool(const Layout&)> Prepare;
    int Code;            // 0: trashed
    const char* Reason;  // part of the error-log reason of a refusal
};

bool Nothing(const Layout&) {
    return true;
}
bool OwnTrash(const Layout& layout, mode_t mode) {
    return MakeChainAs(layout.Trash, layout.Volume.size(), layout.User, 0700) &&
           ::chmod(layout.Trash.c_str(), mode) == 0;
}
bool TrashOf(const Layout& layout, uid_t owner, mode_t mode) {
    return OwnTrash(layout, 0700) && MakeFolderAs(layout.Trash, owner, mode);
}
bool LinkedTrash(const Layout& layout) {
    const std::string real = layout.Volume + "/elsewhere";
    return MakeFolderAs(real, layout.User, 0700) && OwnTrash(layout, 0700) && ::rmdir(layout.Trash.c_str()) == 0 &&
           ::symlink(real.c_str(), layout.Trash.c_str()) == 0;
}
bool TrashPart(const Layout& layout, const char* part, uid_t owner, mode_t mode) {
    return OwnTrash(layout, 0700) && MakeFolderAs(layout.Trash + "/" + part, owner, mode);
}
bool LinkedPart(const Layout& layout, const char* part) {
    const std::string real = layout.Volume + "/elsewhere";
    return OwnTrash(layout, 0700) && MakeFolderAs(real, layout.User, 0700) &&
           ::symlink(real.c_str(), (layout.Trash + "/" + part).c_str()) == 0;
}
bool TrashIsAFile(const Layout& layout) {
    const std::size_t slash = layout.Trash.rfind('/');
    return MakeChainAs(layout.Trash.substr(0, slash), layout.Volume.size(), layout.User, 0700) &&
           WriteFileAs(layout.Trash, "not a trash", layout.User);
}
bool Shared(const Layout& layout, mode_t mode) {
    return MakeFolderAs(layout.Volume + "/.Trash", 0, mode);
}

const std::vector<TrashAt> kEveryTrash = {TrashAt::Home, TrashAt::MountOwn, TrashAt::MountShared};

const OwnershipCase kOwnershipCases[] = {
    {"MadeWhenMissing", kEveryTrash, Nothing, 0, ""},
    {"OwnPrivate", kEveryTrash, [](const Layout& l) { return OwnTrash(l, 0700); }, 0, ""},
    {"OwnReadableByOthers", kEveryTrash, [](const Layout& l) { return OwnTrash(l, 0755); }, 0, ""},
    {"OwnWritableByOthers", kEveryTrash, [](const Layout& l) { return OwnTrash(l, 0777); }, EPERM,
     "others may write to the trash folder"},
    {"OwnWritableByGroup", kEveryTrash, [](const Layout& l) { return OwnTrash(l, 0770); }, EPERM,
     "others may write to the trash folder"},
    {"AnotherUsers", kEveryTrash, [](const Layout& l) { return TrashOf(l, l.Other, 0700); }, EPERM, "belongs to user"},
    {"AnotherUsersOpenToAll", kEveryTrash, [](const Layout& l) { return TrashOf(l, l.Other, 0777); }, EPERM,
     "belongs to user"},
    {"ALinkToAnOwnFolder", kEveryTrash, LinkedTrash, ELOOP, "is a link"},
    {"AFile", kEveryTrash, TrashIsAFile, ENOTDIR, "is not a folder"},
    {"FilesOfAnotherUser", kEveryTrash, [](const Layout& l) { return TrashPart(l, "files", l.Other, 0777); }, EPERM,
     "/files belongs to user"},
    {"InfoWritableByOthers", kEveryTrash, [](const Layout& l) { return TrashPart(l, "info", l.User, 0777); }, EPERM,
     "others may write to the trash folder"},
    {"InfoALink", kEveryTrash, [](const Layout& l) { return LinkedPart(l, "info"); }, ELOOP, "/info is a link"},
    {"SharedWithoutStickyBit",
     {TrashAt::MountShared},
     [](const Layout& l) { return Shared(l, 0777); },
     EPERM,
     "has no sticky bit"},
    {"SharedALink",
     {TrashAt::MountShared},
     [](const Layout& l) {
         const std::string real = l.Volume + "/sticky";
         return MakeFolderAs(real, 0, 01777) && ::symlink(real.c_str(), (l.Volume + "/.Trash").c_str()) == 0;
     },
     ELOOP,
     "/.Trash is a link"},
};

struct OwnershipRow {
    const OwnershipCase* Case;
    TrashAt At;
    bool AsRoot;
};

std::string NameOf(const OwnershipRow& row) {
    static const char* const places[] = {"Home", "MountOwn", "MountShared"};
    return std::string(row.Case->Name) + "_" + places[static_cast<int>(row.At)] + (row.AsRoot ? "_AsRoot" : "_AsUser");
}
std::string RowName(const ::testing::TestParamInfo<OwnershipRow>& info) {
    return NameOf(info.param);
}
void PrintTo(const OwnershipRow& row, std::ostream* out) {
    *out << NameOf(row);
}

std::vector<OwnershipRow> OwnershipRows() {
    std::vector<OwnershipRow> rows;
    for (const bool asRoot : {true, false})
        for (const OwnershipCase& ownership : kOwnershipCases)
            for (const TrashAt at : ownership.At) rows.push_back({&ownership, at, asRoot});
    return rows;
}

class TrashOwnership : public ::testing::TestWithParam<OwnershipRow> {
protected:
    void SetUp() override {
        if (::geteuid() != 0) VANTRO_TRASH_SKIP("a file system of the test's own and other owners need root");
        ASSERT_EQ(::chmod(base_.Path().c_str(), 0755), 0);
    }

    TempFolder base_;
};

// Only a trash of the user's own that nobody else may write to takes the entry; a trash that fails
// fails the entry with the reason, and the entry goes to no other trash, neither the home's nor one
// at the root of the file system.
TEST_P(TrashOwnership, TakesTheEntryOnlyIntoAFolderOfTheUsersOwn) {
    const OwnershipRow& row = GetParam();
    Layout layout;
    layout.Volume = base_ / "volume";
    layout.User = row.AsRoot ? 0 : kSpareUser;
    layout.Other = row.AsRoot ? kSpareUser : kOtherUser;
    const std::string uid = std::to_string(layout.User);
    const std::string outsideHome = base_ / "home";
    ASSERT_TRUE(MakeFolderAs(layout.Volume, 0, 0755));
    ASSERT_TRUE(MakeFolderAs(outsideHome, layout.User, 0755));

    Call call;
    call.MountAt = layout.Volume;
    call.Entry = layout.Volume + "/destination/doomed.txt";
    call.User = layout.User;
    call.Report = base_ / "report";
    std::string trashPath;  // below the volume
    if (row.At == TrashAt::Home) {
        call.Home = layout.Volume + "/home";
        trashPath = "home/.local/share/Trash";
    } else {
        call.Home = outsideHome;
        trashPath = row.At == TrashAt::MountOwn ? ".Trash-" + uid : ".Trash/" + uid;
    }
    layout.Trash = layout.Volume + "/" + trashPath;
    const OwnershipCase& ownership = *row.Case;
    call.Prepare = [&] {
        // A volume of the user's, as a removable disk mounted for them is.
        if (::chown(layout.Volume.c_str(), layout.User, layout.User) != 0 ||
            !MakeFolderAs(layout.Volume + "/home", layout.User, 0755) ||
            !MakeFolderAs(layout.Volume + "/destination", layout.User, 0755) ||
            !WriteFileAs(call.Entry, "doomed", layout.User))
            return false;
        // The shared cases make their own .Trash; the others find the one an administrator made.
        const bool ownShared = std::string_view(ownership.Name).starts_with("Shared");
        if (row.At == TrashAt::MountShared && !ownShared && !Shared(layout, 01777)) return false;
        return ownership.Prepare(layout);
    };

    Outcome outcome;
    VANTRO_RUN_CALL(call, outcome);

    EXPECT_EQ(outcome.Code, ownership.Code) << outcome.Reason;
    EXPECT_FALSE(Exists(outsideHome + "/.local")) << "the home trash on another mount is never made";
    if (ownership.Code == 0) {
        EXPECT_EQ(outcome.Entries.count("destination/doomed.txt"), 0u);
        EXPECT_EQ(outcome.Entries[trashPath + "/files/doomed.txt"], "file 0644 " + uid);
        EXPECT_THAT(outcome.Entries[trashPath + "/info/doomed.txt.trashinfo"], HasSubstr("file"));
        if (std::string(ownership.Name) == "MadeWhenMissing") {
            for (const std::string& folder : {trashPath, trashPath + "/files", trashPath + "/info"})
                EXPECT_EQ(outcome.Entries[folder], "folder 0700 " + uid) << folder;
        }
        return;
    }
    EXPECT_THAT(outcome.Reason, HasSubstr(ownership.Reason));
    EXPECT_EQ(outcome.Entries["destination/doomed.txt"], "file 0644 " + uid) << "a refused entry stays";
    for (const auto& [path, entry] : outcome.Entries)
        EXPECT_EQ(path.find("doomed.txt", 0) != std::string::npos, path == "destination/doomed.txt") << path;
    if (row.At == TrashAt::Home) {
        EXPECT_EQ(outcome.Entries.count(".Trash-" + uid), 0u) << "no fall-back to the root of the file system";
        EXPECT_EQ(outcome.Entries.count(".Trash"), 0u) << "no fall-back to the root of the file system";
    }
}

INSTANTIATE_TEST_SUITE_P(Trash, TrashOwnership, ::testing::ValuesIn(OwnershipRows()), RowName);

// A destination bind-mounted from a folder on the home's own file system: a rename from it into the
// home trash fails (another mount), so it goes to the trash at the root of the bind mount, unless the
// home trash is inside that mount too.
struct BindCase {
    const char* Name;
    bool HomeInsideTheMount;
};

void PrintTo(const BindCase& c, std::ostream* out) {
    *out << c.Name;
}

class TrashOfABindMount : public ::testing::TestWithParam<BindCase> {};

TEST_P(TrashOfABindMount, GoesToTheTrashOnTheEntrysOwnMount) {
    if (::geteuid() != 0) VANTRO_TRASH_SKIP("a bind mount needs root");
    TempFolder base;
    const std::string real = base.MakeFolder("real");
    const std::string bound = base.MakeFolder("bound");
    base.WriteFile("real/destination/doomed.txt", "doomed");
    const std::string home = GetParam().HomeInsideTheMount ? bound + "home" : base / "home";
    Call call;
    call.MountAt = bound.substr(0, bound.size() - 1);
    call.BindFrom = real.substr(0, real.size() - 1);
    call.Home = home;
    call.Entry = bound + "destination/doomed.txt";
    call.Prepare = [] { return true; };
    call.Report = base / "report";

    Outcome outcome;
    VANTRO_RUN_CALL(call, outcome);

    ASSERT_EQ(outcome.Code, 0) << outcome.Reason;
    EXPECT_FALSE(Exists(real + "destination/doomed.txt"));
    const std::string trash = GetParam().HomeInsideTheMount ? real + "home/.local/share/Trash" : real + ".Trash-0";
    EXPECT_EQ(ReadWholeFile(trash + "/files/doomed.txt"), "doomed");
    EXPECT_THAT(ReadWholeFile(trash + "/info/doomed.txt.trashinfo"), HasSubstr("\nPath=" + call.Entry + "\n"));
    if (!GetParam().HomeInsideTheMount) {
        EXPECT_FALSE(Exists(base / "home/.local/share/Trash")) << "the home trash is on another mount";
    }
}

INSTANTIATE_TEST_SUITE_P(Trash, TrashOfABindMount,
                         ::testing::Values(BindCase{"HomeElsewhereOnTheSameDevice", false},
                                           BindCase{"HomeInsideTheMount", true}),
                         [](const ::testing::TestParamInfo<BindCase>& row) { return row.param.Name; });

}  // namespace
}  // namespace vantro::sync
