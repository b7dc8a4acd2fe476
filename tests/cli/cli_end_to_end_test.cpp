/*
 * Runs the command line program as a child process on temporary folders and judges it from
 * outside: by exit status, standard output, error output, log files and the tree it leaves behind.
 * A test fills the source and destination, calls RunCli with the arguments and then checks the
 * result. Describe turns a tree into a map, so "nothing changed" and "same as rsync" are plain
 * comparisons, while PlanLines reduces the printed plan to a sorted list that does not depend on
 * the order of the walk. Several tests run the program more than once on the same folders, and
 * there the later steps rely on what the earlier run left.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "cli_process.h"
#include "support/temp_folder.h"

namespace vantro::testing {
namespace {

namespace fs = std::filesystem;

// What a tree holds, entry by entry: kind, permission bits, size, modification time, and the content
// or link target. Folder times are left out: every copy into a folder moves its time.
std::map<std::string, std::string> Describe(const std::string& root) {
    // Two snapshots can be compared only within one test run, because std::hash promises equal
    // results for equal input only within one execution of a program.
    std::map<std::string, std::string> entries;
    // The iterator does not follow links to folders by default, so such a link is one entry and
    // its target is not walked. A root that cannot be opened throws.
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const std::string path = it->path().string();
        struct stat info {};
        // lstat looks at a link itself, where stat would describe the file it points to and hide a
        // link that was copied as a file. An entry that cannot be examined is left out of the map.
        if (::lstat(path.c_str(), &info) != 0) continue;
        std::string description;
        if (S_ISLNK(info.st_mode)) {
            description = "link " + fs::read_symlink(it->path()).string();
        } else if (S_ISDIR(info.st_mode)) {
            // The mask drops the file type and keeps the permission bits with setuid, setgid and
            // sticky. The number is printed in decimal, so mode 0640 reads as 416.
            description = "folder " + std::to_string(info.st_mode & 07777);
        } else {
            // Seconds and nanoseconds are both exact, so a copy that loses the fraction of a
            // second differs here. The nanoseconds are not padded (5 ns gives ".5"), which is
            // enough for equality but not for ordering.
            description = "file " + std::to_string(info.st_mode & 07777) + " " + std::to_string(info.st_size) + " " +
                          std::to_string(info.st_mtim.tv_sec) + "." + std::to_string(info.st_mtim.tv_nsec) +
                          " content " + std::to_string(std::hash<std::string>{}(ReadWholeFile(path)));
        }
        // The key is the path without the root, so trees under different roots can be equal. Both
        // roots have to end the same way, with or without the slash, or the keys would differ by
        // it.
        entries[path.substr(root.size())] = description;
    }
    return entries;
}

// Splits at line feeds and keeps a carriage return in its line. A final line feed adds no empty
// line: "a\n\nb\n" gives "a", "" and "b", and empty text gives no lines at all.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        // The last line had no line feed. Without this stop, start would become npos + 1, which is
        // 0, and the loop would begin again.
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

// The "+ " and "- " lines of a plan without their sizes, sorted (the walk's order is the listing's).
std::vector<std::string> PlanLines(const std::string& output) {
    std::vector<std::string> plan;
    // A line is cut at its first tab, so "+ a.txt", a tab and a size become "+ a.txt". Without a
    // tab, find returns npos and substr keeps the whole line.
    for (const std::string& line : Lines(output))
        if (line.starts_with("+ ") || line.starts_with("- ")) plan.push_back(line.substr(0, line.find('\t')));
    // "+" sorts before "-", so expected lists name additions first even for a run that prints its
    // deletions first.
    std::sort(plan.begin(), plan.end());
    return plan;
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// GoogleTest builds a new fixture object for each test, so the folders are not shared between
// tests. Members are destroyed in reverse order, so home_ outlives both trees.
class CliEndToEnd : public ::testing::Test {
protected:
    IsolatedHome home_;
    TempFolder source_;
    TempFolder destination_;

    // The path ends in a slash because the tests append the log's file name directly to it.
    [[nodiscard]] std::string LogFolder() const {
        return home_.Folder() / "home/.local/state/Orvane/Vantro/Vantro_Log/";
    }

    // Builds one of each kind a mirror has to carry over: nested files, a file of 70000 bytes,
    // unusual permissions, a link and an empty folder. Tests spell out the resulting plan, so a
    // new entry here changes their expected lists and counts.
    void WriteTypicalSource() {
        source_.WriteFile("notes/list.txt", "shopping list\n");
        source_.WriteFile("photos/2019/beach.jpg", std::string(70000, 'b'));
        source_.WriteFile("readme.txt", "hello\n");
        ::chmod((source_ / "readme.txt").c_str(), 0640);
        ::symlink("notes/list.txt", (source_ / "shortcut").c_str());
        // This folder appears in the plan only when a run is given --empty-folders.
        source_.MakeFolder("empty");
    }
};

TEST_F(CliEndToEnd, FirstSyncMakesTheSameTreeAsRsyncAndASecondFindsNothingToDo) {
    WriteTypicalSource();
    // The destination starts with one file the source lacks and one outdated file under a shared
    // name, so the run has to add, replace and delete.
    destination_.WriteFile("stale/old.txt", "old");
    destination_.WriteFile("readme.txt", "an older, longer readme\n");

    const ProcessResult first = RunCli({"sync", source_.Path(), destination_.Path(), "--empty-folders"});
    ASSERT_EQ(first.ExitStatus, 0) << first.Errors;
    // The replaced readme.txt is listed with "+" like a new file; an update has no sign of its
    // own.
    EXPECT_EQ(PlanLines(first.Output),
              (std::vector<std::string>{"+ empty/", "+ notes/list.txt", "+ photos/2019/beach.jpg", "+ readme.txt",
                                        "+ shortcut", "- stale/old.txt"}));
    // The five are three files, the link and the empty folder, so the count covers more than
    // regular files.
    EXPECT_TRUE(Contains(first.Output, "5 file(s) have to be added/updated in destination folder")) << first.Output;
    EXPECT_TRUE(Contains(first.Output, "1 file(s) have to be deleted from destination folder")) << first.Output;
    // The plan goes to standard output and the status line to the error stream. The text is
    // matched up to the bracket because what follows is not fixed.
    EXPECT_TRUE(Contains(first.Errors, "Synchronization done. (")) << first.Errors;

    TempFolder reference;
    // The source path ends in a slash, which makes rsync copy the folder's content and not the
    // folder itself. The quotes keep spaces in a path from splitting the arguments. The test needs
    // rsync to be installed.
    const std::string rsync = "rsync -a --delete '" + source_.Path() + "' '" + reference.Path() + "'";
    ASSERT_EQ(std::system(rsync.c_str()), 0);
    // rsync -a keeps permissions, modification times and links, so equality here demands the same
    // of the program, with file times compared to the nanosecond.
    EXPECT_EQ(Describe(destination_.Path()), Describe(reference.Path()));

    // Takes the same --empty-folders as the sync, so both runs judge the trees by the same rules,
    // and an empty plan shows that the first run left no difference behind.
    const ProcessResult second = RunCli({"analyze", source_.Path(), destination_.Path(), "--empty-folders"});
    EXPECT_EQ(second.ExitStatus, 0) << second.Errors;
    EXPECT_TRUE(PlanLines(second.Output).empty()) << second.Output;
    EXPECT_TRUE(Contains(second.Errors, "Analyze done. (")) << second.Errors;
}

TEST_F(CliEndToEnd, AnalyzePrintsThePlanAndChangesNothing) {
    WriteTypicalSource();
    destination_.WriteFile("only-here.txt", "x");
    // The snapshot holds modification times, so even rewriting a file with the same content would
    // show.
    const auto before = Describe(destination_.Path());
    // Without the trailing "/" the folders must still be joined as roots.
    std::string sourceText = source_.Path();
    sourceText.pop_back();
    std::string destinationText = destination_.Path();
    destinationText.pop_back();

    const ProcessResult run = RunCli({"analyze", sourceText, destinationText, "--delete-first", "--quiet"});
    EXPECT_EQ(run.ExitStatus, 0) << run.Errors;
    EXPECT_EQ(Describe(destination_.Path()), before);
    // The empty folder of the typical source is missing from this list because --empty-folders is
    // not given.
    EXPECT_EQ(PlanLines(run.Output), (std::vector<std::string>{"+ notes/list.txt", "+ photos/2019/beach.jpg",
                                                               "+ readme.txt", "+ shortcut", "- only-here.txt"}));
    // With deletions first, the plan lists them first.
    EXPECT_TRUE(Lines(run.Output).front().starts_with("- ")) << run.Output;
    EXPECT_EQ(run.Errors, "") << "--quiet prints no status line";
}

TEST_F(CliEndToEnd, HostileNamesArePrintedEscaped) {
    // A hex escape in a literal runs on until a character that is no hex digit. Here "]", "\" and
    // "[" end them; a letter from a to f directly after one would be taken into it.
    source_.WriteFile("evil\x1b]0;owned\x07\x1b[2J.txt", "x");
    // The byte 0xe9 followed by "." is not valid UTF-8, so this name tests escaping of bytes that
    // form no character, next to the control characters above.
    source_.WriteFile("latin1 caf\xe9.txt", "y");
    const ProcessResult run = RunCli({"analyze", source_.Path(), destination_.Path()});
    EXPECT_EQ(run.ExitStatus, 0) << run.Errors;
    EXPECT_EQ(run.Output.find('\x1b'), std::string::npos);
    // The doubled backslashes stand for one printed backslash, so the escape byte is expected as
    // the four visible characters \x1b.
    EXPECT_EQ(PlanLines(run.Output),
              (std::vector<std::string>{"+ evil\\x1b]0;owned\\x07\\x1b[2J.txt", "+ latin1 caf\\xe9.txt"}));
}

// A line break in a name must not give the logs a line of its own: every name in both logs, from the
// scan lists, the plan, the operations and the warnings, is written as the terminal shows it.
TEST_F(CliEndToEnd, HostileNamesCannotForgeLogLines) {
    source_.WriteFile("a\nforged - created successfully", "x");
    // Carriage return plus line feed is the logs' own line ending, so this name, written raw,
    // would start a line that looks like a genuine one with a time.
    source_.WriteFile("b\r\n2024-01-01 00:00:00", "y");
    // A named pipe is skipped with a warning, which is how a hostile name gets into the error log
    // as well.
    ASSERT_EQ(::mkfifo((source_ / "p\x1b[2J\nipe").c_str(), 0600), 0);
    const ProcessResult run = RunCli({"sync", source_.Path(), destination_.Path()});
    ASSERT_EQ(run.ExitStatus, 0) << run.Errors;
    const std::string activity = ReadWholeFile(LogFolder() + "VantroLog.txt");
    const std::string errors = ReadWholeFile(LogFolder() + "VantroErrorLog.txt");
    for (const std::string* log : {&activity, &errors}) {
        EXPECT_EQ(log->find('\x1b'), std::string::npos) << *log;
        // Each line feed has to follow a carriage return, and the next loop checks the reverse.
        // The test for at > 0 keeps a line feed at the very start from reading before the text.
        for (std::size_t at = log->find('\n'); at != std::string::npos; at = log->find('\n', at + 1))
            EXPECT_TRUE(at > 0 && (*log)[at - 1] == '\r') << "a line feed of its own at " << at << " in " << *log;
        for (std::size_t at = log->find('\r'); at != std::string::npos; at = log->find('\r', at + 1)) {
            // A carriage return as the last byte has no partner, so the test stops here instead of
            // looking past it.
            ASSERT_LT(at + 1, log->size());
            EXPECT_EQ((*log)[at + 1], '\n') << "a carriage return of its own at " << at << " in " << *log;
        }
    }
    // This is the row of the scan list: the escaped name, a tab and the size, 1 for the content
    // "x".
    EXPECT_TRUE(Contains(activity, "a\\nforged - created successfully\t1\t")) << activity;
    EXPECT_TRUE(Contains(activity, destination_.Path() + "b\\r\\n2024-01-01 00:00:00 - created successfully\r\n"))
        << activity;
    // Catches a log writer that expands a name's lone line feed into a full line ending, which the
    // two loops above would accept.
    EXPECT_FALSE(Contains(activity, "\r\nforged")) << activity;
    EXPECT_TRUE(Contains(errors, "p\\x1b[2J\\nipe - skipped: a named pipe")) << errors;
    EXPECT_TRUE(fs::exists(destination_ / "a\nforged - created successfully")) << "the name itself is kept";
}

// --log-changes-only: the activity log holds the run's operations, not the lists of both trees; a
// failure still reaches both logs.
TEST_F(CliEndToEnd, LogChangesOnlyLeavesTheScanListsOut) {
    source_.WriteFile("new.txt", "n");
    source_.WriteFile("same.txt", "s");
    // With the same name and content on both sides, this file counts as unchanged, so only a scan
    // list could bring its name into the log.
    destination_.WriteFile("same.txt", "s");
    destination_.WriteFile("old.txt", "o");
    ASSERT_EQ(::mkfifo((source_ / "pipe").c_str(), 0600), 0);
    const ProcessResult run = RunCli({"sync", source_.Path(), destination_.Path(), "--log-changes-only"});
    ASSERT_EQ(run.ExitStatus, 0) << run.Errors;
    const std::string activity = ReadWholeFile(LogFolder() + "VantroLog.txt");
    EXPECT_FALSE(Contains(activity, "Result of folder scan")) << activity;
    EXPECT_FALSE(Contains(activity, "folder (")) << activity;
    EXPECT_FALSE(Contains(activity, "same.txt")) << "an unchanged file is in no list: " << activity;
    EXPECT_TRUE(Contains(activity, "The following files have to be updated/added in slave:\r\n\r\nnew.txt\r\n"))
        << activity;
    EXPECT_TRUE(Contains(activity, destination_.Path() + "new.txt - created successfully\r\n")) << activity;
    EXPECT_TRUE(Contains(activity, destination_.Path() + "old.txt - sucessfully removed\r\n")) << activity;
    EXPECT_TRUE(Contains(ReadWholeFile(LogFolder() + "VantroErrorLog.txt"), "pipe - skipped: a named pipe"));

    // Without it the lists are there, as they always were.
    source_.WriteFile("newer.txt", "n");
    const ProcessResult listed = RunCli({"sync", source_.Path(), destination_.Path()});
    ASSERT_EQ(listed.ExitStatus, 0) << listed.Errors;
    // The first run left neither text in the log, so finding them now proves that this run wrote
    // them, whether the log is extended or replaced.
    const std::string full = ReadWholeFile(LogFolder() + "VantroLog.txt");
    EXPECT_TRUE(Contains(full, "Result of folder scan")) << full;
    EXPECT_TRUE(Contains(full, "same.txt\t1\t")) << full;
}

TEST_F(CliEndToEnd, WritesTheActivityAndErrorLogsUnlessTold) {
    source_.WriteFile("a.txt", "a");
    const ProcessResult run = RunCli({"sync", source_.Path(), destination_.Path()});
    ASSERT_EQ(run.ExitStatus, 0) << run.Errors;
    const std::string activity = ReadWholeFile(LogFolder() + "VantroLog.txt");
    EXPECT_TRUE(Contains(activity, destination_.Path() + "a.txt - created successfully\r\n")) << activity;
    // The error log is there even though this run had no failure to report.
    EXPECT_TRUE(fs::exists(LogFolder() + "VantroErrorLog.txt"));
    EXPECT_FALSE(fs::exists(home_.Folder() / "home/.config/Orvane/Vantro/Vantro.ini")) << "never writes settings";

    // Removes the logs of the first run; otherwise its VantroLog.txt would still be there and the
    // last check could not tell whether --no-log works.
    fs::remove_all(LogFolder());
    source_.WriteFile("b.txt", "b");
    const ProcessResult quiet = RunCli({"sync", source_.Path(), destination_.Path(), "--no-log"});
    ASSERT_EQ(quiet.ExitStatus, 0) << quiet.Errors;
    EXPECT_TRUE(fs::exists(destination_ / "b.txt"));
    EXPECT_FALSE(fs::exists(LogFolder() + "VantroLog.txt"));
}

TEST_F(CliEndToEnd, MaxDeleteRefusesABiggerPlanWithNothingChanged) {
    source_.WriteFile("keep.txt", "k");
    // Three deletions are planned. The limit is inclusive: 2 refuses the plan and 3 lets it
    // through.
    for (const char* name : {"x1", "x2", "x3"}) destination_.WriteFile(name, name);
    const auto before = Describe(destination_.Path());

    const ProcessResult refused = RunCli({"sync", source_.Path(), destination_.Path(), "--max-delete", "2"});
    EXPECT_EQ(refused.ExitStatus, 2);
    EXPECT_TRUE(Contains(refused.Errors, "--max-delete")) << refused.Errors;
    EXPECT_TRUE(Contains(refused.Errors, "deletes 3 entries")) << refused.Errors;
    EXPECT_EQ(Describe(destination_.Path()), before) << "not even the copy may happen";

    // Also covers the spelling with "=", where the refused run above passed the number as a
    // separate argument.
    const ProcessResult allowed = RunCli({"sync", source_.Path(), destination_.Path(), "--max-delete=3"});
    EXPECT_EQ(allowed.ExitStatus, 0) << allowed.Errors;
    // One entry is left, keep.txt: the three others were deleted and the refused run had copied
    // nothing.
    EXPECT_EQ(Describe(destination_.Path()).size(), 1u);
}

// With nothing in the source, every destination entry would count as surplus and be deleted, so
// the run is refused with status 2 unless the option says that this is meant.
TEST_F(CliEndToEnd, AnEmptySourceDoesNotWipeTheDestinationUnlessAllowed) {
    destination_.WriteFile("backup/photo.jpg", "precious");
    const auto before = Describe(destination_.Path());

    const ProcessResult refused = RunCli({"sync", source_.Path(), destination_.Path()});
    EXPECT_EQ(refused.ExitStatus, 2);
    EXPECT_TRUE(Contains(refused.Errors, "--allow-empty-source")) << refused.Errors;
    EXPECT_EQ(Describe(destination_.Path()), before);

    const ProcessResult allowed = RunCli({"sync", source_.Path(), destination_.Path(), "--allow-empty-source"});
    EXPECT_EQ(allowed.ExitStatus, 0) << allowed.Errors;
    EXPECT_FALSE(fs::exists(destination_ / "backup/photo.jpg"));
}

TEST_F(CliEndToEnd, AskingWithoutATerminalIsRefusedBeforeAnythingChanges) {
    source_.WriteFile("a.txt", "a");
    destination_.WriteFile("b.txt", "b");
    const auto before = Describe(destination_.Path());
    // The child's input is no terminal unless a test asks for one, so no question could be
    // answered. The message has to name --yes as the way out.
    const ProcessResult run = RunCli({"sync", source_.Path(), destination_.Path(), "--ask"});
    EXPECT_EQ(run.ExitStatus, 2);
    EXPECT_TRUE(Contains(run.Errors, "not a terminal")) << run.Errors;
    EXPECT_TRUE(Contains(run.Errors, "--yes")) << run.Errors;
    EXPECT_EQ(Describe(destination_.Path()), before);
}

TEST_F(CliEndToEnd, AnswersOnTheTerminalDecideEachOperation) {
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) source_.WriteFile(name, name);
    // Counts the copies at the time of each call. It does not say which file was declined, because
    // that depends on the order in which the program asks.
    auto copied = [&] {
        int count = 0;
        for (const char* name : {"a.txt", "b.txt", "c.txt"}) count += fs::exists(destination_ / name) ? 1 : 0;
        return count;
    };

    // An unknown answer is asked again; No skips one file; yes to all takes the rest without asking.
    ProcessOptions declineOne;
    declineOne.Input = ChildInput::Terminal;
    // "what" is not understood and the question returns, "n" declines the first file and "a"
    // accepts the other two, so 2 of 3 are copied. A declined file is no failure: the status is 0.
    declineOne.TerminalAnswers = "what\nn\na\n";
    const ProcessResult first = RunCli({"sync", source_.Path(), destination_.Path(), "--ask"}, declineOne);
    EXPECT_EQ(first.ExitStatus, 0) << first.Errors;
    EXPECT_EQ(copied(), 2);
    EXPECT_TRUE(Contains(first.Errors, "Sure to copy file '" + source_.Path())) << first.Errors;

    ProcessOptions cancel;
    cancel.Input = ChildInput::Terminal;
    // Only the declined file is still missing, so one answer reaches the only question. Cancelling
    // ends with status 1, unlike declining.
    cancel.TerminalAnswers = "c\n";
    const ProcessResult second = RunCli({"sync", source_.Path(), destination_.Path(), "--ask"}, cancel);
    EXPECT_EQ(second.ExitStatus, 1) << second.Errors;
    EXPECT_EQ(copied(), 2);
    EXPECT_TRUE(Contains(second.Errors, "cancelled")) << second.Errors;

    ProcessOptions yes;
    yes.Input = ChildInput::Terminal;
    // A single "y" is enough to bring the count to 3, which shows that the two files already
    // copied are not asked about again.
    yes.TerminalAnswers = "y\n";
    const ProcessResult third = RunCli({"sync", source_.Path(), destination_.Path(), "--ask"}, yes);
    EXPECT_EQ(third.ExitStatus, 0) << third.Errors;
    EXPECT_EQ(copied(), 3);
}

TEST_F(CliEndToEnd, FailedCopiesExitWithOneAndReachTheErrorLog) {
    source_.WriteFile("small.txt", "fits");
    source_.WriteFile("large.bin", std::string(256 * 1024, 'L'));
    destination_.WriteFile("large.bin", "previous");
    ProcessOptions fullDisk;
    // The limit of 65536 bytes lets the 4 bytes of small.txt through and stops large.bin, which
    // has 262144.
    fullDisk.FileSizeLimit = 64 * 1024;

    const ProcessResult run = RunCli({"sync", source_.Path(), destination_.Path()}, fullDisk);
    EXPECT_EQ(run.ExitStatus, 1) << run.Errors;
    EXPECT_TRUE(Contains(run.Errors, destination_.Path() + "large.bin - FAILED to create")) << run.Errors;
    EXPECT_TRUE(Contains(run.Errors, "Synchronisierung failed!! Not copied: 1, not deleted: 0")) << run.Errors;
    // One failed copy does not end the run; the other file still arrives.
    EXPECT_EQ(ReadWholeFile(destination_ / "small.txt"), "fits");
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both texts on failure, and one of
    // them could be hundreds of kilobytes long.
    EXPECT_TRUE(ReadWholeFile(destination_ / "large.bin") == "previous") << "the previous file stays whole";
    EXPECT_TRUE(Contains(ReadWholeFile(LogFolder() + "VantroErrorLog.txt"), "large.bin - FAILED to create"));
}

TEST_F(CliEndToEnd, AFileOverTheSizeLimitFailsItsRowWithTheReasonAndLeavesTheOldVersion) {
    // Runs the same case with the default copy method and with --own-copy, since both have to
    // report the reason and keep the old file. The trace names the method in a failure message.
    for (const std::vector<std::string>& method :
         {std::vector<std::string>{}, std::vector<std::string>{"--own-copy"}}) {
        SCOPED_TRACE(method.empty() ? "system copy" : "own copy");
        source_.WriteFile("large.bin", std::string(std::size_t{1} << 20, 'L'));
        source_.WriteFile("small.txt", "fits");
        destination_.WriteFile("large.bin", "previous");
        ProcessOptions limited;
        // The limit is 262144 bytes against a file of 1048576, so the copy breaks off partway with
        // data already written.
        limited.FileSizeLimit = 256 * 1024;
        std::vector<std::string> arguments{"sync", source_.Path(), destination_.Path()};
        arguments.insert(arguments.end(), method.begin(), method.end());

        const ProcessResult run = RunCli(arguments, limited);
        EXPECT_EQ(run.ExitStatus, 1) << run.Errors;
        EXPECT_TRUE(Contains(run.Errors, destination_.Path() + "large.bin - FAILED to create: File too large"))
            << run.Errors;
        EXPECT_TRUE(ReadWholeFile(destination_ / "large.bin") == "previous");
        EXPECT_EQ(ReadWholeFile(destination_ / "small.txt"), "fits");
        // No partial file may remain beside the target after the failure. Looking at the top level
        // is enough because large.bin lies there.
        for (const auto& entry : fs::directory_iterator(destination_.Path()))
            EXPECT_FALSE(entry.path().filename().string().starts_with(".vantro-partial.")) << entry.path();
        // The second round has to copy small.txt again; left in place, the first round's copy
        // would satisfy its check.
        fs::remove(destination_ / "small.txt");
    }
}

TEST_F(CliEndToEnd, CtrlCStopsALongCopyCleanlyWithStatus130) {
    // 64 MiB of data copied one byte per call takes far longer than the test waits (holes would be
    // skipped, so the file holds data throughout).
    source_.WriteFile("huge.bin", std::string(std::size_t{64} << 20, 'h'));
    ProcessOptions interrupt;
    // The interrupt waits for the word in the error output and not for a fixed time, so it comes
    // once copying has been announced, however slow the machine is.
    interrupt.InterruptWhen = [](const ProcessResult& soFar) { return Contains(soFar.Errors, "Copying"); };

    const ProcessResult run =
        RunCli({"sync", source_.Path(), destination_.Path(), "--own-copy", "--buffer", "1", "-vv"}, interrupt);
    // 130 is the shell convention for a run ended by Ctrl+C: 128 plus 2, the number of SIGINT.
    EXPECT_EQ(run.ExitStatus, 130) << run.Errors;
    EXPECT_TRUE(Contains(run.Errors, "Synchronization interrupted. (")) << run.Errors;
    // An empty folder rules out both a cut-off huge.bin and a leftover partial file.
    EXPECT_TRUE(fs::is_empty(destination_.Path())) << "the abandoned copy leaves nothing behind";
}

TEST_F(CliEndToEnd, DotNamesAreMirroredLikeAnyOtherUnlessSkipHiddenIsGiven) {
    source_.WriteFile(".profile", "p");
    source_.WriteFile(".config/app/settings", "s");
    source_.WriteFile("visible.txt", "v");
    destination_.WriteFile(".stale", "old");

    // The option goes by an entry's own name: .profile and .stale are passed over, while settings
    // inside .config has no dot of its own and is copied.
    const ProcessResult skipping = RunCli({"sync", source_.Path(), destination_.Path(), "--skip-hidden"});
    ASSERT_EQ(skipping.ExitStatus, 0) << skipping.Errors;
    EXPECT_TRUE(fs::exists(destination_ / ".stale")) << "a skipped name is never deleted";
    EXPECT_FALSE(fs::exists(destination_ / ".profile"));
    EXPECT_TRUE(fs::exists(destination_ / ".config/app/settings")) << "dot folders are still entered";

    const ProcessResult mirroring = RunCli({"sync", source_.Path(), destination_.Path()});
    ASSERT_EQ(mirroring.ExitStatus, 0) << mirroring.Errors;
    // The plan holds just the two names the first run passed over, because it had already copied
    // visible.txt and .config/app/settings. The order of the two runs matters.
    EXPECT_EQ(PlanLines(mirroring.Output), (std::vector<std::string>{"+ .profile", "- .stale"}));
    EXPECT_EQ(ReadWholeFile(destination_ / ".profile"), "p");
    EXPECT_FALSE(fs::exists(destination_ / ".stale"));
}

TEST_F(CliEndToEnd, ASpecialFileIsWarnedOfAndTheRunStillEndsDone) {
    source_.WriteFile("a.txt", "a");
    // A pipe has no content to mirror, so it is warned of and left out. The warning reaches the
    // error log but does not change the exit status.
    ASSERT_EQ(::mkfifo((source_ / "pipe").c_str(), 0600), 0);
    const ProcessResult run = RunCli({"sync", source_.Path(), destination_.Path()});
    EXPECT_EQ(run.ExitStatus, 0) << run.Errors;
    EXPECT_TRUE(Contains(run.Errors, source_.Path() + "pipe - skipped: a named pipe")) << run.Errors;
    EXPECT_TRUE(Contains(run.Errors, "Synchronization done. (")) << run.Errors;
    EXPECT_TRUE(Contains(ReadWholeFile(LogFolder() + "VantroErrorLog.txt"), "pipe - skipped: a named pipe"));
    EXPECT_FALSE(fs::exists(destination_ / "pipe"));
}

TEST_F(CliEndToEnd, ASourceOfEmptyFoldersAloneCountsAsEmpty) {
    source_.MakeFolder("empty/deeper");
    destination_.WriteFile("backup/photo.jpg", "precious");
    const auto before = Describe(destination_.Path());
    // With --empty-folders these folders would themselves be mirrored, yet they do not count as
    // content, so the deletion of the backup is still refused.
    const ProcessResult refused = RunCli({"sync", source_.Path(), destination_.Path(), "--empty-folders"});
    EXPECT_EQ(refused.ExitStatus, 2) << refused.Errors;
    EXPECT_TRUE(Contains(refused.Errors, "holds nothing to mirror")) << refused.Errors;
    EXPECT_EQ(Describe(destination_.Path()), before);
}

TEST_F(CliEndToEnd, ARefusedPlanEndsWithTheFailureTextAndGoesToTheErrorLog) {
    source_.WriteFile("keep.txt", "k");
    for (const char* name : {"x1", "x2", "x3"}) destination_.WriteFile(name, name);
    const ProcessResult refused = RunCli({"sync", source_.Path(), destination_.Path(), "--max-delete", "2"});
    EXPECT_EQ(refused.ExitStatus, 2);
    EXPECT_TRUE(Contains(refused.Errors, "Nothing was changed.")) << refused.Errors;
    // The whole plan is reported as not done: 1 copy for keep.txt and 3 deletions for x1 to x3.
    EXPECT_TRUE(Contains(refused.Errors, "Synchronisierung failed!! Not copied: 1, not deleted: 3 ("))
        << refused.Errors;
    EXPECT_FALSE(Contains(refused.Errors, "Synchronization done.")) << refused.Errors;
    const std::string errorLog = ReadWholeFile(LogFolder() + "VantroErrorLog.txt");
    EXPECT_TRUE(Contains(errorLog, "refused: the plan deletes 3 entries")) << errorLog;

    // The refused run changed nothing, so this one meets the same plan and differs only in
    // --quiet.
    const ProcessResult quiet = RunCli({"sync", source_.Path(), destination_.Path(), "--max-delete", "2", "--quiet"});
    EXPECT_EQ(quiet.ExitStatus, 2);
    EXPECT_FALSE(Contains(quiet.Errors, "Synchronisierung failed!!")) << "quiet leaves out the status line";
}

TEST_F(CliEndToEnd, FolderCheckMessagesNameTheFolderAsGiven) {
    const std::string missing = destination_ / "not-there";
    const ProcessResult absolute = RunCli({"sync", source_.Path(), missing});
    EXPECT_EQ(absolute.ExitStatus, 2);
    EXPECT_TRUE(Contains(absolute.Errors, "Folder '" + missing + "' does not exist!")) << absolute.Errors;

    // A relative name has to come back as typed, not expanded to a full path. The test relies on
    // the working directory having no folder of this name.
    const ProcessResult relative = RunCli({"sync", "no-such-folder-here", destination_.Path()});
    EXPECT_EQ(relative.ExitStatus, 2);
    EXPECT_TRUE(Contains(relative.Errors, "Folder 'no-such-folder-here' does not exist!")) << relative.Errors;
}

TEST_F(CliEndToEnd, FolderCheckAndUsageErrorsExitWithTwo) {
    source_.WriteFile("a.txt", "a");
    const ProcessResult missing = RunCli({"sync", source_.Path(), destination_ / "not-there"});
    EXPECT_EQ(missing.ExitStatus, 2);
    EXPECT_TRUE(Contains(missing.Errors, "does not exist!")) << missing.Errors;

    const ProcessResult same = RunCli({"sync", source_.Path(), source_.Path()});
    EXPECT_EQ(same.ExitStatus, 2);
    EXPECT_TRUE(Contains(same.Errors, "Source and destination folder are the same")) << same.Errors;

    // A destination that holds its own source would have the source deleted as "only in destination".
    const std::string inner = source_.MakeFolder("inner");
    // The inner folder is empty, so --allow-empty-source is needed to rule out the refusal for an
    // empty source, which has the same status 2.
    const ProcessResult nested = RunCli({"sync", inner, source_.Path(), "--allow-empty-source"});
    EXPECT_EQ(nested.ExitStatus, 2);
    EXPECT_TRUE(Contains(nested.Errors, "lies inside the destination")) << nested.Errors;
    EXPECT_TRUE(fs::exists(source_ / "a.txt"));

    const ProcessResult usage = RunCli({"sync", source_.Path(), destination_.Path(), "--frobnicate"});
    EXPECT_EQ(usage.ExitStatus, 2);
    EXPECT_TRUE(Contains(usage.Errors, "--frobnicate")) << usage.Errors;
    // The source holds a.txt, so a run that had carried on despite its error would have left a
    // copy here.
    EXPECT_TRUE(fs::is_empty(destination_.Path()));

    const ProcessResult help = RunCli({"--help"});
    EXPECT_EQ(help.ExitStatus, 0);
    EXPECT_TRUE(Contains(help.Output, "vantro-cli sync SOURCE DEST")) << help.Output;
}

}  // namespace
}  // namespace vantro::testing
