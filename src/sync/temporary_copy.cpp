#include "sync/temporary_copy.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <utility>

#include "sync/stale_copy_sweep.h"
#include "sync/temporary_copy_name.h"

namespace vantro {

namespace {

// Name clashes happen only with leftovers of an earlier process that had our id; a few tries pass them.
constexpr int kNameAttempts = 64;

std::atomic<unsigned long> nextSequence{0};

std::string NextTemporaryPath(std::string_view folder) {
    std::string path(folder);
    path += TemporaryCopyName(::getpid(), nextSequence.fetch_add(1, std::memory_order_relaxed));
    return path;
}

// The destination must name an entry inside a folder, never the folder itself.
Status CheckDestination(const std::string& destination) {
    if (destination.empty()) return OsError{ENOENT, "open", destination};
    if (destination.back() == '/') return OsError{EISDIR, "open", destination};
    return {};
}

}  // namespace

TemporaryCopy::TemporaryCopy(std::string path, std::string destination, UniqueDescriptor file)
    : path_(std::move(path)), destination_(std::move(destination)), file_(std::move(file)) {}

TemporaryCopy::TemporaryCopy(TemporaryCopy&& other) noexcept
    : path_(std::exchange(other.path_, {})),
      destination_(std::move(other.destination_)),
      file_(std::move(other.file_)) {}

TemporaryCopy::~TemporaryCopy() {
    static_cast<void>(file_.Close());
    if (!path_.empty()) ::unlink(path_.c_str());
}

Result<TemporaryCopy> TemporaryCopy::CreateFile(const std::string& destination, mode_t mode) {
    if (Status checked = CheckDestination(destination); !checked) return checked.Error();
    const std::string_view folder = FolderPartOf(destination);
    SweepStaleCopiesOnce(folder);
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        std::string path = NextTemporaryPath(folder);
        const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        if (descriptor >= 0) return TemporaryCopy(std::move(path), destination, UniqueDescriptor(descriptor));
        if (errno != EEXIST) return LastOsError("open", destination);
    }
    return OsError{EEXIST, "open", destination};
}

Result<TemporaryCopy> TemporaryCopy::CreateLink(const std::string& destination, const std::string& target) {
    if (Status checked = CheckDestination(destination); !checked) return checked.Error();
    const std::string_view folder = FolderPartOf(destination);
    SweepStaleCopiesOnce(folder);
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        std::string path = NextTemporaryPath(folder);
        if (::symlink(target.c_str(), path.c_str()) == 0)
            return TemporaryCopy(std::move(path), destination, UniqueDescriptor());
        if (errno != EEXIST) return LastOsError("symlink", destination);
    }
    return OsError{EEXIST, "symlink", destination};
}

Status TemporaryCopy::Commit() {
    if (file_.Close() != 0) return LastOsError("close", destination_);
    if (::rename(path_.c_str(), destination_.c_str()) != 0) return LastOsError("rename", destination_);
    path_.clear();
    return {};
}

}  // namespace vantro
