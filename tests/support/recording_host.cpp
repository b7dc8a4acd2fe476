/*
 * Turns each host call except EntryCarriedOut into a HostCall and passes it to Record, which
 * updates the remembered screen, appends the call to the list and then runs the test's hook. One
 * mutex guards all of this state, but it is free while the hook runs. Questions are recorded first
 * and answered afterwards from the scripted values, so a hook can still choose the answer to the
 * question that set it off. Readers return copies, either of the screen or of what they pick from
 * the call list, which a lock of the controls does not shorten.
 */
#include "support/recording_host.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace vantro::testing {

namespace {
constexpr const char* kProgramTitle = "Vantro";

// Copies the text, so the record does not depend on the caller's view staying valid. Fields that a
// kind does not use keep their defaults.
HostCall MakeCall(HostCallKind kind, std::string_view text = {}) {
    HostCall call;
    call.Kind = kind;
    call.Text = std::string(text);
    return call;
}
HostCall MakeSideCall(HostCallKind kind, CaptionSide side, std::string_view text) {
    HostCall call = MakeCall(kind, text);
    call.Side = side;
    return call;
}
HostCall MakeNumberCall(HostCallKind kind, std::size_t number) {
    HostCall call = MakeCall(kind);
    call.Number = number;
    return call;
}
}  // namespace

// The screen and the list change under the same lock, so a reader on another thread never sees a
// call listed without its effect on the screen. The mutex is not recursive: a caller that already
// holds it would deadlock here.
void RecordingHost::Record(HostCall call) {
    std::function<void(const HostCall&)> onCall;
    {
        std::lock_guard lock(mutex_);
        switch (call.Kind) {
            case HostCallKind::SetStatus:
                status_ = call.Text;
                break;
            case HostCallKind::SetCaption:
                captions_[SideIndex(call.Side)] = call.Text;
                break;
            case HostCallKind::SetCounter:
                counters_[SideIndex(call.Side)] = call.Text;
                break;
            case HostCallKind::SetProgressRange:
                progressRange_ = call.Number;
                break;
            case HostCallKind::SetProgressPosition:
                progressPosition_ = call.Number;
                break;
            case HostCallKind::SetElapsedText:
                elapsed_ = call.Text;
                break;
            case HostCallKind::SetTitle:
                title_ = call.Text;
                break;
            case HostCallKind::LockControls:
                // The window's lock clears the status line and both counters.
                locked_ = true;
                // Captions, progress and elapsed text stay as they were.
                status_.clear();
                counters_[0].clear();
                counters_[1].clear();
                break;
            case HostCallKind::UnlockControls:
                locked_ = false;
                title_ = kProgramTitle;
                break;
            // Questions, messages and notes change nothing on the remembered screen and only join
            // the list.
            default:
                break;
        }
        // Copied rather than moved, because the hook below still needs the call.
        calls_.push_back(call);
        // The hook runs from a copy, so it can be replaced meanwhile, even by itself, without
        // destroying the function being run.
        onCall = onCall_;
    }
    // Called with the mutex released, so the hook may use the readers, script an answer or add a
    // Note. It runs on the thread that made the host call, which waits for it.
    if (onCall) onCall(call);
}

void RecordingHost::SetStatus(std::string_view text) {
    Record(MakeCall(HostCallKind::SetStatus, text));
}

void RecordingHost::SetCaption(CaptionSide side, std::string_view text) {
    Record(MakeSideCall(HostCallKind::SetCaption, side, text));
}

void RecordingHost::SetCounter(CaptionSide side, std::string_view text) {
    Record(MakeSideCall(HostCallKind::SetCounter, side, text));
}

void RecordingHost::SetProgressRange(std::size_t maximum) {
    Record(MakeNumberCall(HostCallKind::SetProgressRange, maximum));
}

void RecordingHost::SetProgressPosition(std::size_t position) {
    Record(MakeNumberCall(HostCallKind::SetProgressPosition, position));
}

void RecordingHost::SetElapsedText(std::string_view text) {
    Record(MakeCall(HostCallKind::SetElapsedText, text));
}

void RecordingHost::SetTitle(std::string_view text) {
    Record(MakeCall(HostCallKind::SetTitle, text));
}

void RecordingHost::LockControls() {
    Record(MakeCall(HostCallKind::LockControls));
}

void RecordingHost::UnlockControls() {
    Record(MakeCall(HostCallKind::UnlockControls));
}

bool RecordingHost::AskOperationChecked() {
    Record(MakeCall(HostCallKind::AskOperationChecked));
    // Locked only now, since Record takes the same mutex itself; a value set by the hook is
    // therefore the one returned.
    std::lock_guard lock(mutex_);
    return askOperationChecked_;
}

int RecordingHost::EndActionIndex() {
    Record(MakeCall(HostCallKind::EndActionIndex));
    std::lock_guard lock(mutex_);
    return endActionIndex_;
}

ConfirmAnswer RecordingHost::Confirm(std::string_view question) {
    Record(MakeCall(HostCallKind::Confirm, question));
    std::lock_guard lock(mutex_);
    // With one answer queued, the first question takes it and the second gets the default. An
    // answer queued by the hook during this question is already seen here.
    if (queuedAnswers_.empty()) return defaultAnswer_;
    const ConfirmAnswer answer = queuedAnswers_.front();
    queuedAnswers_.pop_front();
    return answer;
}

void RecordingHost::ShowMessage(std::string_view text, MessageIcon icon) {
    HostCall call = MakeCall(HostCallKind::ShowMessage, text);
    call.Icon = icon;
    Record(std::move(call));
}

void RecordingHost::ShowResultSummary() {
    Record(MakeCall(HostCallKind::ShowResultSummary));
}

// Kept in a list of its own: it does not appear in Calls and does not run the hook. The failure
// arrives as a pointer and is copied by value, with null becoming an empty optional.
void RecordingHost::EntryCarriedOut(const CarriedOutEntry& entry) {
    std::lock_guard lock(mutex_);
    told_.push_back({entry.What, std::string(entry.RelativePath), entry.Done,
                     entry.Failure != nullptr ? std::optional<RunFailure>(*entry.Failure) : std::nullopt});
}

std::vector<ToldEntry> RecordingHost::ToldEntries() const {
    std::lock_guard lock(mutex_);
    return told_;
}

void RecordingHost::QueueConfirmAnswer(ConfirmAnswer answer) {
    std::lock_guard lock(mutex_);
    queuedAnswers_.push_back(answer);
}

// Appended behind the answers still waiting, so earlier ones are used first.
void RecordingHost::QueueConfirmAnswers(const std::vector<ConfirmAnswer>& answers) {
    std::lock_guard lock(mutex_);
    queuedAnswers_.insert(queuedAnswers_.end(), answers.begin(), answers.end());
}

void RecordingHost::SetDefaultConfirmAnswer(ConfirmAnswer answer) {
    std::lock_guard lock(mutex_);
    defaultAnswer_ = answer;
}

void RecordingHost::SetAskOperationChecked(bool checked) {
    std::lock_guard lock(mutex_);
    askOperationChecked_ = checked;
}

void RecordingHost::SetEndActionIndex(int index) {
    std::lock_guard lock(mutex_);
    endActionIndex_ = index;
}

// Takes effect from the next recorded call; a call already past its lock still runs the hook it
// copied. An empty function turns the hook off.
void RecordingHost::SetOnCall(std::function<void(const HostCall&)> onCall) {
    std::lock_guard lock(mutex_);
    onCall_ = std::move(onCall);
}

// Wraps the function in a general hook, so it replaces whatever hook was set before, of either
// form. Calls that carry only a number pass an empty text.
void RecordingHost::SetOnCall(HostCallKind kind, std::function<void(const std::string&)> onCall) {
    SetOnCall([kind, onCall = std::move(onCall)](const HostCall& call) {
        if (call.Kind == kind) onCall(call.Text);
    });
}

// Uses the single hook slot, so a later SetOnCall cancels it. The state is held by reference and
// must outlive the hook. The text must match exactly, and the stop is requested before SetStatus
// returns to the run.
void RecordingHost::StopAtStatus(RunState& state, std::string status) {
    SetOnCall(HostCallKind::SetStatus, [&state, status = std::move(status)](const std::string& text) {
        if (text == status) state.RequestStop();
    });
}

// A preset caption is forgotten too, so preset it after clearing. The title becomes empty, not the
// program title, until a title is set or the controls are unlocked.
void RecordingHost::Clear() {
    std::lock_guard lock(mutex_);
    calls_.clear();
    told_.clear();
    status_.clear();
    captions_[0].clear();
    captions_[1].clear();
    counters_[0].clear();
    counters_[1].clear();
    progressRange_ = 0;
    progressPosition_ = 0;
    elapsed_.clear();
    title_.clear();
    locked_ = false;
}

// Goes through Record to take its place in the order of calls, which also runs the hook: a hook
// that adds a note for every call, notes included, would never end.
void RecordingHost::Note(std::string text) {
    Record(MakeCall(HostCallKind::Note, text));
}

std::vector<HostCall> RecordingHost::Calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

// The result is a snapshot; calls recorded later do not show up in it.
std::vector<HostCall> RecordingHost::CallsOf(HostCallKind kind) const {
    std::lock_guard lock(mutex_);
    std::vector<HostCall> matching;
    std::copy_if(calls_.begin(), calls_.end(), std::back_inserter(matching),
                 [kind](const HostCall& call) { return call.Kind == kind; });
    return matching;
}

std::size_t RecordingHost::CountOf(HostCallKind kind) const {
    std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(
        std::count_if(calls_.begin(), calls_.end(), [kind](const HostCall& call) { return call.Kind == kind; }));
}

std::string RecordingHost::Status() const {
    std::lock_guard lock(mutex_);
    return status_;
}

std::string RecordingHost::Caption(CaptionSide side) const {
    std::lock_guard lock(mutex_);
    return captions_[SideIndex(side)];
}

std::string RecordingHost::Counter(CaptionSide side) const {
    std::lock_guard lock(mutex_);
    return counters_[SideIndex(side)];
}

std::size_t RecordingHost::ProgressRange() const {
    std::lock_guard lock(mutex_);
    return progressRange_;
}

std::size_t RecordingHost::ProgressPosition() const {
    std::lock_guard lock(mutex_);
    return progressPosition_;
}

std::string RecordingHost::ElapsedText() const {
    std::lock_guard lock(mutex_);
    return elapsed_;
}

std::string RecordingHost::Title() const {
    std::lock_guard lock(mutex_);
    return title_;
}

bool RecordingHost::Locked() const {
    std::lock_guard lock(mutex_);
    return locked_;
}

std::vector<HostCall> RecordingHost::Messages() const {
    return CallsOf(HostCallKind::ShowMessage);
}

std::vector<std::string> RecordingHost::Questions() const {
    return TextsOf(HostCallKind::Confirm);
}

std::vector<std::string> RecordingHost::TextsOf(HostCallKind kind) const {
    std::vector<std::string> texts;
    for (const HostCall& call : CallsOf(kind)) texts.push_back(call.Text);
    return texts;
}

std::vector<std::string> RecordingHost::Statuses() const {
    return TextsOf(HostCallKind::SetStatus);
}

// Reads the call list rather than the screen: after a status "Done" and a lock, Status() is empty
// while this still gives "Done". An empty result can also mean that no status was recorded.
std::string RecordingHost::LastStatus() const {
    const std::vector<std::string> statuses = Statuses();
    return statuses.empty() ? std::string() : statuses.back();
}

// Holds only texts the run passed itself; the clearing done by a lock is not a counter call and
// adds no empty entry.
std::vector<std::string> RecordingHost::Counters(CaptionSide side) const {
    std::vector<std::string> texts;
    for (const HostCall& call : CallsOf(HostCallKind::SetCounter))
        if (call.Side == side) texts.push_back(call.Text);
    return texts;
}

std::vector<std::size_t> RecordingHost::ProgressRanges() const {
    std::vector<std::size_t> ranges;
    for (const HostCall& call : CallsOf(HostCallKind::SetProgressRange)) ranges.push_back(call.Number);
    return ranges;
}

std::vector<std::string> RecordingHost::ElapsedTexts() const {
    return TextsOf(HostCallKind::SetElapsedText);
}

// An unlock is recorded without a text, so the program title it puts back is filled in here. One
// SetTitle followed by an unlock gives two titles.
std::vector<std::string> RecordingHost::Titles() const {
    std::vector<std::string> titles;
    for (const HostCall& call : Calls()) {
        if (call.Kind == HostCallKind::SetTitle) titles.push_back(call.Text);
        if (call.Kind == HostCallKind::UnlockControls) titles.emplace_back(kProgramTitle);
    }
    return titles;
}

// Keeps the order but drops most texts, so a test of the sequence does not depend on wording. A
// lock, a range of 3 and a status become "lock", "range 3" and "status".
std::vector<std::string> RecordingHost::Events() const {
    std::vector<std::string> events;
    for (const HostCall& call : Calls()) {
        switch (call.Kind) {
            case HostCallKind::SetStatus:
                events.emplace_back("status");
                break;
            case HostCallKind::SetProgressRange:
                events.push_back("range " + std::to_string(call.Number));
                break;
            case HostCallKind::SetTitle:
                events.emplace_back("title");
                break;
            case HostCallKind::LockControls:
                events.emplace_back("lock");
                break;
            case HostCallKind::UnlockControls:
                events.emplace_back("unlock");
                break;
            case HostCallKind::Confirm:
                events.emplace_back("confirm");
                break;
            case HostCallKind::ShowMessage:
                events.emplace_back("message");
                break;
            case HostCallKind::ShowResultSummary:
                events.emplace_back("summary");
                break;
            case HostCallKind::EndActionIndex:
                events.emplace_back("end action read");
                break;
            case HostCallKind::Note:
                events.push_back(call.Text);
                break;
            // Besides captions, counters, position and elapsed text, the reading of
            // AskOperationChecked is left out too.
            default:
                break;
        }
    }
    return events;
}

// Written straight to the screen without Record, so it adds no call and does not run the hook; the
// next SetCaption for that side overwrites it.
void RecordingHost::PresetCaption(CaptionSide side, std::string text) {
    std::lock_guard lock(mutex_);
    captions_[SideIndex(side)] = std::move(text);
}

}  // namespace vantro::testing
