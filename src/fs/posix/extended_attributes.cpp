// Extended attributes, reached through held descriptors. Held folders are O_PATH descriptors, on
// which the f*xattr calls fail: /proc/self/fd/N names the opened folder itself, and with one more
// name the entry in it, looked up once relative to the held folder, a last link not followed. An
// entry's list and values are read by the calls relative to a folder where the kernel has them
// (Linux 6.13): one lookup of one name, where the path through /proc costs three times as much.
#include "fs/extended_attributes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <string>

#include "fs/posix/status_conversion.h"

namespace vantro::fs {

using posix::Descriptor;
using posix::Failure;
using posix::LastFailure;

namespace {

// The opened entry itself, held folder or held entry.
template <typename Handle>
std::string FolderPath(const Handle& handle) {
    return "/proc/self/fd/" + std::to_string(Descriptor(handle.Native()));
}

// An entry's path through its held parent, or none for a name that is not a single name.
bool EntryPath(const FolderHandle& parent, std::string_view name, std::string& path) {
    if (!IsSingleName(name)) return false;
    path = FolderPath(parent);
    path += '/';
    path += name;
    return true;
}

#if defined(SYS_listxattrat) && defined(SYS_getxattrat)
constexpr long kListXattrAt = SYS_listxattrat;
constexpr long kGetXattrAt = SYS_getxattrat;
#elif !defined(__alpha__)
// The numbers every architecture but alpha gives them, for C library headers older than the calls.
constexpr long kListXattrAt = 465;
constexpr long kGetXattrAt = 464;
#else
constexpr long kListXattrAt = -1;  // not known here: always through /proc
constexpr long kGetXattrAt = -1;
#endif

// The kernel's struct xattr_args.
struct XattrArgs {
    std::uint64_t Value = 0;
    std::uint32_t Size = 0;
    std::uint32_t Flags = 0;
};

// Until the calls relative to a folder are known to be missing (or blocked by a filter) here.
std::atomic<bool> callsAtFolder{kListXattrAt >= 0};
std::atomic<bool> noCallsAtFolderForTesting{false};

// What a missing call answers: ENOSYS from the kernel, EPERM from some system-call filters.
bool MayBeMissingCall(int code) {
    return code == ENOSYS || code == EPERM;
}

// One entry of a held folder, for the list and get calls: relative to the folder where the kernel has
// those calls, else through /proc/self/fd/N/name. Either looks the name up once, a last link not followed.
class EntryAt {
public:
    EntryAt(int folder, std::string_view name) : folder_(folder), name_(name) {}

    ssize_t List(char* buffer, std::size_t size) {
        return Answer(
            [&] { return ::syscall(kListXattrAt, folder_, name_.c_str(), AT_SYMLINK_NOFOLLOW, buffer, size); },
            [&] { return ::llistxattr(ProcPath().c_str(), buffer, size); });
    }

    ssize_t Get(const char* attribute, char* buffer, std::size_t size) {
        return Answer(
            [&] {
                XattrArgs args;
                args.Value = reinterpret_cast<std::uintptr_t>(buffer);
                args.Size = static_cast<std::uint32_t>(std::min<std::size_t>(size, UINT32_MAX));
                return ::syscall(kGetXattrAt, folder_, name_.c_str(), AT_SYMLINK_NOFOLLOW, attribute, &args,
                                 sizeof args);
            },
            [&] { return ::lgetxattr(ProcPath().c_str(), attribute, buffer, size); });
    }

private:
    // An answer of the call relative to the folder that a missing call would give is checked through
    // /proc: where that answers otherwise, the call is not to be had, and is not tried again.
    template <typename AtFolder, typename ThroughProc>
    static ssize_t Answer(AtFolder atFolder, ThroughProc throughProc) {
        if (!callsAtFolder.load(std::memory_order_relaxed)) return throughProc();
        long answer = -1;
        if (noCallsAtFolderForTesting.load(std::memory_order_relaxed))
            errno = ENOSYS;
        else
            answer = atFolder();
        if (answer >= 0 || !MayBeMissingCall(errno)) return static_cast<ssize_t>(answer);
        const int atFolderError = errno;
        const ssize_t proc = throughProc();
        if (proc >= 0 || errno != atFolderError) callsAtFolder.store(false, std::memory_order_relaxed);
        return proc;
    }

    const std::string& ProcPath() {
        if (procPath_.empty()) procPath_ = "/proc/self/fd/" + std::to_string(folder_) + "/" + name_;
        return procPath_;
    }

    int folder_;
    std::string name_;
    std::string procPath_;
};

// Calls a list or get call until the buffer holds the whole answer (it may grow in between).
template <typename Call>
Result<std::string> ReadGrowing(Call call, std::string_view operation, std::string_view shownPath) {
    // Most lists and values are short: a first try with room for them saves asking for the size.
    constexpr std::size_t kFirstTry = 256;
    std::string buffer(kFirstTry, '\0');
    ssize_t read = call(buffer.data(), buffer.size());
    while (read < 0) {
        if (errno != ERANGE) return LastFailure(operation, shownPath);
        const ssize_t size = call(nullptr, 0);
        if (size < 0) return LastFailure(operation, shownPath);
        buffer.resize(static_cast<std::size_t>(size));
        read = size == 0 ? 0 : call(buffer.data(), buffer.size());
    }
    buffer.resize(static_cast<std::size_t>(read));
    return buffer;
}

// What a file system without extended attributes answers to a list: no attributes.
bool MeansNone(int code) {
    return code == ENOTSUP || code == ENOSYS;
}

template <typename List, typename Get>
Result<ExtendedAttributes> ReadAll(List list, Get get, std::string_view shownPath) {
    Result<std::string> names = ReadGrowing(list, "listxattr", shownPath);
    if (!names) {
        if (MeansNone(names.Error().Code)) return ExtendedAttributes{};
        return names.Error();
    }
    ExtendedAttributes attributes;
    const std::string& all = names.Value();
    for (std::size_t at = 0; at < all.size();) {
        const std::size_t end = std::min(all.find('\0', at), all.size());
        std::string name = all.substr(at, end - at);
        at = end + 1;
        if (name.empty()) continue;
        Result<std::string> value = ReadGrowing(
            [&](char* buffer, std::size_t size) { return get(name.c_str(), buffer, size); }, "getxattr", shownPath);
        if (!value) {
            if (value.Error().Code == ENODATA) continue;  // removed since the list
            return value.Error();
        }
        attributes.push_back({std::move(name), std::move(value).Value()});
    }
    std::sort(attributes.begin(), attributes.end(),
              [](const ExtendedAttribute& a, const ExtendedAttribute& b) { return a.Name < b.Name; });
    return attributes;
}

Result<ExtendedAttributes> ReadAtPath(const std::string& path, bool followLast, std::string_view shownPath) {
    const char* at = path.c_str();
    return ReadAll(
        [&](char* buffer, std::size_t size) {
            return followLast ? ::listxattr(at, buffer, size) : ::llistxattr(at, buffer, size);
        },
        [&](const char* name, char* buffer, std::size_t size) {
            return followLast ? ::getxattr(at, name, buffer, size) : ::lgetxattr(at, name, buffer, size);
        },
        shownPath);
}

Status Checked(int answer, std::string_view operation, std::string_view shownPath) {
    if (answer != 0) return LastFailure(operation, shownPath);
    return {};
}

// Sets or removes one attribute of what path names: a last link followed (a held entry or folder
// through /proc) or not (an entry by its name in a held folder).
Status SetAtPath(const std::string& path, bool followLast, const ExtendedAttribute& attribute,
                 std::string_view shownPath) {
    const char* at = path.c_str();
    const void* value = attribute.Value.data();
    const std::size_t size = attribute.Value.size();
    return Checked(followLast ? ::setxattr(at, attribute.Name.c_str(), value, size, 0)
                              : ::lsetxattr(at, attribute.Name.c_str(), value, size, 0),
                   "setxattr", shownPath);
}

Status RemoveAtPath(const std::string& path, bool followLast, std::string_view attributeName,
                    std::string_view shownPath) {
    const std::string attribute(attributeName);
    return Checked(
        followLast ? ::removexattr(path.c_str(), attribute.c_str()) : ::lremovexattr(path.c_str(), attribute.c_str()),
        "removexattr", shownPath);
}

}  // namespace

Result<ExtendedAttributes> ReadEntryAttributes(const FolderHandle& parent, std::string_view name,
                                               std::string_view shownPath) {
    if (!IsSingleName(name)) return Failure(EINVAL, "listxattr", shownPath);
    EntryAt entry(Descriptor(parent.Native()), name);
    return ReadAll(
        [&](char* buffer, std::size_t size) { return entry.List(buffer, size); },
        [&](const char* attribute, char* buffer, std::size_t size) { return entry.Get(attribute, buffer, size); },
        shownPath);
}

Result<bool> HasEntryAttributes(const FolderHandle& parent, std::string_view name, std::string_view shownPath) {
    if (!IsSingleName(name)) return Failure(EINVAL, "listxattr", shownPath);
    const ssize_t size = EntryAt(Descriptor(parent.Native()), name).List(nullptr, 0);
    if (size < 0) {
        if (MeansNone(errno)) return false;
        return LastFailure("listxattr", shownPath);
    }
    return size > 0;
}

Result<bool> HasFileAttributes(const FolderHandle& parent, std::string_view name, std::string_view shownPath) {
    const bool atFolder =
        callsAtFolder.load(std::memory_order_relaxed) && !noCallsAtFolderForTesting.load(std::memory_order_relaxed);
    if (atFolder || !IsSingleName(name)) return HasEntryAttributes(parent, name, shownPath);
    // Without the calls relative to a folder, opening the file relative to it and listing on that
    // descriptor costs a third of the path through /proc. Anything but a file, or a file that cannot
    // be opened, takes that path.
    const std::string cname(name);
    const int file =
        ::openat(Descriptor(parent.Native()), cname.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (file < 0) return HasEntryAttributes(parent, name, shownPath);
    struct stat status {};
    ssize_t size = -1;
    int error = 0;
    const bool regular = ::fstat(file, &status) == 0 && S_ISREG(status.st_mode);
    if (regular) {
        size = ::flistxattr(file, nullptr, 0);
        error = errno;
    }
    ::close(file);
    if (!regular) return HasEntryAttributes(parent, name, shownPath);
    if (size < 0) {
        if (MeansNone(error)) return false;
        return Failure(error, "listxattr", shownPath);
    }
    return size > 0;
}

void SetNoXattrCallsAtFolder(bool none) {
    noCallsAtFolderForTesting.store(none);
    callsAtFolder.store(kListXattrAt >= 0);
}

bool UsesXattrCallsAtFolder() {
    return callsAtFolder.load();
}

Result<ExtendedAttributes> ReadFolderAttributes(const FolderHandle& folder, std::string_view shownPath) {
    return ReadAtPath(FolderPath(folder), true, shownPath);
}

Result<ExtendedAttributes> ReadFileAttributes(const FileHandle& file, std::string_view shownPath) {
    const int descriptor = Descriptor(file.Native());
    return ReadAll(
        [&](char* buffer, std::size_t size) { return ::flistxattr(descriptor, buffer, size); },
        [&](const char* name, char* buffer, std::size_t size) { return ::fgetxattr(descriptor, name, buffer, size); },
        shownPath);
}

Status SetEntryAttribute(const FolderHandle& parent, std::string_view name, const ExtendedAttribute& attribute,
                         std::string_view shownPath) {
    std::string path;
    if (!EntryPath(parent, name, path)) return Failure(EINVAL, "setxattr", shownPath);
    return SetAtPath(path, false, attribute, shownPath);
}

Status RemoveEntryAttribute(const FolderHandle& parent, std::string_view name, std::string_view attributeName,
                            std::string_view shownPath) {
    std::string path;
    if (!EntryPath(parent, name, path)) return Failure(EINVAL, "removexattr", shownPath);
    return RemoveAtPath(path, false, attributeName, shownPath);
}

Status SetFolderAttribute(const FolderHandle& folder, const ExtendedAttribute& attribute, std::string_view shownPath) {
    return SetAtPath(FolderPath(folder), true, attribute, shownPath);
}

Status RemoveFolderAttribute(const FolderHandle& folder, std::string_view attributeName, std::string_view shownPath) {
    return RemoveAtPath(FolderPath(folder), true, attributeName, shownPath);
}

Result<ExtendedAttributes> ReadHeldAttributes(const FileHandle& entry, std::string_view shownPath) {
    return ReadAtPath(FolderPath(entry), true, shownPath);
}

Status SetHeldAttribute(const FileHandle& entry, const ExtendedAttribute& attribute, std::string_view shownPath) {
    return SetAtPath(FolderPath(entry), true, attribute, shownPath);
}

Status RemoveHeldAttribute(const FileHandle& entry, std::string_view attributeName, std::string_view shownPath) {
    return RemoveAtPath(FolderPath(entry), true, attributeName, shownPath);
}

Status SetFileAttribute(const FileHandle& file, const ExtendedAttribute& attribute, std::string_view shownPath) {
    return Checked(::fsetxattr(Descriptor(file.Native()), attribute.Name.c_str(), attribute.Value.data(),
                               attribute.Value.size(), 0),
                   "setxattr", shownPath);
}

Status RemoveFileAttribute(const FileHandle& file, std::string_view attributeName, std::string_view shownPath) {
    const std::string attribute(attributeName);
    return Checked(::fremovexattr(Descriptor(file.Native()), attribute.c_str()), "removexattr", shownPath);
}

}  // namespace vantro::fs
