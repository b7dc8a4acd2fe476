#pragma once

#include <string>
#include <string_view>

namespace vantro::fs {

// Names as a file system that ignores letter case compares them (FAT, exFAT, CIFS): ASCII letters and
// the common UTF-8 letters (Latin-1, Latin Extended-A, Greek, Cyrillic) fold to lower case; other
// bytes, and text that is no valid UTF-8, stay as they are.
[[nodiscard]] std::string FoldCase(std::string_view text);
// The same into out (cleared first), so a caller folding many names reuses one buffer.
void FoldCaseInto(std::string_view text, std::string& out);
[[nodiscard]] bool SameIgnoringCase(std::string_view first, std::string_view second);

}  // namespace vantro::fs
