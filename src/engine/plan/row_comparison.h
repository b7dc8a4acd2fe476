#pragma once

#include <cstdint>
#include <string_view>

#include "engine/layer_names.h"

namespace vantro::engine::plan {

// A size text read as a signed decimal, like atoi: leading blanks and one sign allowed, digits until
// the first other character, 0 when there are none; a value too large for 64 bits saturates (it then
// equals no real size).
[[nodiscard]] std::int64_t ParseSizeText(std::string_view text);

// The size test's question for a catalogue row's size: does it name the size found on disk? Older
// content files hold the low 32 bits of the size as a signed number, so a negative size is compared
// with those bits; any other with the whole size.
[[nodiscard]] bool SizeMatches(std::int64_t catalogueSize, std::int64_t actualSize);

// The size test's question: does the catalogue's size text name the size found on disk? The text is
// read as a signed decimal (leading digits only, no digits reading as 0). Older content files hold
// the low 32 bits of the size as a signed number, so a negative text is compared with those bits;
// any other text with the whole size.
[[nodiscard]] bool SizeTextMatches(std::string_view sizeText, std::int64_t actualSize);

// The date test's verdict for a date mode, the source date text (already moved by the mode's offset)
// and the destination date text. The texts are zero-padded, so byte order is time order; years past
// 9999 or before 0 are compared as numbers. An empty
// destination text never fires; a mode without a selection never fires.
[[nodiscard]] bool DateTestFires(int dateMode, std::string_view sourceDate, std::string_view destinationDate);

}  // namespace vantro::engine::plan
