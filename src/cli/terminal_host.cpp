/*
 * Keeps the run's latest status, progress and byte counts under one mutex and turns them into
 * terminal lines. The setters store a value and set changed_; with a refreshed line,
 * SetElapsedText draws at the next tick. With the line style, SetStatus and EntryCarriedOut print
 * by themselves, depending on the verbosity. Confirm holds the ticks off while a question waits.
 * ProgressText and BytesText take no lock, so their callers must hold mutex_, while the calls that
 * write to the screen are made with it released.
 */
#include "cli/terminal_host.h"

#include <poll.h>
#include <unistd.h>

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <iterator>

#include "cli/terminal_text.h"

namespace vantro::cli {

namespace {

// Longest wait before a pending question tests for a stop again, needed when no signal interrupts
// the poll itself.
constexpr int kAnswerPollMilliseconds = 200;
// Files above this size get their own bytes on the progress line while they are copied.
constexpr std::int64_t kLargeFileBytes = std::int64_t{64} << 20;

// 3725 seconds give "1:02:05" and 125 seconds give "02:05".
std::string DurationText(std::int64_t seconds) {
    if (seconds >= 3600) return fmt::format("{}:{:02}:{:02}", seconds / 3600, seconds / 60 % 60, seconds % 60);
    return fmt::format("{:02}:{:02}", seconds / 60, seconds % 60);
}

// Drops white space inside the word too, so " Y es" becomes "yes". The casts are needed because
// the character functions are undefined for negative values.
std::string Lowered(std::string_view text) {
    std::string out;
    for (const char c : text)
        if (!std::isspace(static_cast<unsigned char>(c)))
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

TerminalHost::TerminalHost(TerminalScreen& screen, const RunState& state, const TextLookup& texts, Verbosity verbosity,
                           bool askOperation, int inputFd)
    : screen_(screen),
      state_(state),
      texts_(texts),
      verbosity_(verbosity),
      askOperation_(askOperation),
      inputFd_(inputFd) {}

TerminalHost::~TerminalHost() {
    FinishProgress();
}

// The flag is set before the line is wiped; in the other order a tick between the two steps could
// draw it again. A second call, as from the destructor, does no harm.
void TerminalHost::FinishProgress() {
    {
        std::lock_guard lock(mutex_);
        clockEnds_ = true;
    }
    screen_.ClearProgress();
}

void TerminalHost::SetElapsedText(std::string_view elapsed) {
    if (screen_.Style() != ProgressStyle::RefreshedLine) return;
    std::unique_lock lock(mutex_);
    if (clockEnds_ || prompting_) return;
    // The line begins with the elapsed time, so a new time alone is reason enough to draw.
    if (!changed_ && elapsed == shownElapsed_) return;
    // Cleared under the same lock that builds the text, so a change made later is left for the
    // next tick.
    changed_ = false;
    shownElapsed_ = elapsed;
    const std::string text = ProgressText();
    lock.unlock();
    screen_.ShowProgress(text);
}

// At position 3 of 10 a status "Scanning" is followed by " (3/10)". A "[" anywhere in the status
// leaves that part out.
std::string TerminalHost::ProgressText() const {
    // The bytes stand before the status, whose path may be cut at the terminal's edge.
    std::string text = fmt::format("[{}] {}{}", state_.ElapsedText(), BytesText(), PrintableText(status_));
    // The execute phase puts "[done/total]" into its status line; the other steps only set the bar.
    if (progressMaximum_ > 0 && status_.find('[') == std::string::npos)
        text += fmt::format(" ({}/{})", progressPosition_, progressMaximum_);
    for (const auto& [path, bytes] : largeFiles_)
        text += fmt::format(" | {}: {} of {}", PrintableText(path), ByteText(bytes.first), ByteText(bytes.second));
    return text;
}

// With 300 of 900 bytes done after 3 seconds, the rate is 100 bytes per second and the 600 bytes
// left take 6 seconds, shown as "00:06".
std::string TerminalHost::BytesText() const {
    if (bytesToCopy_ <= 0) return {};
    std::int64_t done = bytesOfFinishedFiles_;
    for (const auto& [path, bytes] : largeFiles_) done += bytes.first;
    // A file that grew since it was listed can push the sum past the total; the cap keeps the time
    // left from turning negative.
    done = std::min(done, bytesToCopy_);
    std::string text = fmt::format("{} of {}", ByteText(done), ByteText(bytesToCopy_));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - copyStarted_).count();
    // done must be above 0 because the rate is a divisor below.
    if (seconds >= 1.0 && done > 0) {
        const double rate = static_cast<double>(done) / seconds;
        const auto left = static_cast<std::int64_t>(static_cast<double>(bytesToCopy_ - done) / rate);
        text += fmt::format(", {}/s, {} left", ByteText(static_cast<std::int64_t>(rate)), DurationText(left));
    }
    return text + " | ";
}

// Starts the clock for the rate, so it belongs right before the copying; called earlier, it would
// make the rate look too low.
void TerminalHost::SetBytesToCopy(std::int64_t total) {
    std::lock_guard lock(mutex_);
    bytesToCopy_ = total;
    bytesOfFinishedFiles_ = 0;
    largeFiles_.clear();
    copyStarted_ = std::chrono::steady_clock::now();
    changed_ = true;
}

void TerminalHost::FileBytesCopied(std::string_view relativePath, std::int64_t done, std::int64_t total) {
    // Small files only count once done: a lock per chunk is not worth it for them.
    if (total <= kLargeFileBytes) return;
    std::lock_guard lock(mutex_);
    // The map's transparent comparison finds a string_view as it is, so a string is made only for
    // a file's first report.
    const auto found = largeFiles_.find(relativePath);
    if (found != largeFiles_.end())
        found->second = {done, total};
    else
        largeFiles_.emplace(std::string(relativePath), std::pair{done, total});
    changed_ = true;
}

void TerminalHost::EntryCarriedOut(const CarriedOutEntry& entry) {
    // --verbose tells each operation done, in the plan's signs; a failure is told by its error line.
    if (verbosity_ == Verbosity::Verbose && entry.Done)
        screen_.ShowProgress(fmt::format("[{}] {} {}", state_.ElapsedText(),
                                         entry.What == CarriedOutEntry::Operation::Copy ? '+' : '-',
                                         PrintableText(entry.RelativePath)));
    if (entry.What == CarriedOutEntry::Operation::Copy) {
        // The partial bytes leave the map under the same lock that adds the finished size, so no
        // tick counts a file twice or misses it. A failed copy only takes its partial bytes away.
        std::lock_guard lock(mutex_);
        if (const auto found = largeFiles_.find(entry.RelativePath); found != largeFiles_.end())
            largeFiles_.erase(found);
        if (entry.Done) bytesOfFinishedFiles_ += entry.Bytes;
        changed_ = true;
    }
    // Called without the lock, so the listener may use methods that take it, such as LastStatus.
    if (carriedOut_) carriedOut_(entry);
}

void TerminalHost::SetStatus(std::string_view text) {
    std::string lineText;
    {
        std::lock_guard lock(mutex_);
        status_ = std::string(text);
        changed_ = true;
        // Every step's line only with -vv: --verbose keeps to operations and problems.
        if (screen_.Style() == ProgressStyle::Lines && verbosity_ == Verbosity::Detailed && !status_.empty()) {
            lineText = ProgressText();
            statusShownAsLine_ = true;
        } else {
            // Reset here so that LastStatusShown speaks of the latest status and not of an earlier
            // one.
            statusShownAsLine_ = false;
        }
    }
    if (!lineText.empty()) screen_.ShowProgress(lineText);
}

void TerminalHost::SetProgressRange(std::size_t maximum) {
    std::lock_guard lock(mutex_);
    progressMaximum_ = maximum;
    progressPosition_ = 0;
    changed_ = true;
}

void TerminalHost::SetProgressPosition(std::size_t position) {
    std::lock_guard lock(mutex_);
    progressPosition_ = position;
    changed_ = true;
}

// There are no controls to lock; clearing the status keeps LastStatus from returning a text set
// before this call.
void TerminalHost::LockControls() {
    std::lock_guard lock(mutex_);
    status_.clear();
    changed_ = true;
}

void TerminalHost::UnlockControls() {}

std::string TerminalHost::LastStatus() const {
    std::lock_guard lock(mutex_);
    return status_;
}

bool TerminalHost::LastStatusShown() const {
    std::lock_guard lock(mutex_);
    return statusShownAsLine_;
}

void TerminalHost::ShowMessage(std::string_view text, MessageIcon icon) {
    // The end message is also the status line, which the program prints last anyway.
    if (text == LastStatus()) return;
    // Quiet holds back information only; messages with another icon still reach standard error.
    if (verbosity_ == Verbosity::Quiet && icon == MessageIcon::Information) return;
    screen_.PrintError(PrintableText(text));
}

// Reads byte by byte so that input after the line end stays in the descriptor for the next
// question. False means a stop, an error, or an end of input with nothing typed; a last "y"
// without a line end still counts as an answer.
bool TerminalHost::ReadAnswerLine(std::string& line) {
    line.clear();
    while (true) {
        struct pollfd waiting {
            inputFd_, POLLIN, 0
        };
        const int ready = ::poll(&waiting, 1, kAnswerPollMilliseconds);
        // Ctrl-C while a question waits: the run's loops see the stop at their next test.
        if (state_.Stopped()) return false;
        if (ready < 0 && errno != EINTR) return false;
        // Covers both the timeout and an interrupted poll, after the stop test above.
        if (ready <= 0) continue;
        char c = 0;
        const ssize_t got = ::read(inputFd_, &c, 1);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return !line.empty();
        if (c == '\n') return true;
        // Bytes past 256 are read but dropped, so the rest of an overlong line cannot answer the
        // next question.
        if (line.size() < 256) line += c;
    }
}

ConfirmAnswer TerminalHost::Confirm(std::string_view question) {
    {
        std::lock_guard lock(mutex_);
        // Set before the prompt is printed, or a tick could draw the progress line over it.
        prompting_ = true;
    }
    const std::string prompt = fmt::format("{} [y] {}, [a] {}, [n] {}, [c] {}: ", PrintableText(question),
                                           texts_.Text("FrmMain.m_acMYes"), texts_.Text("FrmMain.m_acMYesToAll"),
                                           texts_.Text("FrmMain.m_acMNo"), texts_.Text("FrmMain.m_acMCancel"));
    ConfirmAnswer answer = ConfirmAnswer::Cancel;
    while (true) {
        screen_.Prompt(prompt);
        std::string line;
        if (!ReadAnswerLine(line)) {
            screen_.Prompt("\n");
            // End of input cancels; a stop answers No so that the run ends as interrupted.
            answer = state_.Stopped() ? ConfirmAnswer::No : ConfirmAnswer::Cancel;
            break;
        }
        const std::string word = Lowered(line);
        if (word == "y" || word == "yes") {
            answer = ConfirmAnswer::Yes;
        } else if (word == "a" || word == "all") {
            answer = ConfirmAnswer::YesToAll;
        } else if (word == "n" || word == "no") {
            answer = ConfirmAnswer::No;
        } else if (word == "c" || word == "cancel") {
            answer = ConfirmAnswer::Cancel;
        } else {
            // An empty line or an unknown word picks no default; the question is asked again.
            continue;
        }
        break;
    }
    // The No that a stop gives leaves this flag alone, so Cancelled tells a cancel from an
    // interruption.
    if (answer == ConfirmAnswer::Cancel) cancelled_.store(true);
    {
        std::lock_guard lock(mutex_);
        prompting_ = false;
        // Makes the next tick draw the progress line again after the prompt, even if no value
        // changed meanwhile.
        changed_ = true;
    }
    return answer;
}

}  // namespace vantro::cli
