#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/layer_names.h"

namespace vantro::engine {

struct RunFailure;

enum class ConfirmAnswer { Yes, YesToAll, No, Cancel };
enum class MessageIcon { Information, Warning, Error, Question };
enum class CaptionSide { Source, Destination };

// One entry of a plan once it was carried out (or failed), told on the run thread in the run's order.
struct CarriedOutEntry {
    enum class Operation { Copy, Delete };
    Operation What = Operation::Copy;
    std::string_view RelativePath;  // a folder's ends with "/"
    bool Done = false;
    const RunFailure* Failure = nullptr;  // why it failed, for the call only: set exactly when not done
    std::int64_t Bytes = 0;               // a copied file's size
};

// What a worker tells the screen, or asks of the user. The window implements it by posting to its own
// thread and may coalesce the frequent updates; only the questions wait for an answer. Every call
// may come from the worker thread.
class RunHost {
public:
    virtual ~RunHost() = default;

    virtual void SetStatus(std::string_view text) = 0;
    // "Source folder: 12 item(s)" beside each list.
    virtual void SetCaption(CaptionSide side, std::string_view text) = 0;
    // The plan counters beside the captions: "= +3 =" and "= -2 =", or empty.
    virtual void SetCounter(CaptionSide side, std::string_view text) = 0;
    virtual void SetProgressRange(std::size_t maximum) = 0;
    virtual void SetProgressPosition(std::size_t position) = 0;
    virtual void SetElapsedText(std::string_view text) = 0;
    virtual void SetTitle(std::string_view text) = 0;

    // Disable the job's inputs, show the run controls, clear the status line and both counters.
    virtual void LockControls() = 0;
    // Undo the lock and set the title back; the status line keeps the end-of-run message.
    virtual void UnlockControls() = 0;

    // "Confirm file operations" stays usable during a run, so it is read before each entry.
    [[nodiscard]] virtual bool AskOperationChecked() = 0;
    // The end-action selection, read when a Synchronize run ends.
    [[nodiscard]] virtual int EndActionIndex() = 0;

    [[nodiscard]] virtual ConfirmAnswer Confirm(std::string_view question) = 0;
    virtual void ShowMessage(std::string_view text, MessageIcon icon) = 0;
    // The summary of pending operations; returns when the user has closed it.
    virtual void ShowResultSummary() = 0;

    // Optional reports for front ends that show them.
    // At the start of the copy phase, after its SetProgressRange: the bytes its marked files hold.
    virtual void SetBytesToCopy(std::int64_t /*total*/) {}
    // From the copy threads, while a file's content is moved: its bytes so far. May come from
    // several threads at once.
    virtual void FileBytesCopied(std::string_view /*relativePath*/, std::int64_t /*done*/, std::int64_t /*total*/) {}
    virtual void EntryCarriedOut(const CarriedOutEntry& /*entry*/) {}
};

}  // namespace vantro::engine
