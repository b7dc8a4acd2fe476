#pragma once

namespace vantro::run {

// What a run needs from the program that owns it, beyond the screen (RunHost). Both calls come on
// the run's worker thread; neither may destroy the runner or start the next run there and then (the
// window posts them to its own thread).
class JobOwner {
public:
    virtual ~JobOwner() = default;
    // The end action closes the program: the owner's close sequence.
    virtual void CloseProgram() = 0;
    // The run has taken its last step; JobRunner::Running() is false from now on.
    virtual void RunEnded() {}
};

}  // namespace vantro::run
