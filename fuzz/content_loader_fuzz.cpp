// Any bytes as a content file: loading never crashes, every row has a path, and the rows written
// back load as the same rows (unless a text holds the document's end tag, which ends any document).
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "store/content_file.h"
#include "store/profile_store.h"

namespace {

// A failed condition traps at once, so the fuzzer sees a crash on that input; unlike assert, this
// also works with NDEBUG defined.
void Check(bool condition) {
    if (!condition) __builtin_trap();
}

bool HoldsEndTag(const vantro::engine::FileEntry& row) {
    constexpr std::string_view kEndTag = "</InitFile>";
    return row.RelativePath.find(kEndTag) != std::string::npos || row.SizeText().find(kEndTag) != std::string::npos ||
           row.DateText().find(kEndTag) != std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // Without a zero byte, find gives npos and substr keeps the whole input.
    bytes = bytes.substr(0, bytes.find('\0'));
    vantro::store::ProfileStore store(vantro::store::ProfileMode::Wrapped);
    if (bytes.empty() || !store.Parse(bytes)) return 0;
    const std::vector<vantro::engine::FileEntry> rows = vantro::store::ReadContentRows(store);
    bool endTag = false;
    for (const vantro::engine::FileEntry& row : rows) {
        Check(!row.RelativePath.empty());
        Check(!row.Marked);
        endTag = endTag || HoldsEndTag(row);
    }

    vantro::engine::FolderCatalogue catalogue;
    catalogue.Assign(rows);
    // Assign must keep a row for each one given, so duplicate paths may be neither merged nor
    // dropped.
    Check(catalogue.Count() == rows.size());

    vantro::store::ProfileStore written(vantro::store::ProfileMode::Wrapped);
    Check(vantro::store::WriteContentRows(catalogue, written) == rows.size());
    vantro::store::ProfileStore again(vantro::store::ProfileMode::Wrapped);
    // The written document must parse even when a row holds the end tag; only the row comparison
    // below is excused.
    Check(again.Parse(written.Compose()));
    const std::vector<vantro::engine::FileEntry> reread = vantro::store::ReadContentRows(again);
    if (endTag) return 0;
    // Equal counts come first because the loop indexes reread by the positions of rows; with fewer
    // rows reread, it would read past the end.
    Check(reread.size() == rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        Check(reread[i].RelativePath == rows[i].RelativePath);
        Check(reread[i].SizeText() == rows[i].SizeText());
        Check(reread[i].DateText() == rows[i].DateText());
    }
    return 0;
}
