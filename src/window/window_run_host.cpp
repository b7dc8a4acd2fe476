/*
 * Carries a worker's screen updates and questions over to the window's thread. The setters store
 * the newest value in pending_ under the mutex and ask for one timer tick, at which Flush passes
 * the whole set to the HostScreen. Locking and unlocking skip the timer, while questions and
 * messages flush first and hold the caller until they are done. In a copy phase bytes_ turns the
 * reports on single files into one bar position.
 */
#include "window/window_run_host.h"

#include <QThread>
#include <algorithm>
#include <utility>

namespace vantro::window {

namespace {

// Ten screen updates a second keep the display lively at no cost to the run.
constexpr int kRefreshMilliseconds = 100;
// Smaller files count once carried out: a lock for each of their chunks is not worth it.
constexpr std::int64_t kLargeFileBytes = std::int64_t{4} << 20;

std::size_t SideIndex(CaptionSide side) {
    return side == CaptionSide::Source ? 0 : 1;
}

}  // namespace

WindowRunHost::WindowRunHost(HostScreen& screen, QObject* parent) : QObject(parent), screen_(screen) {
    timer_.setInterval(kRefreshMilliseconds);
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &WindowRunHost::Flush);
}

// thread() is the thread this object belongs to, so the host has to live on the window's thread.
bool WindowRunHost::OnWindowThread() const {
    return QThread::currentThread() == thread();
}

void WindowRunHost::Wake() {
    // Called with the mutex held.
    if (wakeQueued_) return;
    // One request covers all updates until Flush clears the flag. The start is queued because a
    // QTimer can only be started from its own thread.
    wakeQueued_ = true;
    QMetaObject::invokeMethod(
        this, [this] { timer_.start(); }, Qt::QueuedConnection);
}

void WindowRunHost::SetStatus(std::string_view text) {
    std::lock_guard lock(mutex_);
    pending_.Status = std::string(text);
    Wake();
}

void WindowRunHost::SetCaption(CaptionSide side, std::string_view text) {
    std::lock_guard lock(mutex_);
    pending_.Captions[SideIndex(side)] = std::string(text);
    Wake();
}

void WindowRunHost::SetCounter(CaptionSide side, std::string_view text) {
    std::lock_guard lock(mutex_);
    pending_.Counters[SideIndex(side)] = std::string(text);
    Wake();
}

void WindowRunHost::SetProgressRange(std::size_t maximum) {
    std::lock_guard lock(mutex_);
    // A new range ends byte counting, so in a copy phase SetBytesToCopy has to come after this
    // call.
    bytes_ = ByteProgress{};
    pending_.ProgressRange = maximum;
    pending_.ProgressPosition = 0;
    Wake();
}

void WindowRunHost::SetProgressPosition(std::size_t position) {
    std::lock_guard lock(mutex_);
    if (bytes_.Active) return;
    pending_.ProgressPosition = position;
    Wake();
}

void WindowRunHost::SetBytesToCopy(std::int64_t total) {
    std::lock_guard lock(mutex_);
    bytes_ = ByteProgress{};
    // Nothing to count in bytes (folders, empty files): the entries are counted.
    if (total <= 0) return;
    bytes_.Active = true;
    pending_.ProgressRange = static_cast<std::size_t>(total);
    pending_.ProgressPosition = 0;
    Wake();
}

void WindowRunHost::FileBytesCopied(std::string_view relativePath, std::int64_t done, std::int64_t total) {
    if (total <= kLargeFileBytes) return;
    std::lock_guard lock(mutex_);
    if (!bytes_.Active) return;
    auto found = bytes_.Files.find(relativePath);
    if (found == bytes_.Files.end()) found = bytes_.Files.emplace(std::string(relativePath), 0).first;
    // done is a running total, so only the growth since the last report is added: reports of 5 MiB
    // and then 8 MiB add 5 and 3, and Moving holds 8 MiB for this file.
    bytes_.Moving += done - found->second;
    found->second = done;
    ShowBytePosition();
}

void WindowRunHost::EntryCarriedOut(const CarriedOutEntry& entry) {
    if (entry.What != CarriedOutEntry::Operation::Copy) return;
    std::lock_guard lock(mutex_);
    if (!bytes_.Active) return;
    if (const auto found = bytes_.Files.find(entry.RelativePath); found != bytes_.Files.end()) {
        // The partial bytes leave Moving before the listed size joins Finished, or the file would
        // count twice. A 10 MiB file last reported at 8 MiB moves the bar on by 2 MiB.
        bytes_.Moving -= found->second;
        bytes_.Files.erase(found);
    }
    // A failed file has had its turn too: the bar tells how far the phase is, not what it copied.
    bytes_.Finished += std::max<std::int64_t>(entry.Bytes, 0);
    ShowBytePosition();
}

void WindowRunHost::ShowBytePosition() {
    pending_.ProgressPosition = static_cast<std::size_t>(bytes_.Finished + bytes_.Moving);
    Wake();
}

void WindowRunHost::SetElapsedText(std::string_view text) {
    std::lock_guard lock(mutex_);
    pending_.Elapsed = std::string(text);
    Wake();
}

void WindowRunHost::SetTitle(std::string_view text) {
    std::lock_guard lock(mutex_);
    pending_.Title = std::string(text);
    Wake();
}

void WindowRunHost::LockControls() {
    {
        // The inner block releases the mutex before Flush, which locks it again; a std::mutex must
        // not be locked twice by one thread.
        std::lock_guard lock(mutex_);
        pending_.Locked = true;
        bytes_ = ByteProgress{};
        pending_.Status = std::string();
        pending_.Counters[0] = std::string();
        pending_.Counters[1] = std::string();
    }
    // The lock is shown at once, not at the next tick: the buttons must not take a second click.
    if (OnWindowThread()) {
        Flush();
    } else {
        QMetaObject::invokeMethod(this, &WindowRunHost::Flush, Qt::QueuedConnection);
    }
}

void WindowRunHost::UnlockControls() {
    {
        std::lock_guard lock(mutex_);
        pending_.Locked = false;
        pending_.Title = std::string("Vantro");
    }
    if (OnWindowThread()) {
        Flush();
    } else {
        QMetaObject::invokeMethod(this, &WindowRunHost::Flush, Qt::QueuedConnection);
    }
}

void WindowRunHost::Flush() {
    Pending shown;
    {
        std::lock_guard lock(mutex_);
        // Values and flag change under one lock, so a later update finds the flag cleared and asks
        // for its own tick. The screen is called without the mutex, so workers do not wait for
        // drawing.
        shown = std::exchange(pending_, Pending{});
        wakeQueued_ = false;
    }
    // The lock comes first: locking clears the status line, which later values then fill again.
    if (shown.Locked) screen_.ShowLocked(*shown.Locked);
    if (shown.Title) screen_.ShowTitle(*shown.Title);
    for (const CaptionSide side : {CaptionSide::Source, CaptionSide::Destination}) {
        const std::size_t index = SideIndex(side);
        if (shown.Captions[index]) screen_.ShowCaption(side, *shown.Captions[index]);
        if (shown.Counters[index]) screen_.ShowCounter(side, *shown.Counters[index]);
    }
    // The range goes first, so that the position is shown on the scale it was counted for.
    if (shown.ProgressRange) screen_.ShowProgressRange(*shown.ProgressRange);
    if (shown.ProgressPosition) screen_.ShowProgressPosition(*shown.ProgressPosition);
    if (shown.Elapsed) screen_.ShowElapsed(*shown.Elapsed);
    if (shown.Status) screen_.ShowStatus(*shown.Status);
}

template <typename Call>
void WindowRunHost::RunOnWindowThread(Call&& call) {
    // A blocking queued call to the current thread would deadlock, hence the direct path. A worker
    // waits below until the call has run, which keeps its captured references valid. It must not
    // hold the mutex, as Flush takes it.
    if (OnWindowThread()) {
        Flush();
        call();
        return;
    }
    // The question shows with the status line of the entry it is about.
    QMetaObject::invokeMethod(
        this,
        [this, &call] {
            Flush();
            call();
        },
        Qt::BlockingQueuedConnection);
}

// Closing is tested before asking, again on the window's thread because it may begin while the
// call is queued, and once more afterwards, so an answer given during closing counts as Cancel.
ConfirmAnswer WindowRunHost::Confirm(std::string_view question) {
    if (Closing()) return ConfirmAnswer::Cancel;
    ConfirmAnswer answer = ConfirmAnswer::Cancel;
    const std::string text(question);
    RunOnWindowThread([&] {
        if (!Closing()) answer = screen_.AskConfirmation(text);
    });
    return Closing() ? ConfirmAnswer::Cancel : answer;
}

void WindowRunHost::ShowMessage(std::string_view text, MessageIcon icon) {
    if (Closing()) return;
    const std::string message(text);
    RunOnWindowThread([&] {
        if (!Closing()) screen_.ShowMessageBox(message, icon);
    });
}

void WindowRunHost::ShowResultSummary() {
    if (Closing()) return;
    RunOnWindowThread([&] {
        if (!Closing()) screen_.ShowResultSummaryWindow();
    });
}

}  // namespace vantro::window
