/*
 * Reads an entry's extended attributes and reduces them to two flags and a 64-bit digest in
 * EntryAttributes. Both readers end in TakeList, which is reached only after every read succeeded,
 * so an error leaves the caller's attributes untouched.
 */
#include "engine/entry_attributes.h"

#include <xxhash.h>

#include <cstring>
#include <string>

namespace vantro::engine {

namespace {

// Puts an 8-byte length before the text, so "ab", "c" and "a", "bc" give different bytes. The
// length is in the machine's own byte order.
void Frame(std::string& out, std::string_view text) {
    const std::uint64_t length = text.size();
    char bytes[sizeof length];
    std::memcpy(bytes, &length, sizeof length);
    out.append(bytes, sizeof bytes);
    out.append(text);
}

void TakeList(const fs::ExtendedAttributes& list, EntryAttributes& attributes) {
    // Set for an empty list too, which tells "read, none there" from "not read".
    attributes.XattrsRead = true;
    attributes.HasXattrs = !list.empty();
    attributes.XattrDigest = list.empty() ? 0 : XattrDigestOf(list);
}

}  // namespace

// The digest depends on list order: the same attributes in another order give another value.
std::uint64_t XattrDigestOf(const fs::ExtendedAttributes& attributes) {
    std::string frames;
    for (const fs::ExtendedAttribute& attribute : attributes) {
        Frame(frames, attribute.Name);
        Frame(frames, attribute.Value);
    }
    return XXH3_64bits(frames.data(), frames.size());
}

Status ReadXattrsInto(const fs::FolderHandle& parent, std::string_view name, std::string_view shownPath,
                      EntryAttributes& attributes, bool file) {
    const Result<bool> any =
        file ? fs::HasFileAttributes(parent, name, shownPath) : fs::HasEntryAttributes(parent, name, shownPath);
    if (!any) return any.Error();
    if (!any.Value()) {
        TakeList({}, attributes);
        return {};
    }
    const Result<fs::ExtendedAttributes> list = fs::ReadEntryAttributes(parent, name, shownPath);
    if (!list) return list.Error();
    TakeList(list.Value(), attributes);
    return {};
}

Status ReadFolderXattrsInto(const fs::FolderHandle& folder, std::string_view shownPath, EntryAttributes& attributes) {
    const Result<fs::ExtendedAttributes> list = fs::ReadFolderAttributes(folder, shownPath);
    if (!list) return list.Error();
    TakeList(list.Value(), attributes);
    return {};
}

}  // namespace vantro::engine
