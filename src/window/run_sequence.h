#pragma once

#include <QObject>

#include <memory>

#include "engine/folder_selection.h"
#include "engine/run_state.h"
#include "run/job_owner.h"
#include "run/job_runner.h"
#include "window/layer_names.h"
#include "window/window_run_host.h"

namespace vantro::window {

// Whether anyone can answer the window's boxes. Without a screen (the offscreen platform of a cron
// job) a box would wait for ever, so questions are answered Cancel and messages go to standard error.
enum class ScreenPresence { Person, Nobody };

// What the run sequence asks of the window it serves; every call comes on the window's thread.
class RunWindow {
public:
    // Copies the controls into the program model and gives the folders the next run works on.
    [[nodiscard]] virtual FolderSelection TakeSelection() = 0;
    // A refused start points at what to mend: a folder box, a folder list or the folder dialog.
    virtual void FollowRefusal(RefusalFollowUp followUp) = 0;
    // The catalogue lists follow a run from its start until its end is shown.
    virtual void FollowRun() = 0;
    virtual void ShowRunEnd() = 0;
    // Rejects every question, message and dialog that is up.
    virtual void DismissOpenBoxes() = 0;
    // The window's part of the close sequence: the controls, its place, the settings and the logs
    // are kept, the catalogues emptied.
    virtual void SaveSession() = 0;
    virtual void CloseWindow() = 0;

protected:
    ~RunWindow() = default;
};

// Starts and closing of the window around its one JobRunner. A start is refused while a run is
// active or the window is closing. A close during a run is deferred: the run is told to stop, open
// boxes are dismissed, and after kCloseStopWaitMilliseconds the sequence polls until the worker
// has left, then saves and closes. Busy lasts until the window has shown the run's end.
class RunSequence final : public QObject, public JobOwner {
public:
    using JobStart = StartResult (JobRunner::*)(const FolderSelection&);

    RunSequence(RunState& state, WindowRunHost& host, ScreenPresence presence, RunWindow& window);
    ~RunSequence() override;

    void SetRunner(std::unique_ptr<JobRunner> runner);

    // One of the four job buttons: the same checks and follow-ups around the runner's start.
    void Start(JobStart start);
    // An unattended start that could not go ahead: exit status 1, and without a screen the window
    // closes, since nobody else would.
    void EndUnattendedStart();
    void RequestStop();

    // From a run's start until the window has shown its end.
    [[nodiscard]] bool Running() const;
    // No run and no close under way: the folders and catalogues may change.
    [[nodiscard]] bool Idle() const;
    [[nodiscard]] bool Closed() const { return closeState_ == CloseState::Closed; }
    [[nodiscard]] int ExitStatus() const { return exitStatus_; }
    void SetExitStatus(int status) { exitStatus_ = status; }

    // The window is asked to close: true when it may close now (the close sequence has run), false
    // while the close waits for a run to end.
    [[nodiscard]] bool MayClose();
    // For a window going away without its close sequence: stops a run, waits for it and drops the
    // runner, so no worker is left to report to it.
    void StopAndWait();

    // JobOwner: both arrive on the worker's thread and are posted to the window's.
    void CloseProgram() override;
    void RunEnded() override;

private:
    enum class CloseState { Open, WaitingForRun, Closed };

    void AfterStart();
    void FinishCloseWhenIdle();
    void CloseSequence();

    RunState& state_;
    WindowRunHost& host_;
    ScreenPresence presence_;
    RunWindow& window_;
    std::unique_ptr<JobRunner> runner_;
    CloseState closeState_ = CloseState::Open;
    bool runShown_ = false;
    int exitStatus_ = 0;
};

}  // namespace vantro::window
