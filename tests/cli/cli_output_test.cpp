// What vantro-cli prints for scripts: the default tests of a folder pair, --quiet, --json and --mkdir,
// and where its logs go.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli_process.h"
#include "support/temp_folder.h"

namespace vantro::testing {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// Splits the output at newlines and parses one object per line. A newline at the end adds nothing:
// "{}\n{}\n" gives two objects, since the loop stops once start reaches the size. An empty line in
// between would be parsed as an empty text and throw, so a stray blank line fails the test as
// well.
std::vector<Json> JsonLines(const std::string& output) {
    std::vector<Json> objects;
    std::size_t start = 0;
    while (start < output.size()) {
        const std::size_t end = output.find('\n', start);
        const std::string line = output.substr(start, end == std::string::npos ? std::string::npos : end - start);
        objects.push_back(Json::parse(line));  // throws, failing the test, on anything that is no JSON
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return objects;
}

// The entries by path ("path", or "path_base64" decoded by the test's own table).
std::map<std::string, Json> EntriesByPath(const std::vector<Json>& objects) {
    // Objects without "op", such as warnings, errors and the summary, are left out. A name given
    // as path_base64 keeps its encoded form behind "base64:", which marks it off from a plain
    // path. A path told twice fills one slot, the later object replacing the earlier, so a test
    // that cares about repeats has to count the objects themselves.
    std::map<std::string, Json> entries;
    for (const Json& object : objects)
        if (object.contains("op"))
            entries[object.contains("path") ? object["path"].get<std::string>()
                                            : "base64:" + object["path_base64"].get<std::string>()] = object;
    return entries;
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Moves the time back from what the file has now, so it must follow the write: a later write would
// set a fresh time.
void MakeOlder(const std::string& path, int seconds) {
    fs::last_write_time(path, fs::last_write_time(path) - std::chrono::seconds(seconds));
}

class CliOutput : public ::testing::Test {
protected:
    IsolatedHome home_;
    TempFolder source_;
    TempFolder destination_;

    // Ends with a slash because callers append a file name directly. Under a home folder,
    // .local/state is the XDG default for state data.
    [[nodiscard]] std::string StateLogFolder() const {
        return home_.Folder() / "home/.local/state/Orvane/Vantro/Vantro_Log/";
    }

    // A file of the same size in both trees, the destination's an hour older.
    void WriteSameSizeOlderCopy(const std::string& name) {
        // Both texts are four bytes, so the size test cannot tell the copies apart; the hour
        // between them is left for the date test, and the differing text for the content test.
        source_.WriteFile(name, "new!");
        MakeOlder(destination_.WriteFile(name, "old!"), 3600);
    }
};

// The parser leaves CheckDate without an override when no date option is given, yet the first run
// here reports the older copy: for a folder pair the program itself turns the date test on, and
// --no-date turns it off. The runs can share the folders because an analyze changes nothing.
TEST_F(CliOutput, AFolderPairComparesDatesUnlessTold) {
    WriteSameSizeOlderCopy("notes.txt");
    const ProcessResult dated = RunCli({"analyze", source_.Path(), destination_.Path()});
    EXPECT_EQ(dated.ExitStatus, 0) << dated.Errors;
    // The tab closes the name, so a longer name that begins alike would not match.
    EXPECT_TRUE(Contains(dated.Output, "+ notes.txt\t")) << dated.Output;

    const ProcessResult undated = RunCli({"analyze", source_.Path(), destination_.Path(), "--no-date"});
    EXPECT_EQ(undated.ExitStatus, 0) << undated.Errors;
    EXPECT_FALSE(Contains(undated.Output, "notes.txt")) << undated.Output;

    // The default tests still add and remove.
    source_.WriteFile("new.txt", "n");
    destination_.WriteFile("extra.txt", "x");
    const ProcessResult both = RunCli({"analyze", source_.Path(), destination_.Path(), "--no-date"});
    EXPECT_TRUE(Contains(both.Output, "+ new.txt\t") && Contains(both.Output, "- extra.txt\t")) << both.Output;
}

TEST_F(CliOutput, AQuietSyncIsSilentUnlessSomethingFails) {
    source_.WriteFile("a.txt", "a");
    destination_.WriteFile("gone.txt", "g");
    // The first turn copies a.txt and removes gone.txt, the second finds the trees alike; both
    // must be silent.
    for (const char* quiet : {"--quiet", "-q"}) {
        const ProcessResult run = RunCli({"sync", source_.Path(), destination_.Path(), quiet});
        EXPECT_EQ(run.ExitStatus, 0) << run.Errors;
        EXPECT_EQ(run.Output, "") << quiet;
        EXPECT_EQ(run.Errors, "") << quiet;
    }
    EXPECT_TRUE(fs::exists(destination_ / "a.txt"));
    EXPECT_FALSE(fs::exists(destination_ / "gone.txt"));

    // An analyze's plan is its output, quiet or not.
    source_.WriteFile("b.txt", "b");
    const ProcessResult analyze = RunCli({"analyze", source_.Path(), destination_.Path(), "-q"});
    EXPECT_TRUE(Contains(analyze.Output, "+ b.txt\t")) << analyze.Output;
    EXPECT_EQ(analyze.Errors, "");

    source_.WriteFile("large.bin", std::string(256 * 1024, 'L'));
    // A limit of 64 KiB makes the 256 KiB copy fail while it is written, in place of a disk that
    // is full. --quiet silences the output but not the failure, which goes to the error stream
    // with status 1.
    ProcessOptions fullDisk;
    fullDisk.FileSizeLimit = 64 * 1024;
    const ProcessResult failed = RunCli({"sync", source_.Path(), destination_.Path(), "-q"}, fullDisk);
    EXPECT_EQ(failed.ExitStatus, 1);
    EXPECT_EQ(failed.Output, "");
    EXPECT_TRUE(Contains(failed.Errors, "large.bin - FAILED to create")) << failed.Errors;

    // A refused run ends with status 2, against 1 for a run in which a copy failed.
    const ProcessResult refused = RunCli({"sync", source_.Path(), (destination_ / "missing"), "-q"});
    EXPECT_EQ(refused.ExitStatus, 2);
    EXPECT_EQ(refused.Output, "");
    EXPECT_TRUE(Contains(refused.Errors, "use --mkdir to create it")) << refused.Errors;
}

TEST_F(CliOutput, JsonTellsEveryEntryWithTheFirstReasonThatFired) {
    source_.WriteFile("missing.txt", "m");
    source_.WriteFile("size.txt", "longer");
    MakeOlder(destination_.WriteFile("size.txt", "short"), 3600);  // size and date: size comes first
    WriteSameSizeOlderCopy("date.txt");                            // date and content: date first
    source_.WriteFile("content.txt", "AAAA");
    destination_.WriteFile("content.txt", "BBBB");
    // Has to come after both writes. With equal times and four bytes on each side, the size and
    // date tests see no difference, and --content md5 is left to find it.
    fs::last_write_time(destination_ / "content.txt", fs::last_write_time(source_ / "content.txt"));
    // A file on one side and a folder of the same name on the other give two entries: a copy for
    // the file that takes the place, and a delete for inside.txt.
    source_.WriteFile("kind", "a file now");
    destination_.MakeFolder("kind");
    destination_.WriteFile("kind/inside.txt", "i");
    // The size told for a link is the length of its target text, and missing.txt has 11
    // characters; hence the 11 in the table below.
    ASSERT_EQ(::symlink("missing.txt", (source_ / "link").c_str()), 0);
    source_.MakeFolder("empty");
    // The byte e9 followed by a dot is not valid UTF-8, which JSON text has to be, so the name is
    // given as path_base64. Its eight bytes encode to Y2Fm6S50eHQ=, the key used in the table.
    source_.WriteFile("caf\xe9.txt", "latin1");
    destination_.WriteFile("extra.txt", "x");
    destination_.MakeFolder("left-empty");
    // Only what the entries hold differs; the roots' own times are the same.
    std::filesystem::last_write_time(destination_.Path(), std::filesystem::last_write_time(source_.Path()));

    const ProcessResult run =
        RunCli({"analyze", source_.Path(), destination_.Path(), "--json", "--content", "md5", "--empty-folders"});
    ASSERT_EQ(run.ExitStatus, 0) << run.Errors;
    const std::vector<Json> objects = JsonLines(run.Output);
    ASSERT_FALSE(objects.empty());
    const std::map<std::string, Json> entries = EntriesByPath(objects);
    // Folders end in a slash and count as 0 bytes. For a copy the size is that of the source:
    // size.txt tells 6 for "longer", not the 5 of "short".
    const struct {
        const char* Path;
        const char* Op;
        const char* Reason;
        const char* Kind;
        std::int64_t Size;
    } expected[] = {
        {"missing.txt", "copy", "missing", "file", 1},
        {"size.txt", "copy", "size", "file", 6},
        {"date.txt", "copy", "date", "file", 4},
        {"content.txt", "copy", "content", "file", 4},
        {"kind", "copy", "kind", "file", 10},
        {"link", "copy", "missing", "link", 11},
        {"empty/", "copy", "missing", "folder", 0},
        {"base64:Y2Fm6S50eHQ=", "copy", "missing", "file", 6},
        {"extra.txt", "delete", "extra", "file", 1},
        {"kind/inside.txt", "delete", "extra", "file", 1},
        {"left-empty/", "delete", "empty-folder", "folder", 0},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.Path);
        ASSERT_EQ(entries.count(e.Path), 1u) << run.Output;
        const Json& entry = entries.at(e.Path);
        EXPECT_EQ(entry["op"], e.Op);
        EXPECT_EQ(entry["reason"], e.Reason);
        EXPECT_EQ(entry["kind"], e.Kind);
        EXPECT_EQ(entry["size"], e.Size);
        EXPECT_FALSE(entry.contains("result")) << "an analyze carries nothing out";
    }
    EXPECT_EQ(entries.size(), std::size(expected)) << run.Output;
    // Copies first, as the run takes them, and the summary last.
    EXPECT_EQ(objects.front()["op"], "copy");
    EXPECT_EQ(objects[objects.size() - 2]["op"], "delete");
    const Json& summary = objects.back()["summary"];
    // The eight copies and three deletes are the table's eleven rows. The bytes add up to 42 and
    // come from the copies alone; the deleted files contribute nothing.
    EXPECT_EQ(summary["copy"], 8);
    EXPECT_EQ(summary["delete"], 3);
    EXPECT_EQ(summary["bytes"], 1 + 6 + 4 + 4 + 10 + 11 + 0 + 6);
    EXPECT_EQ(summary["failed"], 0);
    EXPECT_FALSE(Contains(run.Output, "file(s) have to be")) << "no text plan beside the objects";
}

TEST_F(CliOutput, AJsonSyncTellsEachEntryOnceCarriedOut) {
    source_.WriteFile("small.txt", "fits");
    source_.WriteFile("large.bin", std::string(256 * 1024, 'L'));
    destination_.WriteFile("old.txt", "o");
    ProcessOptions fullDisk;
    // small.txt fits under the 64 KiB limit and large.bin, at 256 KiB, does not, so one run yields
    // a done and a failed copy. The delete of old.txt is still carried out.
    fullDisk.FileSizeLimit = 64 * 1024;

    const ProcessResult run = RunCli({"sync", source_.Path(), destination_.Path(), "--json"}, fullDisk);
    EXPECT_EQ(run.ExitStatus, 1) << run.Errors;
    const std::vector<Json> objects = JsonLines(run.Output);
    const std::map<std::string, Json> entries = EntriesByPath(objects);
    ASSERT_EQ(entries.size(), 3u) << run.Output;
    EXPECT_EQ(entries.at("small.txt")["result"], "done");
    EXPECT_FALSE(entries.at("small.txt").contains("error"));
    EXPECT_EQ(entries.at("large.bin")["result"], "failed");
    EXPECT_EQ(entries.at("large.bin")["error"], "File too large");
    EXPECT_EQ(entries.at("large.bin")["reason"], "missing");
    EXPECT_EQ(entries.at("old.txt")["op"], "delete");
    EXPECT_EQ(entries.at("old.txt")["result"], "done");
    const Json& summary = objects.back()["summary"];
    // The counts cover what was carried out: one copy, with the 4 bytes of "fits". large.bin shows
    // up under failed and adds no bytes.
    EXPECT_EQ(summary["copy"], 1);
    EXPECT_EQ(summary["delete"], 1);
    EXPECT_EQ(summary["bytes"], 4);
    EXPECT_EQ(summary["failed"], 1);
}

TEST_F(CliOutput, JsonTellsRefusalsAndWalkErrorsAsObjects) {
    source_.WriteFile("a.txt", "a");
    destination_.WriteFile("x.txt", "x");
    destination_.WriteFile("y.txt", "y");
    const ProcessResult refused = RunCli({"sync", source_.Path(), destination_.Path(), "--json", "--max-delete", "1"});
    EXPECT_EQ(refused.ExitStatus, 2) << refused.Errors;
    const std::vector<Json> objects = JsonLines(refused.Output);
    // Keeps the index below from wrapping: size() is unsigned, so with one object size() - 2 would
    // be a huge number.
    ASSERT_GE(objects.size(), 2u) << refused.Output;
    // Two files would be deleted and the limit is 1, so the plan as a whole is refused. The error
    // comes right before the summary and carries the path ".", as it concerns the destination root
    // and not one file.
    const Json& error = objects[objects.size() - 2];
    ASSERT_TRUE(error.contains("error")) << refused.Output;
    EXPECT_TRUE(Contains(error["error"].get<std::string>(), "--max-delete")) << refused.Output;
    EXPECT_EQ(error["path"], ".");
    EXPECT_EQ(error["side"], "destination");
    EXPECT_EQ(objects.back()["summary"]["copy"], 0);
    EXPECT_EQ(objects.back()["summary"]["status"], "refused");
    EXPECT_TRUE(fs::exists(destination_ / "x.txt")) << "a refused plan changes nothing";

    // A named pipe is never mirrored: a warning, not an error.
    ASSERT_EQ(::mkfifo((source_ / "pipe").c_str(), 0600), 0);
    const ProcessResult walked = RunCli({"analyze", source_.Path(), destination_.Path(), "--json"});
    EXPECT_EQ(walked.ExitStatus, 0) << walked.Errors;
    std::vector<Json> warnings;
    for (const Json& object : JsonLines(walked.Output)) {
        EXPECT_FALSE(object.contains("error")) << object.dump();
        if (object.contains("warning")) warnings.push_back(object);
    }
    ASSERT_EQ(warnings.size(), 1u) << walked.Output;
    EXPECT_EQ(warnings.front()["path"], "pipe");
    EXPECT_EQ(warnings.front()["side"], "source");
    EXPECT_TRUE(Contains(warnings.front()["warning"].get<std::string>(), "named pipe")) << walked.Output;

    // --json and --ask are refused together while the command line is parsed, so no JSON is
    // written, not even a summary.
    const ProcessResult asked = RunCli({"sync", source_.Path(), destination_.Path(), "--json", "--ask"});
    EXPECT_EQ(asked.ExitStatus, 2);
    EXPECT_EQ(asked.Output, "");
}

// Which error is an entry's own failure is told by the run, not read from the text: a name may say
// anything, the words of a failure included.
TEST_F(CliOutput, JsonTellsAnErrorWhateverTheNameItHolds) {
    const std::string named = source_ / "old - FAILED to create - skipped: copy";
    ASSERT_EQ(::mkfifo(named.c_str(), 0600), 0);
    const ProcessResult walked = RunCli({"analyze", source_.Path(), destination_.Path(), "--json"});
    EXPECT_EQ(walked.ExitStatus, 0) << walked.Errors;
    std::vector<Json> warnings;
    for (const Json& object : JsonLines(walked.Output))
        if (object.contains("warning")) warnings.push_back(object);
    ASSERT_EQ(warnings.size(), 1u) << walked.Output;
    EXPECT_EQ(warnings.front()["path"], "old - FAILED to create - skipped: copy") << warnings.front().dump();
    // The pipe has to go first, or its warning would be a further object in the sync below, which
    // expects exactly two: the failed entry and the summary.
    ASSERT_EQ(::unlink(named.c_str()), 0);

    // A failed copy is told once, with its entry, and not again as an error of its own.
    source_.WriteFile("large - skipped: x.bin", std::string(256 * 1024, 'L'));
    ProcessOptions fullDisk;
    fullDisk.FileSizeLimit = 64 * 1024;
    const ProcessResult synced = RunCli({"sync", source_.Path(), destination_.Path(), "--json"}, fullDisk);
    EXPECT_EQ(synced.ExitStatus, 1) << synced.Errors;
    const std::vector<Json> objects = JsonLines(synced.Output);
    ASSERT_EQ(objects.size(), 2u) << synced.Output;
    EXPECT_EQ(objects.front()["path"], "large - skipped: x.bin");
    EXPECT_EQ(objects.front()["result"], "failed");
    EXPECT_EQ(objects.back()["summary"]["failed"], 1);
    EXPECT_TRUE(Contains(synced.Errors, "large - skipped: x.bin - FAILED to create")) << synced.Errors;
}

TEST_F(CliOutput, MkdirMakesAMissingDestinationWithItsParents) {
    source_.WriteFile("a/b.txt", "b");
    const std::string missing = destination_ / "backups/today";

    const ProcessResult refused = RunCli({"sync", source_.Path(), missing});
    EXPECT_EQ(refused.ExitStatus, 2);
    EXPECT_TRUE(Contains(refused.Errors, "use --mkdir to create it")) << refused.Errors;
    // --mkdir does not help an analyze: the missing destination is still refused with status 2.
    const ProcessResult analyzed = RunCli({"analyze", source_.Path(), missing, "--mkdir"});
    EXPECT_EQ(analyzed.ExitStatus, 2);
    EXPECT_FALSE(fs::exists(destination_ / "backups")) << "an analyze changes nothing";

    const ProcessResult made = RunCli({"sync", source_.Path(), missing, "--mkdir"});
    EXPECT_EQ(made.ExitStatus, 0) << made.Errors;
    EXPECT_EQ(ReadWholeFile(missing + "/a/b.txt"), "b");

    // A file where the folder should be is still refused, not replaced.
    destination_.WriteFile("plain", "a file");
    const ProcessResult file = RunCli({"sync", source_.Path(), destination_ / "plain", "--mkdir"});
    EXPECT_EQ(file.ExitStatus, 2);
    EXPECT_EQ(ReadWholeFile(destination_ / "plain"), "a file");

    // A folder --mkdir cannot make is refused with the system's reason, not with the advice to use it.
    const ProcessResult below = RunCli({"sync", source_.Path(), destination_ / "plain/inner/today", "--mkdir"});
    // plain is a file, so making inner below it fails with ENOTDIR. The message names plain/inner
    // and not the full path, because the parent has to be made before today can be.
    EXPECT_EQ(below.ExitStatus, 2);
    EXPECT_TRUE(Contains(
        below.Errors, "(--mkdir could not create it: mkdir '" + (destination_ / "plain/inner") + "': Not a directory)"))
        << below.Errors;
    EXPECT_FALSE(Contains(below.Errors, "use --mkdir")) << below.Errors;
    EXPECT_EQ(ReadWholeFile(destination_ / "plain"), "a file");
}

TEST_F(CliOutput, LogsGoToTheStateFolderAndOldLogsAreLeftAlone) {
    const std::string oldFolder = home_.Folder() / "home/.config/Orvane/Vantro/Vantro_Log/";
    fs::create_directories(oldFolder);
    const std::string oldLog = oldFolder + "VantroLog.txt";
    // The temporary stream is closed at the end of this statement, so the text is in the file
    // before the program runs.
    std::ofstream(oldLog) << "from before";
    source_.WriteFile("a.txt", "a");

    const ProcessResult run = RunCli({"sync", source_.Path(), destination_.Path()});
    ASSERT_EQ(run.ExitStatus, 0) << run.Errors;
    EXPECT_TRUE(Contains(ReadWholeFile(StateLogFolder() + "VantroLog.txt"), "a.txt - created successfully"));
    EXPECT_TRUE(fs::exists(StateLogFolder() + "VantroErrorLog.txt"));
    EXPECT_EQ(ReadWholeFile(oldLog), "from before");
    // Counts the entries of the old folder, as a default-constructed directory_iterator marks the
    // end. One means that the run put no file of its own beside the old log.
    EXPECT_EQ(std::distance(fs::directory_iterator(oldFolder), fs::directory_iterator()), 1);
}

TEST_F(CliOutput, AWildcardNameIsWarnedOfAndTakenAsItIs) {
    source_.WriteFile("a*b.txt", "literal");
    source_.WriteFile("axb.txt", "no match");
    // The star is matched literally: the filter a*b takes a*b.txt, which contains it, and leaves
    // axb.txt out. The warning goes to the error stream and does not change the status; with -q it
    // is left out.
    const ProcessResult run = RunCli({"analyze", source_.Path(), destination_.Path(), "--name", "a*b"});
    EXPECT_EQ(run.ExitStatus, 0) << run.Errors;
    EXPECT_TRUE(Contains(run.Errors, "--exclude")) << run.Errors;
    EXPECT_TRUE(Contains(run.Output, "+ a*b.txt\t")) << run.Output;
    EXPECT_FALSE(Contains(run.Output, "axb.txt")) << run.Output;
    const ProcessResult quiet = RunCli({"analyze", source_.Path(), destination_.Path(), "--name", "a*b", "-q"});
    EXPECT_EQ(quiet.Errors, "");
}

TEST_F(CliOutput, ExtensionsWithoutDotsFilterLikeDottedOnes) {
    source_.WriteFile("p.jpg", "j");
    source_.WriteFile("p.png", "p");
    source_.WriteFile("p.txt", "t");
    // The parser turns jpg;png into .jpg;.png, and this checks that the filter works with the
    // result: two files pass and p.txt is held back.
    const ProcessResult run = RunCli({"analyze", source_.Path(), destination_.Path(), "--ext", "jpg;png"});
    EXPECT_TRUE(Contains(run.Output, "+ p.jpg\t") && Contains(run.Output, "+ p.png\t")) << run.Output;
    EXPECT_FALSE(Contains(run.Output, "p.txt")) << run.Output;
}

}  // namespace
}  // namespace vantro::testing
