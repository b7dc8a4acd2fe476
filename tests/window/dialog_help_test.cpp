// F1 and the documents of the "?" menu: the help file of the current language with the English
// one as fallback, and the licence and read-me commands only when their files are there.
#include <QTest>

#include "window/window_driver.h"
#include "window/window_test_registry.h"

namespace vantro::testing {

// Each test gets a fresh driver from init(), puts the files it needs into the program folder and
// only then calls Start(). The commands are triggered as a user would trigger them, and what they
// opened is read from the driver's OpenedPaths.
class DialogHelpTest : public QObject {
    Q_OBJECT

private:
    // The three languages differ in the help they can find: German has an html file that matches
    // its ini file, French has none, and the name Nordic.ini has no underscore. Each ini file
    // translates the Analyze button, so a test can see which language is loaded.
    void WriteLanguages() {
        const TempFolder& program = driver_->ProgramFolder();
        program.WriteFile("Vantro_Languages.ini",
                          "LanguageName=\"Deutsch\"\r\nLanguageFile=\"Vantro_German.ini\"\r\n"
                          "LanguageName=\"Français\"\r\nLanguageFile=\"Vantro_French.ini\"\r\n"
                          "LanguageName=\"Nordisch\"\r\nLanguageFile=\"Nordic.ini\"\r\n");
        program.WriteFile("Vantro_German.ini", "FrmMain.m_BTNAnalyze=\"Analysieren\"\r\n");
        program.WriteFile("Vantro_French.ini", "FrmMain.m_BTNAnalyze=\"Analyser\"\r\n");
        program.WriteFile("Nordic.ini", "FrmMain.m_BTNAnalyze=\"Analysere\"\r\n");
        program.WriteFile("Vantro_English.html", "<html>English</html>");
        program.WriteFile("Vantro_German.html", "<html>Deutsch</html>");
    }

    // The list is cleared just before the trigger, so entry 0 belongs to this command. If nothing
    // was opened, value(0) gives an empty string and the caller's comparison fails instead of
    // reading out of range.
    QString HelpOpenedFor(const std::string& language) {
        driver_->Window().SelectLanguage(language);
        driver_->OpenedPaths.clear();
        driver_->Action(command::kHelp)->trigger();
        return driver_->OpenedPaths.value(0);
    }

    std::unique_ptr<WindowDriver> driver_;

private slots:
    void init() { driver_ = std::make_unique<WindowDriver>(); }
    void cleanup() { driver_.reset(); }

    void HelpFollowsTheLanguageFileNameWithEnglishAsFallback() {
        WriteLanguages();
        driver_->Start();
        const TempFolder& program = driver_->ProgramFolder();
        const QString english = Q(program / "Vantro_English.html");
        QCOMPARE(HelpOpenedFor("Deutsch"), Q(program / "Vantro_German.html"));
        QCOMPARE(driver_->TextOf(control::kAnalyze), QStringLiteral("Analysieren"));
        QCOMPARE(HelpOpenedFor("Français"), english);  // no French help ships
        QCOMPARE(HelpOpenedFor("Nordisch"), english);  // a file name without "_"
        // Only the help falls back to English here; the window itself does show the texts of
        // Nordic.ini.
        QCOMPARE(driver_->TextOf(control::kAnalyze), QStringLiteral("Analysere"));
        QCOMPARE(HelpOpenedFor(""), english);  // the built-in English
    }

    void F1OpensTheHelp() {
        WriteLanguages();
        driver_->Start();
        driver_->Window().SelectLanguage("Deutsch");
        // Qt fires window shortcuts only in an active window, so the test stops here if the
        // activation fails.
        QVERIFY(driver_->Activate());
        QTest::keyClick(&driver_->Window(), Qt::Key_F1);
        // Comparing the whole list also shows that one key press opens exactly one document.
        QCOMPARE(driver_->OpenedPaths, QStringList{Q(driver_->ProgramFolder() / "Vantro_German.html")});
    }

    void DocumentCommandsExistOnlyWithTheirFiles() {
        driver_->Start();
        QVERIFY(driver_->Action(command::kLicense) == nullptr);
        QVERIFY(driver_->Action(command::kReadMe) == nullptr);
        QVERIFY(driver_->Action(command::kCheckForUpdate) == nullptr);
        QVERIFY(driver_->Action(command::kHelp) != nullptr);
        QVERIFY(driver_->Close());

        // The files are added between two runs of the same driver, so the second Start() finds
        // them in the program folder the first run used.
        driver_->ProgramFolder().WriteFile("Vantro_License.txt", "licence");
        driver_->ProgramFolder().WriteFile("Vantro_ReadMe.txt", "changes");
        driver_->Start();
        driver_->Action(command::kLicense)->trigger();
        driver_->Action(command::kReadMe)->trigger();
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(driver_->OpenedPaths, (QStringList{Q(driver_->ProgramFolder() / "Vantro_License.txt"),
                                                    Q(driver_->ProgramFolder() / "Vantro_ReadMe.txt")}));
        QCOMPARE(driver_->Action(command::kReadMe)->text(), QStringLiteral("Changes"));
    }
};

}  // namespace vantro::testing

VANTRO_WINDOW_TEST(vantro::testing::DialogHelpTest, "dialog_help_test")
#include "dialog_help_test.moc"
