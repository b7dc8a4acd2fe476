// The Language dialog as a person uses it: the offered languages, the preview, OK and Cancel.
#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "ui/resource_numbers.h"
#include "window/dialog_test_support.h"
#include "window/window_driver.h"
#include "window/window_test_registry.h"

namespace vantro::testing {

namespace {

namespace id = ui::control;

// Keeps the order of the combo box, so one comparison checks both which languages are offered and
// in what order.
QStringList Entries(QDialog& dialog) {
    auto* combo = Control<QComboBox>(dialog, id::kLanguageChoice);
    QStringList entries;
    for (int index = 0; index < combo->count(); ++index) entries << combo->itemText(index);
    return entries;
}

// The dialog's own four texts: title, label, OK, Cancel.
QStringList OwnTexts(QDialog& dialog) {
    return {dialog.windowTitle(), Control<QLabel>(dialog, id::kLanguageCurrentLabel)->text(),
            Control<QPushButton>(dialog, id::kDialogOk)->text(),
            Control<QPushButton>(dialog, id::kDialogCancel)->text()};
}

// In a list of English, Deutsch and Français, going from English to Français presses Down twice
// and passes Deutsch on the way, so the entries in between are selected too. A language that is
// not in the list fails the test and leaves this helper before any key is pressed.
void Choose(QDialog& dialog, const QString& language) {
    auto* combo = Control<QComboBox>(dialog, id::kLanguageChoice);
    combo->setFocus();
    const int index = combo->findText(language);
    QVERIFY2(index >= 0, qPrintable(language));
    // The keyboard walks the list as a person would, one entry at a time.
    while (combo->currentIndex() < index) QTest::keyClick(combo, Qt::Key_Down);
    while (combo->currentIndex() > index) QTest::keyClick(combo, Qt::Key_Up);
}

void Press(QDialog& dialog, int number) {
    QTest::mouseClick(Control<QPushButton>(dialog, number), Qt::LeftButton);
}

// Both lists have the order in which OwnTexts() returns the texts, so they can be compared as a
// whole. "OK" is the same in both because the German file written by the tests has no entry for
// it.
const QStringList kEnglishOwnTexts{"Select language", "Current language:", "OK", "Cancel"};
const QStringList kGermanOwnTexts{"Sprache auswählen", "Aktuelle Sprache:", "OK", "Abbrechen"};

}  // namespace

// A test writes a language list, starts the window and works in the dialog through OpenLanguage().
// Checks inside the handler concern the open dialog; checks after it concern the window, its model
// and the path of the loaded language file, where an empty path means the built-in English.
class DialogLanguageTest : public QObject {
    Q_OBJECT

private:
    // The watcher has to exist before the command is triggered, because it must be waiting when
    // the dialog appears. The handler has to close the dialog itself. Callers put the result into
    // QVERIFY: if the dialog never came up, the checks in the handler would not run, and without
    // the result nobody would notice.
    bool OpenLanguage(const DialogWatcher::Handler& handler) {
        DialogWatcher watcher(QStringLiteral("146"), handler);
        driver_->Action(command::kLanguage)->trigger();
        return watcher.Handled();
    }

    // The list differs from test to test, the two language files do not. The German one covers the
    // main window, the Language dialog and the title of the Options dialog, so a switch can be
    // followed in all three; the French one has only the Analyze button. Callers write the files
    // before Start().
    void WriteLanguages(const std::string& list) {
        const TempFolder& program = driver_->ProgramFolder();
        program.WriteFile("Vantro_Languages.ini", list);
        program.WriteFile("Vantro_German.ini",
                          "FrmMain.m_BTNAnalyze=\"Analysieren\"\r\n"
                          "FrmLanguage.Caption=\"Sprache auswählen\"\r\n"
                          "FrmLanguage.m_LBLCurrentLanguage=\"Aktuelle Sprache:\"\r\n"
                          "FrmLanguage.m_BTNCancel=\"Abbrechen\"\r\n"
                          "FrmOptions.Caption=\"Optionen\"\r\n");
        program.WriteFile("Vantro_French.ini", "FrmMain.m_BTNAnalyze=\"Analyser\"\r\n");
    }

    std::unique_ptr<WindowDriver> driver_;

private slots:
    void init() { driver_ = std::make_unique<WindowDriver>(); }
    void cleanup() { driver_.reset(); }

    void OffersEnglishAndTheListedLanguagesAndPreselectsTheCurrent() {
        // LanguageDefault makes the window start in German without any choice by the user. The
        // list names no English, so the dialog adds its own entry for it at the top.
        WriteLanguages(
            "LanguageDefault=\"Deutsch\"\r\n"
            "LanguageName=\"Deutsch\"\r\nLanguageFile=\"Vantro_German.ini\"\r\n"
            "LanguageName=\"Français\"\r\nLanguageFile=\"Vantro_French.ini\"\r\n"
            "LanguageName=\"Klingon\"\r\n");  // a pair without its file ends the list
        driver_->Start();
        QCOMPARE(driver_->TextOf(control::kAnalyze), QStringLiteral("Analysieren"));
        QVERIFY(OpenLanguage([&](QDialog& dialog) {
            QCOMPARE(Entries(dialog), (QStringList{"English", "Deutsch", "Français"}));
            QCOMPARE(Control<QComboBox>(dialog, id::kLanguageChoice)->currentText(), QStringLiteral("Deutsch"));
            // The dialog opens in the window's language, before anything is picked in it.
            QCOMPARE(OwnTexts(dialog), kGermanOwnTexts);
            Press(dialog, id::kDialogCancel);
        }));
    }

    void AListedEnglishReplacesTheBuiltInOne() {
        // An entry named English in the list takes the place of the built-in one, and the order of
        // the list stays: English comes second here. Vantro_English.ini is only named,
        // WriteLanguages() does not write it.
        WriteLanguages(
            "LanguageName=\"Deutsch\"\r\nLanguageFile=\"Vantro_German.ini\"\r\n"
            "LanguageName=\"English\"\r\nLanguageFile=\"Vantro_English.ini\"\r\n");
        driver_->Start();
        QVERIFY(OpenLanguage([&](QDialog& dialog) {
            QCOMPARE(Entries(dialog), (QStringList{"Deutsch", "English"}));
            // English is what is in use, but no entry has its (empty) path: the first is selected.
            QCOMPARE(Control<QComboBox>(dialog, id::kLanguageChoice)->currentIndex(), 0);
            Press(dialog, id::kDialogOk);
        }));
        // Only an entry the user picks is a choice: OK alone keeps the language in use.
        QCOMPARE(driver_->TextOf(control::kAnalyze), QStringLiteral("Analyze"));
        // The path is still empty, so OK loaded neither the selected German file nor the listed
        // English one.
        QCOMPARE(driver_->Window().Texts().Path(), std::string());
    }

    void APreviewShowsAtOnceAndCancelLeavesTheWindowAsItWas() {
        WriteLanguages("LanguageName=\"Deutsch\"\r\nLanguageFile=\"Vantro_German.ini\"\r\n");
        driver_->Start();
        QVERIFY(OpenLanguage([&](QDialog& dialog) {
            QCOMPARE(OwnTexts(dialog), kEnglishOwnTexts);
            Choose(dialog, QStringLiteral("Deutsch"));
            QCOMPARE(OwnTexts(dialog), kGermanOwnTexts);
            // The preview stays inside the dialog: its own texts are German by now, while the
            // window behind it is still English.
            QCOMPARE(driver_->TextOf(control::kAnalyze), QStringLiteral("Analyze"));
            // Going back to English has to restore the built-in texts, for which there is no
            // language file.
            Choose(dialog, QStringLiteral("English"));
            QCOMPARE(OwnTexts(dialog), kEnglishOwnTexts);
            // German is selected again so that Cancel has a change to discard.
            Choose(dialog, QStringLiteral("Deutsch"));
            Press(dialog, id::kDialogCancel);
        }));
        QCOMPARE(driver_->TextOf(control::kAnalyze), QStringLiteral("Analyze"));
        // DefaultLanguage stays set as long as no choice was confirmed;
        // OkSwitchesTheWindowAndTheChoiceIsKept() shows it cleared after OK.
        QVERIFY(driver_->Window().Model().DefaultLanguage);
        QCOMPARE(driver_->Window().Texts().Path(), std::string());
    }

    // Qt's own texts (here a standard button's) follow the chosen language where the list gives it a
    // code; a language without one, and English, keep Qt's English.
    void QtsOwnDialogsSpeakTheWindowsLanguage() {
        // Only German gets a LanguageCode. The name Français is written in two pieces because a
        // hex escape takes in every hex digit that follows: in "\xA7ais" the letter a would become
        // part of the escape.
        WriteLanguages(
            "LanguageName=\"Deutsch\"\r\nLanguageFile=\"Vantro_German.ini\"\r\nLanguageCode=\"de\"\r\n"
            "LanguageName=\"Fran\xC3\xA7"
            "ais\"\r\nLanguageFile=\"Vantro_French.ini\"\r\n");
        driver_->Start();
        // A new box is built for each call, so its button text is looked up after the latest
        // switch. The box is never shown.
        const auto qtCancel = [] {
            QMessageBox box(QMessageBox::Question, QString(), QString(), QMessageBox::Cancel);
            return box.button(QMessageBox::Cancel)->text();
        };
        QCOMPARE(qtCancel(), QStringLiteral("Cancel"));
        // The order matters: English and French each follow German, so both have to undo Qt's
        // German texts and not merely leave them unloaded. The second German step shows that they
        // can be loaded again after that.
        const struct {
            const char* Language;
            const char* Cancel;
        } steps[] = {{"Deutsch", "Abbrechen"},
                     {"English", "Cancel"},
                     {"Deutsch", "Abbrechen"},
                     {"Fran\xC3\xA7"
                      "ais",
                      "Cancel"}};
        for (const auto& step : steps) {
            QVERIFY(OpenLanguage([&](QDialog& dialog) {
                Choose(dialog, QString::fromUtf8(step.Language));
                Press(dialog, id::kDialogOk);
            }));
            QCOMPARE(qtCancel(), QString::fromUtf8(step.Cancel));
        }
    }

    void OkSwitchesTheWindowAndTheChoiceIsKept() {
        WriteLanguages("LanguageName=\"Deutsch\"\r\nLanguageFile=\"Vantro_German.ini\"\r\n");
        driver_->Start();
        // Set before the switch and checked again after it, to show that changing the texts of the
        // window does not reset the state of its commands.
        driver_->Action(command::kFolderLists)->setChecked(true);
        QVERIFY(OpenLanguage([&](QDialog& dialog) {
            Choose(dialog, QStringLiteral("Deutsch"));
            Press(dialog, id::kDialogOk);
        }));
        QCOMPARE(driver_->TextOf(control::kAnalyze), QStringLiteral("Analysieren"));
        // A confirmed choice clears DefaultLanguage and stores the name from the list, which is
        // also what the settings file holds after Close().
        QVERIFY(!driver_->Window().Model().DefaultLanguage);
        QCOMPARE(driver_->Window().Model().LanguageName, std::string("Deutsch"));
        QCOMPARE(driver_->Window().Texts().Path(), driver_->ProgramFolder() / "Vantro_German.ini");
        QVERIFY(driver_->Action(command::kFolderLists)->isChecked());
        // The Options dialog follows the window's language.
        DialogWatcher options(QStringLiteral("145"), [](QDialog& dialog) {
            QCOMPARE(dialog.windowTitle(), QStringLiteral("Optionen"));
            dialog.reject();
        });
        driver_->Action(command::kOptions)->trigger();
        QVERIFY(options.Handled());
        QVERIFY(driver_->Close());
        QVERIFY(ReadWholeFile(driver_->SettingsPath()).find("<LanguageName>Deutsch</LanguageName>") !=
                std::string::npos);

        // Back to the built-in English: English texts, no language file, and so English preselected.
        driver_->Start();
        // The list has no LanguageDefault, so the German texts come from the choice kept by the
        // first run.
        QCOMPARE(driver_->TextOf(control::kAnalyze), QStringLiteral("Analysieren"));
        QVERIFY(OpenLanguage([&](QDialog& dialog) {
            QCOMPARE(Control<QComboBox>(dialog, id::kLanguageChoice)->currentText(), QStringLiteral("Deutsch"));
            Choose(dialog, QStringLiteral("English"));
            Press(dialog, id::kDialogOk);
        }));
        QCOMPARE(driver_->TextOf(control::kAnalyze), QStringLiteral("Analyze"));
        QCOMPARE(driver_->Window().Texts().Path(), std::string());
        QVERIFY(OpenLanguage([&](QDialog& dialog) {
            QCOMPARE(Control<QComboBox>(dialog, id::kLanguageChoice)->currentText(), QStringLiteral("English"));
            QCOMPARE(OwnTexts(dialog), kEnglishOwnTexts);
            Press(dialog, id::kDialogCancel);
        }));
        // The title changes back as well, so the return to English reaches the other dialogs and
        // not just the main window.
        DialogWatcher englishOptions(QStringLiteral("145"), [](QDialog& dialog) {
            QCOMPARE(dialog.windowTitle(), QStringLiteral("Options"));
            dialog.reject();
        });
        driver_->Action(command::kOptions)->trigger();
        QVERIFY(englishOptions.Handled());
    }

    // No files are written here. The dialog still opens, and OK on its single entry changes
    // nothing.
    void WithoutALanguageListOnlyEnglishIsOffered() {
        driver_->Start();
        QVERIFY(OpenLanguage([&](QDialog& dialog) {
            QCOMPARE(Entries(dialog), QStringList{"English"});
            Press(dialog, id::kDialogOk);
        }));
        QCOMPARE(driver_->TextOf(control::kAnalyze), QStringLiteral("Analyze"));
    }
};

}  // namespace vantro::testing

VANTRO_WINDOW_TEST(vantro::testing::DialogLanguageTest, "dialog_language_test")
#include "dialog_language_test.moc"
