#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>

namespace vantro::cli {

// How progress reaches standard error: a single line redrawn in place (a terminal), one line per
// step (--verbose), or not at all.
enum class ProgressStyle { None, RefreshedLine, Lines };

// The two output streams. Standard output carries the plan; standard error the progress line,
// questions, errors and the final status. Everything that prints goes through here, so a pending
// progress line is wiped before any other text and drawn again afterwards.
class TerminalScreen {
public:
    TerminalScreen(ProgressStyle style, int errorFd, int outputFd);
    TerminalScreen(const TerminalScreen&) = delete;
    TerminalScreen& operator=(const TerminalScreen&) = delete;
    ~TerminalScreen();

    [[nodiscard]] ProgressStyle Style() const { return style_; }

    // Replaces the progress line (RefreshedLine) or prints it as a line of its own (Lines).
    // The text is shown as given: callers make it printable.
    void ShowProgress(std::string_view text);
    void ClearProgress();

    // A line on standard error (errors, questions' context, the final status).
    void PrintError(std::string_view line);
    // Text on standard error with no line end, left in place for an answer; clears the progress line.
    void Prompt(std::string_view text);
    // A line on standard output, buffered; anything printed on standard error flushes it first, so
    // the two streams keep their order on a shared terminal.
    void PrintOutput(std::string_view line);
    void FlushOutput();

private:
    void EraseLocked();
    void FlushOutputLocked();
    void WriteAll(int fd, std::string_view text);
    [[nodiscard]] std::size_t Columns() const;

    ProgressStyle style_;
    int errorFd_;
    int outputFd_;
    bool outputSharesTerminal_;
    std::mutex mutex_;
    bool lineShown_ = false;
    std::string outputBuffer_;
};

}  // namespace vantro::cli
