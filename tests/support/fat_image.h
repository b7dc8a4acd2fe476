#pragma once

#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "support/temp_folder.h"

namespace vantro::testing {

// A FAT image mounted with fusefat below a temporary folder for the life of the object; Problem()
// says why it could not be, for GTEST_SKIP.
class FatImage {
public:
    FatImage() {
        mountPoint_ = work_.MakeFolder("stick");
        const std::string image = work_ / "stick.img";
        if (::geteuid() != 0)
            problem_ = "mounting an image needs root";
        else if (::access("/dev/fuse", R_OK | W_OK) != 0)
            problem_ = "there is no usable /dev/fuse";
        else if (!Quietly("command -v mkfs.vfat && command -v fusefat && command -v fusermount"))
            problem_ = "mkfs.vfat, fusefat or fusermount is not installed (packages dosfstools fusefat)";
        else if (!Quietly("truncate -s 16M '" + image + "' && mkfs.vfat '" + image + "'"))
            problem_ = "cannot make the image";
        else if (!Quietly("fusefat -o rw+ '" + image + "' '" + mountPoint_ + "'"))
            problem_ = "fusefat cannot mount";
        else
            mounted_ = true;
    }
    ~FatImage() {
        if (mounted_ && !Quietly("fusermount -u '" + mountPoint_ + "'")) Quietly("umount -l '" + mountPoint_ + "'");
    }
    FatImage(const FatImage&) = delete;
    FatImage& operator=(const FatImage&) = delete;

    [[nodiscard]] const std::optional<std::string>& Problem() const { return problem_; }
    // The mount point, ending with "/" like a job's root.
    [[nodiscard]] const std::string& Root() const { return mountPoint_; }

private:
    static bool Quietly(const std::string& command) {
        return std::system(("{ " + command + "; } >/dev/null 2>&1").c_str()) == 0;
    }

    TempFolder work_;
    std::string mountPoint_;
    bool mounted_ = false;
    std::optional<std::string> problem_;
};

}  // namespace vantro::testing
