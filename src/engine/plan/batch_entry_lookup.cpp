#include "engine/plan/batch_entry_lookup.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>
#include <utility>

#include "base/worker_pool.h"

namespace vantro::engine::plan {

namespace {

// Small enough that the first answers of a batch come soon, large enough that a task is worth its
// hand-over and that most chunks stay within a few folders.
constexpr std::size_t kPathsPerChunk = 512;

// Other parts of the process (a copy, a read-ahead) may hold handles a moment longer: a look taken
// again alone waits a little between its tries.
constexpr int kTriesAlone = 5;
constexpr std::chrono::milliseconds kFirstWait{2};

bool OutOfHandles(const Result<EntryInfo>& answer) {
    return !answer.Ok() && (answer.Error().Code == EMFILE || answer.Error().Code == ENFILE);
}

}  // namespace

// One thread's open folders below both roots. A new batch first checks that they are still the
// folders their names give, so no answer rests on a folder replaced since an earlier batch.
struct BatchEntryLookup::LookupThread {
    LookupThread(const Root& firstRoot, const Root& secondRoot)
        : First(firstRoot.Folder, firstRoot.Text), Second(secondRoot.Folder, secondRoot.Text) {}

    void BeginBatch(std::uint64_t batch) {
        if (batch == Batch) return;
        Batch = batch;
        First.CheckAgain();
        Second.CheckAgain();
    }

    RootEntryLookup& Under(BatchRoot root) { return root == BatchRoot::First ? First : Second; }

    void LetGo() {
        First.Forget();
        Second.Forget();
    }

    RootEntryLookup First;
    RootEntryLookup Second;
    std::uint64_t Batch = 0;
    std::uint64_t ShortagesSeen = 0;
    // Held while the thread looks, so another may let its folders go while it is idle.
    std::mutex Busy;
};

void BatchEntryLookup::LetGoAfterShortage(LookupThread& thread) const {
    const std::uint64_t shortages = shortages_.load(std::memory_order_acquire);
    if (shortages == thread.ShortagesSeen) return;
    thread.ShortagesSeen = shortages;
    thread.LetGo();
}

void BatchEntryLookup::LetIdleThreadsGo(const LookupThread* self) {
    shortages_.fetch_add(1, std::memory_order_acq_rel);
    for (LookupThread* thread : contexts_) {
        if (thread == self) continue;
        const std::unique_lock idle(thread->Busy, std::try_to_lock);
        if (idle) thread->LetGo();
    }
}

Result<EntryInfo> BatchEntryLookup::LookAgainAlone(RootEntryLookup& lookup, LookupThread* self, std::string_view path) {
    const std::lock_guard alone(alone_);
    std::chrono::milliseconds wait = kFirstWait;
    for (int attempt = 1;; ++attempt) {
        LetIdleThreadsGo(self);
        if (self != nullptr) {
            self->ShortagesSeen = shortages_.load(std::memory_order_acquire);
            self->LetGo();
        }
        lookup.Forget();
        Result<EntryInfo> answer = lookup.Look(path);
        if (!OutOfHandles(answer) || attempt == kTriesAlone) return answer;
        std::this_thread::sleep_for(wait);
        wait *= 2;
    }
}

Result<EntryInfo> BatchEntryLookup::LookRecovering(RootEntryLookup& lookup, std::string_view path) {
    Result<EntryInfo> answer = lookup.Look(path);
    return OutOfHandles(answer) ? LookAgainAlone(lookup, nullptr, path) : answer;
}

void BatchEntryLookup::Pending::WaitFor(std::size_t index) {
    const std::size_t chunk = index / chunkSize_;
    while (ready_ <= chunk && ready_ < chunks_.size()) chunks_[ready_++].wait();
}

void BatchEntryLookup::Pending::WaitAll() {
    while (ready_ < chunks_.size()) chunks_[ready_++].wait();
}

BatchEntryLookup::BatchEntryLookup(std::string firstRoot, std::string secondRoot, unsigned threads)
    : BatchEntryLookup(Root{std::move(firstRoot), nullptr}, Root{std::move(secondRoot), nullptr}, threads) {}

BatchEntryLookup::BatchEntryLookup(Root first, Root second, unsigned threads)
    : firstRoot_(std::move(first)), secondRoot_(std::move(second)) {
    threads_ = std::make_unique<WorkerPool<LookupThread>>(std::max(1u, threads), [this] {
        auto context = std::make_unique<LookupThread>(firstRoot_, secondRoot_);
        contexts_.push_back(context.get());
        return context;
    });
    // A context made for a thread the system refused is not one of them.
    contexts_.resize(threads_->ThreadCount());
    if (threads_->ThreadCount() == 0) {
        ownThread_ = std::make_unique<LookupThread>(firstRoot_, secondRoot_);
        contexts_.push_back(ownThread_.get());
    }
}

// The pool's threads finish what is queued before they go.
BatchEntryLookup::~BatchEntryLookup() = default;

unsigned BatchEntryLookup::DefaultThreads() {
    return static_cast<unsigned>(PoolThreadCount(8));
}

BatchEntryLookup::Pending BatchEntryLookup::Start(BatchRoot root, const Paths& paths, Answers& answers,
                                                  FollowUp followUp, Answers* followAnswers, Abandon abandon) {
    const std::uint64_t batch = ++batches_;
    const BatchRoot other = root == BatchRoot::First ? BatchRoot::Second : BatchRoot::First;
    answers.clear();
    answers.resize(paths.size());
    if (followAnswers) {
        followAnswers->clear();
        followAnswers->resize(paths.size());
    }
    // Shared by the chunks, so each task carries one pointer.
    struct Job {
        const Paths* Looked;
        Answers* Found;
        FollowUp Follow;
        Answers* Followed;
        Abandon GiveUp;
    };
    const auto job =
        std::make_shared<Job>(Job{&paths, &answers, std::move(followUp), followAnswers, std::move(abandon)});
    const auto lookAtChunk = [this, job, batch, root, other](LookupThread& thread, std::size_t begin, std::size_t end) {
        if (job->GiveUp && job->GiveUp()) return;
        const std::lock_guard busy(thread.Busy);
        thread.BeginBatch(batch);
        const auto look = [&](BatchRoot under, std::string_view path) {
            LetGoAfterShortage(thread);
            Result<EntryInfo> answer = thread.Under(under).Look(path);
            return OutOfHandles(answer) ? LookAgainAlone(thread.Under(under), &thread, path) : answer;
        };
        for (std::size_t i = begin; i < end; ++i) {
            const std::optional<std::string_view>& path = (*job->Looked)[i];
            if (!path) continue;
            const Result<EntryInfo>& answer = (*job->Found)[i].emplace(look(root, *path));
            if (job->Followed && job->Follow && job->Follow(i, answer)) (*job->Followed)[i].emplace(look(other, *path));
        }
    };

    Pending pending;
    pending.chunkSize_ = kPathsPerChunk;
    for (std::size_t begin = 0; begin < paths.size(); begin += kPathsPerChunk) {
        const std::size_t end = std::min(paths.size(), begin + kPathsPerChunk);
        if (ownThread_) {
            std::promise<void> done;
            lookAtChunk(*ownThread_, begin, end);
            done.set_value();
            pending.chunks_.push_back(done.get_future());
            continue;
        }
        pending.chunks_.push_back(threads_->Submit<void>(
            [lookAtChunk, begin, end](LookupThread& thread) { lookAtChunk(thread, begin, end); }));
    }
    return pending;
}

void BatchEntryLookup::LookAll(BatchRoot root, const Paths& paths, Answers& answers) {
    Start(root, paths, answers).WaitAll();
}

}  // namespace vantro::engine::plan
