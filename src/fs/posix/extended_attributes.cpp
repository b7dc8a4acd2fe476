// Extended attributes, reached through held descriptors. Held folders are O_PATH descriptors, on
// which the f*xattr calls fail: /proc/self/fd/N names the opened folder itself, and with one more
// name the entry in it, looked up once relative to the held folder, a last link not followed.
#include "fs/extended_attributes.h"

#include <sys/xattr.h>

#include <algorithm>
#include <cerrno>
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

// Calls a list or get call until the buffer holds the whole answer (it may grow in between).
template <typename Call>
Result<std::string> ReadGrowing(Call call, std::string_view operation, std::string_view shownPath) {
    std::string buffer;
    for (;;) {
        const ssize_t size = call(nullptr, 0);
        if (size < 0) return LastFailure(operation, shownPath);
        buffer.resize(static_cast<std::size_t>(size));
        if (size == 0) return buffer;
        const ssize_t read = call(buffer.data(), buffer.size());
        if (read >= 0) {
            buffer.resize(static_cast<std::size_t>(read));
            return buffer;
        }
        if (errno != ERANGE) return LastFailure(operation, shownPath);
    }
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

}  // namespace

Result<ExtendedAttributes> ReadEntryAttributes(const FolderHandle& parent, std::string_view name,
                                               std::string_view shownPath) {
    std::string path;
    if (!EntryPath(parent, name, path)) return Failure(EINVAL, "listxattr", shownPath);
    return ReadAtPath(path, false, shownPath);
}

Result<bool> HasEntryAttributes(const FolderHandle& parent, std::string_view name, std::string_view shownPath) {
    std::string path;
    if (!EntryPath(parent, name, path)) return Failure(EINVAL, "listxattr", shownPath);
    const ssize_t size = ::llistxattr(path.c_str(), nullptr, 0);
    if (size < 0) {
        if (MeansNone(errno)) return false;
        return LastFailure("listxattr", shownPath);
    }
    return size > 0;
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
    return Checked(::lsetxattr(path.c_str(), attribute.Name.c_str(), attribute.Value.data(), attribute.Value.size(), 0),
                   "setxattr", shownPath);
}

Status RemoveEntryAttribute(const FolderHandle& parent, std::string_view name, std::string_view attributeName,
                            std::string_view shownPath) {
    std::string path;
    if (!EntryPath(parent, name, path)) return Failure(EINVAL, "removexattr", shownPath);
    const std::string attribute(attributeName);
    return Checked(::lremovexattr(path.c_str(), attribute.c_str()), "removexattr", shownPath);
}

Status SetFolderAttribute(const FolderHandle& folder, const ExtendedAttribute& attribute, std::string_view shownPath) {
    const std::string path = FolderPath(folder);
    return Checked(::setxattr(path.c_str(), attribute.Name.c_str(), attribute.Value.data(), attribute.Value.size(), 0),
                   "setxattr", shownPath);
}

Status RemoveFolderAttribute(const FolderHandle& folder, std::string_view attributeName, std::string_view shownPath) {
    const std::string path = FolderPath(folder);
    const std::string attribute(attributeName);
    return Checked(::removexattr(path.c_str(), attribute.c_str()), "removexattr", shownPath);
}

Result<ExtendedAttributes> ReadHeldAttributes(const FileHandle& entry, std::string_view shownPath) {
    return ReadAtPath(FolderPath(entry), true, shownPath);
}

Status SetHeldAttribute(const FileHandle& entry, const ExtendedAttribute& attribute, std::string_view shownPath) {
    const std::string path = FolderPath(entry);
    return Checked(::setxattr(path.c_str(), attribute.Name.c_str(), attribute.Value.data(), attribute.Value.size(), 0),
                   "setxattr", shownPath);
}

Status RemoveHeldAttribute(const FileHandle& entry, std::string_view attributeName, std::string_view shownPath) {
    const std::string path = FolderPath(entry);
    const std::string attribute(attributeName);
    return Checked(::removexattr(path.c_str(), attribute.c_str()), "removexattr", shownPath);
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
