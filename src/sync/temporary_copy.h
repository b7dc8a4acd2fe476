#pragma once

#include <sys/types.h>

#include <string>

#include "base/result.h"
#include "sync/unique_descriptor.h"

namespace vantro {

// A copy under construction: a temporary entry in the destination's folder that becomes the
// destination only through Commit. Destroyed uncommitted, it removes itself, so a failed copy
// leaves the previous destination exactly as it was and nothing beside it.
class TemporaryCopy {
public:
    // An empty regular file, open for writing, created with mode (before the umask).
    [[nodiscard]] static Result<TemporaryCopy> CreateFile(const std::string& destination, mode_t mode);
    // A symbolic link holding target.
    [[nodiscard]] static Result<TemporaryCopy> CreateLink(const std::string& destination, const std::string& target);

    TemporaryCopy(TemporaryCopy&& other) noexcept;
    TemporaryCopy& operator=(TemporaryCopy&&) = delete;
    TemporaryCopy(const TemporaryCopy&) = delete;
    TemporaryCopy& operator=(const TemporaryCopy&) = delete;
    ~TemporaryCopy();

    [[nodiscard]] int Descriptor() const { return file_.Get(); }
    [[nodiscard]] const std::string& Path() const { return path_; }
    [[nodiscard]] const std::string& Destination() const { return destination_; }

    // Closes the file (a late write error shows here) and renames it over the destination.
    [[nodiscard]] Status Commit();

private:
    TemporaryCopy(std::string path, std::string destination, UniqueDescriptor file);

    std::string path_;
    std::string destination_;
    UniqueDescriptor file_;
};

}  // namespace vantro
