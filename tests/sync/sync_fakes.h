/*
 * Replaces a run's screen, logs and texts, so that a test can script the user's answers and read
 * back what was reported. The log and the host keep calls in lists under a mutex and hand out
 * copies, so a test can read while workers still write. The host also keeps one list of events
 * across different kinds of call, which shows their order. Callbacks run outside the lock and may
 * change the host in the middle of a run.
 */
#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/log_sink.h"
#include "engine/run_host.h"
#include "engine/text_lookup.h"

// Recording stand-ins for the screen and the logs of a run. Every call may come from a worker thread.
namespace vantro::synctest {

class RecordingLog final : public LogSink {
public:
    struct Entry {
        LogTarget Target;
        std::string Text;
    };

    void WriteLogEntry(std::string_view text, LogTarget target) override {
        std::lock_guard lock(mutex_);
        // The view is copied into a string, since the caller's text need not outlive the call.
        entries_.push_back({target, std::string(text)});
    }
    [[nodiscard]] std::vector<Entry> Entries() const {
        std::lock_guard lock(mutex_);
        return entries_;
    }
    [[nodiscard]] std::vector<std::string> Lines(LogTarget target) const {
        std::vector<std::string> lines;
        // Entries takes the lock and returns a copy. Locking here as well would deadlock, because
        // std::mutex is not recursive.
        for (const Entry& entry : Entries()) {
            if (entry.Target == target) lines.push_back(entry.Text);
        }
        return lines;
    }

private:
    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
};

class RecordingHost : public RunHost {
public:
    struct Message {
        std::string Text;
        MessageIcon Icon;
    };

    // Answers given in order; once used up every question is answered Yes.
    void ScriptAnswers(std::vector<ConfirmAnswer> answers) {
        std::lock_guard lock(mutex_);
        // Replaces the answers still waiting from an earlier script instead of adding to them.
        answers_.assign(answers.begin(), answers.end());
    }
    void SetAskOperation(bool ask) {
        std::lock_guard lock(mutex_);
        ask_ = ask;
    }
    void SetEndActionIndex(int index) {
        std::lock_guard lock(mutex_);
        endAction_ = index;
    }
    // Forgets everything recorded; the answers and settings stay.
    void Clear() {
        std::lock_guard lock(mutex_);
        statuses_.clear();
        questions_.clear();
        titles_.clear();
        elapsed_.clear();
        events_.clear();
        messages_.clear();
    }
    // Lets a fake step put its own entry among the host's events.
    void Note(std::string event) { Record(events_, std::move(event)); }

    // Called after each status line is recorded, on the caller's thread.
    std::function<void(const std::string&)> OnStatus;
    // Called after each question is recorded, before it is answered.
    std::function<void(const std::string&)> OnConfirm;

    void SetStatus(std::string_view text) override {
        const std::string copy(text);
        Record(statuses_, copy, "status");
        // Record has released the mutex by now, so the callback may call SetAskOperation or read
        // the lists without deadlock. The callback itself is read without the lock, so set it
        // before any worker starts.
        if (OnStatus) OnStatus(copy);
    }
    // Captions, counters and progress positions leave no trace; a test cannot check them through
    // this host.
    void SetCaption(CaptionSide, std::string_view) override {}
    void SetCounter(CaptionSide, std::string_view) override {}
    void SetProgressRange(std::size_t maximum) override { Record(events_, "range " + std::to_string(maximum)); }
    void SetProgressPosition(std::size_t) override {}
    void SetElapsedText(std::string_view text) override { Record(elapsed_, std::string(text)); }
    void SetTitle(std::string_view text) override { Record(titles_, std::string(text), "title"); }
    void LockControls() override { Record(events_, "lock"); }
    void UnlockControls() override {
        Record(events_, "unlock");
        // The title goes back to its plain text without an event name, so Events shows "unlock"
        // but no "title" for this call.
        Record(titles_, "Vantro");
    }
    bool AskOperationChecked() override {
        std::lock_guard lock(mutex_);
        return ask_;
    }
    int EndActionIndex() override {
        // Record locks the mutex itself, so it has to finish before the guard below takes it.
        Record(events_, "end action read");
        std::lock_guard lock(mutex_);
        return endAction_;
    }
    ConfirmAnswer Confirm(std::string_view question) override {
        const std::string copy(question);
        Record(questions_, copy, "confirm");
        // The answer is picked after the callback, which can therefore still script the reply to
        // this very question.
        if (OnConfirm) OnConfirm(copy);
        std::lock_guard lock(mutex_);
        if (answers_.empty()) return ConfirmAnswer::Yes;
        const ConfirmAnswer answer = answers_.front();
        answers_.pop_front();
        return answer;
    }
    void ShowMessage(std::string_view text, MessageIcon icon) override {
        std::lock_guard lock(mutex_);
        // Both lists change under one lock, so a reader never finds the message without its event.
        messages_.push_back({std::string(text), icon});
        events_.push_back("message");
    }
    void ShowResultSummary() override { Record(events_, "summary"); }

    [[nodiscard]] std::vector<std::string> Statuses() const { return Copy(statuses_); }
    [[nodiscard]] std::string LastStatus() const {
        std::lock_guard lock(mutex_);
        return statuses_.empty() ? std::string() : statuses_.back();
    }
    [[nodiscard]] std::vector<std::string> Questions() const { return Copy(questions_); }
    [[nodiscard]] std::vector<std::string> Titles() const { return Copy(titles_); }
    [[nodiscard]] std::vector<std::string> ElapsedTexts() const { return Copy(elapsed_); }
    // Lock, unlock, title, confirm, summary, message and end-action reads in the order they came.
    [[nodiscard]] std::vector<std::string> Events() const { return Copy(events_); }
    [[nodiscard]] std::vector<Message> Messages() const {
        std::lock_guard lock(mutex_);
        return messages_;
    }

private:
    // Adds text to the list and, if an event name is given, that name to events_ under the same
    // lock. SetTitle("x") puts "title" in events_ and "x" in titles_, while LockControls passes
    // events_ as the list itself and adds "lock" once.
    void Record(std::vector<std::string>& list, std::string text, const char* event = nullptr) {
        std::lock_guard lock(mutex_);
        if (event != nullptr && &list != &events_) events_.push_back(event);
        list.push_back(std::move(text));
    }
    std::vector<std::string> Copy(const std::vector<std::string>& list) const {
        std::lock_guard lock(mutex_);
        // The returned copy is built before the guard is destroyed, so it is made under the lock.
        return list;
    }

    // Mutable, so that the const readers can lock it too.
    mutable std::mutex mutex_;
    std::deque<ConfirmAnswer> answers_;
    bool ask_ = false;
    int endAction_ = 0;
    std::vector<std::string> statuses_;
    std::vector<std::string> questions_;
    std::vector<std::string> titles_;
    std::vector<std::string> elapsed_;
    std::vector<std::string> events_;
    std::vector<Message> messages_;
};

// Texts with chosen keys replaced, the English defaults for the rest.
class OverriddenTexts final : public TextLookup {
public:
    explicit OverriddenTexts(std::vector<std::pair<std::string, std::string>> overrides)
        : overrides_(std::move(overrides)) {}
    [[nodiscard]] std::string Text(std::string_view key) const override {
        // The first match wins if a key is given twice. The list does not change after
        // construction, so reading needs no lock.
        for (const auto& [overridden, text] : overrides_) {
            if (overridden == key) return text;
        }
        return std::string(EnglishDefault(key));
    }

private:
    std::vector<std::pair<std::string, std::string>> overrides_;
};

}  // namespace vantro::synctest
