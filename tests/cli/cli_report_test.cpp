// What vantro-cli tells of a run: warnings kept apart from errors, --json's summary and the
// entries a run did not do, and the texts of a source that cannot be mirrored.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli_process.h"
#include "cli_tree_safety.h"
#include "support/temp_folder.h"

namespace vantro::testing {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// Splits on line ends and parses each line as a JSON document of its own, in order, so front() is
// the first line printed and back() the last. A final line end adds no element and empty output
// gives an empty vector. A blank line, or one that is not JSON, makes Json::parse throw, which
// fails the calling test.
std::vector<Json> JsonLines(const std::string& output) {
    std::vector<Json> objects;
    std::size_t start = 0;
    while (start < output.size()) {
        const std::size_t end = output.find('\n', start);
        // Without a further line end, end is npos and serves as the count itself, so substr takes
        // the rest of the text.
        objects.push_back(Json::parse(output.substr(start, end == std::string::npos ? end : end - start)));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return objects;
}

// An empty part is found in any text.
bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Binding a Unix socket creates its entry in the file system, and closing the descriptor leaves
// that entry behind, so the caller has to unlink it. Binding fails when the path already exists.
bool MakeSocket(const std::string& path) {
    const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The size must be below the array's, not equal to it, because the copy below takes the
    // terminating null as well.
    if (socket < 0 || path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const bool bound = ::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(socket);
    return bound;
}

// GoogleTest builds a new fixture for each test, so no test sees another's folders or log. The
// cases looped over inside one test do share them, which is why some loops have to put things
// back.
class CliReport : public ::testing::Test {
protected:
    IsolatedHome home_;
    TempFolder source_;
    TempFolder destination_;

    // Reads the log anew at each call, from below the isolated home that the child process gets
    // through its environment.
    [[nodiscard]] std::string ErrorLog() const {
        return ReadWholeFile(home_.Folder() / "home/.local/state/Orvane/Vantro/Vantro_Log/VantroErrorLog.txt");
    }
};

// An entry no mirror holds is a warning: kept in the error log, out of a quiet run's output, a
// {"warning"} in --json, and the run ends done.
TEST_F(CliReport, AnEntryNoMirrorHoldsIsAWarningNotAnError) {
    // Name is both the entry made in the source and the path --json must report; Said is the
    // wording expected for that kind of entry. Make returns false when the entry could not be
    // made.
    const struct {
        const char* Name;
        const char* Said;
        std::function<bool(const std::string&)> Make;
    } cases[] = {
        {"pipe", "a named pipe", [](const std::string& path) { return ::mkfifo(path.c_str(), 0600) == 0; }},
        {"agent.sock", "a socket", MakeSocket},
        {"null", "a character device",
         [](const std::string& path) { return ::mknod(path.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0; }},
    };
    source_.WriteFile("a.txt", "a");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string path = source_ / c.Name;
        if (!c.Make(path)) {
            // Only a device needs privileges; the other kinds must always be made.
            EXPECT_EQ(std::string(c.Name), "null") << std::strerror(errno);
            continue;
        }
        // The first run for this entry: the log is read before the louder runs follow, and the
        // full path in the expected line keeps an earlier case's warning from matching.
        const ProcessResult quiet = RunCli({"sync", source_.Path(), destination_.Path(), "-q"});
        EXPECT_EQ(quiet.ExitStatus, 0) << quiet.Errors;
        EXPECT_EQ(quiet.Output, "");
        EXPECT_EQ(quiet.Errors, "");
        EXPECT_TRUE(Contains(ErrorLog(), path + " - skipped: " + c.Said)) << ErrorLog();

        const ProcessResult shown = RunCli({"sync", source_.Path(), destination_.Path()});
        EXPECT_TRUE(Contains(shown.Errors, path + " - skipped: " + c.Said)) << shown.Errors;

        const ProcessResult json = RunCli({"sync", source_.Path(), destination_.Path(), "--json", "-q"});
        EXPECT_EQ(json.ExitStatus, 0) << json.Errors;
        EXPECT_EQ(json.Errors, "");
        const std::vector<Json> objects = JsonLines(json.Output);
        // a.txt was already copied by the runs before, so this one has no operation to tell: one
        // warning, then the summary.
        ASSERT_EQ(objects.size(), 2u) << json.Output;
        EXPECT_TRUE(Contains(objects.front()["warning"].get<std::string>(), c.Said)) << json.Output;
        EXPECT_EQ(objects.front()["path"], c.Name);
        EXPECT_EQ(objects.front()["side"], "source");
        EXPECT_EQ(objects.back()["summary"]["failed"], 0);
        EXPECT_EQ(objects.back()["summary"]["status"], "done");
        // The entry has to go before the next case. Left in place, it would add a second warning
        // there and break the count of two objects.
        ASSERT_EQ(::unlink(path.c_str()), 0);
        EXPECT_FALSE(fs::exists(destination_ / c.Name));
    }
}

// A dry run plans as an analyze does and changes nothing, whichever way it is spelled.
TEST_F(CliReport, ADryRunChangesNothing) {
    source_.WriteFile("new.txt", "n");
    destination_.WriteFile("extra.txt", "x");
    // Naming the type of the first element lets the list be deduced as vectors of strings. Because
    // no run may change anything, all the spellings can use the same two folders.
    for (const std::vector<std::string>& options : {std::vector<std::string>{"-n"}, {"--dry-run"}, {"-ny"}, {"-qn"}}) {
        SCOPED_TRACE(options.front());
        std::vector<std::string> arguments{"sync", source_.Path(), destination_.Path()};
        arguments.insert(arguments.end(), options.begin(), options.end());
        const ProcessResult run = RunCli(arguments);
        EXPECT_EQ(run.ExitStatus, 0) << run.Errors;
        // The plan must be printed for -qn too, although it contains -q.
        EXPECT_TRUE(Contains(run.Output, "+ new.txt") && Contains(run.Output, "- extra.txt")) << run.Output;
        EXPECT_FALSE(fs::exists(destination_ / "new.txt"));
        EXPECT_TRUE(fs::exists(destination_ / "extra.txt"));
    }
}

// A refusal's text says what is wrong and points only to what the user can see.
TEST_F(CliReport, ARefusalSaysWhatStandsThereAndWhereThePlanIs) {
    source_.WriteFile("a.txt", "a");
    destination_.WriteFile("x.txt", "x");
    // Two files that the source lacks mean two deletions, one more than --max-delete 1 allows in
    // the cases below.
    destination_.WriteFile("y.txt", "y");
    const std::string file = source_ / "a.txt";
    // Says must appear in the error output and NotSays must not. The pairs keep a wrong kind of
    // entry apart from a missing one, and a plan that was printed from one the user has yet to ask
    // for.
    const struct {
        const char* Title;
        std::vector<std::string> Arguments;
        std::string Says;
        std::string NotSays;
    } cases[] = {
        {"a source that is a file",
         {"sync", file, destination_.Path()},
         "Source '" + file + "' is a file, not a folder.",
         "does not exist"},
        {"a destination that is a file",
         {"sync", source_.Path(), destination_ / "x.txt"},
         "Destination '" + (destination_ / "x.txt") + "' is a file, not a folder.",
         "does not exist"},
        {"a missing source", {"sync", source_ / "gone", destination_.Path()}, "does not exist", "not a folder"},
        {"a shown plan",
         {"sync", source_.Path(), destination_.Path(), "--max-delete", "1"},
         "Check the plan above",
         "See the plan"},
        {"a quiet sync",
         {"sync", source_.Path(), destination_.Path(), "--max-delete", "1", "-q"},
         "See the plan with analyze and the same folders and options",
         "above"},
        {"a json sync",
         {"sync", source_.Path(), destination_.Path(), "--max-delete", "1", "--json"},
         "See the plan with analyze and the same folders and options",
         "above"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Title);
        const ProcessResult run = RunCli(c.Arguments);
        EXPECT_EQ(run.ExitStatus, 2) << run.Errors;
        EXPECT_TRUE(Contains(run.Errors, c.Says)) << run.Errors;
        EXPECT_FALSE(Contains(run.Errors, c.NotSays)) << run.Errors;
        // Later cases depend on this as well: with y.txt gone, only x.txt would be left to delete
        // and the limit of 1 would no longer refuse the plan.
        EXPECT_TRUE(fs::exists(destination_ / "y.txt"));
    }
}

// A source file that cannot be read fails its copy with a line that names the source and the reading.
TEST_F(CliReport, AnUnreadableSourceFileIsNamedAsTheSourceOfTheFailure) {
    source_.WriteFile("secret.txt", "s");
    source_.WriteFile("open.txt", "o");
    ProcessOptions options;
    // Root reads a file whatever its permission bits, so as root the program is started through
    // setpriv under another user id, for which mode 0 does deny reading.
    if (::geteuid() == 0) {
        const std::string setpriv = FindProgram("setpriv");
        if (setpriv.empty()) VANTRO_SKIP_BECAUSE("setpriv is not installed, so the run cannot drop root");
        options.Launcher = {setpriv, "--reuid=65534", "--regid=65534", "--clear-groups"};
        // The run must be able to write its copies and its own files as that user, so the
        // destination and the home change owner. The source does not.
        ChownTree(destination_.Path(), 65534, 65534);
        ChownTree(home_.Folder().Path(), 65534, 65534);
    }
    // The source folder keeps its owner, so the other user needs the read and search bits for
    // others to list it.
    ASSERT_EQ(::chmod(source_.Path().c_str(), 0755), 0);
    ASSERT_EQ(::chmod((source_ / "secret.txt").c_str(), 0), 0);
    const ProcessResult run = RunCli({"sync", source_.Path(), destination_.Path(), "--no-log"}, options);
    const ProcessResult json = RunCli({"sync", source_.Path(), destination_.Path(), "--no-log", "--json"}, options);
    ASSERT_EQ(::chmod((source_ / "secret.txt").c_str(), 0644), 0);
    // One failed copy makes the exit status 1 but does not stop the run: open.txt must still
    // arrive.
    EXPECT_EQ(run.ExitStatus, 1) << run.Errors;
    EXPECT_TRUE(Contains(run.Errors, (destination_ / "secret.txt") +
                                         " - FAILED to create: Permission denied (reading the source: open '" +
                                         (source_ / "secret.txt") + "')"))
        << run.Errors;
    EXPECT_EQ(ReadWholeFile(destination_ / "open.txt"), "o");
    // Without this flag the loop would pass even if no object mentioned secret.txt.
    bool told = false;
    for (const Json& object : JsonLines(json.Output)) {
        // Objects without a path, such as the summary, yield the default "" and are passed over.
        if (object.value("path", "") != "secret.txt") continue;
        told = true;
        EXPECT_EQ(object["result"], "failed");
        EXPECT_EQ(object["error"], "Permission denied (reading the source)");
    }
    EXPECT_TRUE(told) << json.Output;
}

// The summary says how the run ended, as the exit status does, and a stopped run lists what it
// did not do.
TEST_F(CliReport, TheJsonSummaryTellsHowTheRunEnded) {
    source_.WriteFile("a.txt", "a");
    destination_.WriteFile("x.txt", "x");
    destination_.WriteFile("y.txt", "y");
    // The order matters: the first three cases change nothing, while the last one really deletes
    // x.txt and y.txt. Placed earlier, it would leave the refused plan nothing to delete, and so
    // no reason to refuse.
    const struct {
        const char* Title;
        std::vector<std::string> Arguments;
        int Exit;
        const char* Status;
    } cases[] = {
        {"refused before the scan", {"sync", source_ / "gone", destination_.Path(), "--json"}, 2, "refused"},
        {"refused plan", {"sync", source_.Path(), destination_.Path(), "--json", "--max-delete", "1"}, 2, "refused"},
        {"analyze", {"analyze", source_.Path(), destination_.Path(), "--json"}, 0, "done"},
        {"sync", {"sync", source_.Path(), destination_.Path(), "--json"}, 0, "done"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Title);
        const ProcessResult run = RunCli(c.Arguments);
        EXPECT_EQ(run.ExitStatus, c.Exit) << run.Errors;
        const std::vector<Json> objects = JsonLines(run.Output);
        ASSERT_FALSE(objects.empty());
        EXPECT_EQ(objects.back()["summary"]["status"], c.Status) << run.Output;
    }

    // Stopped in the middle of a long copy: the summary says so, and what was not done is listed.
    source_.WriteFile("huge.bin", std::string(std::size_t{64} << 20, 'h'));
    ProcessOptions interrupt;
    // RunCli asks this in each round of its reading loop and sends SIGINT the first time it
    // returns true, so the signal waits until the error output names huge.bin.
    interrupt.InterruptWhen = [](const ProcessResult& soFar) { return Contains(soFar.Errors, "]: huge.bin"); };
    const ProcessResult stopped = RunCli(
        {"sync", source_.Path(), destination_.Path(), "--json", "--own-copy", "--buffer", "1", "-vv"}, interrupt);
    // 130 is 128 + 2, the number of SIGINT. RunCli gives the same value for a child killed by the
    // signal, so the summary checked below is what shows that the program ended its report itself.
    EXPECT_EQ(stopped.ExitStatus, 130) << stopped.Errors;
    const std::vector<Json> objects = JsonLines(stopped.Output);
    ASSERT_FALSE(objects.empty());
    EXPECT_EQ(objects.back()["summary"]["status"], "interrupted") << stopped.Output;
    bool listed = false;
    for (const Json& object : objects) {
        if (object.value("path", "") != "huge.bin") continue;
        listed = true;
        EXPECT_EQ(object["result"], "not done") << stopped.Output;
    }
    EXPECT_TRUE(listed) << stopped.Output;
}

// Counts matches that do not overlap, as each search starts after the previous match: "aa" occurs
// once in "aaa". The part must not be empty, or the search would never advance.
std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

// -v is a line per operation or problem, -vv also a line per step of the scans and the comparison;
// the end text comes once either way.
TEST_F(CliReport, VerboseTellsEachOperationOnceAndTheEndOnce) {
    const struct {
        const char* Flag;
        bool StepLines;
    } cases[] = {{"-v", false}, {"--verbose", false}, {"-vv", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Flag);
        // Each pass needs the same start, two files to create and one to delete, so the files are
        // written again here and the copies removed at the end of the loop.
        source_.WriteFile("a.txt", "a");
        source_.WriteFile("sub/b.txt", "bb");
        destination_.WriteFile("x.txt", "x");
        const ProcessResult run = RunCli({"sync", source_.Path(), destination_.Path(), c.Flag});
        EXPECT_EQ(run.ExitStatus, 0) << run.Errors;
        EXPECT_EQ(Count(run.Errors, "Synchronization done."), 1u) << run.Errors;
        // Comparing with StepLines checks both ways: -vv must have at least one such line, and -v
        // none at all.
        EXPECT_EQ(Count(run.Errors, "Checking") > 0, c.StepLines) << run.Errors;
        EXPECT_EQ(Count(run.Errors, "Scanning") > 0, c.StepLines) << run.Errors;
        if (!c.StepLines) {
            // The lines are those for a.txt, sub/b.txt and x.txt, then the end text; the new
            // folder sub gets no line of its own.
            EXPECT_EQ(Count(run.Errors, "\n"), 4u) << "three operations and the end:\n" << run.Errors;
            EXPECT_EQ(Count(run.Errors, "] + sub/b.txt\n"), 1u) << run.Errors;
            EXPECT_EQ(Count(run.Errors, "] - x.txt\n"), 1u) << run.Errors;
        }
        // The sync has already deleted x.txt. Copies left here would be up to date in the next
        // pass, which would then tell fewer than three operations.
        fs::remove_all(destination_ / "a.txt");
        fs::remove_all(destination_ / "sub");
    }
}

// The text plan gives each file's size after a tab, and the bytes to copy after the counts.
TEST_F(CliReport, ThePlanTellsSizesAndTheBytesToCopy) {
    // 3000 / 1024 is about 2.93, shown as 2.9 KiB. The total adds the 5 bytes of the other new
    // file, giving 3005 bytes and still 2.9 KiB; the 7 bytes of the file to delete do not count.
    source_.WriteFile("big.bin", std::string(3000, 'b'));
    // The tab in the name must be printed as a backslash and a t, so that the only real tab on the
    // line is the one before the size.
    source_.WriteFile("tab\there.txt", "12345");
    source_.MakeFolder("empty");
    destination_.WriteFile("old.txt", "1234567");
    const ProcessResult run = RunCli({"analyze", source_.Path(), destination_.Path(), "--empty-folders"});
    EXPECT_EQ(run.ExitStatus, 0) << run.Errors;
    // The line ends are part of the expected texts: "+ empty/" must end without a size, and the
    // total must start a line of its own.
    for (const char* line : {"+ big.bin\t2.9 KiB\n", "+ tab\\there.txt\t5 B\n", "+ empty/\n", "- old.txt\t7 B\n",
                             "\n2.9 KiB to be copied (3005 bytes)\n"})
        EXPECT_TRUE(Contains(run.Output, line)) << line << " in\n" << run.Output;
}

}  // namespace
}  // namespace vantro::testing
