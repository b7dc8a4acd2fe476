#include "window/main_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QMenuBar>
#include <QPushButton>

#include <algorithm>

#include "window/catalogue_model.h"
#include "window/folder_side_panel.h"
#include "window/program_icon.h"

namespace vantro::window {

namespace {

constexpr int kMinimumWidth = 640;
constexpr int kMinimumHeight = 460;

}  // namespace

MainWindow::MainWindow(WindowStart start, QWidget* parent)
    : QMainWindow(parent),
      start_(std::move(start)),
      host_(*this),
      runs_(state_, host_, start_.Presence, *this),
      controls_(*this, sourceCatalogue_, destinationCatalogue_),
      commands_(*this, model_, texts_, start_.Seams, sourceCatalogue_, destinationCatalogue_),
      dialogs_(*this, *this, model_, texts_, start_.Seams),
      menus_(*this, commands_, dialogs_),
      windowTexts_(*this, texts_, model_, controls_, menus_),
      folders_(*this, controls_.Side(CaptionSide::Source), controls_.Side(CaptionSide::Destination), model_.Settings,
               texts_, start_.Seams),
      startUp_(*this, model_, state_, texts_, start_.Location, start_.Arguments) {
    setObjectName(QStringLiteral("102"));
    UseProgramIcon();
    UseDesktopEntry();
    setWindowIcon(ProgramIcon());
    setWindowTitle(QStringLiteral("Vantro"));
    setAcceptDrops(true);
    resize(900, 640);
    ConnectControls();
    UpdateMinimumSize();
    // During a run the catalogues change on the worker's thread; the lists look a few times a second.
    catalogueTimer_.setInterval(150);
    // Alt+letter is for shortcuts and mnemonics: one that matches none must not type its letter.
    QCoreApplication::instance()->installEventFilter(this);
    connect(&catalogueTimer_, &QTimer::timeout, this, &MainWindow::RefreshCatalogues);
    connect(&catalogueTimer_, &QTimer::timeout, this, &MainWindow::ShowRunningCaptions);
}

void MainWindow::ConnectControls() {
    connect(&controls_.Analyze(), &QPushButton::clicked, this, &MainWindow::StartAnalyze);
    connect(&controls_.CheckAgain(), &QPushButton::clicked, this, &MainWindow::StartCheckAgain);
    connect(&controls_.Execute(), &QPushButton::clicked, this, &MainWindow::StartExecute);
    connect(&controls_.Synchronize(), &QPushButton::clicked, this, &MainWindow::StartSynchronize);
    connect(&controls_.Stop(), &QPushButton::clicked, this, &MainWindow::RequestStop);

    for (const CaptionSide side : {CaptionSide::Source, CaptionSide::Destination}) {
        FolderSidePanel* half = &Panel(side);
        connect(half, &FolderSidePanel::HeaderClicked, this, [this, side](int column) { SortCatalogue(side, column); });
        connect(half, &FolderSidePanel::RowDoubleClicked, this, [this, side] { OpenCatalogueRow(side); });
        // A row ticked or unticked by hand changes what the counter counts.
        connect(&half->Model(), &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex&, const QModelIndex&, const QList<int>& roles) {
                    if (roles.contains(Qt::CheckStateRole) && !Running()) ShowCatalogueHeadings();
                });
    }
    connect(&controls_.AskOperation(), &QCheckBox::toggled, this,
            [this](bool checked) { host_.SetAskOperation(checked); });
    connect(&controls_.EndAction(), &QComboBox::currentIndexChanged, this,
            [this](int index) { host_.SetEndActionIndex(index); });
}

void MainWindow::UpdateMinimumSize() {
    controls_.EqualizeHalves();
    // The layouts' own minimum, with room for every menu title, never below the classic size.
    QSize needed = QMainWindow::minimumSizeHint();
    if (QWidget* bar = menuWidget()) needed.setWidth(std::max(needed.width(), bar->sizeHint().width()));
    const QSize minimum = needed.expandedTo(QSize(kMinimumWidth, kMinimumHeight));
    if (minimum != minimumSize()) setMinimumSize(minimum);
}

void MainWindow::FitToFont() {
    controls_.FitCombos();
    UpdateMinimumSize();
}

bool MainWindow::event(QEvent* event) {
    const bool handled = QMainWindow::event(event);
    // A new language or interface font changes what the controls need; their layouts say so here.
    if (event->type() == QEvent::FontChange) {
        FitToFont();
        // The interface font is given to each control in turn: once all have it, measure again.
        QTimer::singleShot(0, this, &MainWindow::FitToFont);
    }
    if (event->type() == QEvent::LayoutRequest) UpdateMinimumSize();
    return handled;
}

MainWindow::~MainWindow() {
    QCoreApplication::instance()->removeEventFilter(this);
    // A window destroyed without its close sequence still must not leave a worker behind that
    // would report to it.
    runs_.StopAndWait();
}

// The ports of the window's parts.

void MainWindow::ShowLoadedCatalogue() {
    RefreshCatalogues();
    // The caption and counter still described the list before the file was read.
    ShowCatalogueHeadings();
}

void MainWindow::Redraw() {
    update();
    menuBar()->update();
}

void MainWindow::UseLogs(std::unique_ptr<RunLogs> logs) {
    logs_ = std::move(logs);
    JobRunnerParts parts{
        model_.Settings, sourceCatalogue_,         destinationCatalogue_, plan_, state_, host_, texts_, *logs_,
        runs_,           start_.Seams.StartCommand};
    runs_.SetRunner(std::make_unique<JobRunner>(std::move(parts)));
}

void MainWindow::ShowFolders(const QString& source, const QString& destination) {
    if (!source.isEmpty()) Panel(CaptionSide::Source).FolderBox().setEditText(source);
    if (!destination.isEmpty()) Panel(CaptionSide::Destination).FolderBox().setEditText(destination);
}

}  // namespace vantro::window
