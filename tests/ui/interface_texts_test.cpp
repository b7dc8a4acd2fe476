/*
 * Checks the tables that connect interface texts with menus, controls, list columns, combo boxes
 * and file dialogs. Texts are looked up by key from a source that may be the English defaults, a
 * set of overrides or a loaded language file, and a key without a translation falls back to
 * English. The tests compare the tables with the full set of English keys, then check what is
 * built from the texts, and finally load a language file and follow its texts to their targets.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/text_lookup.h"
#include "support/temp_folder.h"
#include "support/text_overrides.h"
#include "ui/catalogue_sorting.h"
#include "ui/file_filters.h"
#include "ui/fixed_combo_entries.h"
#include "ui/interface_text_targets.h"
#include "ui/language_catalogue.h"
#include "ui/list_columns.h"
#include "ui/resource_numbers.h"

namespace vantro::ui {
namespace {

using testing::TempFolder;
using testing::TextOverrides;
using Texts = std::vector<std::string>;

// The form is read from the key's prefix, and a key with neither prefix counts as belonging to the
// main window. A further form therefore needs its own line here, or its keys would be expected in
// the main window.
TextForm FormOfKey(std::string_view key) {
    if (key.starts_with("FrmOptions.")) return TextForm::Options;
    if (key.starts_with("FrmLanguage.")) return TextForm::Language;
    return TextForm::MainWindow;
}

TEST(InterfaceTextTargets, EveryKnownKeyHasATargetInItsFormAndNoOtherKeyAppears) {
    // One key may have several targets, so the keys are gathered in a set. Otherwise the size
    // comparison at the end would count such a key more than once.
    std::set<std::string> targeted;
    for (const TextForm form : {TextForm::MainWindow, TextForm::Options, TextForm::Language}) {
        for (const InterfaceTextTarget& target : InterfaceTextTargets(form)) {
            EXPECT_FALSE(EnglishDefault(target.Key).empty()) << target.Key;
            EXPECT_EQ(FormOfKey(target.Key), form) << target.Key;
            targeted.insert(std::string(target.Key));
        }
    }
    // This loop proves that no known key lacks a target. Once that holds, equal sizes prove that
    // no unknown key has one.
    for (const auto& [key, english] : AllEnglishTexts()) EXPECT_TRUE(targeted.count(std::string(key))) << key;
    EXPECT_EQ(targeted.size(), AllEnglishTexts().size());
}

TEST(InterfaceTextTargets, CheckMarksAndMultipleTargets) {
    std::set<int> checked;
    // The text of m_BTNClear serves as the tooltip of several controls. Collecting their numbers
    // shows that none is left out and none is added.
    std::set<int> clearListTips;
    for (const InterfaceTextTarget& target : InterfaceTextTargets(TextForm::MainWindow)) {
        if (target.Kind == TextTarget::CheckedMenuCommand) checked.insert(target.Number);
        if (target.Key == "FrmMain.m_BTNClear") {
            EXPECT_EQ(target.Kind, TextTarget::ToolTip);
            clearListTips.insert(target.Number);
        }
        if (target.Key == "FrmMain.MenRecent") {
            EXPECT_EQ(target.Kind, TextTarget::FileMenuEntry);
        }
        if (target.Key == "FrmMain.m_LISSlave1") {
            EXPECT_EQ(target.Kind, TextTarget::ListColumn);
            EXPECT_EQ(target.Number, ui::control::kDestinationCatalogue);
            EXPECT_EQ(target.Index, 1);
        }
    }
    EXPECT_EQ(checked, (std::set<int>{ui::command::kEnableLog, ui::command::kArchiveLog, ui::command::kDeactivateRecent,
                                      ui::command::kFolderLists}));
    EXPECT_EQ(clearListTips, (std::set<int>{1038, 1040, 1042, 1051}));
}

TEST(InterfaceTextTargets, MenuTextSplitsAtTheTab) {
    // The literal is split after \x96 because a hex escape takes in all hex digits that follow,
    // and the two letters "ff" would become part of it.
    const MenuText open = SplitMenuText(
        "\xC3\x96"
        "ffnen\tCtrl+O");
    EXPECT_EQ(open.Label,
              "\xC3\x96"
              "ffnen");
    EXPECT_EQ(open.KeyText, "Ctrl+O");
    const MenuText plain = SplitMenuText("Options");
    EXPECT_EQ(plain.Label, "Options");
    EXPECT_EQ(plain.KeyText, "");
}

TEST(FixedComboEntries, DateModeInIndexOrder) {
    const Texts english = DateModeEntries(EnglishTexts());
    EXPECT_EQ(english, (Texts{"any", "older", ".. -1min", ".. -2min", ".. -5min", ".. -10min", ".. -30min", "newer",
                              ".. +1min", ".. +2min", ".. +5min", ".. +10min", ".. +30min"}));
    // The number in a key is not the position in the combo box: m_CBBDate0 fills entry 7 and
    // m_CBBDate2 fills entry 0. Entries without an override, such as 1 and 12, stay English.
    const TextOverrides german{{"FrmMain.m_CBBDate0", "neuer"}, {"FrmMain.m_CBBDate2", "beliebig"}};
    const Texts translated = DateModeEntries(german);
    EXPECT_EQ(translated[0], "beliebig");
    EXPECT_EQ(translated[1], "older");
    EXPECT_EQ(translated[7], "neuer");
    EXPECT_EQ(translated[12], ".. +30min");
}

TEST(FixedComboEntries, EndActionInIndexOrder) {
    EXPECT_EQ(EndActionEntries(EnglishTexts()), (Texts{"Do nothing", "Shut down program", "Shut down computer"}));
}

// The second argument is the number of entries, so valid selections run from 0 to one less. With
// 13 entries, 12 is kept and 13 becomes -1, the value for no selection.
TEST(FixedComboEntries, RebuildKeepsTheSelection) {
    EXPECT_EQ(KeptComboSelection(1, 3), 1);
    EXPECT_EQ(KeptComboSelection(12, 13), 12);
    EXPECT_EQ(KeptComboSelection(13, 13), -1);
    EXPECT_EQ(KeptComboSelection(-1, 3), -1);
}

TEST(ListColumns, WidthsScaleAboveNinetySixDpi) {
    struct Case {
        int Width;
        int Dpi;
        int Expected;
    };
    // A width is multiplied by the DPI, divided by 96, and the fraction is dropped: 170 * 120 / 96
    // is 212.5 and gives 212. Below 96 DPI nothing shrinks, so 170 at 72 stays 170 instead of
    // becoming 127.
    for (const Case& c : {Case{170, 120, 212}, Case{170, 96, 170}, Case{170, 72, 170}, Case{75, 144, 112},
                          Case{230, 192, 460}, Case{105, 97, 106}})
        EXPECT_EQ(ScaledWidth(c.Width, c.Dpi), c.Expected) << c.Width << " at " << c.Dpi;
}

// Each list column sorts by what its cells mean, as a click on its header does: names without letter
// case, sizes as numbers (a folder's "0" first), dates in time order with folders after them.
TEST(ListColumns, EachColumnSortsItsCellsByTheirMeaningLikeAHeaderClick) {
    // There is one expected order for each column index: name, size and date. A column added to
    // the catalogue needs its own row here.
    const std::vector<std::string> expected[] = {
        {"a.txt", "B.txt", "sub/"},  // byte order would put "B.txt" first
        {"sub/", "B.txt", "a.txt"},  // text order would put a's "10" before B's "9"
        {"B.txt", "a.txt", "sub/"},
    };
    for (const CaptionSide side : {CaptionSide::Source, CaptionSide::Destination}) {
        const auto& columns = CatalogueColumns(side);
        for (std::size_t index = 0; index < columns.size(); ++index) {
            const CatalogueColumnSpec& column = columns[index];
            SCOPED_TRACE(std::string(column.CaptionKey));
            EXPECT_EQ(column.Column, static_cast<CatalogueColumn>(index));  // shown in the catalogue's order
            EXPECT_EQ(column.SortKind, CompareKindOfColumn(column.Column));
            // Each column gets a new catalogue filled in the order sub, a, B. That order matches
            // none of the expected ones, so a sort that does nothing fails for every column.
            FolderCatalogue catalogue;
            catalogue.AppendRow("sub/", "0", "FOLDER");
            catalogue.AppendRow("a.txt", "10", "2019-01-02 00:00:00");
            catalogue.AppendRow("B.txt", "9", "2018-12-31 23:59:59");
            SortCatalogue(catalogue, column.Column, SortDirection::Ascending, column.SortKind);
            std::vector<std::string> order;
            for (const FileEntry& row : catalogue.Rows()) order.push_back(row.RelativePath);
            EXPECT_EQ(order, expected[index]);
        }
    }
}

// The two lists look alike: only the size column is right-aligned, the widths match, and each side
// takes its captions from its own keys, which have English texts.
TEST(ListColumns, BothListsLookAlikeWithTheirOwnCaptions) {
    const auto& source = CatalogueColumns(CaptionSide::Source);
    const auto& destination = CatalogueColumns(CaptionSide::Destination);
    for (std::size_t index = 0; index < source.size(); ++index) {
        EXPECT_EQ(source[index].Width, destination[index].Width) << index;
        EXPECT_EQ(source[index].Alignment, destination[index].Alignment) << index;
        // The two comparisons must agree, which covers both directions: the size column is
        // right-aligned, and a column with any other content is not.
        EXPECT_EQ(source[index].Alignment == ColumnAlignment::Right, source[index].Column == CatalogueColumn::SizeText)
            << index;
        EXPECT_TRUE(source[index].CaptionKey.starts_with("FrmMain.m_LISMaster")) << source[index].CaptionKey;
        EXPECT_TRUE(destination[index].CaptionKey.starts_with("FrmMain.m_LISSlave")) << destination[index].CaptionKey;
        // The keys differ for each side, but their English texts are the same, so the two lists
        // read alike until a translation separates them.
        EXPECT_EQ(EnglishDefault(source[index].CaptionKey), EnglishDefault(destination[index].CaptionKey));
        EXPECT_FALSE(EnglishDefault(source[index].CaptionKey).empty()) << index;
    }
}

TEST(FileFilters, EnglishDefaultsGiveDialogNameFilters) {
    EXPECT_EQ(FileDialogNameFilters(EnglishTexts(), "FrmMain.m_acMOpenFileDlg"), (Texts{"Vantro task(*.vtrt)"}));
    EXPECT_EQ(FileDialogNameFilters(EnglishTexts(), "FrmMain.m_acMSaveFileDlg"),
              (Texts{"Vantro task(*.vtrt)", "Vantro task autoexec(*.vtrta)"}));
    EXPECT_EQ(FileDialogNameFilters(EnglishTexts(), "FrmMain.m_acMContentFileDlg"), (Texts{"Vantro content(*.vtrc)"}));
}

TEST(FileFilters, TranslationsNameTheTypesButCannotChangeThePatterns) {
    // The first text keeps the expected pattern, so its description is used. In the second, "*"
    // stands where "*.vtrt" belongs, and the whole text is discarded, including the pair whose
    // pattern is right. The third contains no pair at all. Both of these fall back to English.
    const TextOverrides texts{{"FrmMain.m_acMOpenFileDlg", "Vantro-Aufgabe|*.vtrt||"},
                              {"FrmMain.m_acMSaveFileDlg", "Alles|*|Auch|*.vtrta||"},
                              {"FrmMain.m_acMContentFileDlg", "kaputt"}};
    EXPECT_EQ(FileDialogNameFilters(texts, "FrmMain.m_acMOpenFileDlg"), (Texts{"Vantro-Aufgabe (*.vtrt)"}));
    EXPECT_EQ(FileDialogNameFilters(texts, "FrmMain.m_acMSaveFileDlg"),
              (Texts{"Vantro task(*.vtrt)", "Vantro task autoexec(*.vtrta)"}));
    EXPECT_EQ(FileDialogNameFilters(texts, "FrmMain.m_acMContentFileDlg"), (Texts{"Vantro content(*.vtrc)"}));
}

TEST(FileFilters, ParsesPairsUpToTheEnd) {
    // Parts are read two at a time as description and pattern. "Half" is followed by an empty
    // pattern, which ends the parsing, so the complete pair after it is never reached.
    const std::vector<FileFilter> filters = ParseFileFilters("Images|*.jpg;*.png|Half||ignored|*.x");
    ASSERT_EQ(filters.size(), 1u);
    EXPECT_EQ(filters[0].Description, "Images");
    EXPECT_EQ(filters[0].Pattern, "*.jpg;*.png");
    EXPECT_TRUE(ParseFileFilters("").empty());
    // An empty description ends the parsing just as an empty pattern does.
    EXPECT_TRUE(ParseFileFilters("|*.a||").empty());
}

TEST(InterfaceTexts, ALanguageFileReachesTheTargetsAndCombos) {
    const TempFolder program;
    const std::string path = program.WriteFile(
        "Vantro_German.ini", "FrmMain.m_BTNAnalyze=\"Analysieren\"\r\nFrmMain.m_CBBEndAction2=\"Nichts tun\"\r\n");
    LanguageCatalogue catalogue;
    ASSERT_TRUE(catalogue.Load(path));
    for (const InterfaceTextTarget& target : InterfaceTextTargets(TextForm::MainWindow)) {
        // Other kinds of target, such as menu entries or tooltips, may use the same numbers for
        // something else, so only control texts are compared.
        if (target.Kind != TextTarget::ControlText) continue;
        if (target.Number == ui::control::kAnalyze) {
            EXPECT_EQ(catalogue.Text(target.Key), "Analysieren");
        } else if (target.Number == ui::control::kExecute) {
            EXPECT_EQ(catalogue.Text(target.Key), "Execute");
        }
    }
    // The key ending in 2 supplies the first entry, which shows again that key numbers do not
    // follow the combo box order.
    EXPECT_EQ(EndActionEntries(catalogue)[0], "Nichts tun");
}

}  // namespace
}  // namespace vantro::ui
