/*
 * Checks the folder walk and its name filters by building real trees in temporary folders, walking
 * them and comparing the steps with what the tree holds. A walk is driven by WalkFirst and then
 * WalkNext until it returns false, refilling one WalkStep; a step may carry a delivered path, a
 * problem or neither, so the loops test both. WalkAll gathers a walk into a WalkRecord, while
 * tests that ask for the current folder or emptiness drive the FolderWalker themselves. Expected
 * orders come from reading the same folders with readdir, and a walk with reader threads is
 * compared line by line with one that has none. Checks that need refused permissions run in an
 * unprivileged process and report back by number.
 */
#include "engine/scan/folder_walker.h"
#include "engine/scan/entry_names.h"
#include "engine/scan/exclude_patterns.h"
#include "fs/temporary_name.h"

#include <dirent.h>
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <unordered_set>
#include <vector>

#include "support/listing_change.h"
#include "support/param_name.h"
#include "support/temp_folder.h"
#include "support/unprivileged.h"

namespace vantro::engine {
namespace {

using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;
using vantro::testing::ChangeAfterListing;
using vantro::testing::TempFolder;

// One name held against one pair of filters. The table of these rows is the fullest statement here
// of what the filters accept.
struct AcceptanceCase {
    const char* Name;
    const char* NameFilter;
    const char* ExtensionFilter;
    bool Passes;
    // Last and defaulted, so a row of four values keeps hidden names and a fifth value of true
    // skips them.
    bool SkipHidden = false;
};

// GoogleTest finds this by its argument's namespace when it prints a parameter; without it a row
// would show as raw bytes. PrintToString quotes the strings and escapes the bytes outside ASCII
// that some rows hold.
void PrintTo(const AcceptanceCase& c, std::ostream* out) {
    *out << ::testing::PrintToString(c.Name) << " names " << ::testing::PrintToString(c.NameFilter) << " extensions "
         << ::testing::PrintToString(c.ExtensionFilter) << (c.SkipHidden ? " skipping hidden" : "")
         << (c.Passes ? " passes" : " is left out");
}

class AcceptanceTest : public ::testing::TestWithParam<AcceptanceCase> {};

// Needs no tree: the check takes only a name and the filter, so Root stays as ScanFilter sets it.
TEST_P(AcceptanceTest, FileNamePassesOrNot) {
    const AcceptanceCase& c = GetParam();
    ScanFilter filter;
    filter.NameFilter = c.NameFilter;
    filter.ExtensionFilter = c.ExtensionFilter;
    filter.SkipHidden = c.SkipHidden;
    EXPECT_EQ(PassesAcceptanceTest(c.Name, filter), c.Passes)
        << "name '" << c.Name << "', name filter '" << c.NameFilter << "', extensions '" << c.ExtensionFilter
        << "', skip hidden " << c.SkipHidden;
}

// For "x.htm" against ".html;.htm" the first ".htm" found is the beginning of ".html", where an
// "l" follows instead of the end of the entry, so the name is left out although the second entry
// fits. "a.pn" against ".jpg;.png" fails for the same reason. "archive.tar.gz" is judged by its
// last dot: ".gz" passes, ".tar" does not.
INSTANTIATE_TEST_SUITE_P(
    Names, AcceptanceTest,
    ::testing::Values(
        // Hidden names are names like any other, unless they are skipped: then whatever the filters.
        AcceptanceCase{".profile", "*", "*", true}, AcceptanceCase{".a.jpg", "*", ".jpg", true},
        AcceptanceCase{".profile", "prof", "*", true}, AcceptanceCase{".bashrc", "*", ".jpg", false},
        AcceptanceCase{".profile", "*", "*", false, true}, AcceptanceCase{".a.jpg", "*", ".jpg", false, true},
        AcceptanceCase{"plain", "*", "*", true}, AcceptanceCase{"plain.", "*", "*", true, true},
        // Extension list: ASCII case ignored, whole entries only.
        AcceptanceCase{"a.JPG", "*", ".jpg;.png", true}, AcceptanceCase{"a.png", "*", ".JPG;.PNG", true},
        AcceptanceCase{"a.jpeg", "*", ".jpg;.png", false}, AcceptanceCase{"a.pn", "*", ".jpg;.png", false},
        AcceptanceCase{"README", "*", ".jpg;.png", false}, AcceptanceCase{"archive.tar.gz", "*", ".gz", true},
        AcceptanceCase{"archive.tar.gz", "*", ".tar", false},
        // Only the first occurrence of the extension counts.
        AcceptanceCase{"x.htm", "*", ".htm;.txt", true}, AcceptanceCase{"x.htm", "*", ".txt;.htm", true},
        AcceptanceCase{"x.htm", "*", ".html", false}, AcceptanceCase{"x.htm", "*", ".html;.htm", false},
        // A name without extension passes only a list whose first entry is "." alone.
        AcceptanceCase{"README", "*", ".;.txt", true}, AcceptanceCase{"README", "*", ".", true},
        AcceptanceCase{"README", "*", ".txt;.", false}, AcceptanceCase{"README", "*", ".txt", false},
        AcceptanceCase{"file.", "*", ".;.txt", true}, AcceptanceCase{"README", "*", "", false},
        // Name filter: a plain substring, extension included, no wildcards.
        AcceptanceCase{"Annual Report 2019.pdf", "report", "*", true},
        AcceptanceCase{"summary.txt", "report", "*", false}, AcceptanceCase{"a.txt", "*.txt", "*", false},
        AcceptanceCase{"notes.txt", ".txt", "*", true}, AcceptanceCase{"a*b.txt", "*b", "*", true},
        // Both filters must pass.
        AcceptanceCase{"report.doc", "report", ".pdf", false}, AcceptanceCase{"report.pdf", "report", ".pdf", true},
        // Only A to Z are folded: Ä (C3 84) and ä (C3 A4) stay different.
        AcceptanceCase{"\xC3\x84rger.txt", "\xC3\xA4rger", "*", false},
        AcceptanceCase{"\xC3\x84RGER.txt", "\xC3\x84rger", "*", true},
        AcceptanceCase{"photo.\xC3\x84", "*", ".\xC3\xA4", false}),
    vantro::testing::NameFrom<&AcceptanceCase::Name>());

// Every step of a walk: the delivered paths (relative to the root) and how many steps were empty.
struct WalkRecord {
    // False when the root could not be walked; the lists below are then empty.
    bool Started = false;
    // Filled together with Steps, so the same index in both is the same entry.
    std::vector<std::string> Delivered;
    // Holds only the steps that delivered a path; a step with nothing but a problem leaves its
    // message in Problems and nothing here.
    std::vector<WalkStep> Steps;
    std::vector<std::string> Problems;
};

// Runs a walk to its end and checks the rules that hold for any walk on the way: a delivered path
// starts with the root, and a finished walk stays finished. The EXPECTs let the walk go on, so a
// caller still gets its record after one has failed.
WalkRecord WalkAll(const ScanFilter& filter) {
    FolderWalker walker(filter);
    WalkRecord record;
    WalkStep step;
    record.Started = walker.WalkFirst(step);
    if (!record.Started) return record;
    do {
        // An empty path does not mean the end. A walk over an empty root, for one, gives a step
        // with no path before it finishes; only the return value ends the loop.
        if (!step.Path.empty()) {
            EXPECT_EQ(step.Path.compare(0, filter.Root.size(), filter.Root), 0) << step.Path;
            record.Delivered.push_back(step.Path.substr(filter.Root.size()));
            record.Steps.push_back(step);
        }
        // Looked at apart from the path, since a problem such as an unreadable folder comes with
        // no delivered path.
        if (step.Problem != WalkProblem::None) record.Problems.push_back(step.Error.Message());
    } while (walker.WalkNext(step));
    // One call past the end, because a walk that started over or repeated its last step would
    // otherwise go unnoticed.
    EXPECT_FALSE(walker.WalkNext(step)) << "a finished walk stays finished";
    return record;
}

// The root must end in a slash, as TempFolder's path does: names are joined to it directly and the
// tests cut it off again by its length. All other options keep their defaults, under which hidden
// names are delivered and subfolders entered.
ScanFilter Everything(const std::string& root) {
    ScanFilter filter;
    filter.Root = root;
    return filter;
}

// Covers a hidden file, a hidden folder, a hidden file inside one and a hidden link. The link
// comes out under its own name, beside the a.txt it points to.
TEST(FolderWalker, HiddenNamesAreFilesLikeAnyOtherByDefault) {
    TempFolder tree;
    tree.WriteFile(".profile", "x");
    tree.WriteFile("a.txt", "x");
    tree.WriteFile(".cache/kept.txt", "x");
    tree.WriteFile(".cache/.hidden", "x");
    tree.WriteFile("sub/.git/config", "x");
    ASSERT_EQ(::symlink("a.txt", (tree / ".link").c_str()), 0);

    EXPECT_THAT(
        WalkAll(Everything(tree.Path())).Delivered,
        UnorderedElementsAre(".profile", "a.txt", ".cache/kept.txt", ".cache/.hidden", "sub/.git/config", ".link"));
}

// Only the last part of a path decides: ".cache/kept.txt" stays although its folder is hidden,
// while ".cache/.hidden" goes.
TEST(FolderWalker, SkippingHiddenNamesLeavesOutFilesButEntersFolders) {
    TempFolder tree;
    tree.WriteFile(".profile", "x");
    tree.WriteFile("a.txt", "x");
    tree.WriteFile(".cache/kept.txt", "x");
    tree.WriteFile(".cache/.hidden", "x");
    tree.WriteFile("sub/.git/config", "x");
    ScanFilter filter = Everything(tree.Path());
    filter.SkipHidden = true;

    EXPECT_THAT(WalkAll(filter).Delivered, UnorderedElementsAre("a.txt", ".cache/kept.txt", "sub/.git/config"));
}

// A walk begun below the root, as a later listing of one folder walks: paths, anchored excludes and
// readings are the whole tree's, the system's names are taken as below any root, a folder another
// walk listed is never entered, and the way in is never a link.
TEST(FolderWalker, AWalkBegunBelowTheRootGivesWhatTheTreesWalkGivesThere) {
    // Each entry stands for one rule: skip.txt for an exclude, known for a folder already listed
    // elsewhere, new for an ordinary subfolder, lost+found for a name that is the system's only at
    // the true root, and other for what lies outside the start.
    TempFolder tree;
    tree.WriteFile("sub/a.txt", "x");
    tree.WriteFile("sub/skip.txt", "x");
    tree.WriteFile("sub/known/k.txt", "x");
    tree.WriteFile("sub/new/n.txt", "x");
    tree.WriteFile("sub/lost+found/l.txt", "x");
    tree.WriteFile("other/o.txt", "x");
    ASSERT_EQ(::symlink("sub", (tree / "link").c_str()), 0);
    Result<fs::FolderHandle> root = fs::OpenRoot(tree.Path(), fs::FolderUse::Reach);
    ASSERT_TRUE(root.Ok());
    ScanFilter filter = Everything(tree.Path());
    // Held by shared pointer because this one filter, with its Start changed, serves both walks of
    // the test.
    filter.RootFolder = std::make_shared<const fs::FolderHandle>(std::move(root.Value()));
    // Relative to Root and ending in a slash. The exclude below is written from the root too: a
    // walk that took "sub/" for its root would see just "skip.txt", miss the pattern and deliver
    // the file.
    filter.Start = "sub/";
    filter.Exclude = std::make_shared<const ExcludePatterns>(std::vector<std::string>{"sub/skip.txt"});
    // Written without a closing slash, unlike Start; the readings compared further down have the
    // same form.
    filter.ListedFolders =
        std::make_shared<const std::unordered_set<std::string>>(std::unordered_set<std::string>{"sub/known"});
    filter.KeepFolderReadings = true;

    FolderWalker walker(filter);
    std::vector<std::string> delivered;
    WalkStep step;
    ASSERT_TRUE(walker.WalkFirst(step));
    do {
        // Only the root is cut off, not Start, so the paths keep their "sub/" and show that they
        // are the whole tree's.
        if (!step.Path.empty()) delivered.push_back(step.Path.substr(filter.Root.size()));
        EXPECT_EQ(step.Problem, WalkProblem::None) << step.Error.Message();
    } while (walker.WalkNext(step));
    EXPECT_THAT(delivered, UnorderedElementsAre("sub/a.txt", "sub/new/n.txt", "sub/lost+found/l.txt"));
    // The start folder has a reading of its own, and "sub/known" must have none because the walk
    // never listed it.
    std::vector<std::string> readings;
    for (std::size_t index = 0; index < walker.Readings().Count(); ++index)
        readings.emplace_back(walker.Readings().FolderOf(index));
    EXPECT_THAT(readings, UnorderedElementsAre("sub", "sub/new", "sub/lost+found"));

    // The link leads to the same sub folder, so following it would deliver the same files and look
    // right. The walk has to refuse instead, and the reason is in RootError since no step was
    // made.
    filter.Start = "link/";
    FolderWalker throughLink(filter);
    EXPECT_FALSE(throughLink.WalkFirst(step));
    ASSERT_TRUE(throughLink.RootError().has_value());
    EXPECT_EQ(throughLink.RootError()->Code, ELOOP) << throughLink.RootError()->Message();
}

// Whether a name directly below the root is one the system keeps there, whatever the options.
struct RootNameCase {
    const char* Name;
    bool SystemOwned;
};

void PrintTo(const RootNameCase& c, std::ostream* out) {
    *out << ::testing::PrintToString(c.Name) << (c.SystemOwned ? " (the system's)" : " (an ordinary name)");
}

class SystemOwnedRootNames : public ::testing::TestWithParam<RootNameCase> {};

// Puts the same name directly below the root and one level down in a single tree, so one walk
// shows both answers. Skipping hidden names changes neither: it leaves out hidden files but enters
// hidden folders, so ".trash/inside.txt" is expected in both rounds.
TEST_P(SystemOwnedRootNames, AreNeverDeliveredAtTheRootButEverywhereBelow) {
    const RootNameCase& c = GetParam();
    TempFolder tree;
    tree.WriteFile(std::string(c.Name) + "/inside.txt", "x");
    tree.WriteFile(std::string("deeper/") + c.Name + "/inside.txt", "x");
    for (const bool skipHidden : {false, true}) {
        ScanFilter filter = Everything(tree.Path());
        filter.SkipHidden = skipHidden;
        const std::vector<std::string> delivered = WalkAll(filter).Delivered;
        const std::string atRoot = std::string(c.Name) + "/inside.txt";
        // Counting rather than searching means an ordinary name delivered twice fails as well.
        EXPECT_EQ(std::count(delivered.begin(), delivered.end(), atRoot), c.SystemOwned ? 0 : 1)
            << c.Name << ", skip hidden " << skipHidden;
        EXPECT_EQ(std::count(delivered.begin(), delivered.end(), "deeper/" + atRoot), 1)
            << c.Name << ", skip hidden " << skipHidden;
    }
}

// The whole name has to match, with its case. After ".Trash-" there must be digits and nothing
// else: "1000" and "0" qualify, while an empty rest, "10a" and "1000x" do not.
INSTANTIATE_TEST_SUITE_P(Names, SystemOwnedRootNames,
                         ::testing::Values(RootNameCase{"lost+found", true}, RootNameCase{".Trash", true},
                                           RootNameCase{".Trash-1000", true}, RootNameCase{".Trash-0", true},
                                           RootNameCase{".Trash-", false}, RootNameCase{".Trash-10a", false},
                                           RootNameCase{".trash", false}, RootNameCase{"lost+found2", false},
                                           RootNameCase{".Trash-1000x", false}),
                         vantro::testing::NameFrom<&RootNameCase::Name>());

// The root holds two folders with files in them, yet it must count as empty, since both belong to
// the system. The walk still starts and gives one step without a path.
TEST(FolderWalker, SystemOwnedNamesLeaveTheRootEmpty) {
    TempFolder tree;
    tree.WriteFile("lost+found/x", "x");
    tree.WriteFile(".Trash-1000/files/y", "x");
    FolderWalker walker(Everything(tree.Path()));
    WalkStep step;
    ASSERT_TRUE(walker.WalkFirst(step));
    EXPECT_EQ(step.Path, "");
    EXPECT_TRUE(walker.IsCurrentFolderEmpty());
    EXPECT_FALSE(walker.WalkNext(step));
}

// The filters judge files, not the folders on the way: "deep" and "er" match neither filter and
// are entered all the same. "report.txt" fails on its extension and "deep/summary.pdf" on its
// name, and case is ignored in both filters.
TEST(FolderWalker, FiltersApplyToEveryFolderOfTheTree) {
    TempFolder tree;
    tree.WriteFile("Report.PDF", "x");
    tree.WriteFile("report.txt", "x");
    tree.WriteFile("deep/er/annual report.pdf", "x");
    tree.WriteFile("deep/summary.pdf", "x");
    ScanFilter filter = Everything(tree.Path());
    filter.NameFilter = "REPORT";
    filter.ExtensionFilter = ".pdf;.doc";
    EXPECT_THAT(WalkAll(filter).Delivered, UnorderedElementsAre("Report.PDF", "deep/er/annual report.pdf"));
}

TEST(FolderWalker, DeliversSizeAndModificationTimeOfEachFile) {
    TempFolder tree;
    const std::string path = tree.WriteFile("f.bin", std::string(1234, 'x'));
    // The first entry is the access time, the second the modification time. They differ only in
    // the nanoseconds, so a mix-up of the two, or a loss of the fraction, gives 0 instead of
    // 250000000.
    const struct timespec times[2] = {{1547222589, 0}, {1547222589, 250000000}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);

    const WalkRecord record = WalkAll(Everything(tree.Path()));
    ASSERT_EQ(record.Steps.size(), 1u);
    // The step itself carries the full path; only WalkRecord::Delivered is relative to the root.
    EXPECT_EQ(record.Steps[0].Path, path);
    EXPECT_EQ(record.Steps[0].Size, 1234);
    EXPECT_EQ(record.Steps[0].ModificationTime.Seconds, 1547222589);
    EXPECT_EQ(record.Steps[0].ModificationTime.Nanoseconds, 250000000u);
}

// One link leads to a folder in the tree and one to nothing. Entering "link" would deliver
// "link/f.txt", and "dangling" must come out although its target is missing.
TEST(FolderWalker, LinksAreEntriesAndNeverEntered) {
    TempFolder tree;
    tree.WriteFile("real/f.txt", "x");
    ASSERT_EQ(::symlink("real", (tree / "link").c_str()), 0);
    ASSERT_EQ(::symlink("nowhere/at/all", (tree / "dangling").c_str()), 0);

    const WalkRecord record = WalkAll(Everything(tree.Path()));
    EXPECT_THAT(record.Delivered, UnorderedElementsAre("real/f.txt", "link", "dangling"));
    for (const WalkStep& step : record.Steps) {
        // A link's size is its own, the length of its target text.
        if (step.Path == tree / "dangling") {
            // "nowhere/at/all" has 14 bytes. Following the link could give no size at all.
            EXPECT_EQ(step.Size, 14);
        } else if (step.Path == tree / "link") {
            // "real" has 4 bytes; any other size here would be that of the folder behind the link.
            EXPECT_EQ(step.Size, 4);
        }
    }
}

// Opening a FIFO for reading normally blocks until a writer comes, so a walk that opened its
// entries that way would hang here rather than fail.
TEST(FolderWalker, SpecialFilesAreNeverDelivered) {
    TempFolder tree;
    tree.WriteFile("a.txt", "x");
    ASSERT_EQ(::mkfifo((tree / "pipe").c_str(), 0600), 0);
    EXPECT_THAT(WalkAll(Everything(tree.Path())).Delivered, ElementsAre("a.txt"));
}

// A socket bound at path, closed again: the entry stays.
void MakeSocket(const std::string& path) {
    // An ASSERT in a helper returns from the helper alone: the test is marked as failed, but its
    // next lines still run.
    const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(socket, 0);
    // Zeroed because path.copy below writes no terminating zero.
    struct sockaddr_un address {};
    address.sun_family = AF_UNIX;
    // Strictly less, to leave room for that zero. The field is short, about a hundred bytes, so a
    // long temporary folder path fails here with a clear message instead of being cut.
    ASSERT_LT(path.size(), sizeof(address.sun_path));
    path.copy(address.sun_path, path.size());
    // Binding is what creates the entry in the folder.
    ASSERT_EQ(::bind(socket, reinterpret_cast<const struct sockaddr*>(&address), sizeof(address)), 0);
    ::close(socket);
}

// A special file goes through the same filters as an ordinary one before it is noted. "other.bin"
// fails the ".txt" list in both rounds and ".hidden.txt" is noted only while hidden names are
// kept, which makes three notes without skipping and two with it.
TEST(FolderWalker, SpecialFilesAreNotedWithWhatTheyAreWhereTheFiltersWouldTakeThem) {
    TempFolder tree;
    tree.WriteFile("a.txt", "x");
    ASSERT_EQ(::mkfifo((tree / "pipe.txt").c_str(), 0600), 0);
    tree.MakeFolder("sub");
    ASSERT_EQ(::mkfifo((tree / "sub/.hidden.txt").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((tree / "sub/other.bin").c_str(), 0600), 0);
    MakeSocket(tree / "sub/s.txt");

    for (const bool skipHidden : {false, true}) {
        ScanFilter filter = Everything(tree.Path());
        filter.ExtensionFilter = ".txt";
        filter.SkipHidden = skipHidden;
        FolderWalker walker(filter);
        std::vector<std::string> noted;
        WalkStep step;
        std::vector<std::string> delivered;
        for (bool more = walker.WalkFirst(step); more; more = walker.WalkNext(step)) {
            if (!step.Path.empty()) delivered.push_back(step.Path);
            // A noted entry has no delivered path; its place is in Error.Path and its sort in
            // Special.
            if (step.Problem == WalkProblem::SpecialEntry)
                noted.push_back(step.Error.Path + " " + std::string(SpecialEntryKind(step.Special)));
        }
        EXPECT_THAT(delivered, ElementsAre(tree / "a.txt"));
        if (skipHidden) {
            EXPECT_THAT(noted, UnorderedElementsAre(tree / "pipe.txt a named pipe", tree / "sub/s.txt a socket"));
        } else {
            EXPECT_THAT(noted, UnorderedElementsAre(tree / "pipe.txt a named pipe", tree / "sub/s.txt a socket",
                                                    tree / "sub/.hidden.txt a named pipe"));
        }
    }
}

// FF and FE never occur in UTF-8, and 80 cannot begin a character. One name is a file's and one a
// folder's, so the bytes must survive both in delivering and in descending.
TEST(FolderWalker, NamesThatAreNotUtf8SurviveAsBytes) {
    TempFolder tree;
    tree.WriteFile("\xFF\xFE-latin1-\xE9.bin", "x");
    tree.WriteFile("d\x80/inner", "x");
    EXPECT_THAT(WalkAll(Everything(tree.Path())).Delivered,
                UnorderedElementsAre("\xFF\xFE-latin1-\xE9.bin", "d\x80/inner"));
}

// The file in "old" would pass the filters, so its absence comes from Recurse alone.
TEST(FolderWalker, WithoutRecursionOnlyTheRootsFilesComeOut) {
    TempFolder tree;
    tree.WriteFile("VantroLog.txt", "x");
    tree.WriteFile("old/VantroLog_20240101000000.txt", "x");
    ScanFilter filter = Everything(tree.Path());
    filter.Recurse = false;
    EXPECT_THAT(WalkAll(filter).Delivered, ElementsAre("VantroLog.txt"));
}

// Three ways a root can fail: it is missing, it is a file written like a folder, or it is empty
// text.
TEST(FolderWalker, RootThatCannotBeListedDeliversNothing) {
    TempFolder tree;
    const std::string file = tree.WriteFile("file.txt", "x");
    for (const std::string& root : {tree / "missing/", file + "/", std::string()}) {
        FolderWalker walker(Everything(root));
        WalkStep step;
        // A leftover from an earlier use of the step, to show that a failing WalkFirst clears the
        // path too.
        step.Path = "stale";
        EXPECT_FALSE(walker.WalkFirst(step)) << root;
        EXPECT_EQ(step.Path, "");
        EXPECT_FALSE(walker.WalkNext(step));
        // The current folder stays the root exactly as it was given, the empty one included.
        EXPECT_EQ(walker.CurrentFolder(), root);
    }
}

// An empty root is a success, unlike one that cannot be listed: WalkFirst returns true with no
// path, and the walk ends on the next call.
TEST(FolderWalker, EmptyRootStartsAndEndsAtOnce) {
    TempFolder tree;
    FolderWalker walker(Everything(tree.Path()));
    WalkStep step;
    ASSERT_TRUE(walker.WalkFirst(step));
    EXPECT_EQ(step.Path, "");
    EXPECT_EQ(walker.CurrentFolder(), tree.Path());
    EXPECT_TRUE(walker.IsCurrentFolderEmpty());
    EXPECT_FALSE(walker.WalkNext(step));
}

// The listing order of one folder, as readdir gives it, with "." and ".." left out.
std::vector<std::pair<std::string, bool>> ListingOrder(const std::string& folder) {
    // The folder must end in a slash, since each name is appended to it directly. The flag in each
    // pair says whether the entry is a folder.
    std::vector<std::pair<std::string, bool>> entries;
    DIR* listing = ::opendir(folder.c_str());
    if (listing == nullptr) return entries;
    while (const dirent* entry = ::readdir(listing)) {
        // Copied at once, because the entry readdir returns may be overwritten by the next call on
        // the same stream.
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        // Filled by lstat, so a link to a folder counts as a file and is not descended into, as in
        // the walk. It starts zeroed, so an entry that cannot be looked at counts as no folder.
        struct stat status {};
        ::lstat((folder + name).c_str(), &status);
        entries.emplace_back(name, S_ISDIR(status.st_mode));
    }
    ::closedir(listing);
    return entries;
}

// The order the walk must deliver: each folder's rows where the folder comes in its parent's listing.
void ExpectedOrder(const std::string& root, const std::string& relative, std::vector<std::string>& out) {
    // A folder listed as f1, d, f2 with g inside d gives f1, d/g, f2. ListingOrder has closed its
    // stream before the recursion begins, so depth costs no open handles. Special files are
    // included here, so a caller whose tree holds one must take it out.
    for (const auto& [name, isFolder] : ListingOrder(root + relative)) {
        if (isFolder)
            ExpectedOrder(root, relative + name + "/", out);
        else
            out.push_back(relative + name);
    }
}

// The file system chooses the listing order, so the test cannot fix it. Twelve files and four
// folders make it likely that some file is listed behind a folder, which is the case in question.
TEST(FolderWalker, DepthFirstInListingOrderWithLaterFilesAfterTheSubfolder) {
    TempFolder tree;
    for (int i = 0; i < 12; ++i) tree.WriteFile("f" + std::to_string(i), "x");
    for (int d = 0; d < 4; ++d)
        for (int i = 0; i < 3; ++i) tree.WriteFile("d" + std::to_string(d) + "/g" + std::to_string(i), "x");
    tree.WriteFile("d1/inner/h", "x");

    std::vector<std::string> expected;
    ExpectedOrder(tree.Path(), "", expected);
    const std::vector<std::string> delivered = WalkAll(Everything(tree.Path())).Delivered;
    EXPECT_EQ(delivered, expected);

    // The tree must hold the case the order is about: a root file listed after a subfolder.
    const auto listing = ListingOrder(tree.Path());
    // With no folder found this is the end of the list, the next search then finds nothing either,
    // and the ASSERT catches both.
    const auto firstFolder =
        std::find_if(listing.begin(), listing.end(), [](const auto& entry) { return entry.second; });
    const auto laterFile = std::find_if(firstFolder, listing.end(), [](const auto& entry) { return !entry.second; });
    ASSERT_NE(laterFile, listing.end()) << "every root file came before the first folder; the test shows nothing";
    const std::string folderPrefix = firstFolder->first + "/";
    const auto filePosition = std::find(delivered.begin(), delivered.end(), laterFile->first);
    // From the later file onward nothing of the first folder may follow. Calling rfind with
    // position 0 tests only the beginning of the text, so it asks whether the path starts with the
    // folder.
    for (auto it = filePosition; it != delivered.end(); ++it)
        EXPECT_NE(it->rfind(folderPrefix, 0), 0u) << *it << " came after " << laterFile->first;
}

// A large folder's files are looked at on several threads: order, sizes, links and special files
// must come out as from a small one.
TEST(FolderWalker, ALargeFolderComesOutInListingOrderWithEveryFilesOwnSize) {
    TempFolder tree;
    // File f17 gets 17 bytes and f0 none. With a different size for each file, a size that ends up
    // on a neighbouring entry shows.
    for (int i = 0; i < 300; ++i)
        tree.WriteFile("big/f" + std::to_string(i), std::string(static_cast<std::size_t>(i), 'x'));
    ASSERT_EQ(::symlink("f1", (tree / "big/link").c_str()), 0);
    ASSERT_EQ(::mkfifo((tree / "big/pipe").c_str(), 0600), 0);
    tree.WriteFile("big/sub/inner", "inner");

    std::vector<std::string> expected;
    ExpectedOrder(tree.Path(), "", expected);
    // ExpectedOrder knows only folders and everything else, so it lists the FIFO, which a walk
    // never delivers.
    std::erase(expected, "big/pipe");
    const WalkRecord record = WalkAll(Everything(tree.Path()));
    EXPECT_EQ(record.Delivered, expected);
    // 300 numbered files, the link and "sub/inner"; the FIFO and the folders themselves do not
    // count.
    ASSERT_EQ(record.Steps.size(), 302u);
    for (const WalkStep& step : record.Steps) {
        const std::string name = step.Path.substr(step.Path.rfind('/') + 1);
        if (name == "link") {
            // The link's target text "f1" has 2 bytes, while the file it names has 1.
            EXPECT_EQ(step.Size, 2);
        } else if (name == "inner") {
            EXPECT_EQ(step.Size, 5);
        } else {
            // The number after the "f" is the size the file was written with.
            EXPECT_EQ(step.Size, std::stoi(name.substr(1))) << step.Path;
        }
    }
}

// WalkFirst already stands in "a/", as the root has nothing of its own to deliver before it. The
// way back up gives steps too, so "a/" appears a second time and the root comes last. Only changes
// of folder are recorded, not the steps within one.
TEST(FolderWalker, CurrentFolderFollowsTheWalkAndEndsAtTheRoot) {
    TempFolder tree;
    tree.WriteFile("a/b/c.txt", "x");
    FolderWalker walker(Everything(tree.Path()));
    WalkStep step;
    ASSERT_TRUE(walker.WalkFirst(step));
    std::vector<std::string> folders{walker.CurrentFolder()};
    while (walker.WalkNext(step))
        if (folders.back() != walker.CurrentFolder()) folders.push_back(walker.CurrentFolder());
    EXPECT_THAT(folders, ElementsAre(tree / "a/", tree / "a/b/", tree / "a/", tree.Path()));
}

// Lowers the number of files the process may have open for as long as the object lives. The limit
// belongs to the whole process, so reader threads feel it as well.
class OpenFileLimit {
public:
    explicit OpenFileLimit(rlim_t limit) {
        ::getrlimit(RLIMIT_NOFILE, &saved_);
        struct rlimit lowered = saved_;
        // Only the soft limit is changed. A process without special rights may raise that again up
        // to the hard limit, but could not undo a lowered hard one.
        lowered.rlim_cur = limit;
        ::setrlimit(RLIMIT_NOFILE, &lowered);
    }
    // Puts back what was found, so later tests run under the usual limit.
    ~OpenFileLimit() { ::setrlimit(RLIMIT_NOFILE, &saved_); }

private:
    struct rlimit saved_ {};
};

TEST(FolderWalker, TreesDeeperThanTheOpenFileLimitAreWalkedWhole) {
    TempFolder tree;
    std::string relative;
    // Far more levels than the 32 handles allowed below, so a walk that kept one open for each
    // level would run out long before the bottom.
    constexpr int kDepth = 300;
    for (int level = 0; level < kDepth; ++level) {
        // Added before the level is tested, so at level 150 the path has 151 parts of two
        // characters, which is the 151 * 2 cut out in the check.
        relative += "d/";
        if (level == 150) tree.WriteFile(relative + "middle.txt", "x");
    }
    tree.WriteFile(relative + "bottom.txt", "x");
    tree.WriteFile("top.txt", "x");

    WalkRecord record;
    {
        // The block ends the low limit before the results are compared and the tree is removed.
        const OpenFileLimit limit(32);
        record = WalkAll(Everything(tree.Path()));
    }
    EXPECT_THAT(record.Delivered,
                UnorderedElementsAre("top.txt", relative.substr(0, 151 * 2) + "middle.txt", relative + "bottom.txt"));
    // Climbing back reaches the folders let go again, with no handle of the way up lost meanwhile.
    EXPECT_THAT(record.Problems, ::testing::IsEmpty());
}

// What a walk says at each step, as one line, for comparing two walks step by step.
std::string StepLine(const FolderWalker& walker, const WalkStep& step) {
    // Contains the walker's state as well as the step's fields, so two walks that deliver the same
    // files but differ in folder, folder changes or emptiness still give different lines. A field
    // left out here is one the comparison cannot see.
    std::ostringstream line;
    line << walker.CurrentFolder() << " #" << walker.FolderChanges() << " empty " << walker.IsCurrentFolderEmpty()
         << " | " << step.Path << " kind " << static_cast<int>(step.Kind) << " size " << step.Size << " time "
         << step.ModificationTime.Seconds << "." << step.ModificationTime.Nanoseconds << " problem "
         << static_cast<int>(step.Problem) << " " << step.Error.Code << " " << step.Error.Path << " special "
         << static_cast<int>(step.Special);
    return line.str();
}

enum class MidWalk { GoOn, StopReadingAhead };

// Every step of a walk; MidWalk::StopReadingAhead lets the read-ahead go after stopAt steps and goes on.
std::vector<std::string> Transcript(const ScanFilter& filter, std::size_t readers, MidWalk midWalk,
                                    std::size_t stopAt) {
    FolderWalker walker(filter);
    // Set before WalkFirst. With 0 readers this is the reference walk that the one with reader
    // threads is measured against.
    walker.UseReaders(std::make_shared<FolderReaders>(readers), ReadPriority::Now);
    std::vector<std::string> lines;
    WalkStep step;
    if (!walker.WalkFirst(step)) return {"root: " + (walker.RootError() ? walker.RootError()->Message() : "")};
    do {
        lines.push_back(StepLine(walker, step));
        // One line is added for each step, so the count equals stopAt exactly once. The walk goes
        // on afterwards and must still give every remaining step.
        if (midWalk == MidWalk::StopReadingAhead && lines.size() == stopAt) walker.StopReadingAhead();
    } while (walker.WalkNext(step));
    return lines;
}

// Many folders, so the read-ahead window fills and drains, and in them every kind of step: an
// unreadable folder, one that can be entered but not listed, the other root seen through a mount, a
// link to a folder, a FIFO, a temporary copy, hidden names, a large folder, an excluded folder and a
// chain deeper than the window.
void BuildAwkwardTree(const TempFolder& tree) {
    // The files have 0, 1 and 2 bytes. Every seventh folder from w0 on, 13 in all, has subfolders,
    // and every eleventh, 9 in all, a hidden file, so the shapes alternate along the walk.
    for (int folder = 0; folder < 90; ++folder) {
        const std::string name = "w" + std::to_string(folder) + "/";
        for (int file = 0; file < 3; ++file)
            tree.WriteFile(name + "f" + std::to_string(file), std::string(static_cast<std::size_t>(file), 'x'));
        if (folder % 7 == 0) tree.WriteFile(name + "sub/inner/g", "inner");
        if (folder % 11 == 0) tree.WriteFile(name + ".hidden", "h");
    }
    for (int file = 0; file < 150; ++file) tree.WriteFile("large/f" + std::to_string(file), "large");
    tree.WriteFile("locked/inside", "x");
    tree.WriteFile("unlisted/inside", "x");
    tree.WriteFile("other-root/inside", "x");
    tree.WriteFile("skipped/inside", "x");
    // The name comes from the function that makes such names, so the test follows if their form
    // changes.
    tree.WriteFile("w3/" + TemporaryCopyName(4242, 1), "partial");
    std::string chain = "chain/";
    // The folders nest one in another, so there is just one further folder to find at each level,
    // unlike the wide part above.
    for (int level = 0; level < 60; ++level) chain += "c/";
    tree.WriteFile(chain + "bottom", "x");
    ASSERT_EQ(::symlink("w1", (tree / "w2/link-to-folder").c_str()), 0);
    ASSERT_EQ(::mkfifo((tree / "w4/pipe").c_str(), 0600), 0);
    // The walk runs in an unprivileged process, which needs to list and pass through the root
    // itself; otherwise it would fail there and reach none of the cases.
    ASSERT_EQ(::chmod(tree.Path().c_str(), 0755), 0);
    // The permissions go last, after the files inside have been written, because an ordinary user
    // could no longer create them afterwards.
    ASSERT_EQ(::chmod((tree / "locked").c_str(), 0), 0);
    // Others get only the search right, so the folder can be entered but its names cannot be read.
    ASSERT_EQ(::chmod((tree / "unlisted").c_str(), 0311), 0);
}

struct ReadAheadCase {
    const char* Name;
    bool SkipHidden = false;
    rlim_t OpenFileLimit = 0;  // 0: as the process has it
    std::size_t StopAt = 0;    // steps after which the read-ahead is let go; 0: never
};

void PrintTo(const ReadAheadCase& c, std::ostream* out) {
    *out << c.Name;
}

// The cases are registered under "Walks/ReadAhead", which leaves the bare name free for the plain
// test further down.
class ReadAhead : public ::testing::TestWithParam<ReadAheadCase> {};

// Reading folders ahead on other threads must not change a single step: the same order, the same
// problems at the same places, the same folder and emptiness with each step, also when the process
// runs out of handles or the read-ahead is let go part way.
TEST_P(ReadAhead, GivesTheStepsOfAWalkReadingOneFolderAtATime) {
    const ReadAheadCase& c = GetParam();
    TempFolder tree;
    BuildAwkwardTree(tree);
    // An ASSERT inside BuildAwkwardTree leaves only that function. Without this line the walks
    // would run over a half-built tree.
    if (::testing::Test::HasFatalFailure()) return;
    ScanFilter filter = Everything(tree.Path());
    filter.SkipHidden = c.SkipHidden;
    struct stat otherRoot {};
    ASSERT_EQ(::stat((tree / "other-root").c_str(), &otherRoot), 0);
    // Device and inode together name the folder whatever path leads to it, which is how it can be
    // recognised when seen through a mount.
    filter.ForbiddenFolder =
        EntryIdentity{static_cast<std::uint64_t>(otherRoot.st_dev), static_cast<std::uint64_t>(otherRoot.st_ino)};
    filter.Exclude = std::make_shared<const ExcludePatterns>(std::vector<std::string>{"/skipped/"});
    // Root may read a folder whatever its mode, so with those rights "locked" and "unlisted" would
    // cause no problem step. Both walks run inside, to meet the same refusals.
    const int failed = vantro::testing::RunUnprivileged([&] {
        // The reference walk comes first, under the usual limit, so a shortage of handles can
        // affect only the walk under test.
        const std::vector<std::string> expected = Transcript(filter, 0, MidWalk::GoOn, 0);
        std::vector<std::string> walked;
        {
            // Optional, so the limit is touched only in the case that asks for it, and the block
            // restores it before anything is compared or printed.
            std::optional<OpenFileLimit> limit;
            if (c.OpenFileLimit != 0) limit.emplace(c.OpenFileLimit);
            walked = Transcript(filter, 4, c.StopAt == 0 ? MidWalk::GoOn : MidWalk::StopReadingAhead, c.StopAt);
        }
        if (walked == expected) return 0;
        // Given both ends, mismatch stops at the end of the shorter list, so either result may be
        // an end and must not be read then; it is printed as "(end)".
        const auto [first, second] = std::mismatch(walked.begin(), walked.end(), expected.begin(), expected.end());
        // Only the returned number gets back to the test, so the difference has to be printed from
        // here.
        std::cerr << "steps " << walked.size() << " against " << expected.size() << "; first difference at step "
                  << (first - walked.begin()) << ":\n  read ahead: " << (first == walked.end() ? "(end)" : *first)
                  << "\n  one by one: " << (second == expected.end() ? "(end)" : *second) << "\n";
        return 1;
    });
    EXPECT_EQ(failed, 0);
}

// The numbered folders and the large one alone give 90 * 3 + 150 = 420 files, so stopping after
// 200 steps falls well inside the walk and stopping after 5 near its start. Twelve handles have to
// do for four readers and the walk together.
INSTANTIATE_TEST_SUITE_P(Walks, ReadAhead,
                         ::testing::Values(ReadAheadCase{"Everything"}, ReadAheadCase{"SkippingHidden", true},
                                           ReadAheadCase{"FewHandles", false, 12},
                                           ReadAheadCase{"LetGoEarly", false, 0, 5},
                                           ReadAheadCase{"LetGoInTheMiddle", false, 0, 200}),
                         vantro::testing::NameFrom<&ReadAheadCase::Name>());

// A walk dropped part way leaves its reads to finish on the reader threads, which outlive it.
TEST(ReadAhead, AWalkEndedPartWayLeavesTheReadersWorking) {
    TempFolder tree;
    for (int folder = 0; folder < 200; ++folder) tree.WriteFile("w" + std::to_string(folder) + "/f", "x");
    // Held by the test as well, so the readers outlive each walker that is dropped.
    const auto readers = std::make_shared<FolderReaders>(2);
    // Stops after the first step, after a few and after many. The walker is destroyed at the end
    // of each round with most of its 200 folders still ahead.
    for (std::size_t stopAt : {1u, 3u, 50u}) {
        FolderWalker walker(Everything(tree.Path()));
        walker.UseReaders(readers, ReadPriority::Later);
        WalkStep step;
        ASSERT_TRUE(walker.WalkFirst(step));
        // WalkFirst has already taken one step, so the count starts at 1. The limit is tested
        // before WalkNext is called, so a stop at 1 makes no further call.
        for (std::size_t taken = 1; taken < stopAt && walker.WalkNext(step);) ++taken;
    }
    // The readers still serve a new walk, which sees the whole tree.
    FolderWalker walker(Everything(tree.Path()));
    walker.UseReaders(readers, ReadPriority::Now);
    WalkStep step;
    std::size_t files = 0;
    ASSERT_TRUE(walker.WalkFirst(step));
    do {
        // Steps without a path are passed over, so the total is that of the files, one in each
        // folder.
        if (!step.Path.empty()) ++files;
    } while (walker.WalkNext(step));
    EXPECT_EQ(files, 200u);
}

// One folder's contents and the two answers expected for it. Build is a plain function pointer,
// which a lambda fits only if it captures nothing; the tree is therefore passed in.
struct EmptyCase {
    const char* Description;
    void (*Build)(const TempFolder& tree);
    bool Empty;                // hidden names are names like any other
    bool EmptySkippingHidden;  // the rule of skipping them
};

void PrintTo(const EmptyCase& c, std::ostream* out) {
    *out << c.Description << ": empty " << c.Empty << ", empty skipping hidden " << c.EmptySkippingHidden;
}

class FolderEmptiness : public ::testing::TestWithParam<EmptyCase> {};

// Asks the same question twice, once of the path alone and once during a walk, so the two ways of
// deciding emptiness cannot drift apart.
TEST_P(FolderEmptiness, OnlyWhileSkippingHiddenNamesDoDotFoldersCountAsNothing) {
    const EmptyCase& c = GetParam();
    TempFolder tree;
    // Later compared as text with CurrentFolder, so it has to have the same form, closing slash
    // included.
    const std::string folder = tree.MakeFolder("f");
    c.Build(tree);
    for (const bool skipHidden : {false, true}) {
        const bool expected = skipHidden ? c.EmptySkippingHidden : c.Empty;
        EXPECT_EQ(FolderWalker::IsFolderEmpty(folder, skipHidden), expected) << "skip hidden " << skipHidden;

        // The walk's own answer, from the listing it read on entering, must be the same.
        ScanFilter filter = Everything(tree.Path());
        filter.SkipHidden = skipHidden;
        FolderWalker walker(filter);
        WalkStep step;
        ASSERT_TRUE(walker.WalkFirst(step));
        // Guards the loop: a walk that never stood in the folder would otherwise pass without one
        // check of its answer.
        bool seen = false;
        do {
            if (walker.CurrentFolder() == folder) {
                seen = true;
                EXPECT_EQ(walker.IsCurrentFolderEmpty(), expected) << "skip hidden " << skipHidden;
            }
        } while (walker.WalkNext(step));
        EXPECT_TRUE(seen);
    }
}

// A dot folder counts as nothing while hidden names are skipped, even with files in it. A hidden
// file, or a link with a dot name, still makes the folder non-empty, although ".self" leads to a
// folder. The folder f lies below the root, so lost+found is an ordinary name in it.
INSTANTIATE_TEST_SUITE_P(
    Contents, FolderEmptiness,
    ::testing::Values(
        EmptyCase{"nothing", [](const TempFolder&) {}, true, true},
        EmptyCase{"only .git with files", [](const TempFolder& tree) { tree.WriteFile("f/.git/config", "x"); }, false,
                  true},
        EmptyCase{"two dot folders",
                  [](const TempFolder& tree) { tree.MakeFolder("f/.svn"), tree.MakeFolder("f/.git"); }, false, true},
        EmptyCase{"a hidden file", [](const TempFolder& tree) { tree.WriteFile("f/.hidden", "x"); }, false, false},
        EmptyCase{"a subfolder", [](const TempFolder& tree) { tree.MakeFolder("f/sub"); }, false, false},
        EmptyCase{"a folder named lost+found below the root",
                  [](const TempFolder& tree) { tree.MakeFolder("f/lost+found"); }, false, false},
        EmptyCase{"a link named like a dot folder",
                  [](const TempFolder& tree) { (void)::symlink(".", (tree / "f/.self").c_str()); }, false, false},
        EmptyCase{"a FIFO", [](const TempFolder& tree) { (void)::mkfifo((tree / "f/pipe").c_str(), 0600); }, false,
                  false}),
    [](const ::testing::TestParamInfo<EmptyCase>& instance) {
        std::string name = instance.param.Description;
        // GoogleTest allows only letters, digits and underscores in a test name, so "only .git
        // with files" becomes "only__git_with_files". The cast matters because isalnum is
        // undefined for negative values, which a plain char can have.
        std::replace_if(
            name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
        return name;
    });

TEST(FolderWalker, FolderThatCannotBeListedIsAStepWithItsReasonAndIsLeftAtOnce) {
    // Where nothing can be read the two answers differ: IsFolderEmpty says true, here and for
    // "locked/" below, while the walk's IsCurrentFolderEmpty must say false.
    EXPECT_TRUE(FolderWalker::IsFolderEmpty("/nonexistent-vantro-folder/", false));
    TempFolder tree;
    tree.WriteFile("open/visible.txt", "x");
    tree.WriteFile("locked/inside.txt", "x");
    // Lets the unprivileged process list the root, so that "locked" is the only place where it is
    // refused.
    ASSERT_EQ(::chmod(tree.Path().c_str(), 0755), 0);
    ASSERT_EQ(::chmod((tree / "locked").c_str(), 0), 0);
    const std::string root = tree.Path();
    // Checked in a process without root's rights; a failing check returns its number.
    const int failed = vantro::testing::RunUnprivileged([&root] {
        if (!FolderWalker::IsFolderEmpty(root + "locked/", false)) return 1;
        FolderWalker walker(Everything(root));
        WalkStep step;
        if (!walker.WalkFirst(step)) return 2;
        std::vector<std::string> delivered;
        std::vector<std::string> problems;
        bool lockedSeen = false;
        do {
            if (!step.Path.empty()) delivered.push_back(step.Path.substr(root.size()));
            if (step.Problem == WalkProblem::CannotRead)
                problems.push_back(step.Error.Path + " " + std::to_string(step.Error.Code));
            // The folder becomes the current one although it could not be listed, which ties the
            // problem step to its place.
            if (walker.CurrentFolder() == root + "locked/") {
                lockedSeen = true;
                // Nothing is known below it, so it is no empty folder either.
                if (walker.IsCurrentFolderEmpty()) return 3;
            }
        } while (walker.WalkNext(step));
        if (delivered != std::vector<std::string>{"open/visible.txt"} || !lockedSeen) return 4;
        // Compared as a whole list, so the folder is reported exactly once, with its closing slash
        // and the system's error number.
        if (problems != std::vector<std::string>{root + "locked/ " + std::to_string(EACCES)}) return 5;
        // The same folder as the root gives no step at all: WalkFirst fails and the reason is
        // found in RootError.
        FolderWalker lockedRoot(Everything(root + "locked/"));
        if (lockedRoot.WalkFirst(step)) return 6;
        if (!lockedRoot.RootError() || lockedRoot.RootError()->Code != EACCES) return 7;
        return 0;
    });
    EXPECT_EQ(failed, 0);
}

struct KindChangeCase {
    const char* Name;
    void (*Build)(const TempFolder& tree);   // before the walk: "entry" of one kind
    void (*Change)(const TempFolder& tree);  // between its listing and the look
    // The two kinds the step must carry, as ListedKind and Kind.
    EntryKind Listed;
    EntryKind Seen;
    const char* Line;  // the error-log line the scan writes for it, after the entry's path
};

void PrintTo(const KindChangeCase& c, std::ostream* out) {
    *out << c.Name;
}

// The file inside is the probe: if the walk entered the new folder, "entry/inside.txt" would be
// delivered.
void MakeFolderWithAFile(const TempFolder& tree) {
    tree.WriteFile("entry/inside.txt", "inside");
}

// Removing a link takes away the link and not its target, so in the case that begins with a link
// to a.txt that file is still there to be delivered.
void ReplaceByFolderWithAFile(const TempFolder& tree) {
    std::filesystem::remove(tree / "entry");
    MakeFolderWithAFile(tree);
}

// Needs remove_all, since the folder has a file in it. The link's target does not exist, so a walk
// that followed it would find nothing to report as a link.
void ReplaceFolderBy(const TempFolder& tree, bool link) {
    std::filesystem::remove_all(tree / "entry");
    if (link) {
        ASSERT_EQ(::symlink("elsewhere", (tree / "entry").c_str()), 0);
    } else {
        tree.WriteFile("entry", "now a file");
    }
}

class KindChange : public ::testing::TestWithParam<KindChangeCase> {};

// An entry that is another kind when looked at than the listing said is a step that names it and
// both kinds; it is neither delivered nor walked, and the rest of the walk goes on.
TEST_P(KindChange, BetweenTheListingAndTheLookIsAStepThatSaysBothKinds) {
    TempFolder tree;
    // Two files that never change; both must come out, whichever side of "entry" the listing puts
    // them.
    tree.WriteFile("a.txt", "a");
    tree.WriteFile("z.txt", "z");
    GetParam().Build(tree);
    // Made after the tree is built and before the walk starts. It is a named object so that it
    // stays in place until the end of the test; a temporary would be gone before WalkFirst.
    const ChangeAfterListing change(tree.Path(), [&tree] { GetParam().Change(tree); });

    FolderWalker walker(Everything(tree.Path()));
    std::vector<std::string> delivered;
    std::vector<WalkStep> changed;
    WalkStep step;
    ASSERT_TRUE(walker.WalkFirst(step));
    do {
        if (!step.Path.empty()) delivered.push_back(step.Path.substr(tree.Path().size()));
        if (step.Problem == WalkProblem::KindChanged) changed.push_back(step);
        // Any other problem would mean that the change was taken for something else, such as a
        // folder that cannot be read.
        EXPECT_TRUE(step.Problem == WalkProblem::None || step.Problem == WalkProblem::KindChanged)
            << step.Error.Message();
    } while (walker.WalkNext(step));

    EXPECT_THAT(delivered, UnorderedElementsAre("a.txt", "z.txt"));
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0].Error.Path, tree / "entry");
    EXPECT_EQ(changed[0].ListedKind, GetParam().Listed);
    EXPECT_EQ(changed[0].Kind, GetParam().Seen);
    // Special is passed along because "a special file" is not enough for the text: the pipe's row
    // expects it to say "a named pipe".
    EXPECT_EQ(ChangedKindText(changed[0].Error.Path, changed[0].ListedKind, changed[0].Kind, changed[0].Special),
              "Not scanned, changed while it was read: " + (tree / "entry") + GetParam().Line);
}

INSTANTIATE_TEST_SUITE_P(
    Walks, KindChange,
    ::testing::Values(
        KindChangeCase{"AFileBecomesAFolder", [](const TempFolder& tree) { tree.WriteFile("entry", "file"); },
                       ReplaceByFolderWithAFile, EntryKind::File, EntryKind::Folder,
                       " was listed as a file and is a folder"},
        KindChangeCase{"ALinkBecomesAFolder",
                       [](const TempFolder& tree) { ASSERT_EQ(::symlink("a.txt", (tree / "entry").c_str()), 0); },
                       ReplaceByFolderWithAFile, EntryKind::Link, EntryKind::Folder,
                       " was listed as a link and is a folder"},
        KindChangeCase{"AFileBecomesANamedPipe", [](const TempFolder& tree) { tree.WriteFile("entry", "file"); },
                       [](const TempFolder& tree) {
                           std::filesystem::remove(tree / "entry");
                           ASSERT_EQ(::mkfifo((tree / "entry").c_str(), 0600), 0);
                       },
                       EntryKind::File, EntryKind::Special, " was listed as a file and is a named pipe"},
        KindChangeCase{"AFolderBecomesALink", MakeFolderWithAFile,
                       [](const TempFolder& tree) { ReplaceFolderBy(tree, true); }, EntryKind::Folder, EntryKind::Link,
                       " was listed as a folder and is a link"}),
    vantro::testing::NameFrom<&KindChangeCase::Name>());

// Between a folder's listing in its parent and its own open: one gone is a step that says so, one
// that is a file now is that file, left out where the filters leave such a file out.
TEST(FolderWalker, AFolderGoneOrAFileWhenOpenedIsAStepOfItsOwn) {
    // Both changes happen after a single listing of the root. In the filtered round the file that
    // replaced "entry" has no ".txt" and drops out without a step, leaving one problem; the folder
    // that is gone is reported in both rounds, since the extension list does not judge folders.
    for (const bool filtered : {false, true}) {
        SCOPED_TRACE(filtered ? "filtered" : "everything");
        TempFolder tree;
        tree.WriteFile("a.txt", "a");
        tree.WriteFile("gone/inside.txt", "inside");
        tree.WriteFile("entry/inside.txt", "inside");
        const ChangeAfterListing change(tree.Path(), [&tree] {
            std::filesystem::remove_all(tree / "gone");
            ReplaceFolderBy(tree, false);
        });
        ScanFilter filter = Everything(tree.Path());
        if (filtered) filter.ExtensionFilter = ".txt";
        FolderWalker walker(filter);
        std::vector<std::string> delivered;
        std::vector<WalkStep> problems;
        WalkStep step;
        ASSERT_TRUE(walker.WalkFirst(step));
        do {
            if (!step.Path.empty()) delivered.push_back(step.Path.substr(tree.Path().size()));
            if (step.Problem != WalkProblem::None) problems.push_back(step);
        } while (walker.WalkNext(step));

        // The file that took the folder's place is not delivered, even without a filter; it
        // appears only as a problem step.
        EXPECT_THAT(delivered, ElementsAre("a.txt"));
        ASSERT_EQ(problems.size(), filtered ? 1u : 2u);
        const auto vanished = std::ranges::find(problems, WalkProblem::Vanished, &WalkStep::Problem);
        ASSERT_NE(vanished, problems.end());
        EXPECT_EQ(vanished->Error.Path, tree / "gone");
        EXPECT_EQ(vanished->Error.Code, ENOENT);
        // The rest concerns the replaced folder, which the filtered round leaves out.
        if (filtered) continue;
        const auto file = std::ranges::find(problems, WalkProblem::FolderNowAFile, &WalkStep::Problem);
        ASSERT_NE(file, problems.end());
        EXPECT_EQ(file->Error.Path, tree / "entry");
        EXPECT_EQ(file->Kind, EntryKind::File);
        // The 10 bytes written by ReplaceFolderBy, which shows that the size is the new file's and
        // not the old folder's.
        EXPECT_EQ(file->Size, std::string_view("now a file").size());
    }
}

// Unlike a folder that has gone, a missing file leaves neither a delivered path nor a problem.
TEST(FolderWalker, AFileGoneBetweenTheListingAndTheLookIsNoStep) {
    TempFolder tree;
    tree.WriteFile("a.txt", "a");
    tree.WriteFile("gone.txt", "gone");
    const ChangeAfterListing change(tree.Path(), [&tree] { std::filesystem::remove(tree / "gone.txt"); });
    const WalkRecord walk = WalkAll(Everything(tree.Path()));
    EXPECT_THAT(walk.Delivered, ElementsAre("a.txt"));
    EXPECT_THAT(walk.Problems, ::testing::IsEmpty());
}

TEST(FolderWalker, KeepsTheIdentityAndPlaceOfEveryFolderItEntered) {
    TempFolder tree;
    tree.WriteFile("a/b/file.txt", "x");
    tree.WriteFile("c/file.txt", "x");
    tree.WriteFile("top.txt", "x");
    ScanFilter filter = Everything(tree.Path());
    filter.KeepFolderIdentities = true;
    FolderWalker walker(filter);
    WalkStep step;
    ASSERT_TRUE(walker.WalkFirst(step));
    // The steps are of no interest here; the walk only has to finish so that every folder has been
    // entered.
    while (walker.WalkNext(step)) {
    }
    // A reference to what the walker holds, so the walker has to live as long as it is used.
    const FolderIdentities& folders = walker.Identities();
    std::vector<std::string> seen;
    for (std::uint32_t folder = 0; folder < folders.Count(); ++folder) {
        // Empty for the root, so joining it to the tree's path gives the root again. The others
        // end in a slash, unlike the names in the folder readings.
        const std::string relative = folders.RelativePathOf(folder);
        struct stat info {};
        ASSERT_EQ(::stat((tree / relative).c_str(), &info), 0) << relative;
        // The identity is put in parentheses because the comma between its braces would otherwise
        // split the macro's arguments.
        EXPECT_EQ(folders.IdentityOf(folder),
                  (EntryIdentity{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)}))
            << relative;
        seen.push_back(relative);
    }
    // Stops the test before front() is called on an empty list, which is undefined.
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), "") << "the root comes first";
    EXPECT_THAT(seen, UnorderedElementsAre("", "a/", "a/b/", "c/"));
}

}  // namespace
}  // namespace vantro::engine
