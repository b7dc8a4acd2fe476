/*
 * Holds a document as header, body and footer: setters append entries to the body, getters search
 * it as text, and saving writes the three pieces in order. Parsing finds the body within a text
 * and takes the root name from it, which rebuilds header and footer. Lookups share one search
 * position, so a list is walked by a first lookup and then GetNext with no other successful lookup
 * between. Setters also note the first value that cannot read back; Save ignores that note,
 * SaveExact obeys it.
 */
#include "store/profile_store.h"

#include <string.h>

#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>

#include <fmt/format.h>

#include "fs/document_file.h"
#include "store/layer_names.h"

namespace vantro::store {

namespace {

constexpr std::string_view kDeclaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";
constexpr std::string_view kLineEnd = "\r\n";

std::size_t FindText(std::string_view text, std::string_view pattern, std::size_t from) {
    // Without this check the length passed to memmem, text.size() - from, would wrap around.
    if (from > text.size()) return std::string_view::npos;
    if (pattern.empty()) return from;
    // glibc's memmem is a two-way search, about twice as fast as a character-by-character find here.
    const void* found = ::memmem(text.data() + from, text.size() - from, pattern.data(), pattern.size());
    // The offset counts from the start of text, not from `from`, so callers can use it on the same
    // text directly.
    return found == nullptr ? std::string_view::npos
                            : static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using OwnedFile = std::unique_ptr<std::FILE, FileCloser>;

// A character of a tag's name. Keys are letters, digits and "_"; the others XML allows are taken
// too, so a key of another spelling is never missed.
bool IsNameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
           c == '-' || c == ':';
}

// The first "<name>" or "</name>" in value; empty when there is none.
std::string_view FirstTag(std::string_view value) {
    // A '<' that starts no tag is passed over and the search goes on one character later: in "a <
    // b <x>" the first is followed by a space, so the result is "<x>". The result is a view into
    // value.
    for (std::size_t open = value.find('<'); open != std::string_view::npos; open = value.find('<', open + 1)) {
        std::size_t at = open + 1;
        if (at < value.size() && value[at] == '/') ++at;
        const std::size_t nameAt = at;
        while (at < value.size() && IsNameCharacter(value[at])) ++at;
        // At least one name character is required, so "<>" and "</>" do not count as tags.
        if (at > nameAt && at < value.size() && value[at] == '>') return value.substr(open, at + 1 - open);
    }
    return {};
}

// The Marker text continues a sentence after the quoted marker, while the other two follow a
// colon; Message builds its lines to suit.
std::string_view UnkeptText(UnkeptValue why) {
    switch (why) {
        case UnkeptValue::Marker:
            return "which the file would read as one of its own markers";
        case UnkeptValue::ZeroByte:
            return "it holds a zero byte, where the file's text would end";
        case UnkeptValue::EmptyItem:
            return "it is an empty item of a list, which would end the list when it is read back";
        case UnkeptValue::None:
            break;
    }
    return {};
}

}  // namespace

ValueCheck CheckValue(std::string_view value, ProfileMode mode) {
    if (value.find('\0') != std::string_view::npos) return {UnkeptValue::ZeroByte, {}};
    if (mode == ProfileMode::Wrapped) {
        if (const std::string_view tag = FirstTag(value); !tag.empty()) return {UnkeptValue::Marker, tag};
        return {};
    }
    // A quote inside a Plain value would be taken for the closing one: a"b would read back as a.
    if (const std::size_t quote = value.find('"'); quote != std::string_view::npos)
        return {UnkeptValue::Marker, value.substr(quote, 1)};
    // The value x= is written as k="x=", whose last three characters are what a search for key x
    // looks for. The marker is a literal here because the value itself lacks the quote.
    if (value.ends_with('=')) return {UnkeptValue::Marker, "=\""};
    return {};
}

// A refusal is reported before a write error; a successful save gives an empty text.
std::string DocumentSave::Message() const {
    if (refused_) {
        if (refused_->Why == UnkeptValue::Marker)
            return fmt::format("Not saved: '{}': the value \"{}\" ({}) holds \"{}\", {}.", path_, refused_->Value,
                               refused_->Key, refused_->Marker, UnkeptText(refused_->Why));
        return fmt::format("Not saved: '{}': the value \"{}\" ({}): {}.", path_, refused_->Value, refused_->Key,
                           UnkeptText(refused_->Why));
    }
    if (!written_) return fmt::format("Not saved: {}", written_.Error().Message());
    return {};
}

ProfileStore::ProfileStore(ProfileMode mode) : mode_(mode) {
    SetRoot(root_);
}

void ProfileStore::SetRoot(std::string_view name) {
    // Plain documents have no root, so header_ and footer_ stay empty and the body alone is
    // written.
    if (mode_ != ProfileMode::Wrapped) return;
    // The name is copied into a new string before the assignment, because the constructor passes a
    // view of root_ itself.
    root_ = std::string(name);
    header_ = fmt::format("{}{}<{}>{}", kDeclaration, kLineEnd, root_, kLineEnd);
    footer_ = fmt::format("</{}>{}", root_, kLineEnd);
}

// Root, header and footer survive, and so do the cached patterns, which depend on key and mode but
// not on the body.
void ProfileStore::Clear() {
    body_.clear();
    searchPosition_ = 0;
    unkept_.reset();
}

void ProfileStore::NoteUnkept(std::string_view key, std::string_view value, ValueCheck check) {
    // The first problem wins and stays until Clear; parsing a new body does not reset it.
    if (unkept_ || check.Why == UnkeptValue::None) return;
    // The marker may be a view into the caller's value, so it is copied along with key and value.
    unkept_ = RefusedValue{std::string(key), std::string(value), check.Why, std::string(check.Marker)};
}

void ProfileStore::SetListItem(std::string_view key, std::string_view value) {
    // CheckValue accepts an empty text, so the empty item has to be noted here, before SetString
    // appends it.
    if (value.empty()) NoteUnkept(key, value, {UnkeptValue::EmptyItem, {}});
    SetString(key, value);
}

void ProfileStore::SetString(std::string_view key, std::string_view value) {
    // The value is appended even when it is noted as unkept; refusing it is left to SaveExact.
    NoteUnkept(key, value, CheckValue(value, mode_));
    if (mode_ == ProfileMode::Wrapped) {
        body_.append("  <").append(key).append(">").append(value);
        body_.append("</").append(key).append(">").append(kLineEnd);
    } else {
        body_.append(key).append("=\"").append(value).append("\"").append(kLineEnd);
    }
}

void ProfileStore::SetInt(std::string_view key, std::int32_t value) {
    SetString(key, fmt::format_int(value).c_str());
}

void ProfileStore::SetBool(std::string_view key, std::uint8_t value) {
    SetString(key, fmt::format_int(static_cast<unsigned>(value)).c_str());
}

std::string ProfileStore::GetString(std::string_view key, std::string_view defaultValue) {
    std::string value = Find(key, 0);
    // A missing entry and an empty one look the same here, and both give the default.
    if (value.empty()) return std::string(defaultValue);
    return value;
}

std::int32_t ProfileStore::GetInt(std::string_view key, std::int32_t defaultValue) {
    const std::string value = Find(key, 0);
    if (value.empty()) return defaultValue;
    // The default is for missing or empty entries; a text without digits converts as strtol does,
    // to 0.
    return DecimalValue(value);
}

std::uint8_t ProfileStore::GetBool(std::string_view key, std::uint8_t defaultValue) {
    const std::string value = Find(key, 0);
    if (value.empty()) return defaultValue;
    return DecimalValue(value) == 1 ? 1 : 0;
}

std::string ProfileStore::GetNext(std::string_view key) {
    // Starts behind the closing marker of the last entry found, whichever key that was.
    return Find(key, searchPosition_);
}

std::string ProfileStore::Find(std::string_view key, std::size_t from) {
    // A list is read with the same key again and again: build its patterns once.
    if (!patternsValid_ || key != patternKey_) {
        patternKey_ = std::string(key);
        if (mode_ == ProfileMode::Wrapped) {
            opening_ = fmt::format("<{}>", key);
            closing_ = fmt::format("</{}>", key);
        } else {
            opening_ = fmt::format("{}=\"", key);
            // A Plain value ends at the next quote, whatever the key.
            closing_.assign(1, '"');
        }
        // The flag is needed besides the key comparison: patternKey_ starts empty and would match
        // an empty key before any pattern was built.
        patternsValid_ = true;
    }
    const std::size_t openAt = FindText(body_, opening_, from);
    if (openAt == std::string::npos) return {};
    const std::size_t valueAt = openAt + opening_.size();
    const std::size_t closeAt = FindText(body_, closing_, valueAt);
    // A failed lookup leaves searchPosition_ alone, so it does not disturb a list being read.
    if (closeAt == std::string::npos) return {};
    // In "  <K>ab</K>" the opening is at 2, the value at 5 and the closing at 7, so the next
    // search starts at 11.
    searchPosition_ = closeAt + closing_.size();
    return body_.substr(valueAt, closeAt - valueAt);
}

std::string ProfileStore::Compose() const {
    std::string text;
    text.reserve(header_.size() + body_.size() + footer_.size());
    text.append(header_).append(body_).append(footer_);
    return text;
}

bool ProfileStore::Parse(std::string_view text) {
    const std::optional<BodyRange> range = LocateBody(text);
    // The body and search position are kept on failure, but LocateBody may already have changed
    // the root.
    if (!range) return false;
    body_ = std::string(text.substr(range->Start, range->End - range->Start));
    searchPosition_ = 0;
    return true;
}

bool ProfileStore::ParseOwned(std::string&& text) {
    const std::optional<BodyRange> range = LocateBody(text);
    if (!range) return false;
    // The body is cut out of the read buffer in place: a large document is not copied again.
    text.resize(range->End);
    // The tail goes first because End counts from the original start; with Start 5 and End 20,
    // resizing to 20 and then erasing 5 leaves the 15 body bytes.
    text.erase(0, range->Start);
    body_ = std::move(text);
    searchPosition_ = 0;
    return true;
}

std::optional<ProfileStore::BodyRange> ProfileStore::LocateBody(std::string_view text) {
    if (mode_ == ProfileMode::Plain) return BodyRange{0, text.size()};
    const std::size_t declarationEnd = FindText(text, "?>", 0);
    const std::size_t rootOpen =
        declarationEnd == std::string_view::npos ? declarationEnd : text.find('<', declarationEnd);
    // A failed step passes npos on, so the single test below covers a missing "?>", '<' or '>'.
    const std::size_t rootClose = rootOpen == std::string_view::npos ? rootOpen : text.find('>', rootOpen);
    if (rootClose == std::string_view::npos) {
        SetRoot("InitFile");
        return std::nullopt;
    }
    SetRoot(text.substr(rootOpen + 1, rootClose - rootOpen - 1));
    std::size_t bodyStart = rootClose + 1;
    // Skips at most one line end, the one SetRoot puts after the root tag, so composing a parsed
    // document adds no blank line. In "?><R>\r\nx</R>" the body starts at 7 and ends at 8.
    if (bodyStart < text.size() && text[bodyStart] == '\r') ++bodyStart;
    if (bodyStart < text.size() && text[bodyStart] == '\n') ++bodyStart;
    const std::size_t bodyEnd = FindText(text, fmt::format("</{}>", root_), bodyStart);
    // The root name read above stays set even though no body is returned.
    if (bodyEnd == std::string_view::npos) return std::nullopt;
    return BodyRange{bodyStart, bodyEnd};
}

bool ProfileStore::Save(const std::string& path) const {
    const std::string_view pieces[] = {header_, body_, footer_};
    return ReplaceFileContent(path, pieces).Ok();
}

DocumentSave ProfileStore::SaveExact(const std::string& path) const {
    // Checked before the file is touched, so a refusal leaves the existing one as it was.
    if (unkept_) return {path, *unkept_};
    const std::string_view pieces[] = {header_, body_, footer_};
    return {path, ReplaceFileContent(path, pieces)};
}

bool ProfileStore::Load(const std::string& path) {
    std::string data;
    try {
        if (!ReadRegularFile(path, data)) return false;
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    return ParseRead(std::move(data));
}

bool ProfileStore::ReadFrom(std::FILE* file) {
    if (file == nullptr) return false;
    // Takes ownership before reading, so the file is closed on each return below and when an
    // exception leaves the function.
    OwnedFile owned(file);
    std::string data;
    try {
        if (!ReadWholeStream(file, data)) return false;
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    owned.reset();
    return ParseRead(std::move(data));
}

bool ProfileStore::ParseRead(std::string&& data) {
    // Needed for Plain mode, where LocateBody would accept an empty text as a document.
    if (data.empty()) return false;
    // The text ends at the first zero byte, as it would for a C string.
    if (const std::size_t zero = data.find('\0'); zero != std::string::npos) data.resize(zero);
    return ParseOwned(std::move(data));
}

}  // namespace vantro::store
