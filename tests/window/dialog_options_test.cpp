// The Options dialog as a person uses it: open it from the View menu, change things, OK or Cancel.
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "ui/resource_numbers.h"
#include "window/dialog_test_support.h"
#include "window/dialogs/dialog_seams.h"
#include "window/window_driver.h"
#include "window/window_test_registry.h"

namespace vantro::testing {

namespace {

namespace id = ui::control;

// Goes through key events, so the field reacts as it does to a user. Delete removes the selected
// text first; with an empty `text` no further key is sent and the field stays empty, which the
// test of the emptied name filter relies on.
void Retype(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

// The file is opened without QIODevice::Text, so the "\r\n" line ends of a settings file are
// written back unchanged. Leaving the function closes the file, so the text is on its way to disk
// before the next Start() reads it.
void WriteWholeFile(const std::string& path, const std::string& text) {
    QFile file(FromUtf8(path));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.data(), static_cast<qint64>(text.size()));
}

// The click is delivered before this returns, so the next line of a handler already sees its
// effect, such as a reset field or a newly chosen font.
void Press(QDialog& dialog, int number) {
    QTest::mouseClick(Control<QPushButton>(dialog, number), Qt::LeftButton);
}

}  // namespace

// Every test starts the window with StartWithFontChooser(), works in the dialog through
// OpenOptions() and then compares the window's model. Where the stored form matters, the test also
// closes the window and reads the settings file. The font tests steer the chooser through
// chosenFont_ and see from fontChooserStarts_ how it was opened.
class DialogOptionsTest : public QObject {
    Q_OBJECT

private:
    // Opens the Options dialog from its menu command and hands it to `handler`, which must close it.
    bool OpenOptions(const DialogWatcher::Handler& handler) {
        // The watcher must be waiting before the trigger opens the dialog. Handled() tells whether
        // the handler ran; callers verify it, since checks in a handler that never ran would
        // otherwise go unnoticed.
        DialogWatcher watcher(QStringLiteral("145"), handler);
        driver_->Action(command::kOptions)->trigger();
        return watcher.Handled();
    }

    // The seams are set on the window after Start(), so a test that closes the window and starts
    // it again has to call this again, as the test of the stored font does.
    void StartWithFontChooser() {
        driver_->Start();
        window::DialogSeams seams;
        seams.OpenAddress = [](const QString&) {};
        // Notes the family the dialog proposes, then answers at once without opening a real font
        // dialog. It captures `this` and not a font, so a test may set chosenFont_ after the
        // start: the value counts at the moment of the click. Without a chosen font the answer is
        // nullopt.
        seams.ChooseFont = [this](QWidget*, const QFont& initial) -> std::optional<QFont> {
            fontChooserStarts_ << initial.family();
            if (!chosenFont_) return std::nullopt;
            return *chosenFont_;
        };
        driver_->Window().SetDialogSeams(std::move(seams));
    }

    // Refers to the live model, so its values change with the next OK. A test that needs the
    // earlier values has to copy them.
    [[nodiscard]] const SyncSettings& Settings() { return driver_->Window().Model().Settings; }

    std::unique_ptr<WindowDriver> driver_;
    // The font the chooser returns at the next click; empty means that no font is returned.
    std::optional<QFont> chosenFont_;
    // One entry for each time the chooser was opened, holding the family it was opened with. The
    // size counts the openings, last() gives the latest proposal.
    QStringList fontChooserStarts_;

private slots:
    // Qt Test runs all the tests on one object, so the fields keep their values from one test to
    // the next unless they are reset here.
    void init() {
        driver_ = std::make_unique<WindowDriver>();
        chosenFont_.reset();
        fontChooserStarts_.clear();
    }
    void cleanup() { driver_.reset(); }

    void ShowsEveryControlWithItsTextAndTheCurrentValues() {
        StartWithFontChooser();
        // The face depends on the system the test runs on, so the expected text of the font button
        // is taken from the model and not written out.
        const QString face = FromUtf8(driver_->Window().Model().Fonts.FaceName());
        QVERIFY(OpenOptions([&](QDialog& dialog) {
            QCOMPARE(dialog.windowTitle(), QStringLiteral("Options"));
            // Only labels and buttons may stand in this table, since the loop below can read the
            // text of these two kinds only.
            const std::pair<int, const char*> texts[] = {
                {id::kOptionsNameLabel, "Name"},
                {id::kOptionsExtensionLabel, "Extension(s)"},
                {id::kOptionsIgnoreWriteProtect, "Ignore write protection"},
                {id::kOptionsRecycle, "Delete to recycle bin"},
                {id::kOptionsAutoDest, "Change destination folder automatically"},
                {id::kOptionsCopyNoWindows, "Do not use system copy method"},
                {id::kOptionsCopyBufferLabel, "Copy buffer"},
                {id::kOptionsCopyFirst, "Copy at first"},
                {id::kOptionsCompareMethodLabel, "Vergleichmethode"},
                {id::kOptionsShowReport, "Show report when done"},
                {id::kOptionsSkipHidden, "Skip hidden files (names beginning with \".\")"},
                {id::kOptionsLogChangesOnly, "Log changes only (no lists of the scanned folders)"},
                {id::kOptionsKeepAttributes, "Mirror permissions, owner and times (folder times too)"},
                {id::kOptionsKeepHardLinks, "Mirror hard links"},
                {id::kOptionsKeepXattrs, "Mirror extended attributes and ACLs"},
                {id::kOptionsFontLabel, "Font"},
                {id::kDialogOk, "OK"},
                {id::kDialogCancel, "Cancel"},
            };
            for (const auto& [number, text] : texts) {
                QWidget* control = Control<QWidget>(dialog, number);
                QVERIFY2(control != nullptr, qPrintable(QString::number(number)));
                // QLabel and QAbstractButton have no common base class with a text(), so the kind
                // is found out by casting. QAbstractButton covers the check boxes as well as the
                // push buttons.
                const QString shown = qobject_cast<QLabel*>(control) != nullptr
                                          ? qobject_cast<QLabel*>(control)->text()
                                          : qobject_cast<QAbstractButton*>(control)->text();
                QCOMPARE(shown, QString::fromUtf8(text));
            }
            for (const int reset : {id::kOptionsResetName, id::kOptionsResetExtension, id::kOptionsResetFont,
                                    id::kOptionsResetCopyBuffer}) {
                QCOMPARE(Control<QPushButton>(dialog, reset)->text(), QStringLiteral("<"));
                QCOMPARE(Control<QPushButton>(dialog, reset)->toolTip(), QStringLiteral("Reset"));
            }
            auto* methods = Control<QComboBox>(dialog, id::kOptionsCompareMethod);
            // The order counts as much as the names, because the settings store the index: 1 is
            // MD5, and the 2 which OkWritesBackEveryValueCancelNone() stores is SHA-1.
            QCOMPARE(methods->count(), 4);
            QCOMPARE(methods->itemText(0), QStringLiteral("MD4"));
            QCOMPARE(methods->itemText(1), QStringLiteral("MD5"));
            QCOMPARE(methods->itemText(2), QStringLiteral("SHA-1"));
            QCOMPARE(methods->itemText(3), QStringLiteral("XXH128"));
            QCOMPARE(methods->currentIndex(), 1);  // the default MD5
            QCOMPARE(Control<QLineEdit>(dialog, id::kOptionsName)->text(), QStringLiteral("*"));
            QCOMPARE(Control<QLineEdit>(dialog, id::kOptionsCopyBuffer)->text(), QStringLiteral("20480"));
            QVERIFY(Control<QCheckBox>(dialog, id::kOptionsCopyFirst)->isChecked());
            QVERIFY(!Control<QCheckBox>(dialog, id::kOptionsRecycle)->isChecked());
            QVERIFY(!Control<QCheckBox>(dialog, id::kOptionsSkipHidden)->isChecked());
            QVERIFY(!Control<QCheckBox>(dialog, id::kOptionsLogChangesOnly)->isChecked());
            for (const int box : {id::kOptionsKeepAttributes, id::kOptionsKeepHardLinks, id::kOptionsKeepXattrs})
                QVERIFY(Control<QCheckBox>(dialog, box)->isChecked());
            QCOMPARE(Control<QPushButton>(dialog, id::kOptionsFont)->text(), face);
            SaveScreenshotIfAsked(dialog, QStringLiteral("screenshot-options"));
            Press(dialog, id::kDialogCancel);
        }));
    }

    void OkWritesBackEveryValueCancelNone() {
        StartWithFontChooser();
        // This has to be a copy: a reference would follow the model and the comparisons after
        // Cancel could not fail.
        const SyncSettings before = Settings();
        // The same edits are made twice, once for Cancel and once for OK. click() toggles a box,
        // so the result depends on where it starts: CopyFirst and the three Keep boxes begin
        // checked and end up off, the others begin unchecked and end up on. The second round gives
        // these results only if Cancel has kept nothing of the first, since a second toggle would
        // undo the first one.
        const auto change = [](QDialog& dialog) {
            Retype(Control<QLineEdit>(dialog, id::kOptionsName), QStringLiteral("report"));
            Retype(Control<QLineEdit>(dialog, id::kOptionsExtension), QStringLiteral(".txt;.md"));
            for (const int box :
                 {id::kOptionsIgnoreWriteProtect, id::kOptionsRecycle, id::kOptionsAutoDest, id::kOptionsCopyNoWindows,
                  id::kOptionsCopyFirst, id::kOptionsShowReport, id::kOptionsSkipHidden, id::kOptionsLogChangesOnly,
                  id::kOptionsKeepAttributes, id::kOptionsKeepHardLinks, id::kOptionsKeepXattrs})
                Control<QCheckBox>(dialog, box)->click();
            Retype(Control<QLineEdit>(dialog, id::kOptionsCopyBuffer), QStringLiteral("65536"));
            Control<QComboBox>(dialog, id::kOptionsCompareMethod)->setCurrentIndex(2);
        };
        QVERIFY(OpenOptions([&](QDialog& dialog) {
            change(dialog);
            Press(dialog, id::kDialogCancel);
        }));
        QCOMPARE(Settings().Name, before.Name);
        QCOMPARE(Settings().Recycle, before.Recycle);
        QCOMPARE(Settings().CopyBuffer, before.CopyBuffer);
        QCOMPARE(Settings().CompareMethod, before.CompareMethod);
        QCOMPARE(Settings().CopyFirst, before.CopyFirst);
        QCOMPARE(Settings().SkipHidden, before.SkipHidden);
        QCOMPARE(Settings().LogChangesOnly, before.LogChangesOnly);
        // These three are on by default, so a click that got past Cancel would show here as off.
        QVERIFY(Settings().KeepAttributes && Settings().KeepHardLinks && Settings().KeepXattrs);

        QVERIFY(OpenOptions([&](QDialog& dialog) {
            change(dialog);
            Press(dialog, id::kDialogOk);
        }));
        const SyncSettings& after = Settings();
        QCOMPARE(after.Name, std::string("report"));
        QCOMPARE(after.Extension, std::string(".txt;.md"));
        QVERIFY(after.IgnoreProtection && after.Recycle && after.AutoDest && after.CopyNoWindows && after.ShowReport);
        QVERIFY(after.SkipHidden);
        QVERIFY(after.LogChangesOnly);
        QVERIFY(!after.KeepAttributes && !after.KeepHardLinks && !after.KeepXattrs);
        QVERIFY(!after.CopyFirst);
        QCOMPARE(after.CopyBuffer, 65536);
        QCOMPARE(after.CompareMethod, 2);
        // The values reach the settings file when the program closes.
        QVERIFY(driver_->Close());
        // The file is read only after Close(), because that is when the values are written.
        const std::string settings = ReadWholeFile(driver_->SettingsPath());
        QVERIFY(settings.find("<CopyBuffer>65536</CopyBuffer>") != std::string::npos);
        QVERIFY(settings.find("<Name>report</Name>") != std::string::npos);
        QVERIFY(settings.find("<SkipHiddenNames>1</SkipHiddenNames>") != std::string::npos);
        QVERIFY(settings.find("<LogChangesOnly>1</LogChangesOnly>") != std::string::npos);
        // Searching for the three entries as one text also fixes their order, their indentation
        // and the "\r\n" line ends between them.
        QVERIFY(settings.find("<KeepAttributes>0</KeepAttributes>\r\n  <KeepHardLinks>0</KeepHardLinks>\r\n"
                              "  <KeepXattrs>0</KeepXattrs>") != std::string::npos);
    }

    // Qt Test runs BufferSize() once for each row, with init() and cleanup() around it, so no row
    // sees the value stored by another.
    void BufferSize_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("stored");
        // This row and the next two yield no positive number, so OK stores the default of 20480 in
        // place of what was typed.
        QTest::newRow("zero") << QStringLiteral("0") << 20480;
        QTest::newRow("negative") << QStringLiteral("-4096") << 20480;
        QTest::newRow("letters") << QStringLiteral("lots") << 20480;
        // The leading digits are used and the rest is dropped: "4096abc" gives 4096 and not the
        // default.
        QTest::newRow("digits then letters") << QStringLiteral("4096abc") << 4096;
    }
    void BufferSize() {
        QFETCH(QString, typed);
        QFETCH(int, stored);
        StartWithFontChooser();
        QVERIFY(OpenOptions([&](QDialog& dialog) {
            Retype(Control<QLineEdit>(dialog, id::kOptionsCopyBuffer), typed);
            Press(dialog, id::kDialogOk);
        }));
        QCOMPARE(Settings().CopyBuffer, stored);
    }

    void ResetButtonsPutTheDefaultsBack() {
        StartWithFontChooser();
        QVERIFY(OpenOptions([&](QDialog& dialog) {
            // All three fields get a text other than the default first, so that each reset button
            // has something to put back.
            Retype(Control<QLineEdit>(dialog, id::kOptionsName), QStringLiteral("x"));
            Retype(Control<QLineEdit>(dialog, id::kOptionsExtension), QStringLiteral(".y"));
            Retype(Control<QLineEdit>(dialog, id::kOptionsCopyBuffer), QStringLiteral("7"));
            Press(dialog, id::kOptionsResetName);
            Press(dialog, id::kOptionsResetExtension);
            Press(dialog, id::kOptionsResetCopyBuffer);
            QCOMPARE(Control<QLineEdit>(dialog, id::kOptionsName)->text(), QStringLiteral("*"));
            QCOMPARE(Control<QLineEdit>(dialog, id::kOptionsExtension)->text(), QStringLiteral("*"));
            // The field shows 20480 before OK is pressed, so it is the reset button that restores
            // it and not the replacement of unusable input on OK.
            QCOMPARE(Control<QLineEdit>(dialog, id::kOptionsCopyBuffer)->text(), QStringLiteral("20480"));
            Press(dialog, id::kDialogOk);
        }));
        QCOMPARE(Settings().Name, std::string("*"));
        QCOMPARE(Settings().CopyBuffer, 20480);
    }

    void AnEmptiedNameFilterBecomesAStarOnlyAtTheNextRun() {
        StartWithFontChooser();
        TwoTrees trees;
        // The two trees hold different files, so the caption checked at the end can count only
        // a.txt as an item of the source.
        trees.WriteSource("a.txt", "a");
        trees.WriteDestination("keep.txt", "k");
        QVERIFY(OpenOptions([&](QDialog& dialog) {
            Retype(Control<QLineEdit>(dialog, id::kOptionsName), QString());
            Press(dialog, id::kDialogOk);
        }));
        // OK stores the empty filter as it is. The star is filled in by the run that Analyze
        // starts, so the model is checked once before and once after it.
        QCOMPARE(Settings().Name, std::string());
        driver_->TypeFolder(control::kSourceFolder, Q(trees.Source()));
        driver_->TypeFolder(control::kDestinationFolder, Q(trees.Destination()));
        driver_->Click(control::kAnalyze);
        QVERIFY(driver_->WaitForIdle());
        QCOMPARE(Settings().Name, std::string("*"));
        // The count shows that the filter really worked as a star and matched the file.
        // QTRY_COMPARE repeats the check for a while, so the caption may follow shortly after the
        // run has ended.
        QTRY_COMPARE(driver_->TextOf(control::kSourceCaption), QStringLiteral("Source folder: 1 item(s)"));
    }

    void AChosenFontReachesTheWindowAndEveryChildOnlyOnOk() {
        StartWithFontChooser();
        auto* analyze = driver_->Find<QPushButton>(control::kAnalyze);
        const QString familyBefore = analyze->font().family();
        const std::string faceBefore = driver_->Window().Model().Fonts.FaceName();
        // The font need not be installed: family() of a QFont returns the name that was asked for,
        // not the name of the font that Qt draws with.
        QFont chosen(QStringLiteral("Vantro Test Serif"));
        chosen.setPixelSize(23);
        chosenFont_ = chosen;

        QVERIFY(OpenOptions([&](QDialog& dialog) {
            Press(dialog, id::kOptionsFont);
            QCOMPARE(Control<QPushButton>(dialog, id::kOptionsFont)->text(), QStringLiteral("Vantro Test Serif"));
            // The dialog shows the new font at once, on every control.
            QCOMPARE(Control<QCheckBox>(dialog, id::kOptionsRecycle)->font().family(),
                     QStringLiteral("Vantro Test Serif"));
            Press(dialog, id::kDialogCancel);
        }));
        // One press of the font button opens the chooser once; opening the dialog alone does not.
        QCOMPARE(fontChooserStarts_.size(), 1);
        QCOMPARE(analyze->font().family(), familyBefore);
        QCOMPARE(driver_->Window().Model().Fonts.FaceName(), faceBefore);

        QVERIFY(OpenOptions([&](QDialog& dialog) {
            Press(dialog, id::kOptionsFont);
            Press(dialog, id::kDialogOk);
        }));
        const FontSettings& fonts = driver_->Window().Model().Fonts;
        QCOMPARE(fonts.FaceName(), std::string("Vantro Test Serif"));
        QVERIFY(fonts.UseFontHeight());  // 23 pixels differ from the window's own height
        // Controls from different parts of the window stand for its children. The size is checked
        // along with the family, because with UseFontHeight() on the chosen 23 pixels have to
        // arrive too.
        for (const int control : {control::kAnalyze, control::kCheckSize, control::kStatusLine,
                                  control::kSourceCatalogue, control::kSourceFolder}) {
            QWidget* widget = driver_->Find<QWidget>(control);
            QCOMPARE(widget->font().family(), QStringLiteral("Vantro Test Serif"));
            QCOMPARE(widget->font().pixelSize(), 23);
        }
        // The chooser opens at the font last chosen.
        QVERIFY(OpenOptions([&](QDialog& dialog) {
            Press(dialog, id::kOptionsFont);
            Press(dialog, id::kDialogCancel);
        }));
        QCOMPARE(fontChooserStarts_.last(), QStringLiteral("Vantro Test Serif"));
    }

    void AFontOfTheSameHeightChangesOnlyTheFace() {
        StartWithFontChooser();
        // A reference to the live settings: the height is read from it before the dialog opens,
        // and the results after OK.
        const FontSettings& fonts = driver_->Window().Model().Fonts;
        QFont chosen(QStringLiteral("Vantro Same Height"));
        // Heights are kept as negative numbers, while QFont takes a positive pixel size, hence the
        // minus sign: a height of -17 is a font of 17 pixels.
        chosen.setPixelSize(-fonts.OwnHeight());
        chosenFont_ = chosen;
        QVERIFY(OpenOptions([&](QDialog& dialog) {
            Press(dialog, id::kOptionsFont);
            Press(dialog, id::kDialogOk);
        }));
        // The chosen size equals the window's own height, so there is no special height to store
        // and only the face changes.
        QVERIFY(!fonts.UseFontHeight());
        QCOMPARE(fonts.FaceName(), std::string("Vantro Same Height"));
        QCOMPARE(driver_->Find<QPushButton>(control::kAnalyze)->font().family(), QStringLiteral("Vantro Same Height"));
    }

    void FontResetGoesBackToTheSystemFace() {
        StartWithFontChooser();
        QFont chosen(QStringLiteral("Vantro Test Serif"));
        // The font brings a size as well as a face, so the reset has to take back both; after OK,
        // UseFontHeight() must be off again.
        chosen.setPixelSize(30);
        chosenFont_ = chosen;
        const QString system = QApplication::font().family();
        QVERIFY(OpenOptions([&](QDialog& dialog) {
            Press(dialog, id::kOptionsFont);
            Press(dialog, id::kOptionsResetFont);
            // The reset shows in the dialog at once, on the button's text and on the font of the
            // other controls, just as a chosen font does.
            QCOMPARE(Control<QPushButton>(dialog, id::kOptionsFont)->text(), system);
            QCOMPARE(Control<QCheckBox>(dialog, id::kOptionsRecycle)->font().family(), system);
            Press(dialog, id::kDialogOk);
        }));
        QVERIFY(!driver_->Window().Model().Fonts.UseFontHeight());
        QCOMPARE(FromUtf8(driver_->Window().Model().Fonts.FaceName()), system);
    }

    void TheStoredFontIsAppliedAtStartAndItsCharacterSetKept() {
        // A settings file as the program writes it, with a font definition of the user's.
        StartWithFontChooser();
        // This first run only serves to produce a settings file, which the program writes on
        // closing.
        QVERIFY(driver_->Close());
        std::string settings = ReadWholeFile(driver_->SettingsPath());
        // Replaces what stands between the opening and the closing tag; the key must already be in
        // the file. With "<FontDefHeight>-13</FontDefHeight>" at position 100, the opening tag is
        // 15 characters long and the closing one is found at 118, so 118 - 100 - 15 = 3 characters
        // are replaced, from position 115 on.
        const auto replace = [&settings](const std::string& key, const std::string& value) {
            const std::string open = "<" + key + ">";
            const std::size_t start = settings.find(open);
            QVERIFY2(start != std::string::npos, key.c_str());
            const std::size_t end = settings.find("</" + key + ">", start);
            settings.replace(start + open.size(), end - start - open.size(), value);
        };
        // Switched on so that the stored height is used along with the stored face.
        replace("UseFontHeight", "1");
        replace("FontDefName", "Vantro Stored Face");
        replace("FontDefCharset", "238");
        replace("FontDefHeight", "-17");
        replace("FontDefPitch", "34");
        // Written while no window is running: closing one writes this file, so an earlier edit
        // would be lost, and the next start reads it.
        WriteWholeFile(driver_->SettingsPath(), settings);
        StartWithFontChooser();
        for (const int control : {control::kExecute, control::kEndAction, control::kDestinationCaption}) {
            QWidget* widget = driver_->Find<QWidget>(control);
            QCOMPARE(widget->font().family(), QStringLiteral("Vantro Stored Face"));
            // The stored height of -17 arrives as 17 pixels.
            QCOMPARE(widget->font().pixelSize(), 17);
        }
        QFont chosen(QStringLiteral("Vantro Other Face"));
        // The same size as the stored one, so the height must still be -17 in the file at the end,
        // although the face is a new one.
        chosen.setPixelSize(17);
        chosenFont_ = chosen;
        QVERIFY(OpenOptions([&](QDialog& dialog) {
            QCOMPARE(Control<QPushButton>(dialog, id::kOptionsFont)->text(), QStringLiteral("Vantro Stored Face"));
            Press(dialog, id::kOptionsFont);
            Press(dialog, id::kDialogOk);
        }));
        QVERIFY(driver_->Close());
        // Read anew after closing, because `settings` still holds the text edited before the
        // second start.
        settings = ReadWholeFile(driver_->SettingsPath());
        QVERIFY(settings.find("<FontDefName>Vantro Other Face</FontDefName>") != std::string::npos);
        // Qt fonts have no character set: the stored one survives a new face.
        QVERIFY(settings.find("<FontDefCharset>238</FontDefCharset>") != std::string::npos);
        QVERIFY(settings.find("<FontDefHeight>-17</FontDefHeight>") != std::string::npos);
    }
};

}  // namespace vantro::testing

VANTRO_WINDOW_TEST(vantro::testing::DialogOptionsTest, "dialog_options_test")
#include "dialog_options_test.moc"
