// The folder fields driven through their port: what a drop on a folder box does (a folder fills the
// box and the destination follows the source, anything else goes to the window, an address that is
// no local path is refused, and nothing changes while a run is on) and what a browse chooses.
#include <QComboBox>
#include <QTest>
#include <QUrl>

#include <string>
#include <vector>

#include "support/layer_names.h"
#include "support/temp_folder.h"
#include "window/folder_fields.h"
#include "window/folder_side_panel.h"
#include "window/window_test_registry.h"

namespace vantro::testing {

namespace {

// Takes the window's place and writes down what FolderFields asks of it, so the tests need no real
// window and no message box opens.
class RecordingWindow final : public window::FolderWindow {
public:
    QWidget* DialogOwner() override { return nullptr; }
    // Looked up at the time of the call, so a test can lock the folders after the rig has been
    // built.
    bool FoldersMayChange() const override { return MayChange; }
    void ShowMessageBox(const std::string& text, MessageIcon icon) override {
        Messages.push_back(text);
        Icons.push_back(icon);
    }
    void DropOnWindow(const std::string& path) override { DroppedOnWindow.push_back(path); }

    bool MayChange = true;
    std::vector<std::string> Messages;
    // Filled together with Messages, so the same index belongs to the same box.
    std::vector<MessageIcon> Icons;
    std::vector<std::string> DroppedOnWindow;
};

// Everything needed to drive FolderFields alone. The order of the members matters: the panels are
// built from the rows, and fields from the window, panels, settings, texts and seams, so these
// have to be declared before it.
struct Rig {
    Rig() {
        // This body runs after fields has been built, so the browse test relies on fields seeing a
        // chooser that is set later. The lambda holds this, which means a Rig must not be copied
        // or moved.
        seams.ChooseFolder = [this](QWidget*, const QString& title, const QString&) {
            Titles << title;
            // Empty until a test sets it, which is how a cancelled chooser looks to the caller.
            return Chosen;
        };
    }

    [[nodiscard]] QString SourceText() const { return source.FolderBox().currentText(); }
    [[nodiscard]] QString DestinationText() const { return destination.FolderBox().currentText(); }

    TempFolder folder;
    SyncSettings settings;
    LanguageCatalogue texts;
    window::WindowSeams seams;
    FolderCatalogue sourceRows;
    FolderCatalogue destinationRows;
    window::FolderSidePanel source{CaptionSide::Source, sourceRows, nullptr};
    window::FolderSidePanel destination{CaptionSide::Destination, destinationRows, nullptr};
    RecordingWindow window;
    window::FolderFields fields{window, source, destination, settings, texts, seams};
    QString Chosen;
    QStringList Titles;
};

}  // namespace

// Has no init() or cleanup(): a test builds its own Rig, and with it fresh boxes, settings and a
// temporary folder.
class FolderFieldsTest : public QObject {
    Q_OBJECT

private slots:
    void ADroppedFolderFillsTheBoxAndTheDestinationFollows() {
        Rig rig;
        rig.settings.AutoDest = true;
        // The source box has to hold the parent before the drop, because the destination follows
        // the step from the old folder to the new one: photos/ to photos/2024/ turns
        // /mirror/photos/ into /mirror/photos/2024/.
        rig.source.FolderBox().setEditText(QString::fromStdString(rig.folder.MakeFolder("photos")));
        rig.destination.FolderBox().setEditText(QStringLiteral("/mirror/photos/"));
        // One level down in the source: the destination goes down into the same name.
        const std::string year = rig.folder.MakeFolder("photos/2024");
        rig.fields.DropOnFolderBox(CaptionSide::Source, {QUrl::fromLocalFile(QString::fromStdString(year))});
        // Only the end is compared, as the path begins with the temporary folder.
        QVERIFY(rig.SourceText().endsWith(QStringLiteral("photos/2024/")));
        QCOMPARE(rig.DestinationText(), QStringLiteral("/mirror/photos/2024/"));

        // Without the option the destination stays as it is.
        Rig still;
        still.source.FolderBox().setEditText(QString::fromStdString(still.folder.MakeFolder("photos")));
        still.destination.FolderBox().setEditText(QStringLiteral("/mirror/photos/"));
        const std::string stillYear = still.folder.MakeFolder("photos/2024");
        still.fields.DropOnFolderBox(CaptionSide::Source, {QUrl::fromLocalFile(QString::fromStdString(stillYear))});
        QVERIFY(still.SourceText().endsWith(QStringLiteral("photos/2024/")));
        QCOMPARE(still.DestinationText(), QStringLiteral("/mirror/photos/"));
    }

    // Covers the two drops that must leave the boxes empty. An existing file is local but no
    // folder, so its path goes on to the window unchanged; a web address has no local path and
    // gives one warning.
    void WhatIsNoFolderGoesToTheWindowAndAnAddressIsRefused() {
        Rig rig;
        const std::string task = rig.folder.WriteFile("task.vtrt", "");
        rig.fields.DropOnFolderBox(CaptionSide::Destination, {QUrl::fromLocalFile(QString::fromStdString(task))});
        QCOMPARE(rig.window.DroppedOnWindow, (std::vector<std::string>{task}));
        QVERIFY(rig.DestinationText().isEmpty());

        rig.fields.DropOnFolderBox(CaptionSide::Source, {QUrl(QStringLiteral("https://example.org/share/"))});
        QCOMPARE(rig.window.Messages.size(), std::size_t{1});
        QCOMPARE(rig.window.Icons[0], MessageIcon::Warning);
        QVERIFY(rig.SourceText().isEmpty());
    }

    // Tries a good folder and an address that would otherwise be refused. Neither may leave a
    // trace, so the lock has to be checked before the warning is shown.
    void NothingChangesWhileARunIsOn() {
        Rig rig;
        rig.window.MayChange = false;
        const std::string photos = rig.folder.MakeFolder("photos");
        rig.fields.DropOnFolderBox(CaptionSide::Source, {QUrl::fromLocalFile(QString::fromStdString(photos))});
        rig.fields.DropOnFolderBox(CaptionSide::Source, {QUrl(QStringLiteral("https://example.org/"))});
        QVERIFY(rig.SourceText().isEmpty());
        QVERIFY(rig.window.Messages.empty());
        QVERIFY(rig.window.DroppedOnWindow.empty());
    }

    void ABrowseTakesTheChosenFolderAndACancelKeepsTheBox() {
        Rig rig;
        rig.destination.FolderBox().setEditText(QStringLiteral("/kept/"));
        // Chosen is still empty here, so this browse counts as cancelled.
        rig.fields.Browse(CaptionSide::Destination);
        QCOMPARE(rig.DestinationText(), QStringLiteral("/kept/"));
        rig.Chosen = QString::fromStdString(rig.folder.MakeFolder("chosen"));
        rig.fields.Browse(CaptionSide::Destination);
        QVERIFY(rig.DestinationText().endsWith(QStringLiteral("chosen/")));
        // Two titles show that the chooser was opened the first time too, so /kept/ stayed because
        // of the cancel and not because nothing was asked.
        QCOMPARE(rig.Titles.size(), 2);
    }
};

}  // namespace vantro::testing

VANTRO_WINDOW_TEST(vantro::testing::FolderFieldsTest, "folder_fields_test")
#include "folder_fields_test.moc"
