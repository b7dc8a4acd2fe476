#include "store/profile_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>

#include <fmt/format.h>

#include "store/document_file.h"

namespace vantro {

namespace {

constexpr std::string_view kDeclaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";
constexpr std::string_view kLineEnd = "\r\n";

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using OwnedFile = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace

ProfileStore::ProfileStore(ProfileMode mode) : mode_(mode) {
    SetRoot(root_);
}

void ProfileStore::SetRoot(std::string_view name) {
    if (mode_ != ProfileMode::Wrapped) return;
    root_ = std::string(name);
    header_ = fmt::format("{}{}<{}>{}", kDeclaration, kLineEnd, root_, kLineEnd);
    footer_ = fmt::format("</{}>{}", root_, kLineEnd);
}

void ProfileStore::Clear() {
    body_.clear();
    searchPosition_ = 0;
}

void ProfileStore::SetString(std::string_view key, std::string_view value) {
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
    if (value.empty()) return std::string(defaultValue);
    return value;
}

std::int32_t ProfileStore::GetInt(std::string_view key, std::int32_t defaultValue) {
    const std::string value = Find(key, 0);
    if (value.empty()) return defaultValue;
    return DecimalValue(value);
}

std::uint8_t ProfileStore::GetBool(std::string_view key, std::uint8_t defaultValue) {
    const std::string value = Find(key, 0);
    if (value.empty()) return defaultValue;
    return DecimalValue(value) == 1 ? 1 : 0;
}

std::string ProfileStore::GetNext(std::string_view key) {
    return Find(key, searchPosition_);
}

std::string ProfileStore::Find(std::string_view key, std::size_t from) {
    std::string opening;
    std::string closing;
    if (mode_ == ProfileMode::Wrapped) {
        opening = fmt::format("<{}>", key);
        closing = fmt::format("</{}>", key);
    } else {
        opening = fmt::format("{}=\"", key);
        closing = "\"";
    }
    const std::size_t openAt = body_.find(opening, from);
    if (openAt == std::string::npos) return {};
    const std::size_t valueAt = openAt + opening.size();
    const std::size_t closeAt = body_.find(closing, valueAt);
    if (closeAt == std::string::npos) return {};
    searchPosition_ = closeAt + closing.size();
    return body_.substr(valueAt, closeAt - valueAt);
}

std::string ProfileStore::Compose() const {
    std::string text;
    text.reserve(header_.size() + body_.size() + footer_.size());
    text.append(header_).append(body_).append(footer_);
    return text;
}

bool ProfileStore::Parse(std::string_view text) {
    if (mode_ == ProfileMode::Plain) {
        body_ = std::string(text);
        searchPosition_ = 0;
        return true;
    }
    const std::size_t declarationEnd = text.find("?>");
    const std::size_t rootOpen =
        declarationEnd == std::string_view::npos ? declarationEnd : text.find('<', declarationEnd);
    const std::size_t rootClose = rootOpen == std::string_view::npos ? rootOpen : text.find('>', rootOpen);
    if (rootClose == std::string_view::npos) {
        SetRoot("InitFile");
        return false;
    }
    SetRoot(text.substr(rootOpen + 1, rootClose - rootOpen - 1));
    std::size_t bodyStart = rootClose + 1;
    if (bodyStart < text.size() && text[bodyStart] == '\r') ++bodyStart;
    if (bodyStart < text.size() && text[bodyStart] == '\n') ++bodyStart;
    const std::size_t bodyEnd = text.find(fmt::format("</{}>", root_), bodyStart);
    if (bodyEnd == std::string_view::npos) return false;
    body_ = std::string(text.substr(bodyStart, bodyEnd - bodyStart));
    searchPosition_ = 0;
    return true;
}

bool ProfileStore::Save(const std::string& path) const {
    const std::string_view pieces[] = {header_, body_, footer_};
    return ReplaceFileContent(path, pieces).Ok();
}

bool ProfileStore::Load(const std::string& path) {
    // O_NONBLOCK so that a FIFO under the document's name cannot hang the open; anything but a
    // regular file is refused before it is read.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0) return false;
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(descriptor);
        return false;
    }
    std::FILE* file = ::fdopen(descriptor, "rb");
    if (file == nullptr) {
        ::close(descriptor);
        return false;
    }
    return ReadFrom(file);
}

bool ProfileStore::ReadFrom(std::FILE* file) {
    if (file == nullptr) return false;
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
    if (data.empty()) return false;
    const void* zero = std::memchr(data.data(), '\0', data.size());
    const std::size_t length = zero == nullptr ? data.size() : static_cast<const char*>(zero) - data.data();
    return Parse(std::string_view(data.data(), length));
}

}  // namespace vantro
