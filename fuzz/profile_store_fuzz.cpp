// Every document the program reads comes from outside: parsing, looking up and reading lists must
// stay in bounds and end on any bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "store/profile_store.h"

namespace {

constexpr std::string_view kKeys[] = {"Name", "AddMaster", "VTRT_MASTER", "", "InitFile", "A", "Row"};

// Reads the keys the way the program's documents are read: single values and whole lists.
void ReadLikeTheProgram(vantro::store::ProfileStore& store) {
    for (std::string_view key : kKeys) {
        const std::string text = store.GetString(key, "default");
        static_cast<void>(store.GetInt(key, -1));
        static_cast<void>(store.GetBool(key, 1));
        static_cast<void>(vantro::store::Utf8ToWide(text));
        std::size_t items = 0;
        // Each successful lookup moves past its closing pattern, so the body bounds the loop.
        for (std::string item = store.GetString(key, ""); !item.empty() && items <= store.Body().size();
             item = store.GetNext(key))
            ++items;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (vantro::store::ProfileMode mode : {vantro::store::ProfileMode::Wrapped, vantro::store::ProfileMode::Plain}) {
        vantro::store::ProfileStore store(mode);
        if (store.Parse(text)) ReadLikeTheProgram(store);
        static_cast<void>(store.Compose());

        std::string buffer(text);
        vantro::store::ProfileStore streamed(mode);
        if (!buffer.empty()) {
            if (std::FILE* file = ::fmemopen(buffer.data(), buffer.size(), "rb")) {
                if (streamed.ReadFrom(file)) ReadLikeTheProgram(streamed);
            }
        }
    }
    const std::u16string wide = vantro::store::Utf8ToWide(text);
    static_cast<void>(vantro::store::WideToUtf8(wide));
    if (size >= 2) {
        std::u16string units(size / 2, u'\0');
        std::memcpy(units.data(), data, units.size() * sizeof(char16_t));
        static_cast<void>(vantro::store::Utf8ToWide(vantro::store::WideToUtf8(units)));
    }
    return 0;
}
