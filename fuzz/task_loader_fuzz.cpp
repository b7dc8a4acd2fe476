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
    vantro::ProfileStore store(vantro::ProfileMode::Wrapped);
    vantro::ProgramModel model;
    model.Settings.CheckContent = true;
    if (bytes.empty() || !store.Parse(bytes)) return 0;
    vantro::ReadTaskEntries(model, store);

    Check(model.SourceFolderList.size() <= vantro::kTaskFolderListLimit);
    Check(model.DestinationFolderList.size() <= vantro::kTaskFolderListLimit);
    for (const auto& item : model.SourceFolderList) Check(!item.empty());
    Check(model.Settings.DateMode == vantro::kNoSelection ||
          (model.Settings.DateMode >= 0 && model.Settings.DateMode < vantro::kDateModeCount));
    Check(model.Settings.CheckContent);  // a task never carries the content test

    // The one-pass reader finds exactly what one search per key finds, also with small limits.
    for (const std::string_view prefix : {"VTRT_MASTERFOLDERS", "VTRT_SLAVEFOLDERS"}) {
        for (const std::size_t limit : {std::size_t{3}, std::size_t{11}, vantro::kTaskFolderListLimit})
            Check(vantro::ReadNumberedItems(store.Body(), prefix, limit) ==
                  vantro::ReadNumberedItemsByKey(store, prefix, limit));
    }

    vantro::ProfileStore written(vantro::ProfileMode::Wrapped);
    vantro::WriteTaskEntries(model, written);
    vantro::ProfileStore again(vantro::ProfileMode::Wrapped);
    Check(again.Parse(written.Compose()));
    vantro::ProgramModel reread;
    vantro::ReadTaskEntries(reread, again);
    return 0;
}
