/*
 * Lets a test run the planner without a user interface and read afterwards what it was told, in
 * the order the calls came. Questions put to the host get fixed answers, so nothing waits for a
 * person, and the calls that are not recorded do nothing. Texts are the English defaults except
 * for the keys a test replaces.
 */
#pragma once

// A run host and a log that record what the planner tells them, and can press Stop at a chosen
// status line.

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/log_sink.h"
#include "engine/run_host.h"
#include "engine/run_state.h"
#include "engine/text_lookup.h"

namespace vantro::testing {

// The lists only grow and nothing resets them, so a host used for two runs holds the calls of
// both.
class PlannerHost final : public RunHost {
public:
    // When set, the status line equal to StopAtStatus presses Stop as it is shown.
    RunState* StopState = nullptr;
    // Compared with the whole text, not a part of it; without StopState it has no effect.
    std::string StopAtStatus;

    std::vector<std::string> Statuses;
    std::vector<std::string> SourceCounters;
    std::vector<std::string> DestinationCounters;
    std::vector<std::size_t> ProgressRanges;
    std::size_t LastProgressPosition = 0;
    int LockCount = 0;
    // How many status lines came before the first LockControls; it stays 0 if the controls are not
    // locked at all.
    std::size_t StatusesBeforeLock = 0;

    void SetStatus(std::string_view text) override {
        Statuses.emplace_back(text);
        // The line is recorded first, so the one that pressed Stop is in Statuses too.
        if (StopState != nullptr && text == StopAtStatus) StopState->RequestStop();
    }
    void SetCaption(CaptionSide, std::string_view) override {}
    void SetCounter(CaptionSide side, std::string_view text) override {
        (side == CaptionSide::Source ? SourceCounters : DestinationCounters).emplace_back(text);
    }
    void SetProgressRange(std::size_t maximum) override { ProgressRanges.push_back(maximum); }
    void SetProgressPosition(std::size_t position) override { LastProgressPosition = position; }
    void SetElapsedText(std::string_view) override {}
    void SetTitle(std::string_view) override {}
    void LockControls() override {
        // Only the first lock takes the count: with two lines before it and one after, the value
        // stays 2 however often LockControls is called again.
        if (LockCount++ == 0) StatusesBeforeLock = Statuses.size();
    }
    void UnlockControls() override {}
    bool AskOperationChecked() override { return false; }
    int EndActionIndex() override { return 0; }
    ConfirmAnswer Confirm(std::string_view) override { return ConfirmAnswer::No; }
    void ShowMessage(std::string_view, MessageIcon) override {}
    void ShowResultSummary() override {}

    [[nodiscard]] std::string LastStatus() const { return Statuses.empty() ? std::string() : Statuses.back(); }
};

class PlannerLog final : public LogSink {
public:
    std::vector<std::string> Activity;
    std::vector<std::string> Errors;

    // Whatever is not meant for Activity lands in Errors, warnings included.
    void WriteLogEntry(std::string_view text, LogTarget target) override {
        (target == LogTarget::Activity ? Activity : Errors).emplace_back(text);
    }
};

// English texts with some keys replaced, as a language file would.
class TranslatedTexts final : public TextLookup {
public:
    // The transparent std::less<> lets find() take the string_view key without making a string of
    // it.
    std::map<std::string, std::string, std::less<>> Replaced;

    [[nodiscard]] std::string Text(std::string_view key) const override {
        const auto found = Replaced.find(key);
        return found != Replaced.end() ? found->second : std::string(EnglishDefault(key));
    }
};

}  // namespace vantro::testing
