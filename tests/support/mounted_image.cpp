/*
 * Makes a 16 MiB image file in a temporary folder, formats it and mounts it through shell
 * commands, each judged by its exit status. The constructor keeps the text Mount returns as the
 * problem and counts the image as mounted only when there is none. The destructor undoes what was
 * reached, unmounting before it detaches the loop device.
 */
#include "support/mounted_image.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>

namespace vantro::testing {

namespace {

bool Quietly(const std::string& command) {
    return std::system(("{ " + command + "; } >/dev/null 2>&1").c_str()) == 0;
}

}  // namespace

MountedImage::MountedImage(Kind kind) {
    mountPoint_ = work_.MakeFolder("stick");
    problem_ = Mount(kind);
    mounted_ = !problem_;
}

std::optional<std::string> MountedImage::Mount(Kind kind) {
    const std::string image = work_ / "stick.img";
    const bool fat = kind == Kind::Fat;
    if (::geteuid() != 0) return "mounting an image needs root";
    if (::access("/dev/fuse", R_OK | W_OK) != 0) return "there is no usable /dev/fuse";
    if (!Quietly(fat ? "command -v mkfs.vfat && command -v fusefat && command -v fusermount"
                     : "command -v mkfs.exfat && command -v mount.exfat-fuse && command -v losetup"))
        return "the tools are not installed (packages dosfstools fusefat exfatprogs exfat-fuse)";
    if (!Quietly("truncate -s 16M '" + image + "' && " + (fat ? "mkfs.vfat '" : "mkfs.exfat '") + image + "'"))
        return "cannot make the image";
    if (fat) {
        if (!Quietly("fusefat -o rw+ '" + image + "' '" + mountPoint_ + "'")) return "fusefat cannot mount";
        return std::nullopt;
    }
    const std::string loop = work_ / "loop";
    // losetup prints the device it picked; the inner redirection to a file wins over the one
    // Quietly puts around the command.
    if (!Quietly("losetup -f --show '" + image + "' >'" + loop + "'")) return "no loop device can be set up";
    std::ifstream in(loop);
    std::getline(in, loopDevice_);
    if (!Quietly("mount.exfat-fuse '" + loopDevice_ + "' '" + mountPoint_ + "'")) return "exfat-fuse cannot mount";
    return std::nullopt;
}

MountedImage::~MountedImage() {
    if (mounted_ && !Quietly("fusermount -u '" + mountPoint_ + "'") && !Quietly("umount '" + mountPoint_ + "'"))
        Quietly("umount -l '" + mountPoint_ + "'");
    // Tested by name rather than by mounted_, because the device is already attached when the
    // exFAT mount itself fails.
    if (!loopDevice_.empty()) Quietly("losetup -d '" + loopDevice_ + "'");
}

}  // namespace vantro::testing
