// The attribute phase on real trees: what an update changes, on which inode, in which order, and
// what it leaves alone.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "fs/tree_access.h"
#include "plan_fixture.h"
#include "support/unprivileged.h"
#include "swap_at_reach.h"

namespace vantro::synctest {
namespace {

// Describes the entry itself, never a link's target, because lstat does not follow links. A
// failure marks the test failed but does not stop it, and the zeroed struct is returned.
struct stat StatOf(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
    return status;
}

FileTime TimeOf(const struct timespec& time) {
    return FileTime{time.tv_sec, static_cast<std::uint32_t>(time.tv_nsec)};
}

std::string Xattr(const std::string& path, const std::string& name) {
    char buffer[512];
    const ssize_t size = ::lgetxattr(path.c_str(), name.c_str(), buffer, sizeof buffer);
    return size < 0 ? "<none>" : std::string(buffer, static_cast<std::size_t>(size));
}

// The braces make the redirection cover the whole command. Callers that ignore the result go on
// without the ACL or capability when the tool cannot set it, and their comparisons with the source
// still hold.
bool Quietly(const std::string& command) {
    return std::system(("{ " + command + "; } >/dev/null 2>&1").c_str()) == 0;
}

// The bytes this process has read through read calls so far.
long long BytesRead() {
    // The file holds pairs of a name with a colon and a number; rchar counts what read calls
    // returned, cached data included, so it shows a copy made by reading even if the disk was not
    // touched.
    std::ifstream io("/proc/self/io");
    std::string key;
    long long value = 0;
    while (io >> key >> value)
        if (key == "rchar:") return value;
    return -1;
}

bool AsRoot() {
    return ::geteuid() == 0;
}

// Plans updates by hand on real trees, then runs them and compares both sides with lstat and
// lgetxattr. PlanUpdate records sizes and times as they are at the call, so a test arranges its
// files first; a change made after it is one the plan does not know of.
class AttributePhase : public PlanFixture {
protected:
    // An update for an entry as both sides read now, as the comparison would plan it.
    void PlanUpdate(const std::string& relative, AttributeSet differs, RowKind kind = RowKind::File) {
        const struct stat from = StatOf(source / relative);
        const struct stat to = StatOf(destination / relative);
        AttributeUpdate update;
        update.RelativePath = relative;
        update.Kind = kind;
        update.Differs = differs;
        // A folder is planned with size 0, since its st_size depends on the file system and says
        // nothing about its contents.
        update.SourceSize = kind == RowKind::Folder ? 0 : from.st_size;
        update.SourceTime = TimeOf(from.st_mtim);
        update.DestinationSize = kind == RowKind::Folder ? 0 : to.st_size;
        update.DestinationTime = TimeOf(to.st_mtim);
        plan.AttributeUpdates.push_back(update);
    }
    // Same bytes and same time kOld on both sides, so what a test changes afterwards is the
    // difference under test.
    void Equal(const std::string& relative, const std::string& content) {
        WriteFileAt(source, relative, content, kOld);
        WriteFileAt(destination, relative, content, kOld);
    }
    [[nodiscard]] std::vector<std::string> LinesWith(const std::string& words) const {
        std::vector<std::string> found;
        for (const std::string& line : ActivityLines())
            if (line.find(words) != std::string::npos) found.push_back(line);
        return found;
    }

    testing::TempFolder outside;
};

constexpr AttributeSet kMode = Bit(AttributeKind::Mode);
constexpr AttributeSet kOwner = Bit(AttributeKind::Owner);
constexpr AttributeSet kTime = Bit(AttributeKind::Time);
constexpr AttributeSet kXattrs = Bit(AttributeKind::Xattrs);

// Each case makes the source differ from an equal destination file and names what differs.
struct AttributeCase {
    const char* Name;
    bool NeedsRoot;
    AttributeSet Differs;
    std::function<void(const std::string& source, const std::string& destination)> Make;
};

// An update is expected to work on the existing file: the inode must stay the same and fewer bytes
// may be read than the content holds. The ACL case names the mode too, because the mask that
// setfacl computes appears as the group bits of st_mode.
TEST_F(AttributePhase, EachAttributeIsMirroredOnTheSameInodeWithoutReadingData) {
    const std::vector<AttributeCase> cases = {
        {"mode", false, kMode, [](const std::string& s, const std::string&) { ::chmod(s.c_str(), 0600); }},
        {"sticky and set-group bits", false, kMode,
         [](const std::string& s, const std::string&) { ::chmod(s.c_str(), 03755); }},
        {"sub-second time", false, kTime,
         [](const std::string& s, const std::string&) { SetModificationTime(s, kOld, 5); }},
        {"xattr added", false, kXattrs,
         [](const std::string& s, const std::string&) { ::setxattr(s.c_str(), "user.added", "a", 1, 0); }},
        {"xattr changed", false, kXattrs,
         [](const std::string& s, const std::string& d) {
             ::setxattr(s.c_str(), "user.v", "new", 3, 0);
             ::setxattr(d.c_str(), "user.v", "old", 3, 0);
         }},
        {"xattr removed", false, kXattrs,
         [](const std::string&, const std::string& d) { ::setxattr(d.c_str(), "user.gone", "g", 1, 0); }},
        {"ACL", false, kXattrs | kMode,
         [](const std::string& s, const std::string&) { Quietly("setfacl -m u:65534:rw '" + s + "'"); }},
        {"owner and group", true, kOwner,
         [](const std::string& s, const std::string&) { ::lchown(s.c_str(), 1234, 5678); }},
        // chown clears the set-user bit: the bits come after the owner.
        {"set-user bit of a new owner", true, kOwner | kMode,
         [](const std::string& s, const std::string&) {
             ::lchown(s.c_str(), 1234, 5678);
             ::chmod(s.c_str(), 04755);
         }},
        // chown clears a capability: the attributes come after the owner.
        {"capability of a new owner", true, kOwner | kXattrs,
         [](const std::string& s, const std::string&) {
             ::lchown(s.c_str(), 1234, 5678);
             Quietly("setcap cap_net_raw+ep '" + s + "'");
         }},
        {"trusted attribute", true, kXattrs,
         [](const std::string& s, const std::string&) { ::setxattr(s.c_str(), "trusted.t", "t", 1, 0); }},
    };
    // At 8 MiB per file, reading the content once would pass the 1 MiB limit checked below eight
    // times over, while that limit leaves room for small reads the run makes anyway.
    const std::string big(std::size_t{8} << 20, 'x');
    for (const AttributeCase& test : cases) {
        SCOPED_TRACE(test.Name);
        if (test.NeedsRoot && !AsRoot()) continue;
        // PlanUpdate appends, so without this the earlier cases would run again.
        plan.AttributeUpdates.clear();
        const std::string name = std::string("f-") + std::to_string(&test - cases.data());
        Equal(name, big);
        test.Make(source / name, destination / name);
        SetModificationTime(destination / name, kOld, StatOf(destination / name).st_mtim.tv_nsec);
        const ino_t inode = StatOf(destination / name).st_ino;
        PlanUpdate(name, test.Differs);

        const long long before = BytesRead();
        Execute();
        EXPECT_LT(BytesRead() - before, 1 << 20) << "the data was read";

        const struct stat from = StatOf(source / name);
        const struct stat to = StatOf(destination / name);
        EXPECT_EQ(to.st_ino, inode);
        EXPECT_EQ(to.st_mode, from.st_mode);
        EXPECT_EQ(to.st_uid, from.st_uid);
        EXPECT_EQ(to.st_gid, from.st_gid);
        EXPECT_EQ(to.st_mtim.tv_sec, from.st_mtim.tv_sec);
        EXPECT_EQ(to.st_mtim.tv_nsec, from.st_mtim.tv_nsec);
        // All the names are compared in each case, so an attribute that appears where the case did
        // not ask for it fails too.
        for (const char* attribute :
             {"user.added", "user.v", "user.gone", "system.posix_acl_access", "security.capability", "trusted.t"})
            EXPECT_EQ(Xattr(destination / name, attribute), Xattr(source / name, attribute)) << attribute;
        EXPECT_EQ(LinesWith(destination / name + " - attributes updated successfully").size(), 1u);
        EXPECT_EQ(state.NotCopiedCount.load(), 0);
    }
}

// The plan is made stale after it is written. Both directions end in a copy from the source: a
// changed source brings its new text, a changed destination is overwritten with "planned".
TEST_F(AttributePhase, AnEntryChangedSinceThePlanIsCopiedInstead) {
    for (const bool sourceChanged : {true, false}) {
        SCOPED_TRACE(sourceChanged ? "source changed" : "destination changed");
        plan.AttributeUpdates.clear();
        const std::string name = sourceChanged ? "source.txt" : "destination.txt";
        Equal(name, "planned");
        ::chmod((source / name).c_str(), 0600);
        PlanUpdate(name, kMode);
        // The text grows from 7 to 13 bytes and the time moves from kOld to kNew, so size and time
        // both contradict the plan. A rewritten source keeps mode 0600, which lets one mode check
        // serve both passes.
        WriteFileAt(sourceChanged ? source : destination, name, "changed since", kNew, sourceChanged ? 0600 : 0644);

        Execute();

        EXPECT_EQ(Contents(destination / name), sourceChanged ? "changed since" : "planned");
        EXPECT_EQ(StatOf(destination / name).st_mode & 07777, 0600u);
        EXPECT_EQ(LinesWith(destination / name + " - created successfully").size(), 1u);
        EXPECT_TRUE(LinesWith("attributes updated").empty());
    }
}

// Attributes belong to the inode, not to a name, so updating a file in place would change it under
// its other hard links as well. The run has to give the destination name a new inode instead.
TEST_F(AttributePhase, AFileWithANameOutsideTheTreeGetsAFreshCopyAndTheOutsideNameKeepsItsAttributes) {
    Equal("linked.txt", "content");
    ::setxattr((destination / "linked.txt").c_str(), "user.outside", "o", 1, 0);
    // A hard link needs both temporary folders on one file system. ASSERT stops here, since
    // without the second name the rest would prove nothing.
    ASSERT_EQ(::link((destination / "linked.txt").c_str(), (outside / "other-name").c_str()), 0);
    ::chmod((source / "linked.txt").c_str(), 0600);
    SetModificationTime(source / "linked.txt", kOld, 42);
    const struct stat outsideBefore = StatOf(outside / "other-name");
    PlanUpdate("linked.txt", kMode | kTime | kXattrs);

    Execute();

    const struct stat mirrored = StatOf(destination / "linked.txt");
    EXPECT_NE(mirrored.st_ino, outsideBefore.st_ino);
    EXPECT_EQ(mirrored.st_mode & 07777, 0600u);
    EXPECT_EQ(mirrored.st_mtim.tv_nsec, 42);
    EXPECT_EQ(Xattr(destination / "linked.txt", "user.outside"), "<none>");
    EXPECT_EQ(Contents(destination / "linked.txt"), "content");
    const struct stat outsideAfter = StatOf(outside / "other-name");
    EXPECT_EQ(outsideAfter.st_mode, outsideBefore.st_mode);
    EXPECT_EQ(outsideAfter.st_mtim.tv_nsec, outsideBefore.st_mtim.tv_nsec);
    EXPECT_EQ(Xattr(outside / "other-name", "user.outside"), "o");
    EXPECT_EQ(LinesWith(destination / "linked.txt - attributes updated successfully").size(), 1u);
}

TEST_F(AttributePhase, AFailedUpdateIsLoggedInBothLogsAndFailsTheRun) {
    Equal("gone/a.txt", "a");
    PlanUpdate("gone/a.txt", kMode);
    // Replacing the planned file's folder by a regular file makes the path fail with ENOTDIR,
    // whose text is the "Not a directory" expected below. Root gets this error too, unlike a
    // permission error.
    std::filesystem::remove_all(destination / "gone");
    destination.WriteFile("gone", "a file where the folder was");

    Execute();

    const std::string line = destination / "gone/a.txt - FAILED to update attributes: Not a directory";
    EXPECT_EQ(LinesWith(line).size(), 1u);
    ASSERT_EQ(ErrorLines().size(), 1u);
    EXPECT_EQ(ErrorLines()[0], line);
    EXPECT_EQ(state.NotCopiedCount.load(), 1);
    EXPECT_EQ(SyncEndMessage(Job(), plan).Icon, MessageIcon::Error);
}

TEST_F(AttributePhase, ALinksOwnOwnerAndTimeChangeNeverItsTargets) {
    outside.WriteFile("target", "outside's");
    ::chmod((outside / "target").c_str(), 0640);
    // The target carries 7 nanoseconds and the link 5, so a call that followed the link would show
    // as 5 on the target.
    SetModificationTime(outside / "target", kOld, 7);
    MakeLink(source, "link", outside / "target");
    MakeLink(destination, "link", outside / "target");
    SetModificationTime(source / "link", 1400000000, 5);
    AttributeSet differs = kTime;
    if (AsRoot()) {
        ASSERT_EQ(::lchown((source / "link").c_str(), 1234, 5678), 0);
        differs |= kOwner;
    }
    PlanUpdate("link", differs, RowKind::Link);
    const struct stat targetBefore = StatOf(outside / "target");

    Execute();

    const struct stat link = StatOf(destination / "link");
    EXPECT_EQ(link.st_mtim.tv_nsec, 5);
    if (AsRoot()) {
        EXPECT_EQ(link.st_uid, 1234u);
    }
    const struct stat targetAfter = StatOf(outside / "target");
    EXPECT_EQ(targetAfter.st_uid, targetBefore.st_uid);
    EXPECT_EQ(targetAfter.st_mode, targetBefore.st_mode);
    EXPECT_EQ(targetAfter.st_mtim.tv_nsec, 7);
    EXPECT_EQ(state.NotCopiedCount.load(), 0);
    EXPECT_EQ(LinesWith(destination / "link - attributes updated successfully").size(), 1u);
}

TEST_F(AttributePhase, FoldersAndTheRootGetModeOwnerAttributesAndTimes) {
    source.MakeFolder("sub");
    destination.MakeFolder("sub");
    ::chmod((source / "sub").c_str(), 02750);
    ::setxattr((source / "sub").c_str(), "user.folder", "f", 1, 0);
    Quietly("setfacl -d -m u:65534:rx '" + source / "sub" + "'");
    ::chmod(source.Path().c_str(), 0711);
    // Times come last: making sub had already moved the root's time, and anything made later would
    // move it again.
    SetModificationTime(source / "sub", kOld, 11);
    SetModificationTime(source.Path(), kOld, 22);
    PlanUpdate("sub", kMode | kXattrs | kTime, RowKind::Folder);
    // An empty relative path names the root itself, since joining it to the root gives Path()
    // unchanged.
    PlanUpdate("", kMode | kTime, RowKind::Folder);

    Execute();

    EXPECT_EQ(StatOf(destination / "sub").st_mode & 07777, 02750u);
    EXPECT_EQ(Xattr(destination / "sub", "user.folder"), "f");
    // Compared with the source rather than a fixed value, as the stored ACL is binary and may be
    // missing if setfacl is.
    EXPECT_EQ(Xattr(destination / "sub", "system.posix_acl_default"),
              Xattr(source / "sub", "system.posix_acl_default"));
    EXPECT_EQ(StatOf(destination / "sub").st_mtim.tv_nsec, 11);
    EXPECT_EQ(StatOf(destination.Path()).st_mode & 07777, 0711u);
    EXPECT_EQ(StatOf(destination.Path()).st_mtim.tv_nsec, 22);
    EXPECT_EQ(state.NotCopiedCount.load(), 0);
}

// Creating or removing an entry sets its folder's time to the present, so a folder's time has to
// be set after the last change inside it. Nanoseconds 1, 2 and 3 tell the folders apart, and both
// settings of CopyFirst must end alike.
TEST_F(AttributePhase, FoldersTheRunChangesOrMakesGetTheSourceTimesDeepestFirst) {
    for (const bool copyFirst : {true, false}) {
        SCOPED_TRACE(copyFirst ? "copy first" : "delete first");
        settings.CopyFirst = copyFirst;
        // The second pass marks and copies the same entries again, so rows and results of the
        // first are taken away.
        sourceRows.Clear();
        destinationRows.Clear();
        std::filesystem::remove_all(destination / "kept");
        std::filesystem::remove_all(destination / "made");
        source.WriteFile("made/deeper/new.txt", "new");
        source.WriteFile("kept/stays.txt", "stays");
        destination.WriteFile("kept/stays.txt", "stays");
        destination.WriteFile("kept/old.txt", "old");
        MarkSource("made/", true);
        MarkSource("made/deeper/", true);
        MarkSource("made/deeper/new.txt");
        // Deleting old.txt is what changes kept; the folder is given no row of its own here.
        MarkDestination("kept/old.txt");
        SetModificationTime(source / "made/deeper", kOld, 1);
        SetModificationTime(source / "made", kOld, 2);
        SetModificationTime(source / "kept", kOld, 3);

        Execute();

        EXPECT_EQ(StatOf(destination / "made/deeper").st_mtim.tv_nsec, 1);
        EXPECT_EQ(StatOf(destination / "made").st_mtim.tv_nsec, 2);
        EXPECT_EQ(StatOf(destination / "kept").st_mtim.tv_nsec, 3);
        EXPECT_EQ(StatOf(destination / "made").st_mtim.tv_sec, kOld);
        EXPECT_FALSE(PathExists(destination / "kept/old.txt"));
    }
}

TEST_F(AttributePhase, WithAttributesOffFolderTimesStayTheRunsOwn) {
    settings.KeepAttributes = false;
    source.WriteFile("made/new.txt", "new");
    MarkSource("made/", true);
    MarkSource("made/new.txt");
    SetModificationTime(source / "made", kOld, 2);

    Execute();

    EXPECT_NE(StatOf(destination / "made").st_mtim.tv_sec, kOld);
}

// Copies carry what the mirror keeps of extended attributes: user attributes and ACLs always,
// trusted and security ones (a capability) only as root; none with extended attributes off.
TEST_F(AttributePhase, CopiesAndTheFoldersTheyMakeCarryExtendedAttributesAndACLs) {
    for (const bool keep : {true, false}) {
        SCOPED_TRACE(keep ? "kept" : "off");
        settings.KeepXattrs = keep;
        sourceRows.Clear();
        // The first pass left files with attributes; removing the folder makes the second create
        // it and them anew.
        std::filesystem::remove_all(destination / "folder");
        for (const bool ownCopy : {false, true}) {
            settings.CopyNoWindows = ownCopy;
            const std::string name = std::string("folder/") + (ownCopy ? "own.txt" : "system.txt");
            const std::string path = source.WriteFile(name, "data");
            ::setxattr(path.c_str(), "user.kept", "k", 1, 0);
            Quietly("setfacl -m u:65534:r '" + path + "'");
            if (AsRoot()) Quietly("setcap cap_net_raw+ep '" + path + "'");
            MarkSource(name);
        }
        ::setxattr((source / "folder").c_str(), "user.folder", "f", 1, 0);
        Quietly("setfacl -d -m u:65534:rx '" + source / "folder" + "'");

        Execute();

        for (const char* name : {"folder/own.txt", "folder/system.txt", "folder"}) {
            SCOPED_TRACE(name);
            for (const char* attribute : {"user.kept", "user.folder", "system.posix_acl_access",
                                          "system.posix_acl_default", "security.capability"}) {
                const std::string wanted = keep ? Xattr(source / name, attribute) : "<none>";
                // An ACL made from the default one the folder was given is the folder's doing.
                if (std::string(attribute) == "system.posix_acl_access" && !keep) continue;
                EXPECT_EQ(Xattr(destination / name, attribute), wanted) << attribute;
            }
        }
        EXPECT_EQ(state.NotCopiedCount.load(), 0);
    }
}

TEST_F(AttributePhase, AFolderSwappedForALinkOutsideWhileUpdatesRunLeavesEveryOutsideEntryAsItWas) {
    // The outside entries have the same names and text as those in sub, so an update that went
    // through the link would find an entry it could change.
    for (const char* name : {"a.txt", "b.txt"}) {
        Equal(std::string("sub/") + name, "same");
        outside.WriteFile(name, "same");
        ::chmod((source / ("sub/" + std::string(name))).c_str(), 0600);
        SetModificationTime(source / ("sub/" + std::string(name)), kOld, 99);
        ::setxattr((source / ("sub/" + std::string(name))).c_str(), "user.new", "n", 1, 0);
        ::setxattr((outside / name).c_str(), "user.outside", "o", 1, 0);
        if (AsRoot()) ::lchown((source / ("sub/" + std::string(name))).c_str(), 1234, 5678);
        PlanUpdate(std::string("sub/") + name, kMode | kTime | kXattrs | (AsRoot() ? kOwner : 0));
    }
    source.MakeFolder("sub/inner");
    destination.MakeFolder("sub/inner");
    outside.MakeFolder("inner");
    ::chmod((source / "sub/inner").c_str(), 0700);
    PlanUpdate("sub/inner", kMode, RowKind::Folder);
    const auto before = Snapshot(outside.Path(), FolderTimes::Compare);
    std::vector<struct stat> statsBefore;
    for (const char* name : {"a.txt", "b.txt", "inner"}) statsBefore.push_back(StatOf(outside / name));

    SwapAtReach::Folder = destination / "sub";
    SwapAtReach::Aside = destination / "aside";
    SwapAtReach::Outside = outside.Path();
    SwapAtReach::Armed = true;
    // The hook applies to the process rather than to this test, so it is taken out again right
    // after the run.
    fs::SetReachedHook(&SwapAtReach::Swap);
    Execute();
    fs::SetReachedHook(nullptr);
    // A cleared Armed is the sign that the swap took place; without it the checks below would pass
    // on an undisturbed run.
    ASSERT_FALSE(SwapAtReach::Armed) << "the swap never happened";

    EXPECT_EQ(Snapshot(outside.Path(), FolderTimes::Compare), before);
    std::size_t index = 0;
    for (const char* name : {"a.txt", "b.txt", "inner"}) {
        SCOPED_TRACE(name);
        const struct stat after = StatOf(outside / name);
        EXPECT_EQ(after.st_uid, statsBefore[index].st_uid);
        EXPECT_EQ(after.st_gid, statsBefore[index].st_gid);
        EXPECT_EQ(after.st_mode, statsBefore[index].st_mode);
        EXPECT_EQ(Xattr(outside / name, "user.new"), "<none>");
        ++index;
    }
    EXPECT_EQ(Xattr(outside / "a.txt", "user.outside"), "o");
    // The first update acted on the folder it had reached, which is now aside.
    EXPECT_EQ(StatOf(destination / "aside/a.txt").st_mode & 07777, 0600u);
}

// Where the previous test swaps once at a chosen point, this one keeps swapping at whatever moment
// the run has reached. Success of the single updates depends on timing and is not checked; what
// must hold is that the outside stays as it was.
TEST_F(AttributePhase, AFolderExchangedWithALinkOutsideOverAndOverLeavesTheOutsideAsItWas) {
    constexpr int kFiles = 200;
    for (int index = 0; index < kFiles; ++index) {
        const std::string name = "f" + std::to_string(index);
        Equal("sub/" + name, "same");
        outside.WriteFile(name, "same");
        ::chmod((source / ("sub/" + name)).c_str(), 0600);
        SetModificationTime(source / ("sub/" + name), kOld, 99);
        ::setxattr((source / ("sub/" + name)).c_str(), "user.new", "n", 1, 0);
        if (AsRoot()) ::lchown((source / ("sub/" + name)).c_str(), 1234, 5678);
        PlanUpdate("sub/" + name, kMode | kTime | kXattrs | (AsRoot() ? kOwner : 0));
    }
    const auto before = Snapshot(outside.Path(), FolderTimes::Compare);
    std::filesystem::create_directory_symlink(outside.Path(), destination / "swap");
    std::atomic<bool> swapping{true};
    std::atomic<long> swaps{0};
    // RENAME_EXCHANGE trades both names in one step, so sub exists at each moment, as the folder
    // or as the link. A failed call is not counted and the loop tries again.
    std::thread exchanger([&] {
        const std::string sub = destination / "sub";
        const std::string swap = destination / "swap";
        while (swapping.load())
            if (::renameat2(AT_FDCWD, sub.c_str(), AT_FDCWD, swap.c_str(), RENAME_EXCHANGE) == 0) ++swaps;
    });
    Execute();
    // The thread loops until the flag drops, so this has to come before join; after join no
    // exchange can disturb the checks.
    swapping = false;
    exchanger.join();
    // Zero exchanges, as on a file system without RENAME_EXCHANGE, would make the test empty.
    ASSERT_GT(swaps.load(), 0);

    EXPECT_EQ(Snapshot(outside.Path(), FolderTimes::Compare), before);
    for (int index = 0; index < kFiles; ++index) {
        const std::string path = outside / ("f" + std::to_string(index));
        EXPECT_EQ(Xattr(path, "user.new"), "<none>") << path;
        // This process made the outside files, so they belong to its user; a run as root that
        // escaped would leave 1234 here.
        EXPECT_EQ(StatOf(path).st_uid, ::geteuid()) << path;
    }
}

TEST_F(AttributePhase, AnUnprivilegedRunMirrorsWhatAUserMaySet) {
    if (!AsRoot()) GTEST_SKIP() << "the check drops root's privileges to a user";
    // mkdtemp makes folders with mode 0700, which the user 65534 could not enter.
    for (const testing::TempFolder* root : {&source, &destination}) {
        ASSERT_EQ(::chmod(root->Path().c_str(), 0755), 0);
    }
    // The file and the destination root go to that user, because chmod and setting a time need the
    // owner.
    Equal("mine.txt", "same");
    ::lchown((source / "mine.txt").c_str(), 65534, 65534);
    ::lchown((destination / "mine.txt").c_str(), 65534, 65534);
    ::lchown(destination.Path().c_str(), 65534, 65534);
    ::chmod((source / "mine.txt").c_str(), 0640);
    SetModificationTime(source / "mine.txt", kOld, 77);
    ::setxattr((source / "mine.txt").c_str(), "user.u", "u", 1, 0);
    ::setxattr((source / "mine.txt").c_str(), "trusted.root", "r", 1, 0);
    PlanUpdate("mine.txt", kMode | kTime | kXattrs);

    // With fork the child counts in its own copy of state, so the count has to come back as the
    // result; reading state here afterwards would show the parent's untouched one. The files are
    // shared and can be checked directly.
    const int failed = testing::RunUnprivileged([this] {
        Execute();
        return state.NotCopiedCount.load();
    });

    EXPECT_EQ(failed, 0);
    const struct stat mirrored = StatOf(destination / "mine.txt");
    EXPECT_EQ(mirrored.st_mode & 07777, 0640u);
    EXPECT_EQ(mirrored.st_mtim.tv_nsec, 77);
    EXPECT_EQ(Xattr(destination / "mine.txt", "user.u"), "u");
    // Only root may set trusted attributes: a user's run leaves them out, and fails nothing for it.
    EXPECT_EQ(Xattr(destination / "mine.txt", "trusted.root"), "<none>");
}

}  // namespace
}  // namespace vantro::synctest
