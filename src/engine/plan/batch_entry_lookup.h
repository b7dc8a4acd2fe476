#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "base/worker_pool.h"
#include "engine/layer_names.h"
#include "engine/plan/root_entry_lookup.h"

namespace vantro::engine::plan {

enum class BatchRoot { First, Second };

// Looks at batches of entries below two roots on a few threads that live as long as the object: on
// a warm cache the time of a comparison is the time of its lstat calls, and those run side by side
// in the kernel. A batch is cut into contiguous chunks, so the rows of one folder mostly stay with
// one open folder, and the caller may use the first chunk's answers while later ones are looked at.
class BatchEntryLookup {
public:
    using Paths = std::vector<std::optional<std::string_view>>;
    using Answers = std::vector<std::optional<Result<EntryInfo>>>;
    // Whether path index, given its answer under the first root asked, is looked at under the other.
    using FollowUp = std::function<bool(std::size_t index, const Result<EntryInfo>& answer)>;
    // Checked before each chunk: once it says true, the chunks not yet begun are left unanswered.
    using Abandon = std::function<bool()>;

    // The answers of one started batch, chunk by chunk.
    class Pending {
    public:
        Pending() = default;
        // Returns once answers[index] (and its follow-up) is in, or its chunk was abandoned.
        void WaitFor(std::size_t index);
        void WaitAll();

    private:
        friend class BatchEntryLookup;
        std::vector<std::future<void>> chunks_;
        std::size_t chunkSize_ = 1;
        std::size_t ready_ = 0;  // chunks known to be done
    };

    // A root as its text and, when the run holds it open, its folder (otherwise opened by the text).
    struct Root {
        std::string Text;
        std::shared_ptr<const fs::FolderHandle> Folder;
    };

    BatchEntryLookup(std::string firstRoot, std::string secondRoot, unsigned threads = DefaultThreads());
    BatchEntryLookup(Root first, Root second, unsigned threads = DefaultThreads());
    ~BatchEntryLookup();
    BatchEntryLookup(const BatchEntryLookup&) = delete;
    BatchEntryLookup& operator=(const BatchEntryLookup&) = delete;

    // Starts looking at every set path under root: answers[i] becomes what RootEntryLookup::Look
    // (paths[i]) answers; an unset path gets no answer. When followUp picks a path, followAnswers[i]
    // gets its answer under the other root. paths and the callbacks must stay until the batch is
    // waited for; answers are sized here and may be read at an index once WaitFor(index) returned.
    [[nodiscard]] Pending Start(BatchRoot root, const Paths& paths, Answers& answers, FollowUp followUp = {},
                                Answers* followAnswers = nullptr, Abandon abandon = {});
    // Start and wait for all.
    void LookAll(BatchRoot root, const Paths& paths, Answers& answers);

    [[nodiscard]] static unsigned DefaultThreads();

    // A look that runs out of file handles (EMFILE, ENFILE) is taken again once the folders held
    // are let go: every lookup thread lets its own go (an idle one at once, a busy one before its
    // next look), and the looks taken again run one at a time, so the handles freed go to them. An
    // answer that still fails stays an error ("cannot tell"), never an absence. The lookup threads
    // look so; a caller looking through a lookup of its own does it with this.
    [[nodiscard]] Result<EntryInfo> LookRecovering(RootEntryLookup& lookup, std::string_view path);

private:
    struct LookupThread;

    // The look taken again of one that ran out of handles; self is the lookup thread asking, if any.
    [[nodiscard]] Result<EntryInfo> LookAgainAlone(RootEntryLookup& lookup, LookupThread* self, std::string_view path);
    // Lets the thread's folders go when a look anywhere ran short since its last look.
    void LetGoAfterShortage(LookupThread& thread) const;
    // Every lookup thread not looking now lets its folders go; the others do before their next look.
    void LetIdleThreadsGo(const LookupThread* self);

    Root firstRoot_;
    Root secondRoot_;
    // Before the threads, which use them until they are joined.
    std::atomic<std::uint64_t> shortages_{0};
    std::mutex alone_;
    std::vector<LookupThread*> contexts_;  // every thread's context, each owned by its thread
    std::unique_ptr<WorkerPool<LookupThread>> threads_;
    std::unique_ptr<LookupThread> ownThread_;  // answers on the caller when no thread could be had
    std::uint64_t batches_ = 0;
};

}  // namespace vantro::engine::plan
