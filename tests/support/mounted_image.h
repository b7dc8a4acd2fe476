#pragma once

#include <optional>
#include <string>

#include "support/temp_folder.h"

namespace vantro::testing {

// A FAT or exFAT image mounted through FUSE (fusefat; exfat-fuse on a loop device) below a
// temporary folder for the life of the object, unmounted and its loop device let go however the
// test ends. Problem() says why it could not be mounted, for a skip.
class MountedImage {
public:
    enum class Kind { Fat, ExFat };

    explicit MountedImage(Kind kind = Kind::Fat);
    ~MountedImage();
    MountedImage(const MountedImage&) = delete;
    MountedImage& operator=(const MountedImage&) = delete;

    [[nodiscard]] const std::optional<std::string>& Problem() const { return problem_; }
    // The mount point, ending with "/" like a job's root.
    [[nodiscard]] const std::string& Root() const { return mountPoint_; }
    [[nodiscard]] std::string operator/(const std::string& name) const { return mountPoint_ + name; }

private:
    [[nodiscard]] std::optional<std::string> Mount(Kind kind);

    TempFolder work_;
    std::string mountPoint_;
    std::string loopDevice_;
    bool mounted_ = false;
    std::optional<std::string> problem_;
};

}  // namespace vantro::testing
