/*
 * Converts stored font values to toolkit ones and back, replacing values outside the known ranges.
 */
#include "ui/font_mapping.h"

namespace vantro::ui {

PitchAndFamilyParts SplitPitchAndFamily(std::uint8_t pitchAndFamily) {
    PitchAndFamilyParts parts;
    const unsigned pitch = pitchAndFamily & 0x03U;
    // Bits 2 and 3 are dropped, so joining the parts again does not restore them. 0x22 gives
    // Variable and Swiss.
    const unsigned family = (pitchAndFamily >> 4U) & 0x0FU;
    if (pitch <= 2) parts.Pitch = static_cast<FontPitch>(pitch);
    if (family <= 5) parts.Family = static_cast<FontFamily>(family);
    return parts;
}

std::uint8_t JoinPitchAndFamily(PitchAndFamilyParts parts) {
    return static_cast<std::uint8_t>((static_cast<unsigned>(parts.Family) << 4U) | static_cast<unsigned>(parts.Pitch));
}

int PixelSizeFromHeight(std::int32_t height) {
    // Far beyond any screen font; keeps a corrupt settings value from asking for a giant font.
    constexpr std::int64_t kLargest = 500;
    // Widened before negating, because the lowest 32-bit value has no positive counterpart in 32
    // bits.
    const std::int64_t size = height < 0 ? -static_cast<std::int64_t>(height) : height;
    return static_cast<int>(size > kLargest ? kLargest : size);
}

std::int32_t HeightFromPixelSize(int pixelSize) {
    return pixelSize > 0 ? -pixelSize : 0;
}

}  // namespace vantro::ui
