#include "sync/trash_name.h"

#include <cstring>

namespace vantro::sync {

namespace {

// An extension longer than this is no extension worth keeping whole when the name must be cut.
constexpr std::size_t kLongestKeptExtension = 16;

bool IsContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0U) == 0x80U;
}

bool IsUnreserved(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           (c != '\0' && std::strchr("/-_.~!*'()", c) != nullptr);
}

// The first bytes of text, at most length of them, ending where a UTF-8 character ends; bytes that
// are no UTF-8 are cut anywhere (a character is never more than four bytes long).
std::string_view CutAtCharacter(std::string_view text, std::size_t length) {
    if (length >= text.size()) return text;
    for (std::size_t back = 0; back < 3 && length > back && IsContinuationByte(text[length - back]); ++back) {
        if (!IsContinuationByte(text[length - back - 1])) return text.substr(0, length - back - 1);
    }
    return text.substr(0, length);
}

}  // namespace

std::string TrashName(std::string_view name, int attempt, std::size_t nameLimit) {
    const std::string suffix = attempt > 1 ? "." + std::to_string(attempt) : std::string();
    const std::size_t room = nameLimit > kTrashRecordSuffix.size() + suffix.size()
                                 ? nameLimit - kTrashRecordSuffix.size() - suffix.size()
                                 : 1;
    if (name.size() <= room) return std::string(name) + suffix;
    std::string_view stem = name;
    std::string_view extension;
    const std::size_t dot = name.rfind('.');
    if (dot != std::string_view::npos && dot > 0 && name.size() - dot <= kLongestKeptExtension &&
        name.size() - dot < room / 2) {
        stem = name.substr(0, dot);
        extension = name.substr(dot);
    }
    std::string cut(CutAtCharacter(stem, room - extension.size()));
    if (cut.empty()) cut = "_";  // a first character longer than the room: a name is still needed
    return cut + std::string(extension) + suffix;
}

std::string EscapedTrashPath(std::string_view path) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string escaped;
    escaped.reserve(path.size());
    for (const char c : path) {
        if (IsUnreserved(c)) {
            escaped.push_back(c);
            continue;
        }
        const auto byte = static_cast<unsigned char>(c);
        escaped.push_back('%');
        escaped.push_back(kDigits[byte >> 4U]);
        escaped.push_back(kDigits[byte & 0x0FU]);
    }
    return escaped;
}

}  // namespace vantro::sync
