/*
 * Derives the font definition from the system font and the owner's font in Rebuild, then lets
 * Apply merge it into a target's current font and record the result. With an owner the font is
 * read from and set on the window; without one, detachedOwnerFont_ takes both roles. Changing a
 * flag recomputes no font, so the definition follows it after the next Rebuild.
 */
#include "store/font_settings.h"

#include <utility>

namespace vantro::store {

FontSettings::FontSettings(const FontDescription& detachedFont)
    : systemMessageFont_([detachedFont] { return detachedFont; }), detachedOwnerFont_(detachedFont) {
    Rebuild();
}

FontSettings::FontSettings(FontTarget& owner, SystemFontSource systemMessageFont)
    : owner_(&owner), systemMessageFont_(std::move(systemMessageFont)) {
    Rebuild();
}

FontDescription FontSettings::DefaultDetachedFont() {
    return FontDescription{"Sans Serif", 1, -11, 0};
}

FontDescription FontSettings::OwnerFont() const {
    return owner_ != nullptr ? owner_->CurrentFont() : detachedOwnerFont_;
}

void FontSettings::Rebuild() {
    system_ = systemMessageFont_ ? systemMessageFont_() : DefaultDetachedFont();
    own_ = OwnerFont();
    definition_ = own_;
    // With this flag the definition stays the own font; either way, earlier SetFaceName or
    // TakeFont changes are lost here.
    if (useBuildInFont_) return;
    definition_.FaceName = system_.FaceName;
    definition_.CharSet = system_.CharSet;
    definition_.PitchAndFamily = system_.PitchAndFamily;
    if (useFontHeight_) definition_.Height = system_.Height;
}

FontDescription FontSettings::Merged(FontDescription base, const FontDescription& source, HeightSwitch heightSwitch) {
    base.FaceName = source.FaceName;
    base.CharSet = source.CharSet;
    base.PitchAndFamily = source.PitchAndFamily;
    // With a base height of -11 and a source height of -16, KeepHeight leaves -11 and
    // ReplaceHeight gives -16.
    if (heightSwitch == HeightSwitch::ReplaceHeight) base.Height = source.Height;
    return base;
}

void FontSettings::Apply(FontTarget& window, HeightSwitch heightSwitch, const FontDescription& source) {
    // Merged returns a new value before applied_ is assigned, so source may refer to applied_
    // itself.
    applied_ = Merged(window.CurrentFont(), source, heightSwitch);
    window.SetFontEverywhere(applied_);
}

void FontSettings::Apply(HeightSwitch heightSwitch) {
    if (owner_ != nullptr) {
        Apply(*owner_, heightSwitch, definition_);
        return;
    }
    applied_ = Merged(detachedOwnerFont_, definition_, heightSwitch);
    // OwnerFont returns the merged font from now on, while own_ keeps the earlier one until the
    // next Rebuild.
    detachedOwnerFont_ = applied_;
}

void FontSettings::SetHeight(std::int32_t height) {
    if (useFontHeight_) definition_.Height = height;
}

void FontSettings::TakeFont(const FontDescription& font) {
    definition_ = font;
    if (!useFontHeight_) definition_.Height = own_.Height;
}

void FontSettings::CopyTo(FontSettings& other) const {
    other.useBuildInFont_ = useBuildInFont_;
    other.useFontSettings_ = useFontSettings_;
    other.useFontHeight_ = useFontHeight_;
    other.system_ = system_;
    other.own_ = own_;
    other.definition_ = definition_;
    other.applied_ = applied_;
}

}  // namespace vantro::store
