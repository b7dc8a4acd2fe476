// Any bytes as a task file: opening never crashes, reads at most 1024 folders per list and a date
// mode that the combo box can show.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "store/numbered_keys.h"
#include "store/profile_store.h"
#include "store/task_file.h"

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    bytes = bytes.substr(0, bytes.find('\0'));
    vantro::store::ProfileStore store(vantro::store::ProfileMode::Wrapped);
    vantro::store::ProgramModel model;
    model.Settings.CheckContent = true;
    if (bytes.empty() || !store.Parse(bytes)) return 0;
    vantro::store::ReadTaskEntries(model, store);

    Check(model.SourceFolderList.size() <= vantro::store::kTaskFolderListLimit);
    Check(model.DestinationFolderList.size() <= vantro::store::kTaskFolderListLimit);
    for (const auto& item : model.SourceFolderList) Check(!item.empty());
    Check(model.Settings.DateMode == vantro::engine::kNoSelection ||
          (model.Settings.DateMode >= 0 && model.Settings.DateMode < vantro::store::kDateModeCount));
    Check(model.Settings.CheckContent);  // a task never carries the content test

    // The one-pass reader finds exactly what one search per key finds, also with small limits.
    for (const std::string_view prefix : {"VTRT_MASTERFOLDERS", "VTRT_SLAVEFOLDERS"}) {
        for (const std::size_t limit : {std::size_t{3}, std::size_t{11}, vantro::store::kTaskFolderListLimit})
            Check(vantro::store::ReadNumberedItems(store.Body(), prefix, limit) ==
                  vantro::store::ReadNumberedItemsByKey(store, prefix, limit));
    }

    vantro::store::ProfileStore written(vantro::store::ProfileMode::Wrapped);
    vantro::store::WriteTaskEntries(model, written);
    vantro::store::ProfileStore again(vantro::store::ProfileMode::Wrapped);
    Check(again.Parse(written.Compose()));
    vantro::store::ProgramModel reread;
    vantro::store::ReadTaskEntries(reread, again);
    return 0;
}
