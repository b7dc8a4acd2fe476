#pragma once

#include <cstddef>
#include <string>

#include "engine/folder_catalogue.h"
#include "engine/run_host.h"
#include "engine/text_lookup.h"
#include "ui/layer_names.h"

namespace vantro::ui {

// The caption and counter above one catalogue list, as they must read for the rows it holds now:
// "Source folder: 12 item(s)" (the scan writes the same while it adds rows) and "= +3 =" for the
// source's marked rows, "= -1 =" for the destination's. The window shows these whenever a run or a
// content file has changed the catalogue, so that the texts never describe an older list.
struct CatalogueHeading {
    std::string Caption;
    std::string Counter;
};

[[nodiscard]] CatalogueHeading HeadingFor(const TextLookup& texts, CaptionSide side, std::size_t rows,
                                          std::size_t marked);
[[nodiscard]] CatalogueHeading HeadingFor(const TextLookup& texts, CaptionSide side, const FolderCatalogue& catalogue);

}  // namespace vantro::ui
