#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vantro {

enum class ConfirmAnswer { Yes, YesToAll, No, Cancel };
enum class MessageIcon { Information, Warning, Error, Question };
enum class CaptionSide { Source, Destination };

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
};

}  // namespace vantro
