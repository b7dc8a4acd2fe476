// The folder fields as a person types into them: what the field shows is what a run works on.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include "window/catalogue_view.h"
#include "window/window_driver.h"
#include "window/window_test_registry.h"

namespace vantro::testing {

namespace {

QStringList ColumnTexts(const QAbstractItemModel* model) {
    QStringList texts;
    for (int row = 0; row < model->rowCount(); ++row) texts << model->index(row, 0).data().toString();
    return texts;
}

// Drags `url` over `target` and drops it there; true when the drop was taken.
bool Drop(QWidget* target, const QUrl& url) {
    QMimeData data;
    data.setUrls({url});
    data.setText(url.toString());
    const QPointF where(target->width() / 2.0, target->height() / 2.0);
    QDragEnterEvent enter(where.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(where, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

}  // namespace

class FolderFieldTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        folder_ = std::make_unique<TempFolder>();
        folder_->WriteFile("source/mine.txt", "mine");
        folder_->WriteFile("comp/backup/mine.txt", "mine");
        folder_->WriteFile("comp/backup-old/precious.txt", "only copy");
        folder_->WriteFile("comp/BACKUP-OLD/mine.txt", "mine");
        driver_ = std::make_unique<WindowDriver>();
        driver_->Start();
    }
    void cleanup() {
        driver_.reset();
        folder_.reset();
    }

    // A typed text that begins like a history entry, or equals one but for letter case, stays the
    // text of the field and the folder the run works on, however the run is started.
    void TypedFolderIsTheOneUsed_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("start");
        for (const char* typed : {"comp/backup", "comp/BACKUP-OLD/"}) {
            for (const char* start : {"Analyze", "Synchronize", "Enter"})
                QTest::addRow("%s, %s", typed, start) << QString::fromUtf8(typed) << QString::fromUtf8(start);
        }
    }
    void TypedFolderIsTheOneUsed() {
        QFETCH(QString, typed);
        QFETCH(QString, start);
        WindowDriver& d = *driver_;
        QVERIFY(d.Activate());
        d.Find<QCheckBox>(control::kAskOperation)->setChecked(false);
        d.Find<QCheckBox>(control::kRemoveSlave)->setChecked(true);
        d.FolderAnswers.push_back(Q(*folder_ / "comp/backup-old/"));
        d.Click(control::kDestinationBrowse);
        QCOMPARE(d.TextOf(control::kDestinationFolder), Q(*folder_ / "comp/backup-old/"));
        d.TypeFolder(control::kSourceFolder, Q(*folder_ / "source/"));
        const QString typedPath = Q(*folder_ / ToUtf8(typed));
        d.TypeFolder(control::kDestinationFolder, typedPath);
        QCOMPARE(d.TextOf(control::kDestinationFolder), typedPath);

        auto* destinationView = d.Find<window::CatalogueView>(control::kDestinationCatalogue);
        if (start == QStringLiteral("Enter")) {
            QTest::keyClick(d.Find<QComboBox>(control::kDestinationFolder)->lineEdit(), Qt::Key_Return);
        } else {
            d.Click(start == QStringLiteral("Analyze") ? control::kAnalyze : control::kSynchronize);
        }
        QVERIFY(d.WaitForIdle());
        QVERIFY(d.TextOf(control::kDestinationFolder).startsWith(typedPath));
        // The entry from the history was not touched, and the typed folder was the one listed.
        QCOMPARE(ReadWholeFile(*folder_ / "comp/backup-old/precious.txt"), std::string("only copy"));
        if (start != QStringLiteral("Synchronize"))
            QTRY_COMPARE(ColumnTexts(destinationView->model()), QStringList{"mine.txt"});
    }

    // A folder dropped on a field becomes that field's whole text, whatever it held and whatever
    // the other field holds; the window's own rule (fill the empty field) is for drops elsewhere.
    void DroppedFolderBecomesTheFieldsText_data() {
        QTest::addColumn<int>("field");
        QTest::addColumn<int>("other");
        QTest::addColumn<QString>("before");
        QTest::newRow("empty destination") << int(control::kDestinationFolder) << int(control::kSourceFolder) << "";
        QTest::newRow("destination with text")
            << int(control::kDestinationFolder) << int(control::kSourceFolder) << "/typed/before";
        QTest::newRow("source with text") << int(control::kSourceFolder) << int(control::kDestinationFolder) << "/x/";
    }
    void DroppedFolderBecomesTheFieldsText() {
        QFETCH(int, field);
        QFETCH(int, other);
        QFETCH(QString, before);
        WindowDriver& d = *driver_;
        d.TypeFolder(field, before);
        QLineEdit* edit = d.Find<QComboBox>(field)->lineEdit();
        edit->setCursorPosition(static_cast<int>(before.size() / 2));
        std::string dropped = *folder_ / "comp/backup";
        QVERIFY(Drop(edit, QUrl::fromLocalFile(Q(dropped))));
        QCOMPARE(d.TextOf(field), Q(dropped + "/"));
        QCOMPARE(d.TextOf(other), QString());
        QCOMPARE(d.BoxTexts, QStringList{});
    }

    void NonLocalAddressIsRefusedWithAMessage() {
        WindowDriver& d = *driver_;
        d.TypeFolder(control::kDestinationFolder, QStringLiteral("/typed/"));
        QLineEdit* edit = d.Find<QComboBox>(control::kDestinationFolder)->lineEdit();
        Drop(edit, QUrl(QStringLiteral("sftp://host.example/backup/")));
        QTRY_COMPARE(d.BoxTexts.size(), 1);
        QCOMPARE(d.BoxTexts.front(), QStringLiteral("'sftp://host.example/backup/' is not a folder on this computer: "
                                                    "only local folders can be dropped here."));
        QCOMPARE(d.TextOf(control::kDestinationFolder), QStringLiteral("/typed/"));
        QCOMPARE(d.TextOf(control::kSourceFolder), QString());
    }

private:
    std::unique_ptr<TempFolder> folder_;
    std::unique_ptr<WindowDriver> driver_;
};

}  // namespace vantro::testing

VANTRO_WINDOW_TEST(vantro::testing::FolderFieldTest, "folder_field_test")
#include "folder_field_test.moc"
