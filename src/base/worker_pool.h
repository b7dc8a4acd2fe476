#pragma once

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace vantro {

// How many threads a pool of system-call work gets: one per core, at most `most`, at least one. The
// cores are those this process may run on (taskset, a container's CPU set), not all the machine has:
// more threads than that only take turns.
[[nodiscard]] inline std::size_t PoolThreadCount(std::size_t most) {
    cpu_set_t usable;
    const std::size_t cores = ::sched_getaffinity(0, sizeof usable, &usable) == 0
                                  ? static_cast<std::size_t>(CPU_COUNT(&usable))
                                  : std::thread::hardware_concurrency();
    return std::max<std::size_t>(1, std::min(most, cores));
}

// A few threads, each with a context of its own (open folders, buffers), taking tasks in the order
// they were submitted. The destructor lets every queued task run before it joins.
template <typename Context>
class WorkerPool {
public:
    using ContextMaker = std::function<std::unique_ptr<Context>()>;

    // Fewer threads than asked for when the system refuses more; ThreadCount() tells. With a linger,
    // an idle thread keeps looking for work that long before it sleeps: for short tasks that come in
    // quick bursts, waking a sleeping thread would cost more than the task.
    WorkerPool(std::size_t threads, const ContextMaker& makeContext,
               std::chrono::microseconds linger = std::chrono::microseconds::zero())
        : linger_(linger) {
        for (std::size_t index = 0; index < threads; ++index) {
            try {
                threads_.emplace_back([this, context = makeContext()]() mutable { Work(*context); });
            } catch (const std::system_error&) {
                break;
            }
        }
    }

    ~WorkerPool() {
        {
            std::lock_guard lock(mutex_);
            closing_ = true;
        }
        wake_.notify_all();
        for (std::thread& thread : threads_) thread.join();
    }

    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    [[nodiscard]] std::size_t ThreadCount() const { return threads_.size(); }

    template <typename Answer>
    [[nodiscard]] std::future<Answer> Submit(std::function<Answer(Context&)> task) {
        auto packaged = std::make_shared<std::packaged_task<Answer(Context&)>>(std::move(task));
        std::future<Answer> answer = packaged->get_future();
        {
            std::lock_guard lock(mutex_);
            queue_.emplace_back([packaged](Context& context) { (*packaged)(context); });
            queued_.fetch_add(1, std::memory_order_release);
        }
        wake_.notify_one();
        return answer;
    }

    // A task whose end nobody waits for.
    void Post(std::function<void(Context&)> task) {
        {
            std::lock_guard lock(mutex_);
            queue_.emplace_back(std::move(task));
            queued_.fetch_add(1, std::memory_order_release);
        }
        wake_.notify_one();
    }

private:
    // Looks for queued work until the linger is over; true when some came.
    bool Linger() {
        if (linger_ == std::chrono::microseconds::zero()) return false;
        const auto end = std::chrono::steady_clock::now() + linger_;
        do {
            for (int spin = 0; spin < 64; ++spin) {
                if (queued_.load(std::memory_order_acquire) != 0) return true;
            }
            std::this_thread::yield();
        } while (std::chrono::steady_clock::now() < end);
        return false;
    }

    void Work(Context& context) {
        for (;;) {
            std::function<void(Context&)> task;
            if (queued_.load(std::memory_order_acquire) == 0) (void)Linger();
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return closing_ || !queue_.empty(); });
                if (queue_.empty()) return;
                task = std::move(queue_.front());
                queue_.pop_front();
                queued_.fetch_sub(1, std::memory_order_relaxed);
            }
            task(context);
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void(Context&)>> queue_;
    bool closing_ = false;
    std::atomic<std::size_t> queued_{0};  // queue_.size(), readable without the lock
    const std::chrono::microseconds linger_;
    std::vector<std::thread> threads_;
};

}  // namespace vantro
