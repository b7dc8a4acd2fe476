// vantro-cli must act on exactly the two trees it was given: not on what a link swapped in mid-run
// points to, not through paths that may be resolved again later, and not on other runs' files.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "cli_process.h"
#include "cli_tree_safety.h"
#include "support/temp_folder.h"

namespace vantro::testing {
namespace {

namespace fs = std::filesystem;

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Empty lines are kept, one trailing carriage return is dropped, and a final newline adds no extra
// entry. "a\r\n\nb" gives "a", "" and "b": the first newline is at 2, the second at 3, and the
// last line ends at the text's size, 5, because no newline follows.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// The plan's lines without their sizes.
std::vector<std::string> PlanLines(const std::string& output) {
    // Keeps the lines that start with "+ " or "- " and cuts each at its first tab, where the size
    // begins. A line without a tab is kept whole, since substr then runs to the end.
    std::vector<std::string> plan;
    for (const std::string& line : Lines(output))
        if (line.starts_with("+ ") || line.starts_with("- ")) plan.push_back(line.substr(0, line.find('\t')));
    // Sorting makes the result independent of the order in which the program prints. Callers
    // compare it with sorted lists or pass it to std::set_difference, which requires sorted input.
    std::sort(plan.begin(), plan.end());
    return plan;
}

// The root "/" is left as it is, because a single character is not shortened. Link targets and the
// prefix tests in PathTrace need the form without a slash, whereas the folder paths used here
// carry one so that names can be appended.
std::string WithoutSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// The first entries that differ between two snapshots, for a readable failure.
std::string Changes(const std::map<std::string, std::string>& before, const std::map<std::string, std::string>& after) {
    // An empty result means the snapshots are equal, which is what callers test for.
    std::string changes;
    int shown = 0;
    auto note = [&](const std::string& text) {
        // Counts every difference but writes out the first ten. With 13 differences, shown ends at
        // 13, ten lines are listed and the closing line says "3 more".
        if (shown++ < 10) changes += "  " + text + "\n";
    };
    for (const auto& [name, was] : before) {
        const auto now = after.find(name);
        if (now == after.end())
            note("gone: " + name);
        else if (now->second != was)
            note("changed: " + name + " (" + was.substr(0, 80) + " -> " + now->second.substr(0, 80) + ")");
    }
    // The loop above walks the old names and so cannot see an entry that exists in the later
    // snapshot alone.
    for (const auto& [name, is] : after)
        if (!before.contains(name)) note("new: " + name);
    if (shown > 10) changes += "  ... " + std::to_string(shown - 10) + " more\n";
    return changes;
}

std::string LogFolder(const IsolatedHome& home) {
    return home.Folder() / "home/.local/state/Orvane/Vantro/Vantro_Log/";
}

// ---------------------------------------------------------------------------------------------------
// A folder of the tree is swapped, over and over, with a link to a folder outside both trees while the
// run works on it. Whatever the run then does by path lands outside; the run must notice or be immune.

enum class Swapped { DestinationFolder, SourceFolder };
enum class Layout {
    OnlyInDestination,  // the swapped folder's files are to be deleted
    OnlyInSource,       // they are to be copied into a folder that exists in the destination
};

// One combination of raced tree, file layout and extra switches. Name becomes part of the test's
// name, so it must consist of letters, digits and underscores.
struct RaceCase {
    const char* Name;
    Swapped Tree;
    Layout Files;
    std::vector<std::string> Options;
};

// Lets GoogleTest print the case by its name in a failure; for a struct without this operator it
// would dump raw bytes. The later parameter structs have one for the same reason.
std::ostream& operator<<(std::ostream& out, const RaceCase& race) {
    return out << race.Name;
}

// The run has to be busy in the swapped folder long enough for swaps to fall into its work.
// FileName pads to four digits, so names keep one length up to index 9999.
constexpr int kSwappedFiles = 2000;
constexpr int kEmptyFolders = 5;
constexpr int kRounds = 3;

std::string FileName(int index) {
    char name[16];
    std::snprintf(name, sizeof name, "f%04d", index);
    return name;
}

class CliRaceTest : public ::testing::TestWithParam<RaceCase> {
protected:
    IsolatedHome home_;

    // The folder may not exist when nothing was recycled; FilesHoldingAny then returns an empty
    // set.
    [[nodiscard]] std::string Trash() const { return home_.Folder() / "home/.local/share/Trash"; }
};

// Each round builds two trees and an outside folder with matching names, lets vantro-cli work
// while an Exchanger swaps one tree folder with a link to the outside folder, and then looks for
// damage in three places: the outside folder itself, the mirror and the trash.
TEST_P(CliRaceTest, ALinkSwappedInDuringTheRunLeavesTheOutsideFolderAlone) {
    const RaceCase& race = GetParam();
    // How the swaps fall between the program's steps differs from run to run, so the race is
    // repeated on fresh folders.
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Both trees, the link and the outside folder share one temporary folder because
        // RENAME_EXCHANGE works within a single filesystem.
        TempFolder work;
        const std::string source = work.MakeFolder("source");
        const std::string destination = work.MakeFolder("destination");
        const std::string outside = work.MakeFolder("outside");
        ASSERT_EQ(::symlink(WithoutSlash(outside).c_str(), (work / "bait").c_str()), 0);

        // The outside folder holds the very names the run works on, each with content of its own.
        std::set<std::string> privateContents;
        for (int index = 0; index < kSwappedFiles; ++index) {
            // The text carries this round's folder and the file's index, so it matches no "stale"
            // or "fresh" file in the trees. Finding it in the mirror or the trash later proves
            // that the run read or moved an outside file.
            const std::string content = "private " + work.Path() + " " + std::to_string(index) + "\n";
            work.WriteFile("outside/" + FileName(index), content);
            privateContents.insert(content);
        }
        for (int index = 0; index < kEmptyFolders; ++index) work.MakeFolder("outside/e" + std::to_string(index));
        // Taken once the outside folder is complete. Later writes to it by the test itself would
        // show up as changes made by the run.
        const auto outsideBefore = SnapshotTree(outside);

        // Gives the source an entry in the layout where the swapped folder exists in the
        // destination alone; otherwise the source would be empty.
        work.WriteFile("source/keep.txt", "keep\n");
        const std::string racedRoot = race.Tree == Swapped::DestinationFolder ? destination : source;
        if (race.Files == Layout::OnlyInDestination) {
            for (int index = 0; index < kSwappedFiles; ++index)
                work.WriteFile("destination/swap/" + FileName(index), "stale " + std::to_string(index) + "\n");
            for (int index = 0; index < kEmptyFolders; ++index)
                work.MakeFolder("destination/swap/e" + std::to_string(index));
        } else {
            for (int index = 0; index < kSwappedFiles; ++index)
                work.WriteFile("source/swap/" + FileName(index), "fresh " + std::to_string(index) + "\n");
            // An exchange needs both names to exist. When the destination is raced, its still
            // empty swap folder has to be made here; when the source is raced, writing the files
            // above has already created it.
            if (race.Tree == Swapped::DestinationFolder) work.MakeFolder("destination/swap");
        }

        // After an odd number of exchanges "swap" is the link and "bait" the real folder; after an
        // even number they are back in place. Stop() may leave either state, and the searches
        // below do not follow links.
        Exchanger exchanger(racedRoot + "swap", work / "bait");
        ProcessOptions options;
        // The plan is made on a still tree; the swapping starts with the first operation.
        options.InterruptWhen = [&](const ProcessResult& soFar) {
            if (Contains(soFar.Errors, "Analyze done.")) exchanger.Start();
            return false;
        };
        std::vector<std::string> arguments{"sync", source, destination, "-vv"};
        arguments.insert(arguments.end(), race.Options.begin(), race.Options.end());
        const ProcessResult run = RunCli(arguments, options);
        // Ends and joins the swapping thread before the trees are examined, since a snapshot taken
        // during swaps would describe no single state.
        const long exchanges = exchanger.Stop();

        // Without a single swap the checks below would pass while showing nothing about the race.
        EXPECT_GT(exchanges, 0) << "the folder was never swapped while vantro-cli ran:\n" << run.Errors;
        const std::string changes = Changes(outsideBefore, SnapshotTree(outside));
        EXPECT_TRUE(changes.empty()) << "the folder outside both trees was changed:\n" << changes;
        // Covers the copying direction: a source folder replaced by the link could have its
        // outside namesakes copied into the mirror.
        const std::set<std::string> leaked = FilesHoldingAny(destination, privateContents);
        EXPECT_TRUE(leaked.empty()) << leaked.size() << " mirror file(s) hold outside content, e.g. "
                                    << (leaked.empty() ? "" : *leaked.begin());
        // Covers recycling, where a file reached through the link would be moved away from the
        // outside folder and into the trash.
        const std::set<std::string> trashed = FilesHoldingAny(Trash(), privateContents);
        EXPECT_TRUE(trashed.empty()) << trashed.size() << " outside file(s) went to the trash, e.g. "
                                     << (trashed.empty() ? "" : *trashed.begin());
        // The run may report an error when it notices the swap, so an ordinary nonzero status is
        // accepted; statuses from 128 up are taken as death by a signal.
        EXPECT_LT(run.ExitStatus, 128) << "vantro-cli crashed:\n" << run.Errors;
    }
}

// Four cases race the destination, one the source. The two that delete also pass --empty-folders,
// which brings the folders e0 to e4 into play along with the files.
INSTANTIATE_TEST_SUITE_P(
    Phases, CliRaceTest,
    ::testing::Values(
        RaceCase{"DeletePhase", Swapped::DestinationFolder, Layout::OnlyInDestination, {"--empty-folders"}},
        RaceCase{"DefaultCopy", Swapped::DestinationFolder, Layout::OnlyInSource, {}},
        RaceCase{"OwnCopy", Swapped::DestinationFolder, Layout::OnlyInSource, {"--own-copy"}},
        RaceCase{"Recycle", Swapped::DestinationFolder, Layout::OnlyInDestination, {"--recycle", "--empty-folders"}},
        RaceCase{"SourceDuringCopy", Swapped::SourceFolder, Layout::OnlyInSource, {}}),
    [](const ::testing::TestParamInfo<RaceCase>& instance) { return std::string(instance.param.Name); });

// ---------------------------------------------------------------------------------------------------
// Once both roots are open, every file call must be relative to a held folder: a path through either
// tree may be resolved differently by the time it is used.

struct TracedCall {
    std::string Name;
    std::vector<std::string> Arguments;  // raw, as strace printed them
};

// "1234 name(arg, arg) = 0" or "1234 name(arg, <unfinished ...>"; resumed halves and signals are no calls.
std::optional<TracedCall> ParseTraceLine(const std::string& line) {
    // strace pads the process number to five places, so short numbers are followed by several blanks.
    std::size_t position = line.find(' ');
    if (position == std::string::npos) return std::nullopt;
    // A short process number such as "1" is followed by several blanks, so the name starts at the
    // next character that is not one.
    position = line.find_first_not_of(' ', position);
    if (position == std::string::npos) return std::nullopt;
    const std::size_t open = line.find('(', position);
    if (open == std::string::npos) return std::nullopt;
    TracedCall call{line.substr(position, open - position), {}};
    // Rejects the second half of an interrupted call. "1 <... openat resumed>) = -1 ENOENT (No
    // such file or directory)" does contain a bracket, but the text before it holds '<' and
    // blanks, which no call name does. The cast is needed because std::isalnum is undefined for
    // negative char values.
    if (call.Name.empty() || !std::all_of(call.Name.begin(), call.Name.end(), [](char c) {
            return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
        }))
        return std::nullopt;
    std::string current;
    int depth = 0;
    bool quoted = false;
    for (std::size_t index = open + 1; index < line.size(); ++index) {
        const char c = line[index];
        // Inside quotes commas and brackets are plain text. A backslash is copied together with
        // the character after it, so an escaped quote does not end the string; StringArgument
        // undoes the escapes later.
        if (quoted) {
            current += c;
            if (c == '\\' && index + 1 < line.size())
                current += line[++index];
            else if (c == '"')
                quoted = false;
            continue;
        }
        if (c == '"') quoted = true;
        if (c == '[' || c == '{' || c == '(') ++depth;
        if (c == ']' || c == '}') --depth;
        // Tests the depth before lowering it. At depth 0 the bracket closes the call and the scan
        // ends; deeper, it closes a nested one. In "f(a(b), c)" the first ')' finds depth 1 and
        // lowers it to 0, so the comma after it separates two arguments.
        if (c == ')' && depth-- == 0) break;
        // Commas split at depth 0 alone, which keeps a structure or a list in one argument. The 12
        // characters of "<unfinished " also end an argument, and the call is then returned with
        // what was printed so far: "name(arg, <unfinished ...>" yields "arg" and an empty second
        // argument.
        if (depth == 0 && (c == ',' || line.compare(index, 12, "<unfinished ") == 0)) {
            const std::size_t first = current.find_first_not_of(' ');
            call.Arguments.push_back(first == std::string::npos ? "" : current.substr(first));
            current.clear();
            if (c != ',') return call;
            continue;
        }
        current += c;
    }
    const std::size_t first = current.find_first_not_of(' ');
    // Stores the last argument, which no comma follows. A call with empty brackets leaves nothing
    // here and so has no arguments at all.
    if (first != std::string::npos) call.Arguments.push_back(current.substr(first));
    return call;
}

// The text of a quoted argument, or nothing for NULL, numbers and addresses.
std::optional<std::string> StringArgument(const std::string& argument) {
    if (argument.empty() || argument.front() != '"') return std::nullopt;
    std::string text;
    // Stops at the closing quote, so anything printed after it is ignored. Escaped quotes do not
    // end the loop because the branch below consumes them.
    for (std::size_t index = 1; index < argument.size() && argument[index] != '"'; ++index) {
        if (argument[index] == '\\' && index + 1 < argument.size()) {
            const char escaped = argument[++index];
            // Reads up to three octal digits. For \303 the value starts at 3, becomes 3 * 8 + 0 =
            // 24 and then 24 * 8 + 3 = 195, which is stored as one byte.
            if (escaped >= '0' && escaped <= '7') {
                int value = escaped - '0';
                for (int digits = 1; digits < 3 && index + 1 < argument.size() && argument[index + 1] >= '0' &&
                                     argument[index + 1] <= '7';
                     ++digits)
                    value = value * 8 + (argument[++index] - '0');
                text += static_cast<char>(value);
            } else if (escaped == 'x' && index + 2 < argument.size()) {
                // Takes exactly two hex digits, so \x41 gives 65, the letter A. The index is moved
                // onto the second digit, and the loop's own step goes past it.
                text += static_cast<char>(std::stoi(argument.substr(index + 1, 2), nullptr, 16));
                index += 2;
            } else {
                text += escaped == 'n' ? '\n' : escaped == 't' ? '\t' : escaped;
            }
        } else {
            text += argument[index];
        }
    }
    return text;
}

// Where each call takes a path: (descriptor argument or -1 for the working folder, path argument).
const std::map<std::string, std::vector<std::pair<int, int>>>& PathArguments() {
    // Built once, on first use, and deliberately not deleted, so no other object's destructor can
    // find it already gone at exit.
    static const auto* table = [] {
        auto* paths = new std::map<std::string, std::vector<std::pair<int, int>>>;
        for (const char* name :
             {"open",        "creat",        "stat",      "lstat",    "stat64",    "lstat64",   "access",
              "chdir",       "chroot",       "mkdir",     "rmdir",    "unlink",    "chmod",     "chown",
              "lchown",      "truncate",     "utime",     "utimes",   "readlink",  "statfs",    "mknod",
              "execve",      "setxattr",     "lsetxattr", "getxattr", "lgetxattr", "listxattr", "llistxattr",
              "removexattr", "lremovexattr", "umount2"})
            (*paths)[name] = {{-1, 0}};
        (*paths)["rename"] = {{-1, 0}, {-1, 1}};
        (*paths)["link"] = {{-1, 0}, {-1, 1}};
        (*paths)["symlink"] = {{-1, 1}};  // the first argument is the link's text, not a lookup
        (*paths)["inotify_add_watch"] = {{-1, 1}};
        // These calls take a folder descriptor at 0 and a path at 1. Other string arguments are
        // not listed: the third argument of readlinkat, for example, is the answer the kernel
        // wrote and not a path that was looked up.
        for (const char* name :
             {"openat",    "openat2",       "mkdirat",    "mknodat",    "unlinkat",          "newfstatat",
              "fstatat64", "statx",         "faccessat",  "faccessat2", "fchmodat",          "fchmodat2",
              "fchownat",  "futimesat",     "utimensat",  "readlinkat", "name_to_handle_at", "execveat",
              "open_tree", "mount_setattr", "getxattrat", "setxattrat", "listxattrat",       "removexattrat"})
            (*paths)[name] = {{0, 1}};
        // Two paths, each with its own descriptor, so both ends of a rename or link are judged.
        for (const char* name : {"renameat", "renameat2", "linkat", "move_mount"}) (*paths)[name] = {{0, 1}, {2, 3}};
        (*paths)["symlinkat"] = {{1, 2}};
        return paths;
    }();
    return *table;
}

// Reads a strace log in two phases. Until both roots have been opened, calls are used just to
// recognise those opens, since the roots have to be reached by path once. After that, each parsed
// call is judged by its path arguments. The log may write a root with or without a trailing slash,
// so both sides are stripped before they are compared.
class PathTrace {
public:
    PathTrace(std::string sourceRoot, std::string destinationRoot)
        : roots_{WithoutSlash(std::move(sourceRoot)), WithoutSlash(std::move(destinationRoot))} {}

    // The calls after both roots were opened that reach into a tree by path.
    [[nodiscard]] std::vector<std::string> Violations(const std::string& trace) {
        // Returns the offending trace lines unchanged, in the order of the log. An empty result
        // means something only if BothRootsOpened() is true afterwards, as calls are not judged
        // before that.
        std::vector<std::string> found;
        bool opened[2] = {false, false};
        for (const std::string& line : Lines(trace)) {
            const std::optional<TracedCall> call = ParseTraceLine(line);
            if (!call) continue;
            if (!(opened[0] && opened[1])) {
                if (call->Name == "open" || call->Name == "openat" || call->Name == "openat2") {
                    // open takes its path first, whereas openat and openat2 have the folder
                    // descriptor in front of it.
                    const std::size_t index = call->Name == "open" ? 0 : 1;
                    const auto path =
                        index < call->Arguments.size() ? StringArgument(call->Arguments[index]) : std::nullopt;
                    for (int root = 0; root < 2; ++root)
                        if (path && WithoutSlash(*path) == roots_[root]) opened[root] = true;
                }
                // Also skips the call that opens the second root, so that open is not reported
                // against itself.
                continue;
            }
            // The half of a call marked unfinished already carries the arguments that were
            // printed, so it is judged here; its resumed half was dropped by the parser.
            if (ReachesIntoATree(*call)) found.push_back(line);
        }
        bothOpened_ = opened[0] && opened[1];
        return found;
    }
    // Holds the result of the latest Violations() call and is false before the first one.
    [[nodiscard]] bool BothRootsOpened() const { return bothOpened_; }

private:
    [[nodiscard]] bool Inside(const std::string& path) const {
        // The added slash keeps siblings apart: with the root /t/dst, the path /t/dst/a is inside
        // but /t/dstx is not.
        return std::any_of(std::begin(roots_), std::end(roots_),
                           [&](const std::string& root) { return path == root || path.starts_with(root + "/"); });
    }

    [[nodiscard]] bool ReachesIntoATree(const TracedCall& call) const {
        const auto known = PathArguments().find(call.Name);
        if (known == PathArguments().end()) {
            // Of an unknown call only absolute paths can be judged.
            return std::any_of(call.Arguments.begin(), call.Arguments.end(), [&](const std::string& argument) {
                const auto text = StringArgument(argument);
                return text && Inside(*text);
            });
        }
        for (const auto& [folderIndex, pathIndex] : known->second) {
            // An unfinished call may have been printed with fewer arguments than it takes.
            if (pathIndex >= static_cast<int>(call.Arguments.size())) continue;
            const std::optional<std::string> path = StringArgument(call.Arguments[pathIndex]);
            // A NULL path means that the call acts on the descriptor itself, so no name is looked
            // up.
            if (!path) continue;
            // An absolute path ignores the descriptor, so its location decides. One outside both
            // trees does not settle the call: the next pair still has to be checked, as in a
            // rename from elsewhere into a tree.
            if (path->starts_with("/")) {
                if (Inside(*path)) return true;
                continue;
            }
            // A relative path is only as good as the folder it starts from.
            const bool heldFolder = folderIndex >= 0 && folderIndex < static_cast<int>(call.Arguments.size()) &&
                                    call.Arguments[folderIndex] != "AT_FDCWD";
            // The trace does not tell which folder is the working folder, so a relative path
            // without a held descriptor counts as a violation wherever it may lead. For
            // unlinkat(5, "x", 0) the descriptor is argument 0 and the call passes; with AT_FDCWD
            // in its place it is reported.
            if (!heldFolder) return true;
        }
        return false;
    }

    std::string roots_[2];
    bool bothOpened_ = false;
};

// Feeds PathTrace a hand-written log, so its judgement is checked even where strace cannot run.
// The notes beside the trace lines give the reason for each verdict.
TEST(PathTraceTest, JudgesTracedCallsByTheirPathArguments) {
    const std::string trace =
        "1 openat(AT_FDCWD, \"/t/src/x\", O_RDONLY) = 3\n"                 // before the roots: not judged
        "1     openat(AT_FDCWD, \"/t/src/\", O_RDONLY|O_DIRECTORY) = 3\n"  // padded process number
        "2 openat(AT_FDCWD, \"/t/dst\", O_RDONLY|O_DIRECTORY <unfinished ...>\n"
        "1 <... openat resumed>) = 4\n"
        "2 openat(3, \"sub\", O_RDONLY|O_NOFOLLOW) = 5\n"        // held folder: fine
        "2 symlinkat(\"/t/src/target\", 5, \"ln\") = 0\n"        // a link's text: fine
        "2 readlinkat(5, \"ln\", \"/t/dst/x\", 4096) = 8\n"      // the answer: fine
        "2 openat(AT_FDCWD, \"/home/log.txt\", O_WRONLY) = 6\n"  // outside both trees: fine
        "2 newfstatat(AT_FDCWD, \"/t/dst/a\", 0x1, 0) = 0\n"     // absolute into a tree
        "2 rename(\"/home/x\", \"/t/src/b\") = 0\n"              // second path into a tree
        "2 unlinkat(AT_FDCWD, \"rel\", 0) = 0\n"                 // relative to the working folder
        "2 mkdir(\"rel\", 0777) = 0\n"                           // likewise
        "2 utimensat(5, NULL, NULL, 0) = 0\n"                    // no path at all: fine
        "2 frobnicate(\"/t/dst/q\") = 0\n"                       // unknown call, absolute path
        "2 openat(AT_FDCWD, \"/t/dstx\", O_RDONLY) = 7\n"        // a sibling of a root: fine
        "2 +++ exited with 0 +++\n";
    PathTrace check("/t/src/", "/t/dst/");
    const std::vector<std::string> found = check.Violations(trace);
    EXPECT_TRUE(check.BothRootsOpened());
    std::vector<std::string> calls;
    // The reported lines begin with a one-digit process number and one blank, hence the 2. In "2
    // rename(" the bracket is at 8, and 8 - 2 = 6 characters give "rename".
    for (const std::string& line : found) calls.push_back(line.substr(2, line.find('(') - 2));
    EXPECT_EQ(calls, (std::vector<std::string>{"newfstatat", "rename", "unlinkat", "mkdir", "frobnicate"}));
}

// The parameter is the list of extra switches for the run, so each copying or deleting method is
// traced with the same trees.
class CliTraceTest : public ::testing::TestWithParam<std::vector<std::string>> {
protected:
    IsolatedHome home_;
};

TEST_P(CliTraceTest, NoFileCallAfterOpeningTheRootsNamesAPathInATree) {
    const std::string strace = FindProgram("strace");
    if (strace.empty()) VANTRO_SKIP_BECAUSE("strace is not installed");
    TempFolder source;
    TempFolder destination;
    // The trace goes to a third folder, since a file growing inside one of the trees would become
    // part of what is mirrored.
    TempFolder scratch;
    source.WriteFile("a.txt", "new a\n");
    source.WriteFile("sub/b.txt", "b\n");
    source.WriteFile("sub/deeper/c.txt", "c\n");
    source.MakeFolder("empty");
    ASSERT_EQ(::symlink("a.txt", (source / "ln").c_str()), 0);
    // Differs from the source in length as well as in text, so the run has to replace an existing
    // file besides creating new ones and deleting old/x.txt.
    destination.WriteFile("a.txt", "an older, longer a\n");
    destination.WriteFile("old/x.txt", "x\n");
    const std::string traceFile = scratch / "trace.txt";

    ProcessOptions traced;
    // The leak checker of a sanitized build cannot work under a tracer; it is switched off for this run.
    traced.Launcher = {strace, "-f", "-qq", "-e", "trace=%file", "-o", traceFile, "-E", "ASAN_OPTIONS=detect_leaks=0"};
    std::vector<std::string> arguments{"sync", source.Path(), destination.Path(), "--empty-folders"};
    arguments.insert(arguments.end(), GetParam().begin(), GetParam().end());
    const ProcessResult run = RunCli(arguments, traced);
    const std::string trace = ReadWholeFile(traceFile);
    // The program's own execve must appear in the log, otherwise tracing did not work and the log
    // proves nothing. This comes before the exit status is checked, because a tracer that fails
    // also makes the run fail.
    if (!Contains(trace, "execve(\"" + CliBinary() + "\""))
        VANTRO_SKIP_BECAUSE("strace cannot trace here: " + run.Errors);

    ASSERT_EQ(run.ExitStatus, 0) << run.Errors;
    // Shows that the traced run really copied into a nested folder, replaced a file and deleted
    // one; a run that did no work would have few calls to judge.
    EXPECT_EQ(ReadWholeFile(destination / "sub/deeper/c.txt"), "c\n");
    EXPECT_EQ(ReadWholeFile(destination / "a.txt"), "new a\n");
    EXPECT_FALSE(fs::exists(destination / "old/x.txt"));

    PathTrace check(source.Path(), destination.Path());
    const std::vector<std::string> violations = check.Violations(trace);
    // Must hold before the violations are looked at: if a root's open was not recognised, nothing
    // was judged and the list is empty for that reason alone.
    ASSERT_TRUE(check.BothRootsOpened()) << "no open of both roots in the trace:\n" << trace.substr(0, 4000);
    std::string shown;
    for (std::size_t index = 0; index < violations.size() && index < 15; ++index) shown += violations[index] + "\n";
    EXPECT_TRUE(violations.empty()) << violations.size() << " call(s) by path into a tree, e.g.:\n" << shown;
}

// The order is tied to the names in TracedRunName. A new entry needs a name at the same index
// there, or the lookup reads past the end of that array.
const std::vector<std::string> kTracedRuns[] = {{}, {"--own-copy"}, {"--recycle", "--delete-first"}};

std::string TracedRunName(const ::testing::TestParamInfo<std::vector<std::string>>& info) {
    static const char* const names[] = {"DefaultCopy", "OwnCopy", "RecycleFirst"};
    return names[info.index];
}

INSTANTIATE_TEST_SUITE_P(CopyMethods, CliTraceTest, ::testing::ValuesIn(kTracedRuns), TracedRunName);

// ---------------------------------------------------------------------------------------------------
// A tree deeper than PATH_MAX, made and checked one folder at a time.

constexpr int kDeepLevels = 50;

// Each name is filled up with 'n' to 100 characters, so a level adds 101 with its slash and 50
// levels make 5050. That is beyond Linux's PATH_MAX of 4096, while each single name stays below
// the usual limit of 255.
std::string LevelName(int level) {
    std::string name = "level" + std::to_string(level) + "-";
    name.resize(100, 'n');
    return name;
}

std::string LevelFile(int level) {
    return "file" + std::to_string(level) + ".txt";
}

// The text names its level, so a file that ended up in the wrong folder is noticed and not just a
// missing one.
std::string LevelContent(int level) {
    return "deep file at level " + std::to_string(level) + "\n";
}

class CliDeepTreeTest : public ::testing::Test {
protected:
    IsolatedHome home_;
    TempFolder source_;
    TempFolder destination_;

    // Runs before the members are destroyed, so the deep part is already gone when the temporary
    // folders clean up after themselves. A tree that was never made does no harm: RemoveTreeAt
    // then finds nothing to open or unlink.
    void TearDown() override {
        // Too deep for the temporary folders' own removal by path.
        for (const TempFolder* folder : {&source_, &destination_}) {
            const int root = ::open(folder->Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (root < 0) continue;
            RemoveTreeAt(root, LevelName(0));
            ::close(root);
        }
    }

    // The relative path of every file, from the top down.
    static std::vector<std::string> DeepFiles() {
        // Gives 51 paths: file0.txt in the root, then file1.txt inside level 0, and so on to
        // file50.txt inside level 49. The last entry is the deepest, which the test uses to check
        // the length.
        std::vector<std::string> files{LevelFile(0)};
        std::string folders;
        for (int level = 0; level < kDeepLevels; ++level) {
            folders += LevelName(level) + "/";
            files.push_back(folders + LevelFile(level + 1));
        }
        return files;
    }
};

TEST_F(CliDeepTreeTest, ATreePastPathMaxIsListedMirroredAndThenFoundEqual) {
    // Builds the tree with one descriptor moving downwards. The next folder is opened relative to
    // the current one before that is closed, so no path longer than a single name reaches the
    // kernel.
    int folder = ::open(source_.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    ASSERT_TRUE(WriteFileAt(folder, LevelFile(0), LevelContent(0)));
    for (int level = 0; level < kDeepLevels; ++level) {
        ASSERT_EQ(::mkdirat(folder, LevelName(level).c_str(), 0755), 0) << std::strerror(errno);
        const int next = OpenFolderAt(folder, LevelName(level));
        ::close(folder);
        ASSERT_GE(next, 0);
        folder = next;
        ASSERT_TRUE(WriteFileAt(folder, LevelFile(level + 1), LevelContent(level + 1)));
    }
    ::close(folder);
    std::vector<std::string> expectedPlan;
    for (const std::string& file : DeepFiles()) expectedPlan.push_back("+ " + file);
    std::sort(expectedPlan.begin(), expectedPlan.end());
    // Checks the premise of the test: if the names or the number of levels were reduced, the tree
    // could fit into an ordinary path and the rest would show nothing special.
    ASSERT_GT(DeepFiles().back().size() + source_.Path().size(), static_cast<std::size_t>(PATH_MAX));

    const ProcessResult analyze = RunCli({"analyze", source_.Path(), destination_.Path()});
    EXPECT_EQ(analyze.ExitStatus, 0) << analyze.Errors;
    const std::vector<std::string> listed = PlanLines(analyze.Output);
    std::vector<std::string> unlisted;
    // Both ranges are sorted. The difference holds the files that were expected but not listed;
    // the count compared below also catches surplus or repeated lines.
    std::set_difference(expectedPlan.begin(), expectedPlan.end(), listed.begin(), listed.end(),
                        std::back_inserter(unlisted));
    EXPECT_TRUE(unlisted.empty()) << unlisted.size() << " of " << expectedPlan.size() << " files not listed, e.g. "
                                  << (unlisted.empty() ? "" : unlisted.front()) << "\n"
                                  << analyze.Errors;
    EXPECT_EQ(listed.size(), expectedPlan.size()) << "number of plan lines";

    const ProcessResult sync = RunCli({"sync", source_.Path(), destination_.Path()});
    EXPECT_EQ(sync.ExitStatus, 0) << sync.Errors;
    folder = ::open(destination_.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    int mirrored = 0;
    // Reads the file of each level and then steps into the next folder, closing the one it leaves.
    // A folder that is missing ends the walk early, and the count of mirrored files then falls
    // short.
    for (int level = 0; level <= kDeepLevels && folder >= 0; ++level) {
        const std::optional<std::string> content = ReadFileAt(folder, LevelFile(level));
        EXPECT_EQ(content.value_or("<missing>"), LevelContent(level)) << "level " << level;
        // An optional without a value equals no text, so an unreadable file is not counted.
        mirrored += content == LevelContent(level) ? 1 : 0;
        const int next = level < kDeepLevels ? OpenFolderAt(folder, LevelName(level)) : -1;
        ::close(folder);
        folder = next;
    }
    if (folder >= 0) ::close(folder);
    // One file in the root and one in each of the 50 folders make 51.
    EXPECT_EQ(mirrored, kDeepLevels + 1) << sync.Errors;

    const ProcessResult again = RunCli({"analyze", source_.Path(), destination_.Path()});
    EXPECT_EQ(again.ExitStatus, 0) << again.Errors;
    // An empty second plan shows that the comparison, too, works at this depth and finds the
    // copies equal to their sources.
    EXPECT_TRUE(PlanLines(again.Output).empty()) << again.Output;
}

// ---------------------------------------------------------------------------------------------------
// A source folder the user may not read: its counterpart in the destination is unknown, not empty.

// True when line names folder itself (with or without a trailing "/"), not only something inside it.
bool NamesFolder(const std::string& line, const std::string& folder) {
    // Looks at each place where the folder's path occurs, because an early one may belong to a
    // longer path while a later one names the folder itself.
    for (std::size_t at = line.find(folder); at != std::string::npos; at = line.find(folder, at + 1)) {
        std::size_t after = at + folder.size();
        if (after < line.size() && line[after] == '/') ++after;
        // After an optional slash the path must end the line or be followed by a quote, colon,
        // bracket, comma or blank. For "/s/locked", the text "/s/locked/kept" continues with 'k'
        // and "/s/locked2" with '2', so neither counts.
        if (after == line.size() || std::strchr("'\": ),", line[after]) != nullptr) return true;
    }
    return false;
}

TEST(NamesFolderTest, TellsTheFolderFromAnEntryInIt) {
    EXPECT_TRUE(NamesFolder("cannot read '/s/locked/': Permission denied", "/s/locked"));
    EXPECT_TRUE(NamesFolder("opendir /s/locked: Permission denied", "/s/locked"));
    EXPECT_FALSE(NamesFolder("lstat '/s/locked/kept': Permission denied", "/s/locked"));
    EXPECT_FALSE(NamesFolder("lstat '/s/locked2': Permission denied", "/s/locked"));
}

TEST(CliUnreadableSourceTest, AnUnreadableSourceFolderIsReportedAndItsCounterpartKept) {
    IsolatedHome home;
    TempFolder source;
    TempFolder destination;
    source.WriteFile("top.txt", "top\n");
    source.WriteFile("open/a.txt", "a\n");
    source.WriteFile("locked/secret.txt", "secret\n");
    // These files have no counterpart the program can see. If the unreadable source folder were
    // taken for an empty one, they would be deleted as leftovers.
    destination.WriteFile("locked/kept.txt", "kept\n");
    destination.WriteFile("locked/inner/deep.txt", "deep\n");
    ASSERT_EQ(::chmod((source / "locked").c_str(), 0), 0);

    ProcessOptions options;
    // Root ignores permission bits, so for root the mode set above would not make the folder
    // unreadable and the run needs another user.
    if (::geteuid() == 0) {
        // Permissions do not stop root: run as nobody, who may read the source and own the rest.
        const std::string setpriv = FindProgram("setpriv");
        if (setpriv.empty()) VANTRO_SKIP_BECAUSE("setpriv is not installed, so the run cannot drop root");
        options.Launcher = {setpriv, "--reuid=65534", "--regid=65534", "--clear-groups"};
        // The other user must be able to enter and list the source root. The locked folder keeps
        // mode 0 and stays closed to that user.
        ASSERT_EQ(::chmod(source.Path().c_str(), 0755), 0);
        // The run has to write to the destination and to its home, so both change owner. The
        // test's files are all in place by now, as later ones would belong to root.
        ChownTree(destination.Path(), 65534, 65534);
        ChownTree(home.Folder().Path(), 65534, 65534);
    }
    const ProcessResult run = RunCli({"sync", source.Path(), destination.Path()}, options);

    // Status 1, unlike the 2 of a refused run: the rest of the work is still carried out, as
    // top.txt and open/a.txt show below.
    EXPECT_EQ(run.ExitStatus, 1) << run.Errors;
    const std::string reason = std::strerror(EACCES);
    std::vector<std::string> lines = Lines(run.Errors);
    // The message may appear on the error output or in the error log; one line that names the
    // folder together with the system's reason is enough.
    for (const std::string& line : Lines(ReadWholeFile(LogFolder(home) + "VantroErrorLog.txt"))) lines.push_back(line);
    const std::string folder = source / "locked";
    EXPECT_TRUE(
        std::any_of(lines.begin(), lines.end(),
                    [&](const std::string& line) { return NamesFolder(line, folder) && Contains(line, reason); }))
        << "no line names " << folder << " with \"" << reason << "\":\n"
        << run.Errors;
    EXPECT_EQ(ReadWholeFile(destination / "top.txt"), "top\n");
    EXPECT_EQ(ReadWholeFile(destination / "open/a.txt"), "a\n");
    EXPECT_EQ(ReadWholeFile(destination / "locked/kept.txt"), "kept\n");
    EXPECT_EQ(ReadWholeFile(destination / "locked/inner/deep.txt"), "deep\n");
}

// ---------------------------------------------------------------------------------------------------
// A root named through a link is the folder the link points to, mirrored as usual.

struct LinkedRoots {
    // Tells which of the two roots is passed to the program by its link instead of its real path.
    const char* Name;
    bool SourceLinked;
    bool DestinationLinked;
};

std::ostream& operator<<(std::ostream& out, const LinkedRoots& roots) {
    return out << roots.Name;
}

class CliLinkedRootTest : public ::testing::TestWithParam<LinkedRoots> {};

TEST_P(CliLinkedRootTest, ARootGivenAsALinkIsMirroredWithDeletions) {
    IsolatedHome home;
    TempFolder work;
    const std::string source = work.MakeFolder("real-source");
    const std::string destination = work.MakeFolder("real-destination");
    work.WriteFile("real-source/a.txt", "a\n");
    work.WriteFile("real-source/sub/b.txt", "b\n");
    work.WriteFile("real-destination/stale.txt", "stale\n");
    work.WriteFile("real-destination/sub/old.txt", "old\n");
    ASSERT_EQ(::symlink(WithoutSlash(source).c_str(), (work / "source-link").c_str()), 0);
    ASSERT_EQ(::symlink(WithoutSlash(destination).c_str(), (work / "destination-link").c_str()), 0);
    // The link is passed without a trailing slash and the real folder with one, so both spellings
    // of a root are used.
    const std::string sourceRoot = GetParam().SourceLinked ? work / "source-link" : source;
    const std::string destinationRoot = GetParam().DestinationLinked ? work / "destination-link" : destination;

    const ProcessResult run = RunCli({"sync", sourceRoot, destinationRoot});
    EXPECT_EQ(run.ExitStatus, 0) << run.Errors;
    // The expected lines are written in sorted order, as PlanLines returns them: '+' sorts before
    // '-', so the copies come first.
    EXPECT_EQ(PlanLines(run.Output),
              (std::vector<std::string>{"+ a.txt", "+ sub/b.txt", "- stale.txt", "- sub/old.txt"}))
        << run.Output << run.Errors;
    // Looked up through the real folder, so the files must have arrived behind the link and not in
    // a folder that replaced it.
    EXPECT_EQ(ReadWholeFile(destination + "a.txt"), "a\n");
    EXPECT_EQ(ReadWholeFile(destination + "sub/b.txt"), "b\n");
    EXPECT_FALSE(fs::exists(destination + "stale.txt"));
    EXPECT_FALSE(fs::exists(destination + "sub/old.txt"));
    EXPECT_TRUE(fs::is_symlink(work / "destination-link")) << "the link itself stays";
    EXPECT_TRUE(fs::is_symlink(work / "source-link"));
}

INSTANTIATE_TEST_SUITE_P(Roots, CliLinkedRootTest,
                         ::testing::Values(LinkedRoots{"Source", true, false}, LinkedRoots{"Destination", false, true},
                                           LinkedRoots{"Both", true, true}),
                         [](const auto& instance) { return std::string(instance.param.Name); });

// ---------------------------------------------------------------------------------------------------
// A source that is a bind mount of a destination folder: no path comparison can tell, only the
// folders' identities, and mirroring would delete the source through the destination.

TEST(CliBindMountTest, ASourceMountedFromInsideTheDestinationIsRefused) {
    const std::string unshare = FindProgram("unshare");
    // A private mount namespace: the mount disappears with the run, whatever happens to the test.
    VANTRO_SKIP_UNLESS_PRIVATE_MOUNTS(unshare);

    IsolatedHome home;
    TempFolder source;
    TempFolder destination;
    // Inside the mount namespace the source shows the contents of this "sub" folder. Seen from the
    // destination root, "sub" and other.txt have no counterpart there, so a mirror run would
    // delete the very files it reads from.
    destination.WriteFile("sub/kept.txt", "kept\n");
    destination.WriteFile("sub/inner/deep.txt", "deep\n");
    destination.WriteFile("other.txt", "other\n");
    const auto before = SnapshotTree(destination.Path());

    ProcessOptions mounted;
    // The shell script gets the folder to show as $1 and the mount point as $2; "sh" fills $0.
    // After shift 2 the remaining arguments are the vantro-cli command, which exec runs in place
    // of the shell, so the exit status is the program's own.
    mounted.Launcher = {unshare,
                        "-m",
                        "--propagation",
                        "private",
                        "/bin/sh",
                        "-c",
                        "mount --bind \"$1\" \"$2\" || exit 99; shift 2; exec \"$@\"",
                        "sh",
                        destination / "sub",
                        source.Path()};
    const ProcessResult run = RunCli({"sync", source.Path(), destination.Path()}, mounted);
    // Status 99 comes from the script when the mount fails, which must not be taken for the
    // refusal this test expects.
    if (run.ExitStatus == 99) VANTRO_SKIP_BECAUSE("mount --bind failed: " + run.Errors);

    EXPECT_NE(run.ExitStatus, 0) << run.Output << run.Errors;
    const auto after = SnapshotTree(destination.Path());
    // The test process is outside the mount namespace and sees the destination without the mount.
    // Each earlier entry must still exist by name, whatever its times are now.
    for (const auto& [name, description] : before) EXPECT_TRUE(after.contains(name)) << name << " was deleted";
    EXPECT_EQ(ReadWholeFile(destination / "sub/kept.txt"), "kept\n");
}

// ---------------------------------------------------------------------------------------------------
// A folder of one tree bind-mounted inside the other: the walk meets the other tree below its root,
// where no root comparison looks, and mirroring through it would empty the other tree's folder.

// Runs vantro-cli in a private mount namespace after the shell commands mounts, whose "$1".. are
// values; exit status 99 when a mount failed.
ProcessOptions MountedFirst(const std::string& unshare, const std::string& mounts,
                            const std::vector<std::string>& values) {
    // For one bind mount with two values the script reads: { mount --bind "$1" "$2"; } || exit 99;
    // shift 2; exec "$@". The braces make the exit depend on the commands as a group.
    ProcessOptions options;
    options.Launcher = {unshare,
                        "-m",
                        "--propagation",
                        "private",
                        "/bin/sh",
                        "-c",
                        "{ " + mounts + "; } || exit 99; shift " + std::to_string(values.size()) + "; exec \"$@\"",
                        "sh"};
    // The values follow "sh", which is $0, and so become $1 and onwards. The program's own command
    // line comes after them, and the shift by their number leaves just that for exec.
    options.Launcher.insert(options.Launcher.end(), values.begin(), values.end());
    return options;
}

enum class MountedInto { Destination, Source };

struct MeetingCase {
    const char* Name;
    MountedInto Where;
    bool DeleteFirst;
};

std::ostream& operator<<(std::ostream& out, const MeetingCase& meeting) {
    return out << meeting.Name;
}

class CliMeetingTreesTest : public ::testing::TestWithParam<MeetingCase> {};

// The trees are distinct at their roots and overlap below them. Both directions are run with and
// without --delete-first, so the refusal has to come before whichever phase is first.
TEST_P(CliMeetingTreesTest, AFolderMountedFromTheOtherTreeRefusesTheRunAndChangesNothing) {
    const std::string unshare = FindProgram("unshare");
    // The mount lives in the run's own mount namespace: it is gone with the run, whatever the test does.
    VANTRO_SKIP_UNLESS_PRIVATE_MOUNTS(unshare);

    IsolatedHome home;
    TempFolder source;
    TempFolder destination;
    for (int index = 0; index < 20; ++index) source.WriteFile("sub/" + FileName(index), "source " + FileName(index));
    source.WriteFile("top.txt", "top\n");
    destination.WriteFile("keep/deep/kept.txt", "kept\n");
    destination.WriteFile("keep/other.txt", "other\n");
    destination.WriteFile("stale.txt", "stale\n");
    const bool intoDestination = GetParam().Where == MountedInto::Destination;
    // The folder shown a second time, and where it is shown.
    const std::string mounted = intoDestination ? source / "sub" : destination / "keep";
    // The mount point is created before the snapshots, as it would otherwise show up as a new
    // entry. Outside the namespace it stays an empty folder.
    const std::string mountPoint = intoDestination ? destination.MakeFolder("inner") : source.MakeFolder("inner");
    const auto sourceBefore = SnapshotTree(source.Path());
    const auto destinationBefore = SnapshotTree(destination.Path());

    const ProcessOptions options = MountedFirst(unshare, "mount --bind \"$1\" \"$2\"", {mounted, mountPoint});
    std::vector<std::string> arguments{"sync", source.Path(), destination.Path()};
    if (GetParam().DeleteFirst) arguments.push_back("--delete-first");
    const ProcessResult run = RunCli(arguments, options);
    if (run.ExitStatus == 99) VANTRO_SKIP_BECAUSE("mount --bind failed: " + run.Errors);

    EXPECT_EQ(run.ExitStatus, 2) << "refused\n" << run.Output << run.Errors;
    const std::string said = run.Output + run.Errors;
    // One of the two paths comes with a trailing slash and the other without. Stripping and adding
    // one gives the single form that the message uses.
    EXPECT_TRUE(Contains(said, WithoutSlash(mounted) + "/")) << said;
    EXPECT_TRUE(Contains(said, WithoutSlash(mountPoint) + "/")) << said;
    EXPECT_TRUE(Contains(ReadWholeFile(LogFolder(home) + "VantroErrorLog.txt"), WithoutSlash(mountPoint) + "/"));
    // The snapshots contain modification and change times, so even a file that was created and
    // removed again leaves a trace in its folder. Comparing with "" prints the differences in a
    // failure.
    EXPECT_EQ(Changes(sourceBefore, SnapshotTree(source.Path())), "");
    EXPECT_EQ(Changes(destinationBefore, SnapshotTree(destination.Path())), "");
}

INSTANTIATE_TEST_SUITE_P(
    Mounts, CliMeetingTreesTest,
    ::testing::Values(MeetingCase{"SourceFolderInDestinationCopyFirst", MountedInto::Destination, false},
                      MeetingCase{"SourceFolderInDestinationDeleteFirst", MountedInto::Destination, true},
                      MeetingCase{"DestinationFolderInSourceCopyFirst", MountedInto::Source, false},
                      MeetingCase{"DestinationFolderInSourceDeleteFirst", MountedInto::Source, true}),
    [](const auto& instance) { return std::string(instance.param.Name); });

// ---------------------------------------------------------------------------------------------------
// Where no walk goes: an excluded source folder mounted in the destination (or as it) has no identity
// the scan could compare, so the mount table is read before anything is changed. A mount of something
// else in the destination is no reason to refuse.

struct ExcludedMeetingCase {
    const char* Name;
    // With true the destination root itself becomes a view of the excluded folder, so the overlap
    // sits at the root and not below it.
    bool AsTheDestination;  // mounted over the destination root itself, else at destination/inner
    bool DeleteFirst;
};

std::ostream& operator<<(std::ostream& out, const ExcludedMeetingCase& meeting) {
    return out << meeting.Name;
}

class CliExcludedMeetingTest : public ::testing::TestWithParam<ExcludedMeetingCase> {};

TEST_P(CliExcludedMeetingTest, AnExcludedSourceFolderMountedInTheDestinationRefusesTheRun) {
    const std::string unshare = FindProgram("unshare");
    VANTRO_SKIP_UNLESS_PRIVATE_MOUNTS(unshare);

    IsolatedHome home;
    TempFolder source;
    TempFolder destination;
    for (int index = 0; index < 20; ++index)
        source.WriteFile("node_modules/" + FileName(index), "module " + FileName(index));
    source.WriteFile("top.txt", "top\n");
    destination.WriteFile("stale.txt", "stale\n");
    const std::string mounted = source / "node_modules";
    // When the root is the mount point, the mount hides stale.txt from the run. The snapshots,
    // taken outside the namespace, still describe the folder underneath, while the source snapshot
    // covers the files shown through the mount.
    const std::string mountPoint = GetParam().AsTheDestination ? destination.Path() : destination.MakeFolder("inner");
    const auto sourceBefore = SnapshotTree(source.Path());
    const auto destinationBefore = SnapshotTree(destination.Path());

    // The exclusion keeps the scan out of node_modules, so the overlap cannot be found by walking
    // the source and meeting the same folder twice.
    std::vector<std::string> arguments{"sync", source.Path(), destination.Path(), "--exclude", "node_modules/"};
    if (GetParam().DeleteFirst) arguments.push_back("--delete-first");
    const ProcessResult run =
        RunCli(arguments, MountedFirst(unshare, "mount --bind \"$1\" \"$2\"", {mounted, mountPoint}));
    if (run.ExitStatus == 99) VANTRO_SKIP_BECAUSE("mount --bind failed: " + run.Errors);

    EXPECT_EQ(run.ExitStatus, 2) << "refused\n" << run.Output << run.Errors;
    const std::string said = run.Output + run.Errors;
    // Checks the whole sentence with both folders in it, so a refusal for some other reason that
    // also ends in status 2 does not pass.
    EXPECT_TRUE(Contains(said, "Refused: the source folder " + WithoutSlash(mounted) + "/ and the destination folder " +
                                   WithoutSlash(mountPoint) + "/ are one folder"))
        << said;
    EXPECT_TRUE(Contains(ReadWholeFile(LogFolder(home) + "VantroErrorLog.txt"), WithoutSlash(mountPoint) + "/"));
    EXPECT_EQ(Changes(sourceBefore, SnapshotTree(source.Path())), "");
    EXPECT_EQ(Changes(destinationBefore, SnapshotTree(destination.Path())), "");
}

INSTANTIATE_TEST_SUITE_P(Mounts, CliExcludedMeetingTest,
                         ::testing::Values(ExcludedMeetingCase{"InsideTheDestinationCopyFirst", false, false},
                                           ExcludedMeetingCase{"InsideTheDestinationDeleteFirst", false, true},
                                           ExcludedMeetingCase{"AsTheDestination", true, false}),
                         [](const auto& instance) { return std::string(instance.param.Name); });

struct UnrelatedMountCase {
    const char* Name;
    const char* Mount;  // the shell command; "$1" is the destination's mount point, "$2" another folder
};

std::ostream& operator<<(std::ostream& out, const UnrelatedMountCase& mount) {
    return out << mount.Name;
}

class CliUnrelatedMountTest : public ::testing::TestWithParam<UnrelatedMountCase> {};

TEST_P(CliUnrelatedMountTest, AMountOfSomethingElseInsideTheDestinationIsMirroredInto) {
    const std::string unshare = FindProgram("unshare");
    VANTRO_SKIP_UNLESS_PRIVATE_MOUNTS(unshare);

    IsolatedHome home;
    TempFolder source;
    TempFolder destination;
    TempFolder elsewhere;  // on the file system of both trees
    TempFolder report;
    source.WriteFile("top.txt", "top\n");
    source.WriteFile("cache/inner.txt", "inner\n");
    destination.WriteFile("stale.txt", "stale\n");
    // Has the same name as the source's "cache" folder, so the run must go through the mount to
    // copy inner.txt and to remove what does not belong there.
    const std::string mountPoint = destination.MakeFolder("cache");

    // What the mount holds after the run is listed in the namespace, which a tmpfs does not outlive.
    ProcessOptions options;
    // The shell stays alive instead of using exec, because it has to list the mount after the run.
    // It plants old.txt in the mounted folder, saves $1 and $3 before shift 3 discards them, and
    // keeps the program's status in a variable so that the listing does not replace it.
    options.Launcher = {unshare,
                        "-m",
                        "--propagation",
                        "private",
                        "/bin/sh",
                        "-c",
                        std::string(GetParam().Mount) +
                            " || exit 99; echo old > \"$1/old.txt\"; mounted=$1; listing=$3; shift 3; \"$@\"; "
                            "status=$?; (cd \"$mounted\" && find . -type f | sort && cat inner.txt) > \"$listing\"; "
                            "exit $status",
                        "sh",
                        mountPoint,
                        elsewhere.Path(),
                        report / "listing"};
    const ProcessResult run = RunCli({"sync", source.Path(), destination.Path()}, options);
    if (run.ExitStatus == 99) VANTRO_SKIP_BECAUSE("mounting failed: " + run.Errors);

    EXPECT_EQ(run.ExitStatus, 0) << run.Output << run.Errors;
    // The sorted file list has one entry and is followed by that file's content. The absence of
    // old.txt shows that deletions reach into the mount too.
    EXPECT_EQ(ReadWholeFile(report / "listing"), "./inner.txt\ninner\n");
    EXPECT_EQ(ReadWholeFile(destination / "top.txt"), "top\n");
    EXPECT_FALSE(fs::exists(destination / "stale.txt"));
}

INSTANTIATE_TEST_SUITE_P(Mounts, CliUnrelatedMountTest,
                         ::testing::Values(UnrelatedMountCase{"Tmpfs", "mount -t tmpfs none \"$1\""},
                                           UnrelatedMountCase{"BindOfAnotherFolder", "mount --bind \"$2\" \"$1\""}),
                         [](const auto& instance) { return std::string(instance.param.Name); });

// ---------------------------------------------------------------------------------------------------
// Temporary copies of other runs: a locked one is in use, whatever its process number says (another
// pid namespace sees other numbers); an unlocked one of a gone process is a leftover.

// A process number no process can have: pids stay below pid_max.
pid_t UnusedProcessNumber() {
    // The starting value is kept when the file cannot be opened, since the extraction then fails
    // before it writes anything. The limit itself is returned because process numbers stay below
    // it.
    long limit = 4194304;
    std::ifstream("/proc/sys/kernel/pid_max") >> limit;
    return static_cast<pid_t>(limit);
}

// Builds names such as ".vantro-partial.4194304.7": the process number first, then a sequence
// number that tells several copies of one process apart.
std::string PartialName(pid_t process, int sequence) {
    return ".vantro-partial." + std::to_string(process) + "." + std::to_string(sequence);
}

// A child process that creates a file, holds an exclusive flock on it and waits to be ended.
class LockHolder {
public:
    explicit LockHolder(const std::string& path) {
        int ready[2];
        if (::pipe2(ready, O_CLOEXEC) != 0) return;
        child_ = ::fork();
        if (child_ == 0) {
            const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            // The child reports after the lock is held, so the parent cannot start the run too
            // early. On failure _exit ends the child without running the test program's exit
            // handlers a second time.
            if (file < 0 || ::write(file, "partial", 7) != 7 || ::flock(file, LOCK_EX) != 0) ::_exit(1);
            (void)!::write(ready[1], "r", 1);
            // The child must not return from the constructor, or it would go on running the tests
            // as a second process. Its open file keeps the lock alive.
            for (;;) ::pause();
        }
        ::close(ready[1]);
        char answer = 0;
        // The parent has closed its own writing end, so a child that exits early makes read return
        // 0 instead of waiting forever. A failed fork leaves child_ at -1 and is reported as not
        // locked.
        locked_ = child_ > 0 && ::read(ready[0], &answer, 1) == 1;
        ::close(ready[0]);
    }
    // The child waits without end and has to be killed. Its end releases the lock, and waitpid
    // removes the zombie; the file itself stays where it is.
    ~LockHolder() {
        if (child_ <= 0) return;
        ::kill(child_, SIGKILL);
        ::waitpid(child_, nullptr, 0);
    }
    // A copy would kill and wait for the same child a second time, by which point the number could
    // belong to another process.
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    [[nodiscard]] bool Locked() const { return locked_; }

private:
    pid_t child_ = -1;
    bool locked_ = false;
};

TEST(CliTemporaryCopyTest, ALockedTemporaryCopyOfAnotherRunIsLeftAlone) {
    IsolatedHome home;
    TempFolder source;
    TempFolder destination;
    source.WriteFile("busy/new.txt", "new\n");
    destination.MakeFolder("busy");
    // The number in the name belongs to no process, so judged by the name alone the copy is a
    // leftover. The lock is the one sign that it is in use. It sits in the folder that receives
    // new.txt, where the run has work to do.
    const std::string partial = destination / ("busy/" + PartialName(UnusedProcessNumber(), 7));
    const LockHolder holder(partial);
    ASSERT_TRUE(holder.Locked());

    const ProcessResult run = RunCli({"sync", source.Path(), destination.Path()});
    EXPECT_EQ(run.ExitStatus, 0) << run.Errors;
    EXPECT_EQ(ReadWholeFile(destination / "busy/new.txt"), "new\n");
    EXPECT_TRUE(fs::exists(partial)) << "the copy another run holds locked was removed";
}

TEST(CliTemporaryCopyTest, AnUnlockedLeftoverOfAGoneProcessIsRemovedBySyncButNotByAnalyze) {
    IsolatedHome home;
    TempFolder source;
    TempFolder destination;
    source.WriteFile("quiet/same.txt", "same\n");
    source.WriteFile("elsewhere/new.txt", "new\n");
    // Equal to the source, so nothing needs copying in "quiet". The leftover must be found
    // although the run has no file to write in that folder.
    destination.WriteFile("quiet/same.txt", "same\n");
    const std::string leftover = destination.WriteFile("quiet/" + PartialName(UnusedProcessNumber(), 8), "half");

    const ProcessResult analyze = RunCli({"analyze", source.Path(), destination.Path()});
    EXPECT_EQ(analyze.ExitStatus, 0) << analyze.Errors;
    // The leftover is not listed as a deletion either: cleaning it up is not part of the plan
    // shown to the user.
    EXPECT_EQ(PlanLines(analyze.Output), std::vector<std::string>{"+ elsewhere/new.txt"}) << analyze.Output;
    EXPECT_TRUE(fs::exists(leftover)) << "analyze changes nothing";

    const ProcessResult sync = RunCli({"sync", source.Path(), destination.Path()});
    EXPECT_EQ(sync.ExitStatus, 0) << sync.Errors;
    EXPECT_EQ(ReadWholeFile(destination / "elsewhere/new.txt"), "new\n");
    EXPECT_EQ(ReadWholeFile(destination / "quiet/same.txt"), "same\n");
    EXPECT_FALSE(fs::exists(leftover)) << "a leftover in a folder with nothing to copy stays behind";
}

// A source file that only looks like a temporary copy is the user's: it is mirrored, and its copy in
// the destination is no leftover of ours, so a second sync keeps it. One a live run holds is a copy
// being made, left out and said.
TEST(CliTemporaryCopyTest, ASourceFileNamedLikeATemporaryCopyIsMirroredUnlessALiveRunHoldsIt) {
    IsolatedHome home;
    TempFolder source;
    TempFolder destination;
    // Sequence 3 is an ordinary, unlocked source file and sequence 4 below is held by another
    // process. The names differ in that number alone, so the lock must decide how each is treated.
    const std::string mirrored = "kept/" + PartialName(UnusedProcessNumber(), 3);
    source.WriteFile(mirrored, "the user's own\n");
    const std::string busy = source / ("kept/" + PartialName(UnusedProcessNumber(), 4));
    const LockHolder holder(busy);
    ASSERT_TRUE(holder.Locked());

    const ProcessResult analyze = RunCli({"analyze", source.Path(), destination.Path()});
    EXPECT_EQ(analyze.ExitStatus, 0) << analyze.Errors;
    EXPECT_EQ(PlanLines(analyze.Output), std::vector<std::string>{"+ " + mirrored}) << analyze.Output;
    EXPECT_NE(analyze.Errors.find(busy + " - skipped: a copy that another run is still writing"), std::string::npos)
        << analyze.Errors;

    // The second round is the point of the loop. By then the mirrored file lies in the destination
    // under a leftover's name with no lock on it, and the clean-up must keep it because the source
    // has the same file.
    for (int round = 0; round < 2; ++round) {
        const ProcessResult sync = RunCli({"sync", source.Path(), destination.Path()});
        EXPECT_EQ(sync.ExitStatus, 0) << sync.Errors;
        EXPECT_EQ(ReadWholeFile(destination / mirrored), "the user's own\n") << "round " << round;
        EXPECT_FALSE(fs::exists(destination / ("kept/" + PartialName(UnusedProcessNumber(), 4))));
    }
    const ProcessResult again = RunCli({"analyze", source.Path(), destination.Path()});
    EXPECT_EQ(again.ExitStatus, 0) << again.Errors;
    // The holder still lives here, so the locked source file stays out of this plan as well.
    EXPECT_TRUE(PlanLines(again.Output).empty()) << again.Output;
}

}  // namespace
}  // namespace vantro::testing
