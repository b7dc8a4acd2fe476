#include "window/run_sequence.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include "ui/startup_plan.h"

namespace vantro::window {

RunSequence::RunSequence(RunState& state, WindowRunHost& host, ScreenPresence presence, RunWindow& window)
    : state_(state), host_(host), presence_(presence), window_(window) {}

RunSequence::~RunSequence() {
    StopAndWait();
}

void RunSequence::SetRunner(std::unique_ptr<JobRunner> runner) {
    runner_ = std::move(runner);
}

bool RunSequence::Running() const {
    return runShown_ || (runner_ && runner_->Running());
}

bool RunSequence::Idle() const {
    return !Running() && closeState_ == CloseState::Open;
}

void RunSequence::Start(JobStart start) {
    if (!runner_ || Running() || closeState_ != CloseState::Open) return;
    const FolderSelection selection = window_.TakeSelection();
    const StartResult result = ((*runner_).*start)(selection);
    // Only Synchronize runs unattended; a refused unattended start ends the program's job.
    const bool unattended = start == &JobRunner::StartSynchronize && state_.AutoExecRun.load();
    if (result.Outcome == StartOutcome::Refused && unattended) {
        EndUnattendedStart();
        if (presence_ == ScreenPresence::Nobody) return;
    }
    if (result.Outcome == StartOutcome::Refused) window_.FollowRefusal(result.FollowUp);
    AfterStart();
}

void RunSequence::EndUnattendedStart() {
    exitStatus_ = 1;
    // Without a screen nobody would ever close the window; with one, the user sees why and stays.
    if (presence_ == ScreenPresence::Nobody) QTimer::singleShot(0, this, [this] { window_.CloseWindow(); });
}

void RunSequence::AfterStart() {
    if (!runner_->Running()) return;
    // Busy until the window has shown the run's end, not only until the worker has left.
    runShown_ = true;
    window_.FollowRun();
}

void RunSequence::RequestStop() {
    state_.RequestStop();
}

void RunSequence::CloseProgram() {
    // An unattended run tells its caller whether everything was carried out, or whether a guard refused.
    if (state_.AutoExecRun.load() && runner_->LeftUndone()) exitStatus_ = 1;
    if (state_.AutoExecRun.load() && state_.GuardRefused.load()) exitStatus_ = 2;
    QMetaObject::invokeMethod(
        this, [this] { window_.CloseWindow(); }, Qt::QueuedConnection);
}

void RunSequence::RunEnded() {
    QMetaObject::invokeMethod(
        this,
        [this] {
            host_.Flush();
            window_.ShowRunEnd();
            runShown_ = false;
        },
        Qt::QueuedConnection);
}

bool RunSequence::MayClose() {
    if (closeState_ == CloseState::Closed) return true;
    if (Running()) {
        // The run gets its chance to notice the stop; the window closes once the worker has left its
        // current step. Questions asked meanwhile are answered Cancel without being shown.
        if (closeState_ == CloseState::WaitingForRun) return false;
        closeState_ = CloseState::WaitingForRun;
        host_.SetClosing();
        state_.RequestStop();
        // A question or message up now would keep the worker waiting for an answer nobody gives.
        window_.DismissOpenBoxes();
        QTimer::singleShot(kCloseStopWaitMilliseconds, this, &RunSequence::FinishCloseWhenIdle);
        return false;
    }
    CloseSequence();
    return true;
}

void RunSequence::FinishCloseWhenIdle() {
    if (Running()) {
        QTimer::singleShot(20, this, &RunSequence::FinishCloseWhenIdle);
        return;
    }
    CloseSequence();
    window_.CloseWindow();
}

void RunSequence::CloseSequence() {
    host_.SetClosing();
    state_.RequestStop();
    if (runner_) runner_->Wait();
    window_.SaveSession();
    closeState_ = CloseState::Closed;
}

void RunSequence::StopAndWait() {
    host_.SetClosing();
    if (runner_ && runner_->Running()) {
        state_.RequestStop();
        while (runner_->Running()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    runner_.reset();
}

}  // namespace vantro::window
