#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/result.h"

namespace vantro::store {

enum class ProfileMode : std::uint8_t { Plain = 0, Wrapped = 1 };

// Why a value would not read back as itself. The format has no escaping, so such a value is
// refused rather than written.
enum class UnkeptValue : std::uint8_t {
    None,
    Marker,     // text the reader takes for the format's own: a tag "<name>" or "</name>" (Plain: '"', or a
                // value ending in '=', which makes "name=\"" with its closing quote)
    ZeroByte,   // the text of a document ends at its first zero byte
    EmptyItem,  // a list read back ends at its first empty item
};

struct ValueCheck {
    UnkeptValue Why = UnkeptValue::None;
    std::string_view Marker;  // the marker found, for Marker
};

// What keeps value from reading back as itself whatever else its document holds.
[[nodiscard]] ValueCheck CheckValue(std::string_view value, ProfileMode mode);

// A value given to a store that would not read back as itself.
struct RefusedValue {
    std::string Key;
    std::string Value;
    UnkeptValue Why = UnkeptValue::None;
    std::string Marker;
};

// How saving a document that must read back as written ended: written; refused for a value it
// cannot keep (nothing written); or the write failed (the previous file intact).
class [[nodiscard]] DocumentSave {
public:
    DocumentSave() = default;
    DocumentSave(std::string path, RefusedValue refused) : path_(std::move(path)), refused_(std::move(refused)) {}
    DocumentSave(std::string path, Status written) : path_(std::move(path)), written_(std::move(written)) {}

    [[nodiscard]] bool Ok() const { return !refused_ && written_.Ok(); }
    explicit operator bool() const { return Ok(); }
    [[nodiscard]] const std::optional<RefusedValue>& Refused() const { return refused_; }
    [[nodiscard]] const Status& Written() const { return written_; }
    // The line a person reads: the file, and the value it could not keep or the system's reason.
    [[nodiscard]] std::string Message() const;

private:
    std::string path_;
    std::optional<RefusedValue> refused_;
    Status written_;
};

// The key/value document behind every file of the program: the whole document held as one text,
// entries appended as lines and found by plain substring search. Built anew and written whole.
class ProfileStore {
public:
    explicit ProfileStore(ProfileMode mode);
    ProfileStore(const ProfileStore&) = delete;
    ProfileStore& operator=(const ProfileStore&) = delete;

    void SetRoot(std::string_view name);
    void Clear();

    void SetString(std::string_view key, std::string_view value);
    void SetInt(std::string_view key, std::int32_t value);
    void SetBool(std::string_view key, std::uint8_t value);
    // An item of a list read back item by item until an empty one: SetString, and an empty item
    // cannot be kept.
    void SetListItem(std::string_view key, std::string_view value);

    [[nodiscard]] std::string GetString(std::string_view key, std::string_view defaultValue);
    [[nodiscard]] std::int32_t GetInt(std::string_view key, std::int32_t defaultValue);
    [[nodiscard]] std::uint8_t GetBool(std::string_view key, std::uint8_t defaultValue);
    // The next entry of a list after the previous successful lookup; "" when there is none.
    [[nodiscard]] std::string GetNext(std::string_view key);

    [[nodiscard]] std::string Compose() const;
    // Wrapped: the body between the root start tag (after the first "?>") and its end tag; false,
    // with the body unchanged, when either is missing. Plain: the whole text. A new body restarts
    // the list search.
    [[nodiscard]] bool Parse(std::string_view text);

    // Written to a temporary file beside the target and renamed over it, so a crash or a full disk
    // never leaves a truncated document. A symbolic link stays; the file it leads to is replaced.
    [[nodiscard]] bool Save(const std::string& path) const;
    // Save for a document that must read back as it was set: one holding a value that would not
    // (the first is named) is refused and nothing is written.
    [[nodiscard]] DocumentSave SaveExact(const std::string& path) const;
    // The first value set that would not read back as itself.
    [[nodiscard]] const std::optional<RefusedValue>& Unkept() const { return unkept_; }
    // Only a regular file is read; a missing, empty or unreadable one gives false and no body.
    [[nodiscard]] bool Load(const std::string& path);
    // Reads an open file whole (stopping at a zero byte) and parses it; closes the file.
    [[nodiscard]] bool ReadFrom(std::FILE* file);

    [[nodiscard]] ProfileMode Mode() const { return mode_; }
    [[nodiscard]] const std::string& Root() const { return root_; }
    [[nodiscard]] const std::string& Body() const { return body_; }

private:
    struct BodyRange {
        std::size_t Start;
        std::size_t End;
    };

    [[nodiscard]] std::string Find(std::string_view key, std::size_t from);
    // Sets the root name from a Wrapped text and tells where its body lies; nothing when it is no document.
    [[nodiscard]] std::optional<BodyRange> LocateBody(std::string_view text);
    [[nodiscard]] bool ParseOwned(std::string&& text);
    // A whole file's bytes: empty is no document; a zero byte ends the text.
    [[nodiscard]] bool ParseRead(std::string&& data);
    void NoteUnkept(std::string_view key, std::string_view value, ValueCheck check);

    ProfileMode mode_;
    std::string root_ = "InitFile";
    std::string header_;
    std::string footer_;
    std::string body_;
    std::size_t searchPosition_ = 0;
    std::optional<RefusedValue> unkept_;
    // The search patterns of the most recent key.
    bool patternsValid_ = false;
    std::string patternKey_;
    std::string opening_;
    std::string closing_;
};

// Decimal conversion as strtol, clamped to the signed 32-bit range.
[[nodiscard]] std::int32_t DecimalValue(std::string_view text);

// UTF-16 meets the store only at the edges; both stop at the first zero character.
[[nodiscard]] std::string WideToUtf8(std::u16string_view text);
[[nodiscard]] std::u16string Utf8ToWide(std::string_view bytes);

}  // namespace vantro::store
