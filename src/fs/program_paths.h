#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.h"
#include "fs/entry_info.h"

// Paths of the program's own files (settings, tasks, logs, languages) and of things named outside a
// run. Nothing inside a run's trees is ever reached through these.
namespace vantro::fs {

[[nodiscard]] Result<EntryInfo> LookAt(const std::string& path);

// True if the path exists and is not a folder (a link counts, whatever it points to).
[[nodiscard]] bool FileExists(const std::string& path);
// True if the path exists and is a real folder (not a link to one).
[[nodiscard]] bool FolderExists(const std::string& path);
// The whole 64-bit size; an OsError when the entry cannot be looked at or is missing.
[[nodiscard]] Result<std::int64_t> FileSizeOf(const std::string& path);
// The modification time as local "%04d-%02d-%02d %02d:%02d:%02d", moved by offsetMinutes; "" when
// nothing is found. A path ending in "/" is never found.
[[nodiscard]] std::string LocalDateText(const std::string& path, int offsetMinutes);

// Never replaces: fails with EEXIST when something is already at newPath.
[[nodiscard]] Status RenameFile(const std::string& oldPath, const std::string& newPath);

// mkdir for every prefix that ends before a "/" (never the root "/"); errors are ignored.
void CreateFolderPath(const std::string& path);

enum class FolderScope { DeepestOnly, AllAncestors };
// rmdir for the folder before the last "/", and with AllAncestors for every ancestor after it, deepest
// first, never "/". Folders whose path is a prefix of keepAtOrAbove (ends with "/") are never
// removed: a destination root and what lies above it stay. Fails if any removal tried failed.
[[nodiscard]] Status RemoveFolders(const std::string& path, FolderScope scope, std::string_view keepAtOrAbove = {});

// What a path names, links followed (a task file given as a link is a task file); Missing when
// nothing is there.
[[nodiscard]] Result<EntryInfo> LookAtFollowingLinks(const std::string& path);
// The path with every link and "." or ".." resolved, as the kernel's table of mounts names places.
[[nodiscard]] Result<std::string> ResolvedPath(const std::string& path);
// The target text of the link at path; an OsError (EINVAL) when it is no link.
[[nodiscard]] Result<std::string> ReadLinkAt(const std::string& path);
// Whether path opens for reading as a folder (true) or as something else (false).
[[nodiscard]] Result<bool> OpensAsFolder(const std::string& path);

// The existence tests of the document files. Unlike the file operations of a run, these follow
// symbolic links: a link to a task file is a task file, a link to a folder is a folder, and a
// dangling link names nothing.
[[nodiscard]] bool IsExistingFile(const std::string& path);
[[nodiscard]] bool IsExistingFolder(const std::string& path);

// mkdir of the path's last level only, ignoring every failure.
void MakeOneFolder(const std::string& path);
// mkdir for every level of the path (the last one included), ignoring every failure.
void CreateFolderChain(const std::string& path);
// The same, telling the first failure other than a level that is there already (the levels below
// it then fail for want of it).
[[nodiscard]] Status MakeFolderChain(const std::string& path);

// The current directory with a trailing "/", or "" when it cannot be read.
[[nodiscard]] std::string CurrentFolder();

}  // namespace vantro::fs
