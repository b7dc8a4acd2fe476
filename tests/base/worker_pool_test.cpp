#include "base/worker_pool.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace vantro {
namespace {

// What one worker thread owns: its number, given as the pool makes it, and how many tasks it ran.
struct Worker {
    int Number = 0;
    int TasksRun = 0;
};

// Makes numbered contexts and counts how many were made.
struct WorkerMaker {
    std::shared_ptr<std::atomic<int>> Made = std::make_shared<std::atomic<int>>(0);

    WorkerPool<Worker>::ContextMaker Maker() const {
        return [made = Made] { return std::make_unique<Worker>(Worker{made->fetch_add(1), 0}); };
    }
};

// Holds tasks until as many have arrived as the pool has threads: only a pool that really runs
// ThreadCount() tasks at once lets them all through. The wait is bounded so a pool with fewer
// threads than it reports fails instead of hanging.
class Rendezvous {
public:
    explicit Rendezvous(std::size_t expected) : expected_(expected) {}

    // False when the others never came.
    bool ArriveAndWait() {
        std::unique_lock lock(mutex_);
        ++arrived_;
        met_.notify_all();
        return met_.wait_for(lock, std::chrono::seconds(60), [this] { return arrived_ >= expected_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable met_;
    std::size_t arrived_ = 0;
    const std::size_t expected_;
};

// A gate a task can wait at until the test opens it.
class Gate {
public:
    void Open() { opened_.set_value(); }
    void Wait() const { shared_.wait(); }

private:
    std::promise<void> opened_;
    std::shared_future<void> shared_ = opened_.get_future().share();
};

TEST(WorkerPool, EachFutureGetsTheAnswerOfItsOwnTask) {
    WorkerMaker made;
    WorkerPool<Worker> pool(4, made.Maker());
    std::vector<std::future<int>> answers;
    for (int index = 0; index < 500; ++index)
        answers.push_back(pool.Submit<int>([index](Worker&) { return index * index; }));
    for (int index = 0; index < 500; ++index) EXPECT_EQ(answers[index].get(), index * index) << index;
}

TEST(WorkerPool, OneThreadRunsTasksInTheOrderTheyWereSubmittedOrPosted) {
    WorkerMaker made;
    WorkerPool<Worker> pool(1, made.Maker());
    ASSERT_EQ(pool.ThreadCount(), 1u);
    std::mutex mutex;
    std::vector<int> order;
    std::vector<std::future<int>> positions;
    for (int index = 0; index < 200; ++index) {
        if (index % 3 == 0) {
            pool.Post([&, index](Worker& worker) {
                ++worker.TasksRun;
                std::lock_guard lock(mutex);
                order.push_back(index);
            });
        } else {
            positions.push_back(pool.Submit<int>([&, index](Worker& worker) {
                std::lock_guard lock(mutex);
                order.push_back(index);
                return worker.TasksRun++;
            }));
        }
    }
    // Each submitted task saw as many earlier tasks as came before it.
    std::size_t submitted = 0;
    for (int index = 0; index < 200; ++index) {
        if (index % 3 == 0) continue;
        EXPECT_EQ(positions[submitted++].get(), index) << index;
    }
    // The last task was a submitted one, so every task has run by now.
    std::vector<int> expected;
    for (int index = 0; index < 200; ++index) expected.push_back(index);
    std::lock_guard lock(mutex);
    EXPECT_EQ(order, expected);
}

TEST(WorkerPool, TheDestructorRunsEveryQueuedTaskBeforeItJoins) {
    std::atomic<int> ran{0};
    Gate gate;
    {
        WorkerMaker made;
        WorkerPool<Worker> pool(2, made.Maker());
        // Both threads held at the gate, so everything after them is still queued as the pool closes.
        for (std::size_t held = 0; held < pool.ThreadCount(); ++held) pool.Post([&gate](Worker&) { gate.Wait(); });
        for (int index = 0; index < 5000; ++index) pool.Post([&ran](Worker&) { ran.fetch_add(1); });
        gate.Open();
    }
    EXPECT_EQ(ran.load(), 5000);
}

TEST(WorkerPool, NoMoreThreadsThanAskedAndAllOfThemWorkAtOnceEachWithItsOwnContext) {
    for (const std::size_t asked : {std::size_t{1}, std::size_t{3}, std::size_t{8}}) {
        SCOPED_TRACE(asked);
        WorkerMaker made;
        WorkerPool<Worker> pool(asked, made.Maker());
        const std::size_t threads = pool.ThreadCount();
        ASSERT_GE(threads, 1u);
        EXPECT_LE(threads, asked);
        EXPECT_EQ(static_cast<std::size_t>(made.Made->load()), threads);  // one context per thread

        // One task per thread, all held until every one has arrived: each must be on a thread of its
        // own, with a context of its own.
        Rendezvous rendezvous(threads);
        std::vector<std::future<std::pair<int, std::thread::id>>> seen;
        for (std::size_t task = 0; task < threads; ++task) {
            seen.push_back(pool.Submit<std::pair<int, std::thread::id>>([&rendezvous](Worker& worker) {
                EXPECT_TRUE(rendezvous.ArriveAndWait()) << "the pool's threads never all worked at once";
                return std::pair{worker.Number, std::this_thread::get_id()};
            }));
        }
        std::set<int> contexts;
        std::set<std::thread::id> ids;
        for (auto& answer : seen) {
            const auto [context, id] = answer.get();
            contexts.insert(context);
            ids.insert(id);
        }
        EXPECT_EQ(contexts.size(), threads);
        EXPECT_EQ(ids.size(), threads);
    }
}

TEST(WorkerPool, EachContextIsUsedByOneThreadOnly) {
    WorkerMaker made;
    WorkerPool<Worker> pool(3, made.Maker());
    std::vector<std::future<std::pair<int, std::thread::id>>> seen;
    for (int index = 0; index < 300; ++index) {
        seen.push_back(pool.Submit<std::pair<int, std::thread::id>>([](Worker& worker) {
            ++worker.TasksRun;  // unguarded: only this context's own thread may touch it
            return std::pair{worker.Number, std::this_thread::get_id()};
        }));
    }
    std::map<int, std::set<std::thread::id>> threadsOfContext;
    std::map<std::thread::id, std::set<int>> contextsOfThread;
    for (auto& answer : seen) {
        const auto [context, id] = answer.get();
        threadsOfContext[context].insert(id);
        contextsOfThread[id].insert(context);
    }
    for (const auto& [context, ids] : threadsOfContext) EXPECT_EQ(ids.size(), 1u) << "context " << context;
    for (const auto& [id, contexts] : contextsOfThread) EXPECT_EQ(contexts.size(), 1u);
}

TEST(WorkerPool, BurstsAndPausesStillFinishEveryTask) {
    WorkerMaker made;
    WorkerPool<Worker> pool(3, made.Maker());
    for (int burst = 0; burst < 20; ++burst) {
        std::vector<std::future<int>> answers;
        for (int index = 0; index < 25; ++index)
            answers.push_back(pool.Submit<int>([burst, index](Worker&) { return burst * 100 + index; }));
        for (int index = 0; index < 25; ++index) ASSERT_EQ(answers[index].get(), burst * 100 + index);
        // Between bursts the threads run out of work and fall asleep; the next burst must wake them.
        if (burst % 5 == 4) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

TEST(WorkerPool, AThrowingTaskReachesItsFutureAndTheThreadWorksOn) {
    WorkerMaker made;
    WorkerPool<Worker> pool(1, made.Maker());
    std::future<int> failed = pool.Submit<int>([](Worker&) -> int { throw std::runtime_error("no entry"); });
    std::future<int> next = pool.Submit<int>([](Worker&) { return 7; });
    EXPECT_THROW(failed.get(), std::runtime_error);
    EXPECT_EQ(next.get(), 7);
}

}  // namespace
}  // namespace vantro
