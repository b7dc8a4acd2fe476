/*
 * Builds the help file path and the update page address from strings. The help path starts from
 * the language file's name, from which a language part is cut, and ends in one file check that
 * chooses between that language and English. The update address joins the build's web address, a
 * page path and the version.
 */
#include "ui/help_documents.h"

#include "fs/program_paths.h"
#include "ui/layer_names.h"

#ifndef VANTRO_MAKER_WEB_ADDRESS
#define VANTRO_MAKER_WEB_ADDRESS "https://www.example.org"
#endif

namespace vantro::ui {

std::string HelpLanguagePart(std::string_view languageFilePath) {
    const std::size_t slash = languageFilePath.find_last_of("\\/");
    const std::string_view name =
        slash == std::string_view::npos ? languageFilePath : languageFilePath.substr(slash + 1);
    const std::size_t dot = name.find('.');
    if (dot == std::string_view::npos) return {};
    const std::size_t underscore = name.substr(0, dot).rfind('_');
    if (underscore == std::string_view::npos) return {};
    // In "My_Text_German.v2.ini" the first dot is at 14 and the last underscore before it at 7, so
    // 6 characters from 8 give "German".
    return std::string(name.substr(underscore + 1, dot - underscore - 1));
}

std::string HelpFilePath(const std::string& programFolder, std::string_view languageFilePath) {
    std::string wanted = programFolder + std::string(kHelpFilePrefix) + HelpLanguagePart(languageFilePath) +
                         std::string(kHelpFileSuffix);
    if (FileExists(wanted)) return wanted;
    // Returned without a check, so the caller can get a path to a file that does not exist.
    return programFolder + std::string(kEnglishHelpFileName);
}

std::string MakerWebAddress() {
    std::string address = VANTRO_MAKER_WEB_ADDRESS;
    while (!address.empty() && address.back() == '/') address.pop_back();
    return address;
}

std::string UpdateAddress(std::string_view webAddress) {
    // The page path brings its own leading "/", so a web address passed in directly must not end
    // with one.
    return std::string(webAddress) + std::string(kUpdatePagePath) + std::string(kProgramVersionNumber);
}

std::string UpdateAddress() {
    return UpdateAddress(MakerWebAddress());
}

}  // namespace vantro::ui
