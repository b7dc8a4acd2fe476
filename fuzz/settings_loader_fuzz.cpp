// Any bytes as a settings file: loading never crashes and keeps the model within its limits, and
// what it wrote back loads again.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "store/profile_store.h"
#include "store/program_settings.h"

namespace {

// As a load from a file: the text ends at the first zero byte and an empty file does not parse.
void ParseAsFile(vantro::ProfileStore& store, std::string_view bytes) {
    bytes = bytes.substr(0, bytes.find('\0'));
    if (!bytes.empty()) (void)store.Parse(bytes);
}

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vantro::ProfileStore store(vantro::ProfileMode::Wrapped);
    ParseAsFile(store, std::string_view(reinterpret_cast<const char*>(data), size));
    vantro::ProgramModel model;
    vantro::ReadSettings(model, store);

    Check(model.Recent.Entries().size() <= vantro::RecentTasks::kLimit);
    Check(model.Settings.DateMode == vantro::kNoSelection ||
          (model.Settings.DateMode >= 0 && model.Settings.DateMode < vantro::kDateModeCount));
    Check(model.Settings.EndAction == vantro::kNoSelection ||
          (model.Settings.EndAction >= 0 && model.Settings.EndAction < vantro::kEndActionCount));
    Check(!model.Settings.Name.empty() && !model.Settings.Extension.empty());
    Check(model.DefaultLanguage == model.LanguageName.empty());

    vantro::ProfileStore written(vantro::ProfileMode::Wrapped);
    vantro::WriteSettings(model, written);
    vantro::ProfileStore again(vantro::ProfileMode::Wrapped);
    Check(again.Parse(written.Compose()));
    vantro::ProgramModel reread;
    vantro::ReadSettings(reread, again);
    return 0;
}
