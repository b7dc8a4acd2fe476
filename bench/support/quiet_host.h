#pragma once

#include "engine/run_host.h"

namespace vantro::bench {

// The benchmarks drive the engine: its names read unqualified in theirs.
using namespace vantro::engine;

// A host with no screen that drops every update: the benchmarks measure the engine, not the drawing.
class QuietHost final : public RunHost {
public:
    void SetStatus(std::string_view) override {}
    void SetCaption(CaptionSide, std::string_view) override {}
    void SetCounter(CaptionSide, std::string_view) override {}
    void SetProgressRange(std::size_t) override {}
    void SetProgressPosition(std::size_t) override {}
    void SetElapsedText(std::string_view) override {}
    void SetTitle(std::string_view) override {}
    void LockControls() override {}
    void UnlockControls() override {}
    [[nodiscard]] bool AskOperationChecked() override { return false; }
    [[nodiscard]] int EndActionIndex() override { return 0; }
    [[nodiscard]] ConfirmAnswer Confirm(std::string_view) override { return ConfirmAnswer::No; }
    void ShowMessage(std::string_view, MessageIcon) override {}
    void ShowResultSummary() override {}
};

}  // namespace vantro::bench
