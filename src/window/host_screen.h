#pragma once

#include <string>

#include "engine/run_host.h"
#include "window/layer_names.h"

namespace vantro::window {

// What a run's host needs done on the window's thread. The main window implements it; every call
// arrives on the window's thread.
class HostScreen {
public:
    virtual ~HostScreen() = default;

    virtual void ShowLocked(bool locked) = 0;
    virtual void ShowStatus(const std::string& text) = 0;
    virtual void ShowCaption(CaptionSide side, const std::string& text) = 0;
    virtual void ShowCounter(CaptionSide side, const std::string& text) = 0;
    virtual void ShowProgressRange(std::size_t maximum) = 0;
    virtual void ShowProgressPosition(std::size_t position) = 0;
    virtual void ShowElapsed(const std::string& text) = 0;
    virtual void ShowTitle(const std::string& text) = 0;

    [[nodiscard]] virtual ConfirmAnswer AskConfirmation(const std::string& question) = 0;
    virtual void ShowMessageBox(const std::string& text, MessageIcon icon) = 0;
    virtual void ShowResultSummaryWindow() = 0;
};

}  // namespace vantro::window
