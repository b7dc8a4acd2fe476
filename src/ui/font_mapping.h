#pragma once

#include <cstdint>

namespace vantro::ui {

// The pitch-and-family byte of a stored font definition, split into what a toolkit font can say:
// the low two bits are the pitch, the high four the family.
enum class FontPitch : std::uint8_t { Default = 0, Fixed = 1, Variable = 2 };
enum class FontFamily : std::uint8_t { DontCare = 0, Roman = 1, Swiss = 2, Modern = 3, Script = 4, Decorative = 5 };

struct PitchAndFamilyParts {
    FontPitch Pitch = FontPitch::Default;
    FontFamily Family = FontFamily::DontCare;
    bool operator==(const PitchAndFamilyParts&) const = default;
};

// Unknown pitch or family values read as Default / DontCare.
[[nodiscard]] PitchAndFamilyParts SplitPitchAndFamily(std::uint8_t pitchAndFamily);
[[nodiscard]] std::uint8_t JoinPitchAndFamily(PitchAndFamilyParts parts);

// A stored height is negative for a character height in pixels and positive for a cell height,
// which is taken as the pixel size too; 0 means the toolkit's default size (pixel size 0).
[[nodiscard]] int PixelSizeFromHeight(std::int32_t height);
// A toolkit font's pixel size as a stored height: negative, character height.
[[nodiscard]] std::int32_t HeightFromPixelSize(int pixelSize);

}  // namespace vantro::ui
