#pragma once

#include <string>
#include <string_view>

namespace vantro::ui {

inline constexpr std::string_view kHelpFilePrefix = "Vantro_";
inline constexpr std::string_view kHelpFileSuffix = ".html";
inline constexpr std::string_view kEnglishHelpFileName = "Vantro_English.html";
inline constexpr std::string_view kProgramVersionNumber = "2.000";
inline constexpr std::string_view kUpdatePagePath = "/pages/c_vantro.php?lang=ENG&progvers=";

// The language part of a language file's name: in "Vantro_German.ini" the text between the last
// "_" before the first "." and that "." ("German"). Empty for an empty path, a name without "." or
// without "_" before it.
[[nodiscard]] std::string HelpLanguagePart(std::string_view languageFilePath);

// The help file for the current language (program folder ends with "/"): "Vantro_<part>.html" when
// that file exists, else the English one.
[[nodiscard]] std::string HelpFilePath(const std::string& programFolder, std::string_view languageFilePath);

// The maker's web address as the build gives it (VANTRO_WEB_ADDRESS), without a trailing "/".
[[nodiscard]] std::string MakerWebAddress();
// The update page: the web address, the page and the version; the page is always asked in English.
[[nodiscard]] std::string UpdateAddress(std::string_view webAddress);
[[nodiscard]] std::string UpdateAddress();

}  // namespace vantro::ui
