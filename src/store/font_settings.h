#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace vantro::store {

// The four fields of a font that the settings keep; the window maps them to its toolkit's font.
struct FontDescription {
    std::string FaceName;
    std::uint8_t CharSet = 1;  // 1: the default character set
    std::int32_t Height = 0;   // negative: character height in logical units
    std::uint8_t PitchAndFamily = 0;

    bool operator==(const FontDescription&) const = default;
};

// A window whose font can be read and set; setting reaches every child window at every depth.
class FontTarget {
public:
    virtual ~FontTarget() = default;
    [[nodiscard]] virtual FontDescription CurrentFont() const = 0;
    virtual void SetFontEverywhere(const FontDescription& font) = 0;
};

// The platform's message font, asked for anew by every Rebuild.
using SystemFontSource = std::function<FontDescription()>;

enum class HeightSwitch { KeepHeight, ReplaceHeight };

// The interface font of the main window and its dialogs: the system font, the window's own font,
// the font the user wants (the definition) and the one last applied, with the three flags that the
// settings carry. Without an owner window it works on a stand-in that holds a font value, so the
// settings can be read and written without a window (vantro-cli, tests).
class FontSettings {
public:
    // No window: the system font and the stand-in owner's font are both `detachedFont`.
    explicit FontSettings(const FontDescription& detachedFont = DefaultDetachedFont());
    FontSettings(FontTarget& owner, SystemFontSource systemMessageFont);

    [[nodiscard]] static FontDescription DefaultDetachedFont();

    void Rebuild();
    // Applies `source` to `window`: its current font with face name, character set and pitch replaced
    // (and the height with ReplaceHeight), remembered as the applied font.
    void Apply(FontTarget& window, HeightSwitch heightSwitch, const FontDescription& source);
    // The same on the owner window with the font definition.
    void Apply(HeightSwitch heightSwitch);

    [[nodiscard]] const std::string& FaceName() const { return definition_.FaceName; }
    [[nodiscard]] std::uint8_t CharSet() const { return definition_.CharSet; }
    [[nodiscard]] std::int32_t Height() const { return definition_.Height; }
    [[nodiscard]] std::uint8_t PitchAndFamily() const { return definition_.PitchAndFamily; }
    void SetFaceName(std::string faceName) { definition_.FaceName = std::move(faceName); }
    void SetCharSet(std::uint8_t charSet) { definition_.CharSet = charSet; }
    void SetPitchAndFamily(std::uint8_t pitchAndFamily) { definition_.PitchAndFamily = pitchAndFamily; }
    // Only while UseFontHeight is on; otherwise the own font's height stays.
    void SetHeight(std::int32_t height);
    // The definition becomes `font`, keeping the own font's height unless UseFontHeight is on.
    void TakeFont(const FontDescription& font);
    [[nodiscard]] std::int32_t OwnHeight() const { return own_.Height; }
    [[nodiscard]] FontDescription Definition() const { return definition_; }
    // Flags and the four fonts; the owner and the system font source stay.
    void CopyTo(FontSettings& other) const;

    [[nodiscard]] const FontDescription& SystemFont() const { return system_; }
    [[nodiscard]] const FontDescription& OwnFont() const { return own_; }
    [[nodiscard]] const FontDescription& AppliedFont() const { return applied_; }
    // The owner's font as it is now (the stand-in's value when there is no owner window).
    [[nodiscard]] FontDescription OwnerFont() const;

    [[nodiscard]] bool UseBuildInFont() const { return useBuildInFont_; }
    [[nodiscard]] bool UseFontSettings() const { return useFontSettings_; }
    [[nodiscard]] bool UseFontHeight() const { return useFontHeight_; }
    void SetUseBuildInFont(bool value) { useBuildInFont_ = value; }
    void SetUseFontSettings(bool value) { useFontSettings_ = value; }
    void SetUseFontHeight(bool value) { useFontHeight_ = value; }

private:
    [[nodiscard]] static FontDescription Merged(FontDescription base, const FontDescription& source,
                                                HeightSwitch heightSwitch);

    FontTarget* owner_ = nullptr;
    SystemFontSource systemMessageFont_;
    FontDescription detachedOwnerFont_;

    FontDescription system_;
    FontDescription own_;
    FontDescription definition_;
    FontDescription applied_;
    bool useBuildInFont_ = false;
    bool useFontSettings_ = true;
    bool useFontHeight_ = false;
};

}  // namespace vantro::store
