/*
 * Checks CheckFolderSelection, which lets a run start by returning no refusal, or else returns a
 * message and what the user interface should do next. The fixture makes real folders on disk,
 * because existence, kind and identity count as well as the text. One table covers the refusals
 * for single folders and for lists, and the tests after it cover letter case, symbolic links and
 * the filters that a passing check fills in.
 */
#include "run/folder_check.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "support/temp_folder.h"

namespace vantro::run {
namespace {

class FolderCheck : public ::testing::Test {
protected:
    FolderCheck() : a(folders.MakeFolder("a")), b(folders.MakeFolder("b")), c(folders.MakeFolder("c")) {
        folders.WriteFile("file", "not a folder");
    }
    // Must stay declared before the paths: members are initialised in declaration order, and a, b
    // and c are made inside this folder.
    testing::TempFolder folders;
    const std::string a;
    const std::string b;
    const std::string c;
    EnglishTexts texts;
};

TEST_F(FolderCheck, RefusalsAndWhatFollowsThem) {
    const std::string missing = folders / "missing/";
    const std::string file = folders / "file";
    const std::string noSource = "No source folder selected!";
    const std::string noDestination = "No destination folder selected!";
    const std::string same = "Source and destination folder are the same";
    using F = RefusalFollowUp;
    struct Case {
        const char* Name;
        FolderSelection Selection;
        FolderCheckMode Mode;
        std::string Message;  // empty: the run may start
        RefusalFollowUp FollowUp;
    };
    // With Synchronize and both lists filled, the lists replace the two folder texts and are
    // paired by position: {a, c} with {b, c} is refused for its second pair. Three sources against
    // two destinations report a missing destination, one against two a missing source. If only one
    // list is filled, the folder texts are checked instead. The separator case cuts the last
    // character off a, so it relies on MakeFolder returning paths that end in a slash.
    const Case cases[] = {
        {"fine", {a, b, {}, {}}, FolderCheckMode::Analyze, "", F::None},
        {"no source", {"", b, {}, {}}, FolderCheckMode::Analyze, noSource, F::BrowseSource},
        {"no destination", {a, "", {}, {}}, FolderCheckMode::Analyze, noDestination, F::BrowseDestination},
        {"both empty: source first", {"", "", {}, {}}, FolderCheckMode::Analyze, noSource, F::BrowseSource},
        {"missing source",
         {missing, b, {}, {}},
         FolderCheckMode::Analyze,
         "Folder '" + missing + "' does not exist!",
         F::FocusSourceFolder},
        {"destination is a file",
         {a, file, {}, {}},
         FolderCheckMode::Analyze,
         "Folder '" + file + "' does not exist!",
         F::FocusDestinationFolder},
        {"same text", {a, a, {}, {}}, FolderCheckMode::Analyze, same, F::None},
        {"same but for the separator", {a, a.substr(0, a.size() - 1), {}, {}}, FolderCheckMode::Analyze, same, F::None},
        {"same folder by another name", {a, folders / "a/../a/", {}, {}}, FolderCheckMode::Analyze, same, F::None},
        {"analyze ignores the lists", {a, b, {a, a, a}, {b, b}}, FolderCheckMode::Analyze, "", F::None},
        {"lists: more sources", {a, b, {a, a, a}, {b, b}}, FolderCheckMode::Synchronize, noDestination, F::None},
        {"lists: more destinations", {a, b, {a}, {b, c}}, FolderCheckMode::Synchronize, noSource, F::None},
        {"lists: fine", {"", "", {a, c}, {b, b}}, FolderCheckMode::Synchronize, "", F::None},
        {"lists: empty source row", {a, b, {a, ""}, {b, c}}, FolderCheckMode::Synchronize, noSource, F::None},
        {"lists: missing destination row",
         {a, b, {a, c}, {b, missing}},
         FolderCheckMode::Synchronize,
         "Folder '" + missing + "' does not exist!",
         F::FocusDestinationList},
        {"lists: missing source row",
         {a, b, {missing}, {b}},
         FolderCheckMode::Synchronize,
         "Folder '" + missing + "' does not exist!",
         F::FocusSourceList},
        {"lists: a pair on itself", {a, b, {a, c}, {b, c}}, FolderCheckMode::Synchronize, same, F::None},
        {"one list only: the folder texts", {"", b, {a}, {}}, FolderCheckMode::Synchronize, noSource, F::BrowseSource},
    };
    for (const Case& check : cases) {
        // Fresh for each case, because a check that passes may write to the settings.
        SyncSettings settings;
        const std::optional<FolderRefusal> refusal = CheckFolderSelection(check.Selection, check.Mode, texts, settings);
        // An empty expected message stands for no refusal, so the follow-up is compared only when
        // there is one.
        EXPECT_EQ(refusal ? refusal->Message : "", check.Message) << check.Name;
        if (refusal) {
            EXPECT_EQ(refusal->FollowUp, check.FollowUp) << check.Name;
        }
    }
}

TEST_F(FolderCheck, LetterCaseMakesFoldersDifferent) {
    // This needs a file system that tells "A" from "a", where the two names are separate folders.
    const std::string upper = folders.MakeFolder("A");
    SyncSettings settings;
    EXPECT_FALSE(CheckFolderSelection({a, upper, {}, {}}, FolderCheckMode::Analyze, texts, settings));
}

TEST_F(FolderCheck, ALinkedFolderCountsAsAFolder) {
    const std::string link = folders / "link";
    ASSERT_EQ(::symlink(b.c_str(), link.c_str()), 0);
    SyncSettings settings;
    EXPECT_FALSE(CheckFolderSelection({a, link, {}, {}}, FolderCheckMode::Analyze, texts, settings));
    // The same link that was accepted beside a is refused beside b, because both names lead to one
    // folder.
    const auto refusal = CheckFolderSelection({b, link, {}, {}}, FolderCheckMode::Analyze, texts, settings);
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->Message, "Source and destination folder are the same");
}

TEST_F(FolderCheck, EmptyFiltersBecomeTheWildcardOnlyWhenTheRunMayStart) {
    SyncSettings settings;
    settings.Name = "";
    settings.Extension = "";
    ASSERT_TRUE(CheckFolderSelection({"", b, {}, {}}, FolderCheckMode::Analyze, texts, settings));
    EXPECT_EQ(settings.Name, "");

    // The refused call above left the empty Name alone; this one passes and turns both empty
    // filters into "*".
    EXPECT_FALSE(CheckFolderSelection({a, b, {}, {}}, FolderCheckMode::Analyze, texts, settings));
    EXPECT_EQ(settings.Name, "*");
    EXPECT_EQ(settings.Extension, "*");

    // Filters that already hold text come through a passing check unchanged.
    settings.Name = "report";
    settings.Extension = "txt;doc";
    EXPECT_FALSE(CheckFolderSelection({a, b, {}, {}}, FolderCheckMode::Analyze, texts, settings));
    EXPECT_EQ(settings.Name, "report");
    EXPECT_EQ(settings.Extension, "txt;doc");
}

}  // namespace
}  // namespace vantro::run
