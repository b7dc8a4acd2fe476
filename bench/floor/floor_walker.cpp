// The floor for a scan: the least a walker must do to know every entry's kind, size and time, with
// nothing else (no names kept, no catalogue, no compare). getdents64 and statx on N threads taking
// folders from one shared stack. Also makes the trees and measures commands for run.sh.
//   bench_floor walk THREADS ROOT...      prints entries= folders= bytes=
//   bench_floor make ROOT FILES           ROOT/dNNNN/fNNNNNN, 100 files a folder, 64..255 bytes
//   bench_floor measure COMMAND...        runs COMMAND (its output to /dev/null), prints wall_s= cpu_s=
//                                         maxrss_kb=, and on standard error whether COMMAND failed
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

// The kernel's record; the name follows the type byte.
struct LinuxDirent64 {
    std::uint64_t Inode;
    std::int64_t Offset;
    unsigned short Length;
    unsigned char Type;
};

struct Counts {
    std::uint64_t Entries = 0;
    std::uint64_t Folders = 0;
    std::uint64_t Bytes = 0;
    std::int64_t Times = 0;  // summed so that the times are really read
};

// Folders still to read; a thread that finds the stack empty waits until no thread is busy.
class FolderStack {
public:
    void Push(std::vector<std::string>& found) {
        if (found.empty()) return;
        {
            const std::lock_guard lock(mutex_);
            for (std::string& path : found) todo_.push_back(std::move(path));
        }
        found.clear();
        ready_.notify_all();
    }
    bool Pop(std::string& path) {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [this] { return !todo_.empty() || busy_ == 0; });
        if (todo_.empty()) return false;
        path = std::move(todo_.back());
        todo_.pop_back();
        ++busy_;
        return true;
    }
    void Done() {
        bool last;
        {
            const std::lock_guard lock(mutex_);
            last = --busy_ == 0 && todo_.empty();
        }
        if (last) ready_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::vector<std::string> todo_;
    int busy_ = 0;
};

void ReadFolder(const std::string& path, std::vector<char>& buffer, std::vector<std::string>& found, Counts& counts) {
    const int folder = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return;
    for (;;) {
        const long got = ::syscall(SYS_getdents64, folder, buffer.data(), buffer.size());
        if (got <= 0) break;
        for (long at = 0; at < got;) {
            const auto* entry = reinterpret_cast<const LinuxDirent64*>(buffer.data() + at);
            at += entry->Length;
            const char* name = reinterpret_cast<const char*>(entry) + offsetof(LinuxDirent64, Type) + 1;
            if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
            struct statx info {};
            if (::statx(folder, name, AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_SIZE | STATX_MTIME, &info) != 0) continue;
            ++counts.Entries;
            counts.Bytes += info.stx_size;
            counts.Times += info.stx_mtime.tv_sec;
            if (S_ISDIR(info.stx_mode)) {
                ++counts.Folders;
                found.push_back(path + '/' + name);
            }
        }
    }
    ::close(folder);
}

int Walk(int threads, const std::vector<std::string>& roots) {
    FolderStack stack;
    std::vector<std::string> start(roots);
    stack.Push(start);
    std::vector<Counts> counts(static_cast<std::size_t>(threads));
    auto work = [&stack](Counts& mine) {
        std::vector<char> buffer(64 * 1024);
        std::vector<std::string> found;
        std::string path;
        while (stack.Pop(path)) {
            ReadFolder(path, buffer, found, mine);
            stack.Push(found);
            stack.Done();
        }
    };
    std::vector<std::thread> pool;
    for (int index = 1; index < threads; ++index) pool.emplace_back(work, std::ref(counts[index]));
    work(counts[0]);
    for (std::thread& thread : pool) thread.join();
    Counts total;
    for (const Counts& part : counts) {
        total.Entries += part.Entries;
        total.Folders += part.Folders;
        total.Bytes += part.Bytes;
        total.Times += part.Times;
    }
    std::printf("entries=%llu folders=%llu bytes=%llu\n", static_cast<unsigned long long>(total.Entries),
                static_cast<unsigned long long>(total.Folders), static_cast<unsigned long long>(total.Bytes));
    return total.Times == 0 && total.Entries != 0 ? 1 : 0;
}

int Make(const std::string& root, long files) {
    constexpr std::int64_t kStamp = 1'560'592'800;  // a fixed time, the same on both sides
    if (::mkdir(root.c_str(), 0755) != 0) return 1;
    const std::string content(255, 'x');
    const struct timespec times[2] = {{kStamp, 0}, {kStamp, 0}};
    char path[4096];
    for (long file = 0; file < files; ++file) {
        if (file % 100 == 0) {
            std::snprintf(path, sizeof path, "%s/d%04ld", root.c_str(), file / 100);
            if (::mkdir(path, 0755) != 0) return 1;
        }
        std::snprintf(path, sizeof path, "%s/d%04ld/f%06ld", root.c_str(), file / 100, file);
        const int descriptor = ::open(path, O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0644);
        if (descriptor < 0) return 1;
        const std::size_t size = 64 + static_cast<std::size_t>(file * 37 % 192);
        const bool written = ::write(descriptor, content.data(), size) == static_cast<ssize_t>(size);
        const bool timed = ::futimens(descriptor, times) == 0;
        if (::close(descriptor) != 0 || !written || !timed) return 1;
    }
    // Folders last, so that writing their files has not moved their times.
    for (long folder = 0; folder * 100 < files; ++folder) {
        std::snprintf(path, sizeof path, "%s/d%04ld", root.c_str(), folder);
        if (::utimensat(AT_FDCWD, path, times, 0) != 0) return 1;
    }
    return 0;
}

int Measure(char** command) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child < 0) return 1;
    if (child == 0) {
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (null >= 0) {
            ::dup2(null, STDOUT_FILENO);
            ::dup2(null, STDERR_FILENO);
        }
        ::execvp(command[0], command);
        ::_exit(127);
    }
    int status = 0;
    struct rusage usage {};
    if (::wait4(child, &status, 0, &usage) != child) return 1;
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
    const auto seconds = [](const timeval& time) {
        return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
    };
    std::printf("wall_s=%.4f cpu_s=%.4f maxrss_kb=%ld\n", wall.count(),
                seconds(usage.ru_utime) + seconds(usage.ru_stime), usage.ru_maxrss);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return 0;
    std::fprintf(stderr, "%s failed (wait status %d)\n", command[0], status);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string_view mode = argc > 1 ? argv[1] : "";
    if (mode == "walk" && argc >= 4) {
        const int threads = std::atoi(argv[2]);
        if (threads < 1) return 2;
        return Walk(threads, std::vector<std::string>(argv + 3, argv + argc));
    }
    if (mode == "make" && argc == 4) return Make(argv[2], std::atol(argv[3]));
    if (mode == "measure" && argc >= 3) return Measure(argv + 2);
    std::fprintf(stderr, "usage: %s walk THREADS ROOT... | make ROOT FILES | measure COMMAND...\n", argv[0]);
    return 2;
}
