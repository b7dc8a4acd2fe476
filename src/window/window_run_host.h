#pragma once

#include <QObject>
#include <QTimer>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "engine/run_host.h"
#include "window/host_screen.h"
#include "window/layer_names.h"

namespace vantro::window {

// The run host of the window. A worker's screen updates only replace the latest values, which the
// window's thread shows a few times a second, so a scan of a million files is not slowed by the
// screen. Questions wait for the user's answer on the window's thread; once the window is closing
// they are answered at once (Cancel, and No for anything else), so a closing window never waits for a
// worker that waits for it.
class WindowRunHost final : public QObject, public RunHost {
    Q_OBJECT

public:
    explicit WindowRunHost(HostScreen& screen, QObject* parent = nullptr);

    void SetStatus(std::string_view text) override;
    void SetCaption(CaptionSide side, std::string_view text) override;
    void SetCounter(CaptionSide side, std::string_view text) override;
    void SetProgressRange(std::size_t maximum) override;
    void SetProgressPosition(std::size_t position) override;
    void SetElapsedText(std::string_view text) override;
    void SetTitle(std::string_view text) override;
    void LockControls() override;
    void UnlockControls() override;
    [[nodiscard]] bool AskOperationChecked() override { return askOperation_.load(); }
    [[nodiscard]] int EndActionIndex() override { return endAction_.load(); }
    [[nodiscard]] ConfirmAnswer Confirm(std::string_view question) override;
    void ShowMessage(std::string_view text, MessageIcon icon) override;
    void ShowResultSummary() override;
    // The copy phase's bar counts bytes, so one large file moves it from its first chunk on.
    void SetBytesToCopy(std::int64_t total) override;
    void FileBytesCopied(std::string_view relativePath, std::int64_t done, std::int64_t total) override;
    void EntryCarriedOut(const CarriedOutEntry& entry) override;

    // Mirrors of the two controls a worker reads during a run, kept by the window.
    void SetAskOperation(bool checked) { askOperation_.store(checked); }
    void SetEndActionIndex(int index) { endAction_.store(index); }

    // From now on questions are answered without asking.
    void SetClosing() { closing_.store(true); }
    [[nodiscard]] bool Closing() const { return closing_.load(); }

    // Shows every pending update now (window's thread).
    void Flush();

private:
    struct Pending {
        std::optional<bool> Locked;
        std::optional<std::string> Status;
        std::array<std::optional<std::string>, 2> Captions;
        std::array<std::optional<std::string>, 2> Counters;
        std::optional<std::size_t> ProgressRange;
        std::optional<std::size_t> ProgressPosition;
        std::optional<std::string> Elapsed;
        std::optional<std::string> Title;
    };

    // The bar of a copy phase: from SetBytesToCopy until the next SetProgressRange it shows bytes,
    // and the phase's own count of entries is not shown.
    struct ByteProgress {
        bool Active = false;
        std::int64_t Finished = 0;                               // files carried out or failed, at their listed size
        std::int64_t Moving = 0;                                 // the sum of Files
        std::map<std::string, std::int64_t, std::less<>> Files;  // large files under way: bytes so far
    };

    [[nodiscard]] bool OnWindowThread() const;
    void ShowBytePosition();  // with the mutex held
    // The next timer tick shows what is pending; the first update after a quiet time is shown at once.
    void Wake();
    template <typename Call>
    void RunOnWindowThread(Call&& call);

    HostScreen& screen_;
    QTimer timer_;
    std::mutex mutex_;
    Pending pending_;
    ByteProgress bytes_;
    bool wakeQueued_ = false;
    std::atomic<bool> askOperation_{true};
    std::atomic<int> endAction_{0};
    std::atomic<bool> closing_{false};
};

}  // namespace vantro::window
