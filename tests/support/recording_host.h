#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/run_failure.h"
#include "engine/run_host.h"
#include "engine/run_state.h"
#include "support/layer_names.h"

namespace vantro::testing {

enum class HostCallKind {
    SetStatus,
    SetCaption,
    SetCounter,
    SetProgressRange,
    SetProgressPosition,
    SetElapsedText,
    SetTitle,
    LockControls,
    UnlockControls,
    AskOperationChecked,
    EndActionIndex,
    Confirm,
    ShowMessage,
    ShowResultSummary,
    Note,  // written by a test's own stand-in step, not by the run
};

// One call a run made to its host, with what it passed.
struct HostCall {
    HostCallKind Kind = HostCallKind::SetStatus;
    CaptionSide Side = CaptionSide::Source;  // captions and counters
    std::string Text;                        // texts, questions and messages
    std::size_t Number = 0;                  // progress range and position
    MessageIcon Icon = MessageIcon::Information;
};

// An entry the run told as carried out, its failure kept as the value it was given.
struct ToldEntry {
    CarriedOutEntry::Operation What = CarriedOutEntry::Operation::Copy;
    std::string RelativePath;
    bool Done = false;
    std::optional<RunFailure> Failure;
};

// A host that records every call in order and keeps the last value of each display, so a test can
// check both the sequence and the final screen. Like the window, locking clears the status line and
// the counters, and unlocking puts the plain program title back. Answers to questions are scripted.
// Safe to call from a worker thread while the test reads it.
class RecordingHost final : public RunHost {
public:
    void SetStatus(std::string_view text) override;
    void SetCaption(CaptionSide side, std::string_view text) override;
    void SetCounter(CaptionSide side, std::string_view text) override;
    void SetProgressRange(std::size_t maximum) override;
    void SetProgressPosition(std::size_t position) override;
    void SetElapsedText(std::string_view text) override;
    void SetTitle(std::string_view text) override;
    void LockControls() override;
    void UnlockControls() override;
    [[nodiscard]] bool AskOperationChecked() override;
    [[nodiscard]] int EndActionIndex() override;
    [[nodiscard]] ConfirmAnswer Confirm(std::string_view question) override;
    void ShowMessage(std::string_view text, MessageIcon icon) override;
    void ShowResultSummary() override;
    void EntryCarriedOut(const CarriedOutEntry& entry) override;

    // Scripted answers. Confirm takes the queued answers first, then the default.
    void QueueConfirmAnswer(ConfirmAnswer answer);
    void QueueConfirmAnswers(const std::vector<ConfirmAnswer>& answers);
    void SetDefaultConfirmAnswer(ConfirmAnswer answer);
    void SetAskOperationChecked(bool checked);
    void SetEndActionIndex(int index);
    // Runs after each call is recorded (outside the lock), e.g. to press Stop at a chosen moment.
    // Only one hook is held; setting one replaces the last.
    void SetOnCall(std::function<void(const HostCall&)> onCall);
    // The hook for calls of one kind only, given their text.
    void SetOnCall(HostCallKind kind, std::function<void(const std::string&)> onCall);
    // Presses Stop as the status line equal to status is shown.
    void StopAtStatus(RunState& state, std::string status);

    // Forgets every recorded call and the screen; answers and the hook stay.
    void Clear();
    // Puts a test step's own entry among the recorded calls.
    void Note(std::string text);

    [[nodiscard]] std::vector<HostCall> Calls() const;
    [[nodiscard]] std::vector<ToldEntry> ToldEntries() const;
    [[nodiscard]] std::vector<HostCall> CallsOf(HostCallKind kind) const;
    [[nodiscard]] std::size_t CountOf(HostCallKind kind) const;
    // The texts of every call of one kind, in order.
    [[nodiscard]] std::vector<std::string> TextsOf(HostCallKind kind) const;
    [[nodiscard]] std::vector<std::string> Statuses() const;
    [[nodiscard]] std::string LastStatus() const;  // the last status call's text, even if a lock cleared it
    [[nodiscard]] std::vector<std::string> Counters(CaptionSide side) const;
    [[nodiscard]] std::vector<std::size_t> ProgressRanges() const;
    [[nodiscard]] std::vector<std::string> ElapsedTexts() const;
    // Each title shown, the one the unlock puts back included.
    [[nodiscard]] std::vector<std::string> Titles() const;
    // The run's course in short words: status, range N, title, lock, unlock, confirm, message, summary,
    // end action read, and the text of each Note; the calls that only refresh the screen are left out.
    [[nodiscard]] std::vector<std::string> Events() const;

    // The screen as the last calls left it.
    [[nodiscard]] std::string Status() const;
    [[nodiscard]] std::string Caption(CaptionSide side) const;
    [[nodiscard]] std::string Counter(CaptionSide side) const;
    [[nodiscard]] std::size_t ProgressRange() const;
    [[nodiscard]] std::size_t ProgressPosition() const;
    [[nodiscard]] std::string ElapsedText() const;
    [[nodiscard]] std::string Title() const;
    [[nodiscard]] bool Locked() const;
    [[nodiscard]] std::vector<HostCall> Messages() const;  // text and icon of each
    [[nodiscard]] std::vector<std::string> Questions() const;

    // Start a caption from a known text, as the window shows one before a scan.
    void PresetCaption(CaptionSide side, std::string text);

private:
    void Record(HostCall call);
    [[nodiscard]] static std::size_t SideIndex(CaptionSide side) { return side == CaptionSide::Source ? 0 : 1; }

    mutable std::mutex mutex_;
    std::vector<HostCall> calls_;
    std::vector<ToldEntry> told_;
    std::string status_;
    std::string captions_[2];
    std::string counters_[2];
    std::size_t progressRange_ = 0;
    std::size_t progressPosition_ = 0;
    std::string elapsed_;
    std::string title_;
    bool locked_ = false;
    std::deque<ConfirmAnswer> queuedAnswers_;
    ConfirmAnswer defaultAnswer_ = ConfirmAnswer::Yes;
    bool askOperationChecked_ = false;
    int endActionIndex_ = 0;
    std::function<void(const HostCall&)> onCall_;
};

}  // namespace vantro::testing
