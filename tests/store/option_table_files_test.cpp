#include <fmt/format.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <variant>

#include "engine/option_table.h"
#include "store/profile_store.h"
#include "store/program_model.h"
#include "store/program_settings.h"
#include "store/task_file.h"

#include "support/option_values.h"

namespace vantro::store {
namespace {

using testing::DefaultText;
using testing::OptionText;
using testing::SetUnlikeDefault;

struct FileKind {
    const char* Title;
    StoredKey OptionEntry::*Key;
    std::function<void(const ProgramModel&, ProfileStore&)> Write;
    std::function<void(ProgramModel&, ProfileStore&)> Read;
};

const FileKind kSettingsFile{"settings", &OptionEntry::Settings, WriteSettings, ReadSettings};
const FileKind kTaskFile{"task", &OptionEntry::Task, WriteTaskEntries, ReadTaskEntries};

bool HasMember(const OptionEntry& option) {
    return !std::holds_alternative<std::monostate>(option.Member);
}

// Every option on its own: a value unlike its default is written and read back into fresh options.
// A file that keeps the option gives the value back under its table key; one that does not gives the
// default, whatever was written.
void ExpectEveryOptionReadBack(const FileKind& file) {
    for (const OptionEntry& option : kOptionTable) {
        if (!HasMember(option)) continue;
        SCOPED_TRACE(fmt::format("{} file, {}", file.Title, option.Name));
        ProgramModel written;
        SetUnlikeDefault(option, written.Settings);
        ProfileStore out(ProfileMode::Wrapped);
        file.Write(written, out);
        ProfileStore in(ProfileMode::Wrapped);
        ASSERT_TRUE(in.Parse(out.Compose()));
        ProgramModel readBack;
        file.Read(readBack, in);

        const StoredKey& key = option.*file.Key;
        if (key.Key.empty()) {
            EXPECT_EQ(OptionText(option, readBack.Settings), OptionText(option, SyncSettings{}));
            continue;
        }
        const std::string firstKey =
            key.Encoding == FieldEncoding::List ? fmt::format("{}0", key.Key) : std::string(key.Key);
        EXPECT_THAT(out.Body(), ::testing::HasSubstr(fmt::format("<{}>", firstKey)));
        EXPECT_EQ(OptionText(option, readBack.Settings), OptionText(option, written.Settings));
    }
}

// A file without the option's key reads it as the table says: the file's own default, or for a
// file that exists the default of a file from before the key.
void ExpectMissingKeysReadAsTheTableSays(const FileKind& file, std::string_view body, bool existingFile) {
    ProfileStore in(ProfileMode::Wrapped);
    ASSERT_TRUE(
        in.Parse(fmt::format("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<InitFile>\r\n{}</InitFile>\r\n", body)));
    ProgramModel readBack;
    file.Read(readBack, in);
    for (const OptionEntry& option : kOptionTable) {
        const StoredKey& key = option.*file.Key;
        if (!HasMember(option) || key.Key.empty()) continue;
        SCOPED_TRACE(fmt::format("{} file, {}", file.Title, option.Name));
        const std::int32_t expected =
            existingFile && key.OlderFileDefault ? *key.OlderFileDefault : key.Default.value_or(option.Default);
        EXPECT_EQ(OptionText(option, readBack.Settings), DefaultText(option, expected));
    }
}

TEST(OptionTableFiles, EveryOptionOfTheTableGoesThroughTheSettingsFile) {
    ExpectEveryOptionReadBack(kSettingsFile);
}

TEST(OptionTableFiles, EveryOptionOfTheTableGoesThroughTheTaskFile) {
    ExpectEveryOptionReadBack(kTaskFile);
}

TEST(OptionTableFiles, NoSettingsFileGivesEveryOptionItsTableDefault) {
    ProfileStore empty(ProfileMode::Wrapped);
    ProgramModel model;
    ReadSettings(model, empty);
    for (const OptionEntry& option : kOptionTable) {
        if (!HasMember(option) || option.Settings.Key.empty()) continue;
        SCOPED_TRACE(option.Name);
        EXPECT_EQ(OptionText(option, model.Settings),
                  DefaultText(option, option.Settings.Default.value_or(option.Default)));
    }
}

TEST(OptionTableFiles, KeysMissingFromAnExistingFileReadAsTheTableSays) {
    // One key that is no option makes the settings file one that exists.
    ExpectMissingKeysReadAsTheTableSays(kSettingsFile, "  <WinPos>MAX</WinPos>\r\n", true);
    ExpectMissingKeysReadAsTheTableSays(kTaskFile, "  <VTRT_MASTER>/a/</VTRT_MASTER>\r\n", true);
}

}  // namespace
}  // namespace vantro::store
