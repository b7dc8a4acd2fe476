#pragma once

#include <string>

namespace vantro {

// The existence tests of the document files. Unlike the file operations of a run, these follow
// symbolic links: a link to a task file is a task file, a link to a folder is a folder, and a
// dangling link names nothing.
[[nodiscard]] bool IsExistingFile(const std::string& path);
[[nodiscard]] bool IsExistingFolder(const std::string& path);

// mkdir for every level of the path (the last one included), ignoring every failure.
void CreateFolderChain(const std::string& path);

// The current directory with a trailing "/", or "" when it cannot be read.
[[nodiscard]] std::string CurrentFolder();

}  // namespace vantro
