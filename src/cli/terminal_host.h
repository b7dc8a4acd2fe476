#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "cli/cli_options.h"
#include "cli/layer_names.h"
#include "cli/terminal_screen.h"
#include "engine/run_host.h"
#include "engine/run_state.h"
#include "engine/text_lookup.h"

namespace vantro::cli {

// The run's screen on a terminal: the status line becomes the progress line on standard error
// (redrawn at the run clock's ticks, which come every kRedrawInterval, so the elapsed time moves
// during a long copy), questions are asked on standard error and answered on inputFd. There is no window to
// lock, no title and no end action. While files are copied the line tells the bytes done of the
// bytes to copy, the rate and the time left, and the bytes of a large file under way.
class TerminalHost final : public RunHost {
public:
    // How often the run clock redraws the progress line.
    static constexpr std::chrono::milliseconds kRedrawInterval{100};

    TerminalHost(TerminalScreen& screen, const RunState& state, const TextLookup& texts, Verbosity verbosity,
                 bool askOperation, int inputFd);
    ~TerminalHost() override;
    TerminalHost(const TerminalHost&) = delete;
    TerminalHost& operator=(const TerminalHost&) = delete;

    void SetStatus(std::string_view text) override;
    void SetCaption(CaptionSide, std::string_view) override {}
    void SetCounter(CaptionSide, std::string_view) override {}
    void SetProgressRange(std::size_t maximum) override;
    void SetProgressPosition(std::size_t position) override;
    // A tick of the run clock: the progress line is drawn again when it changed.
    void SetElapsedText(std::string_view elapsed) override;
    void SetTitle(std::string_view) override {}
    void LockControls() override;
    void UnlockControls() override;
    [[nodiscard]] bool AskOperationChecked() override { return askOperation_; }
    [[nodiscard]] int EndActionIndex() override { return 0; }
    [[nodiscard]] ConfirmAnswer Confirm(std::string_view question) override;
    void ShowMessage(std::string_view text, MessageIcon icon) override;
    void ShowResultSummary() override {}
    void SetBytesToCopy(std::int64_t total) override;
    void FileBytesCopied(std::string_view relativePath, std::int64_t done, std::int64_t total) override;
    void EntryCarriedOut(const CarriedOutEntry& entry) override;

    // Told every entry once it was carried out (on the run thread).
    void TellCarriedOut(std::function<void(const CarriedOutEntry&)> listener) { carriedOut_ = std::move(listener); }

    // The status line as last written: after a run, its end-of-run message.
    [[nodiscard]] std::string LastStatus() const;
    // True when the last status was printed as a line of its own already (-vv).
    [[nodiscard]] bool LastStatusShown() const;
    // True once a question was answered Cancel.
    [[nodiscard]] bool Cancelled() const { return cancelled_.load(); }
    // Wipes the progress line; no tick draws it again.
    void FinishProgress();

private:
    [[nodiscard]] std::string ProgressText() const;
    [[nodiscard]] std::string BytesText() const;
    [[nodiscard]] bool ReadAnswerLine(std::string& line);

    TerminalScreen& screen_;
    const RunState& state_;
    const TextLookup& texts_;
    Verbosity verbosity_;
    bool askOperation_;
    int inputFd_;

    mutable std::mutex mutex_;
    std::string status_;
    std::size_t progressMaximum_ = 0;
    std::size_t progressPosition_ = 0;
    bool changed_ = false;
    bool statusShownAsLine_ = false;
    bool prompting_ = false;
    bool clockEnds_ = false;
    std::string shownElapsed_;
    std::atomic<bool> cancelled_{false};

    std::function<void(const CarriedOutEntry&)> carriedOut_;
    std::int64_t bytesToCopy_ = 0;
    std::int64_t bytesOfFinishedFiles_ = 0;
    std::chrono::steady_clock::time_point copyStarted_;
    // The large files under way: bytes done and their size, by relative path.
    std::map<std::string, std::pair<std::int64_t, std::int64_t>, std::less<>> largeFiles_;
};

}  // namespace vantro::cli
