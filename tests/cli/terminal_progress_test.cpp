/*
 * Drives a TerminalHost on a real TerminalScreen whose descriptors are pipes, and checks the
 * progress text that comes out. The fixture's host uses line style, so each status can be read
 * back at once; the last test builds its own host in refreshed-line style, where text waits for a
 * clock tick. Byte totals, partial copies and carried-out entries go in through the host's
 * methods, and the next status line shows what it made of them.
 */
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "cli/terminal_host.h"
#include "cli/terminal_screen.h"
#include "engine/run_failure.h"
#include "engine/run_state.h"
#include "engine/text_lookup.h"

namespace vantro::cli {
namespace {

constexpr std::int64_t kMiB = std::int64_t{1} << 20;

// A host printing one progress line per status (as --verbose does) into a pipe the test reads.
class ProgressLines : public ::testing::Test {
protected:
    ProgressLines() {
        // Non-blocking, because the write end stays open in this process: a read of the empty pipe
        // then returns -1 and ends the read loop, where a blocking one would hang the test.
        EXPECT_EQ(::pipe2(errors_, O_CLOEXEC | O_NONBLOCK), 0);
        EXPECT_EQ(::pipe2(output_, O_CLOEXEC | O_NONBLOCK), 0);
        // Built here and not as plain members, since the screen needs the pipes' write ends and
        // the host needs the screen.
        screen_.emplace(ProgressStyle::Lines, errors_[1], output_[1]);
        host_.emplace(*screen_, state_, texts_, Verbosity::Detailed, false, -1);
    }
    ~ProgressLines() override {
        // The reverse of construction: the host goes before the screen it refers to, and the
        // descriptors close last, so both still have them open while being destroyed.
        host_.reset();
        screen_.reset();
        for (const int fd : {errors_[0], errors_[1], output_[0], output_[1]}) ::close(fd);
    }

    // The line the next status gives.
    std::string LineFor(std::string_view status) {
        host_->SetStatus(status);
        std::string text;
        char buffer[4096];
        for (ssize_t got; (got = ::read(errors_[0], buffer, sizeof buffer)) > 0;)
            text.append(buffer, static_cast<std::size_t>(got));
        return text;
    }

    // If pipe2 fails, the constructor carries on and the destructor's close of -1 merely returns
    // an error.
    int errors_[2] = {-1, -1};
    int output_[2] = {-1, -1};
    RunState state_;
    EnglishTexts texts_;
    std::optional<TerminalScreen> screen_;
    std::optional<TerminalHost> host_;
};

TEST_F(ProgressLines, TellTheBytesDoneOfTheBytesToCopyAndTheLargeFileUnderWay) {
    EXPECT_EQ(LineFor("Scanning"), std::string("[") + state_.ElapsedText() + "] Scanning\n")
        << "no bytes before the copy phase";
    host_->SetBytesToCopy(200 * kMiB);
    // Several copy threads report at once; small files count only once done.
    std::vector<std::thread> threads;
    threads.emplace_back([&] { host_->FileBytesCopied("big.bin", 100 * kMiB, 150 * kMiB); });
    threads.emplace_back([&] { host_->FileBytesCopied("small.txt", 1 * kMiB, 2 * kMiB); });
    // Joined before the next status, so both reports are in when its line is made.
    for (std::thread& thread : threads) thread.join();
    const std::string during = LineFor("Copying");
    // Just big.bin's 100 MiB: counting small.txt's unfinished 1 MiB as well would give 101.0.
    EXPECT_NE(during.find("] 100.0 MiB of 200.0 MiB"), std::string::npos) << during;
    EXPECT_NE(during.find("Copying | big.bin: 100.0 MiB of 150.0 MiB"), std::string::npos) << during;
    EXPECT_EQ(during.find("small.txt"), std::string::npos) << during;

    host_->EntryCarriedOut({CarriedOutEntry::Operation::Copy, "big.bin", true, {}, 150 * kMiB});
    host_->EntryCarriedOut({CarriedOutEntry::Operation::Copy, "small.txt", true, {}, 2 * kMiB});
    // The entry holds only a pointer to the failure, so the value must outlive the call.
    const RunFailure tooLarge = EntryFailure(FailureKind::Create, CaptionSide::Destination, "/d/", "failed.bin",
                                             OsError{EFBIG, "write", "/d/failed.bin"});
    host_->EntryCarriedOut({CarriedOutEntry::Operation::Copy, "failed.bin", false, &tooLarge, 40 * kMiB});
    const std::string after = LineFor("Copying");
    // 150 + 2 = 152: big.bin's full size replaces the 100 MiB reported before instead of adding to
    // it, and the failed 40 MiB would have made 192.
    EXPECT_NE(after.find("] 152.0 MiB of 200.0 MiB"), std::string::npos) << "a failed copy adds nothing: " << after;
    EXPECT_EQ(after.find("big.bin"), std::string::npos) << after;
    EXPECT_EQ(host_->LastStatus(), "Copying") << "the status itself stays as the run wrote it";
}

TEST_F(ProgressLines, TheListenerHearsEveryEntryInOrder) {
    std::vector<std::string> heard;
    host_->TellCarriedOut([&](const CarriedOutEntry& entry) {
        // Failure is read only when Done is false, as a successful entry carries a null pointer
        // here.
        heard.push_back(std::string(entry.What == CarriedOutEntry::Operation::Copy ? "+" : "-") +
                        std::string(entry.RelativePath) + (entry.Done ? "" : " " + FailureReason(*entry.Failure)));
    });
    host_->EntryCarriedOut({CarriedOutEntry::Operation::Copy, "a", true, {}, 1});
    const RunFailure denied =
        EntryFailure(FailureKind::Remove, CaptionSide::Destination, "/d/", "b", OsError{EACCES, "unlinkat", "/d/b"});
    host_->EntryCarriedOut({CarriedOutEntry::Operation::Delete, "b", false, &denied, 0});
    EXPECT_EQ(heard, (std::vector<std::string>{"+a", "-b Permission denied"}));
}

// The refreshed line has no clock of its own: the run's clock redraws it at each tick where it
// changed, and none does once the progress is finished.
TEST(RefreshedLine, TheRunClocksTicksRedrawItWhereItChanged) {
    int errors[2] = {-1, -1};
    int output[2] = {-1, -1};
    ASSERT_EQ(::pipe2(errors, O_CLOEXEC | O_NONBLOCK), 0);
    ASSERT_EQ(::pipe2(output, O_CLOEXEC | O_NONBLOCK), 0);
    const RunState state;
    const EnglishTexts texts;
    std::string written;
    // Empties the pipe and returns what came since the last call, so each expectation sees the
    // output of its own step alone.
    const auto take = [&] {
        written.clear();
        char buffer[4096];
        for (ssize_t got; (got = ::read(errors[0], buffer, sizeof buffer)) > 0;)
            written.append(buffer, static_cast<std::size_t>(got));
        return written;
    };
    {
        TerminalScreen screen(ProgressStyle::RefreshedLine, errors[1], output[1]);
        TerminalHost host(screen, state, texts, Verbosity::Normal, false, -1);
        host.SetStatus("Scanning");
        EXPECT_EQ(take(), "") << "a status waits for the clock";
        host.SetElapsedText("00:00:00");
        EXPECT_THAT(take(), ::testing::HasSubstr("] Scanning"));
        host.SetElapsedText("00:00:00");
        EXPECT_EQ(take(), "") << "nothing changed since the last tick";
        host.SetStatus("Comparing");
        // The clock text is the same as before, so the changed status alone must cause this
        // redraw.
        host.SetElapsedText("00:00:00");
        EXPECT_THAT(take(), ::testing::HasSubstr("] Comparing"));
        host.FinishProgress();
        // Whatever finishing the progress writes is thrown away, leaving the last check only what
        // comes later.
        static_cast<void>(take());
        host.SetStatus("Late");
        // Status and clock text both differ from the last drawn line, so only the finished
        // progress can explain the silence.
        host.SetElapsedText("00:00:01");
        EXPECT_EQ(take(), "");
    }
    for (const int fd : {errors[0], errors[1], output[0], output[1]}) ::close(fd);
}

}  // namespace
}  // namespace vantro::cli
