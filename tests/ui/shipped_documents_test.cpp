/*
 * Checks the documents in the source data folder and their copies in the build folder, using the
 * program's own lookup functions. A guide, licence or picture that was renamed, emptied or left
 * out of the copy step fails here.
 */
#include <gtest/gtest.h>

#include <string>

#include "support/temp_folder.h"
#include "sync/file_operations.h"
#include "ui/about_texts.h"
#include "ui/help_documents.h"
#include "ui/layer_names.h"
#include "ui/startup_plan.h"

namespace vantro::ui {
namespace {

using testing::ReadWholeFile;

// Both folders end in "/", because file names are appended to them directly.
const std::string kDataFolder = std::string(VANTRO_SOURCE_DIR) + "/data/";
const std::string kBuildFolder = std::string(VANTRO_BINARY_DIR) + "/";

TEST(ShippedDocuments, HelpLicenceReadMeAndPictureLieBesideTheProgram) {
    for (const std::string_view name : {kEnglishHelpFileName, std::string_view("Vantro_German.html"), kLicenseFileName,
                                        kReadMeFileName, kAboutPictureFileName}) {
        EXPECT_TRUE(FileExists(kDataFolder + std::string(name))) << name;
        EXPECT_TRUE(FileExists(kBuildFolder + std::string(name))) << name << " is not copied into the build folder";
    }
    // No menu command is removed only if the licence and the read-me are found beside the program.
    EXPECT_TRUE(MenuCommandsToRemove(kBuildFolder).empty());
    // These eight bytes are the signature every PNG file starts with.
    EXPECT_EQ(ReadWholeFile(kDataFolder + std::string(kAboutPictureFileName)).substr(0, 8), "\x89PNG\r\n\x1a\n");
}

TEST(ShippedDocuments, EachShippedLanguageWithAGuideFindsIt) {
    EXPECT_EQ(HelpFilePath(kDataFolder, kDataFolder + "Vantro_German.ini"), kDataFolder + "Vantro_German.html");
    // No Spanish guide is expected, so its language file leads to the English one.
    EXPECT_EQ(HelpFilePath(kDataFolder, kDataFolder + "Vantro_Spanish.ini"), kDataFolder + "Vantro_English.html");
}

TEST(ShippedDocuments, TheGuidesCoverUnattendedRunsAndWhereFilesLive) {
    for (const char* guide : {"Vantro_English.html", "Vantro_German.html"}) {
        const std::string text = ReadWholeFile(kDataFolder + guide);
        // The closing html tag is among the topics so that a guide cut off at its end is noticed.
        for (const char* topic : {"vantro-cli sync", "crontab -e", "--max-delete", ".vtrta", ".vtrc",
                                  "$XDG_CONFIG_HOME/Orvane/Vantro/", "Vantro_Log/", "SavePath.ini", "</html>"})
            EXPECT_NE(text.find(topic), std::string::npos) << guide << " lacks " << topic;
    }
}

}  // namespace
}  // namespace vantro::ui
