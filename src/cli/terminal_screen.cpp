/*
 * Keeps two streams readable when they meet on one terminal: lines for standard output wait in a
 * buffer, while progress, errors and prompts go to standard error at once. Showing any of those
 * first drains the buffer, then wipes or overwrites the progress line. One mutex guards the buffer
 * and the flag for a shown line; the methods ending in Locked expect it to be held already.
 */
#include "cli/terminal_screen.h"

#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "cli/terminal_text.h"

namespace vantro::cli {

namespace {

constexpr std::string_view kEraseLine = "\r\x1b[K";

// Both descriptors must be terminals with the same device number; a redirected one, or a failing
// fstat, counts as not shared.
bool SameTerminal(int first, int second) {
    if (!::isatty(first) || !::isatty(second)) return false;
    struct stat a {};
    struct stat b {};
    return ::fstat(first, &a) == 0 && ::fstat(second, &b) == 0 && a.st_rdev == b.st_rdev;
}

}  // namespace

TerminalScreen::TerminalScreen(ProgressStyle style, int errorFd, int outputFd)
    : style_(style), errorFd_(errorFd), outputFd_(outputFd), outputSharesTerminal_(SameTerminal(errorFd, outputFd)) {}

TerminalScreen::~TerminalScreen() {
    FlushOutput();
    ClearProgress();
}

// A write may take only part of the text, so the loop drops what went out and retries with the
// rest.
void TerminalScreen::WriteAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = ::write(fd, text.data(), text.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;  // a closed pipe or a full disk: the run goes on without output
        text.remove_prefix(static_cast<std::size_t>(written));
    }
}

std::size_t TerminalScreen::Columns() const {
    struct winsize size {};
    if (::ioctl(errorFd_, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    return 80;
}

void TerminalScreen::EraseLocked() {
    if (!lineShown_) return;
    WriteAll(errorFd_, kEraseLine);
    lineShown_ = false;
}

void TerminalScreen::FlushOutputLocked() {
    if (outputBuffer_.empty()) return;
    // Output going to a file or another terminal cannot collide with the progress line, which then
    // stays.
    if (outputSharesTerminal_) EraseLocked();
    WriteAll(outputFd_, outputBuffer_);
    outputBuffer_.clear();
}

void TerminalScreen::FlushOutput() {
    std::lock_guard lock(mutex_);
    FlushOutputLocked();
}

void TerminalScreen::ShowProgress(std::string_view text) {
    std::lock_guard lock(mutex_);
    FlushOutputLocked();
    if (style_ == ProgressStyle::Lines) {
        WriteAll(errorFd_, std::string(text) + "\n");
    } else if (style_ == ProgressStyle::RefreshedLine) {
        // One column short of the width, so the cursor never wraps onto a new line.
        const std::size_t columns = Columns() > 1 ? Columns() - 1 : 1;
        // Erase code and text go out together; on an 80-column terminal the text gets at most 79.
        WriteAll(errorFd_, std::string(kEraseLine) + std::string(FitToColumns(text, columns)));
        lineShown_ = true;
    }
}

void TerminalScreen::ClearProgress() {
    std::lock_guard lock(mutex_);
    EraseLocked();
}

void TerminalScreen::PrintError(std::string_view line) {
    std::lock_guard lock(mutex_);
    FlushOutputLocked();
    EraseLocked();
    WriteAll(errorFd_, std::string(line) + "\n");
}

void TerminalScreen::Prompt(std::string_view text) {
    std::lock_guard lock(mutex_);
    FlushOutputLocked();
    EraseLocked();
    WriteAll(errorFd_, text);
}

void TerminalScreen::PrintOutput(std::string_view line) {
    std::lock_guard lock(mutex_);
    outputBuffer_.append(line);
    outputBuffer_ += '\n';
    // From 65536 bytes on the buffer is written out, so a long listing does not pile up in memory.
    if (outputBuffer_.size() >= std::size_t{64} * 1024) FlushOutputLocked();
}

}  // namespace vantro::cli
