// The About dialog and the update page as a person meets them: the texts, the picture, and the
// links that open on a double click (the desktop's opener is a recorder here).
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTest>

#include "ui/about_texts.h"
#include "ui/help_documents.h"
#include "window/dialog_test_support.h"
#include "window/dialogs/dialog_seams.h"
#include "window/program_icon.h"
#include "window/window_driver.h"
#include "window/window_test_registry.h"

namespace vantro::testing {

namespace {

QLineEdit* Field(QDialog& dialog, int number) {
    return Control<QLineEdit>(dialog, number);
}

void DoubleClick(QWidget* widget) {
    // Half the height keeps the click on the field's line of text, however tall the font makes it.
    QTest::mouseDClick(widget, Qt::LeftButton, Qt::NoModifier, QPoint(4, widget->height() / 2));
}

}  // namespace

class DialogAboutTest : public QObject {
    Q_OBJECT

private:
    // Starts the window, so a test has to write its files into the program folder before calling
    // this. Addresses are recorded in the order they are opened, and the font choice returns no
    // font, so no font dialog can hold up a test.
    void StartRecordingAddresses() {
        driver_->Start();
        window::DialogSeams seams;
        seams.OpenAddress = [this](const QString& address) { openedAddresses_ << address; };
        seams.ChooseFont = [](QWidget*, const QFont&) { return std::optional<QFont>(); };
        driver_->Window().SetDialogSeams(std::move(seams));
    }

    // The watcher must exist before the action is triggered, because the dialog is opened and
    // handled inside trigger(). The result is false when the handler never ran; callers must check
    // it, or the checks inside the handler could be skipped unnoticed. A failed check in a handler
    // leaves just the handler, not the test.
    bool OpenAbout(const DialogWatcher::Handler& handler) {
        DialogWatcher watcher(QStringLiteral("100"), handler);
        driver_->Action(command::kInfo)->trigger();
        return watcher.Handled();
    }

    std::unique_ptr<WindowDriver> driver_;
    QStringList openedAddresses_;

private slots:
    // The driver is created but not started, which leaves each test time to fill the program
    // folder. Clearing the list lets the tests count addresses from zero.
    void init() {
        driver_ = std::make_unique<WindowDriver>();
        openedAddresses_.clear();
    }
    void cleanup() { driver_.reset(); }

    void ShowsProductVersionAndPictureWithTheLanguagesOkText() {
        const TempFolder& program = driver_->ProgramFolder();
        QVERIFY(
            QFile::copy(QStringLiteral(VANTRO_SOURCE_DIR "/data/Vantro_About.png"), Q(program / "Vantro_About.png")));
        // The language list makes Deutsch the default and names its file, which holds a single
        // text. The OK button must therefore say "Schließen", while a caption missing from that
        // file, such as "French by:", stays English.
        program.WriteFile("Vantro_Languages.ini",
                          "LanguageDefault=\"Deutsch\"\r\nLanguageName=\"Deutsch\"\r\n"
                          "LanguageFile=\"Vantro_German.ini\"\r\n");
        program.WriteFile("Vantro_German.ini", "FrmMain.m_acMRptBtnOK=\"Schließen\"\r\n");
        StartRecordingAddresses();
        QVERIFY(OpenAbout([&](QDialog& dialog) {
            QCOMPARE(dialog.windowTitle(), QStringLiteral("Info"));
            auto* product = Control<QLabel>(dialog, about::kProductName);
            QCOMPARE(product->text(), QStringLiteral("Vantro"));
            QVERIFY(product->font().bold());
            QVERIFY(!Control<QLabel>(dialog, about::kVersion)->font().bold());
            QCOMPARE(Control<QLabel>(dialog, about::kVersion)->text(), QStringLiteral("Version 2.000 (11.01.2019)"));
            QCOMPARE(Control<QPushButton>(dialog, about::kOk)->text(), QStringLiteral("Schließen"));
            auto* picture = Control<QLabel>(dialog, about::kPicture);
            QVERIFY(!picture->pixmap().isNull());
            // The width is compared after scaling for the dialog's own DPI, so the test doesn't
            // depend on the screen it runs on.
            QCOMPARE(picture->width(), ScaledForScreen(160, dialog.logicalDpiX()));
            QCOMPARE(Control<QLabel>(dialog, 1067)->text(), QStringLiteral("French by:"));
            QVERIFY(!Field(dialog, 1041)->text().isEmpty());
            QVERIFY(Field(dialog, 1092)->text().isEmpty());
            QVERIFY(Field(dialog, 1041)->isReadOnly());
            QTest::mouseClick(Control<QPushButton>(dialog, about::kOk), Qt::LeftButton);
        }));
    }

    // The program's own icon, from PNGs inside the program (no image plugin needed), on the window,
    // on every dialog through the application, and in the About box instead of a stock picture.
    // A screen at scale 2 draws the double-size picture the program ships, not the small one enlarged.
    void ThePictureShipsAtTwiceItsSizeToo() {
        const QImage picture(QStringLiteral(VANTRO_SOURCE_DIR "/data/Vantro_About.png"));
        const QImage doubled(QStringLiteral(VANTRO_SOURCE_DIR "/data/Vantro_About@2x.png"));
        // Two pictures that failed to load would both have the size 0 x 0 and pass the comparison
        // below, so the first is checked on its own.
        QVERIFY(!picture.isNull());
        QCOMPARE(doubled.size(), picture.size() * 2);
    }

    void TheProgramIconIsEverywhere() {
        StartRecordingAddresses();
        for (const QIcon& icon : {QApplication::windowIcon(), driver_->Window().windowIcon()}) {
            for (const int size : {16, 32, 48, 64, 128, 256}) {
                QVERIFY2(icon.availableSizes().contains(QSize(size, size)), qPrintable(QString::number(size)));
                // QIcon doesn't enlarge a picture beyond the sizes it has, so a pixmap of the full
                // size shows that one at least this large is there.
                QCOMPARE(icon.pixmap(size, size).size(), QSize(size, size));
            }
        }
        const QImage expected = window::ProgramIcon().pixmap(32, 32).toImage();
        // The program's icon must differ from the style's drive icon, or the comparison in the
        // dialog couldn't tell which of the two is shown.
        const QImage stock = driver_->Window().style()->standardIcon(QStyle::SP_DriveHDIcon).pixmap(32, 32).toImage();
        QVERIFY(expected != stock);
        QVERIFY(OpenAbout([&](QDialog& dialog) {
            const QImage shown = Control<QLabel>(dialog, about::kIcon)->pixmap().toImage();
            // QImage counts images of different formats as unequal even when their pixels agree,
            // so both are converted to one format first.
            QCOMPARE(shown.convertToFormat(QImage::Format_ARGB32), expected.convertToFormat(QImage::Format_ARGB32));
            QVERIFY(dialog.windowIcon().availableSizes().contains(QSize(32, 32)));
        }));
    }

    void LinksOpenOnADoubleClickAndOnlyFieldsWithALinkShowTheHand() {
        QVERIFY(QFile::copy(QStringLiteral(VANTRO_SOURCE_DIR "/data/Vantro_About.png"),
                            Q(driver_->ProgramFolder() / "Vantro_About.png")));
        StartRecordingAddresses();
        const QString web = FromUtf8(MakerWebAddress());
        QVERIFY(OpenAbout([&](QDialog& dialog) {
            QLineEdit* address = Field(dialog, about::kWebAddress);
            QLineEdit* contact = Field(dialog, about::kContactAddress);
            QLineEdit* noTranslator = Field(dialog, 1031);  // no Chinese translation ships
            // In English and before any click, for the documentation.
            SaveScreenshotIfAsked(dialog, QStringLiteral("screenshot-about"));
            QCOMPARE(address->text(), web);
            QCOMPARE(address->cursor().shape(), Qt::PointingHandCursor);
            QVERIFY(noTranslator->cursor().shape() != Qt::PointingHandCursor);
            // A line edit has a text cursor by default, so the hand must be set by the dialog and
            // must still be there once the mouse moves over the field.
            QTest::mouseMove(address, QPoint(5, 5));
            QCOMPARE(address->cursor().shape(), Qt::PointingHandCursor);
            DoubleClick(address);
            DoubleClick(contact);
            DoubleClick(noTranslator);
            DoubleClick(Field(dialog, 1037));  // Italian
            QTest::mouseClick(Control<QPushButton>(dialog, about::kOk), Qt::LeftButton);
        }));
        // Four double clicks give three addresses, because the field without a translator opens
        // nothing; the last entry thus comes from the Italian field. Checking the size first also
        // keeps the indexes below within the list.
        QCOMPARE(openedAddresses_.size(), 3);
        QCOMPARE(openedAddresses_[0], web);
        QCOMPARE(openedAddresses_[1], QStringLiteral("mailto:contact@vantro.example.org"));
        QVERIFY(openedAddresses_[2].startsWith(QStringLiteral("mailto:")));
    }

    void CheckForUpdateOpensTheUpdatePageInEnglish() {
        // The read-me file is there so that the empty OpenedPaths at the end means something: the
        // command must go to the web page although a local text could be opened.
        driver_->ProgramFolder().WriteFile("Vantro_ReadMe.txt", "changes");
        driver_->ProgramFolder().WriteFile("Vantro_Languages.ini",
                                           "LanguageDefault=\"Deutsch\"\r\nLanguageName=\"Deutsch\"\r\n"
                                           "LanguageFile=\"Vantro_German.ini\"\r\n");
        // The menu text is German here, yet the address must still ask for lang=ENG. Comparing the
        // whole list also shows that the page is opened once.
        driver_->ProgramFolder().WriteFile("Vantro_German.ini", "FrmMain.MenCheckUpdate=\"Aktualisierung\"\r\n");
        StartRecordingAddresses();
        QAction* update = driver_->Action(command::kCheckForUpdate);
        QVERIFY(update != nullptr);
        update->trigger();
        QCOMPARE(openedAddresses_, QStringList{FromUtf8(MakerWebAddress()) +
                                               QStringLiteral("/pages/c_vantro.php?lang=ENG&progvers=2.000")});
        QVERIFY(driver_->OpenedPaths.isEmpty());
    }
};

}  // namespace vantro::testing

VANTRO_WINDOW_TEST(vantro::testing::DialogAboutTest, "dialog_about_test")
#include "dialog_about_test.moc"
