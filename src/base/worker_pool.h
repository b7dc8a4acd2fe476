#pragma once

#include <sched.h>

#include <algorithm>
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

    // Fewer threads than asked for when the system refuses more; ThreadCount() tells. An idle thread
    // sleeps until work is queued: one that kept looking would take the core from those doing work.
    WorkerPool(std::size_t threads, const ContextMaker& makeContext) {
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
        }
        wake_.notify_one();
        return answer;
    }

    // A task whose end nobody waits for.
    void Post(std::function<void(Context&)> task) {
        {
            std::lock_guard lock(mutex_);
            queue_.emplace_back(std::move(task));
        }
        wake_.notify_one();
    }

private:
    void Work(Context& context) {
        for (;;) {
            std::function<void(Context&)> task;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return closing_ || !queue_.empty(); });
                if (queue_.empty()) return;
                task = std::move(queue_.front());
                queue_.pop_front();
            }
            task(context);
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void(Context&)>> queue_;
    bool closing_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace vantro
