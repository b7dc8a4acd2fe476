// A failure value on its way through vantro-cli's log sink: the error log's line, the terminal's
// line and the --json object, each made from the value, whatever the names in it say.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "base/printable_text.h"
#include "cli/json_report.h"
#include "cli/reporting_log_sink.h"
#include "cli/terminal_screen.h"
#include "engine/run_failure.h"
#include "support/recording_log.h"

namespace vantro::cli {
namespace {

using Json = nlohmann::ordered_json;

RunFailure Unreadable(std::string relative) {
    RunFailure failure = EntryFailure(FailureKind::NotScanned, CaptionSide::Source, "/src/", relative);
    failure.Error = OsError{EACCES, "opendir", "/src/" + relative};
    return failure;
}

RunFailure ChangedKind(std::string relative) {
    RunFailure failure = EntryFailure(FailureKind::ChangedWhileRead, CaptionSide::Source, "/src/", relative,
                                      OsError{0, "lstat", "/src/" + relative});
    failure.Listed = EntryKind::File;
    failure.Seen = EntryKind::Folder;
    return failure;
}

RunFailure KeptInPart(std::string relative) {
    RunFailure failure = EntryFailure(FailureKind::KeptInPart, CaptionSide::Destination, "/dst/", relative);
    failure.Reason = "copies on this file system are kept without permission bits: Function not implemented";
    return failure;
}

RunFailure LeavesFolder(std::string relative) {
    RunFailure failure;
    failure.What = FailureKind::LeavesFolder;
    failure.RelativePath = std::move(relative);
    return failure;
}

// A sink writing into a recording log, its terminal lines and objects into pipes the test reads.
class FailureReport : public ::testing::Test {
protected:
    FailureReport() {
        EXPECT_EQ(::pipe2(errors_, O_CLOEXEC | O_NONBLOCK), 0);
        EXPECT_EQ(::pipe2(output_, O_CLOEXEC | O_NONBLOCK), 0);
        screen_.emplace(ProgressStyle::Lines, errors_[1], output_[1]);
        json_.emplace(*screen_);
        // The roots a path would once have been read against: the objects must not need them.
        json_->SetRoots("/src/", "/dst/");
        sink_.emplace(logs_, *screen_, true, &*json_);
    }
    ~FailureReport() override {
        sink_.reset();
        json_.reset();
        screen_.reset();
        for (const int fd : {errors_[0], errors_[1], output_[0], output_[1]}) ::close(fd);
    }

    static std::string Drain(int fd) {
        std::string text;
        char buffer[4096];
        for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;)
            text.append(buffer, static_cast<std::size_t>(got));
        return text;
    }
    std::string Errors() { return Drain(errors_[0]); }
    std::vector<Json> Objects() {
        std::vector<Json> objects;
        const std::string text = Drain(output_[0]);
        for (std::size_t start = 0, end; start < text.size(); start = end + 1) {
            end = text.find('\n', start);
            objects.push_back(Json::parse(text.substr(start, end - start)));
            if (end == std::string::npos) break;
        }
        return objects;
    }

    int errors_[2] = {-1, -1};
    int output_[2] = {-1, -1};
    testing::RecordingLog logs_;
    std::optional<TerminalScreen> screen_;
    std::optional<JsonReport> json_;
    std::optional<ReportingLogSink> sink_;
};

struct ObjectCase {
    const char* Title;
    RunFailure Failure;
    Json Expected;  // without the text, which is the line
    const char* Key;
};

// Each case's path holds words of the program's own lines: a reader of the text would take the
// wrong part for the path (or none at all); the value says which it is.
TEST_F(FailureReport, TheObjectTakesThePathAndSideFromTheValue) {
    const std::vector<ObjectCase> cases{
        {"a folder named like a failure",
         Unreadable("x - FAILED to create: y/"),
         {{"path", "x - FAILED to create: y/"}, {"side", "source"}},
         "error"},
        {"a name quoting a system error",
         Unreadable("op '/etc': z/"),
         {{"path", "op '/etc': z/"}, {"side", "source"}},
         "error"},
        {"an entry that changed kind", ChangedKind("a"), {{"path", "a"}, {"side", "source"}}, "error"},
        {"a warning at a name holding a dash",
         KeptInPart("x - y"),
         {{"path", "x - y"}, {"side", "destination"}},
         "warning"},
        {"a name that is no UTF-8", Unreadable("bad\xff/"), {{"path_base64", "YmFk/y8="}, {"side", "source"}}, "error"},
        {"the root itself",
         EntryFailure(FailureKind::WriteToDevice, CaptionSide::Destination, "/dst/", "", {EIO, "syncfs", "/dst/"}),
         {{"path", "."}, {"side", "destination"}},
         "error"},
        {"a path outside both roots",
         FailureAt(FailureKind::SourceUnexamined, CaptionSide::Source, "/src/", "/other/x"),
         {{"path", "/other/x"}},
         "error"},
        {"a refusal naming folders", RefusalOf("Refused: the source folder /src/ and 'x': /dst/ are one folder."),
         Json::object(), "error"},
        {"a path leaving its folder", LeavesFolder("../x - skipped: /src/y"), Json::object(), "error"},
    };
    for (const ObjectCase& c : cases) {
        SCOPED_TRACE(c.Title);
        logs_.Clear();
        sink_->WriteFailure(c.Failure);
        const std::string line = FailureLine(c.Failure);
        const LogTarget target = std::string(c.Key) == "warning" ? LogTarget::Warning : LogTarget::Error;
        EXPECT_EQ(logs_.Entries(target), std::vector<std::string>{line});
        EXPECT_EQ(Errors(), PrintableText(line) + "\n");
        const std::vector<Json> objects = Objects();
        ASSERT_EQ(objects.size(), 1u);
        Json expected{{c.Key, Json::parse(Json(line).dump(-1, ' ', false, Json::error_handler_t::replace))}};
        expected.update(c.Expected);
        EXPECT_EQ(objects.front(), expected) << objects.front().dump();
    }
    EXPECT_EQ(sink_->ErrorCount(), 8);
}

// An entry's failure is told with its entry: the log and the terminal have its line, the object
// stream no object of its own.
TEST_F(FailureReport, AnEntrysFailureMakesNoObjectOfItsOwn) {
    const RunFailure failure = EntryFailure(FailureKind::Create, CaptionSide::Destination, "/dst/",
                                            "big - FAILED to create: x", {EFBIG, "write", "/dst/big"});
    sink_->WriteEntryFailure(failure);
    EXPECT_EQ(logs_.Entries(LogTarget::Error),
              std::vector<std::string>{"/dst/big - FAILED to create: x - FAILED to create: File too large"});
    EXPECT_EQ(Errors(), "/dst/big - FAILED to create: x - FAILED to create: File too large\n");
    EXPECT_TRUE(Objects().empty());
    EXPECT_EQ(sink_->ErrorCount(), 1);

    json_->Expect({{CarriedOutEntry::Operation::Copy, "big - FAILED to create: x", "missing", "file", 3}});
    json_->PrintCarriedOut({CarriedOutEntry::Operation::Copy, "big - FAILED to create: x", false, &failure, 3});
    const std::vector<Json> objects = Objects();
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects.front()["path"], "big - FAILED to create: x");
    EXPECT_EQ(objects.front()["result"], "failed");
    EXPECT_EQ(objects.front()["error"], "File too large");
}

}  // namespace
}  // namespace vantro::cli
