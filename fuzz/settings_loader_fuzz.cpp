// Any bytes as a settings file: loading never crashes and keeps the model within its limits, and
// what it wrote back loads again.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "store/profile_store.h"
#include "store/program_settings.h"

namespace {

// As a load from a file: the text ends at the first zero byte and an empty file does not parse.
void ParseAsFile(vantro::store::ProfileStore& store, std::string_view bytes) {
    bytes = bytes.substr(0, bytes.find('\0'));
    if (!bytes.empty()) (void)store.Parse(bytes);
}

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vantro::store::ProfileStore store(vantro::store::ProfileMode::Wrapped);
    ParseAsFile(store, std::string_view(reinterpret_cast<const char*>(data), size));
    vantro::store::ProgramModel model;
    vantro::store::ReadSettings(model, store);

    Check(model.Recent.Entries().size() <= vantro::store::RecentTasks::kLimit);
    Check(model.Settings.DateMode == vantro::engine::kNoSelection ||
          (model.Settings.DateMode >= 0 && model.Settings.DateMode < vantro::store::kDateModeCount));
    Check(model.Settings.EndAction == vantro::engine::kNoSelection ||
          (model.Settings.EndAction >= 0 && model.Settings.EndAction < vantro::store::kEndActionCount));
    Check(!model.Settings.Name.empty() && !model.Settings.Extension.empty());
    Check(model.DefaultLanguage == model.LanguageName.empty());

    vantro::store::ProfileStore written(vantro::store::ProfileMode::Wrapped);
    vantro::store::WriteSettings(model, written);
    vantro::store::ProfileStore again(vantro::store::ProfileMode::Wrapped);
    Check(again.Parse(written.Compose()));
    vantro::store::ProgramModel reread;
    vantro::store::ReadSettings(reread, again);
    return 0;
}
