/*
 * Works out which menu commands to drop by looking for two text files in the program folder; the
 * read-me file decides two commands at once.
 */
#include "ui/startup_plan.h"

#include "fs/program_paths.h"
#include "ui/layer_names.h"
#include "ui/resource_numbers.h"

namespace vantro::ui {

std::vector<int> MenuCommandsToRemove(const std::string& programFolder) {
    std::vector<int> commands;
    if (!FileExists(programFolder + std::string(kLicenseFileName))) commands.push_back(ui::command::kLicense);
    if (!FileExists(programFolder + std::string(kReadMeFileName))) {
        commands.push_back(ui::command::kReadMe);
        commands.push_back(ui::command::kCheckForUpdate);
    }
    return commands;
}

}  // namespace vantro::ui
