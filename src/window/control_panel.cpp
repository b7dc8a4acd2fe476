#include "window/control_panel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QVBoxLayout>

#include <algorithm>
#include <initializer_list>

#include "store/program_model.h"
#include "ui/resource_numbers.h"
#include "window/dialogs/white_panel.h"
#include "window/folder_side_panel.h"
#include "window/qt_text.h"

namespace vantro::window {

namespace {

// The gap between the two halves of the window, and the margin around the panel.
constexpr int kColumnGap = 10;
constexpr int kMargin = 7;

// The bar counts in int: a larger range is shown in proportion.
constexpr std::size_t kMostBarSteps = 1'000'000'000;

int BarSteps(std::size_t maximum) {
    return static_cast<int>(std::min(maximum, kMostBarSteps));
}

int BarValue(std::size_t position, std::size_t maximum) {
    position = std::min(position, maximum);
    if (maximum <= kMostBarSteps) return static_cast<int>(position);
    return static_cast<int>(static_cast<long double>(position) * kMostBarSteps / static_cast<long double>(maximum));
}

QCheckBox* OptionBox(int id, QWidget* parent) {
    return Named(new QCheckBox(parent), id);
}

// The two halves of the panel share its width equally at every width: what the columns hold gives no
// width of its own (an ignored policy), and both columns get the minimum of the widest item (below).
void KeepHalf(QWidget* widget) {
    QSizePolicy policy = widget->sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::Ignored);
    widget->setSizePolicy(policy);
}

void KeepPlaceWhenHidden(QWidget* widget) {
    QSizePolicy policy = widget->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(policy);
}

// Makes a fixed-entry combo box wide enough for its longest entry as its style draws it.
void FitComboToItems(QComboBox* combo) {
    // The combo box's own size hint leaves the style's edit field a few pixels short of the longest
    // entry in some styles: the room is measured as the style draws it instead.
    int widest = 0;
    for (int index = 0; index < combo->count(); ++index)
        widest = std::max(widest, combo->fontMetrics().horizontalAdvance(combo->itemText(index)));
    QStyleOptionComboBox option;
    option.initFrom(combo);
    constexpr int kTrialWidth = 400;
    option.rect = QRect(0, 0, kTrialWidth, combo->sizeHint().height());
    const int field =
        combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo).width();
    combo->setMinimumWidth(widest + kTrialWidth - field);
}

}  // namespace

ControlPanel::ControlPanel(QMainWindow& window, FolderCatalogue& source, FolderCatalogue& destination) {
    auto* central = new QWidget(&window);
    window.setCentralWidget(central);
    auto* outer = new QVBoxLayout(central);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // The white panel behind everything but the button row, with dark text whatever the desktop's
    // palette: a dark theme's light text would be white on white.
    QFrame* panel = WhitePanel(central, ui::control::kBackgroundPanel);
    outer->addWidget(panel, 1);

    grid_ = new QGridLayout(panel);
    grid_->setContentsMargins(kMargin, kMargin, kMargin, 5);
    grid_->setHorizontalSpacing(kColumnGap);
    grid_->setVerticalSpacing(5);
    grid_->setColumnStretch(0, 1);
    grid_->setColumnStretch(1, 1);

    for (const CaptionSide side : {CaptionSide::Source, CaptionSide::Destination}) {
        const bool isSource = side == CaptionSide::Source;
        auto* half = new FolderSidePanel(side, isSource ? source : destination, panel);
        sides_[static_cast<std::size_t>(side)] = half;
        KeepHalf(half);
        grid_->addWidget(half, 0, isSource ? 0 : 1);
        half->Caption().setBuddy(&half->FolderBox());
    }
    grid_->setRowStretch(0, 1);
    BuildOptionRows(*panel);

    progress_ = Named(new QProgressBar(panel), ui::control::kProgressBar);
    progress_->setTextVisible(false);
    progress_->setFixedHeight(progress_->fontMetrics().height() * 2 / 3 + 4);
    progress_->setRange(0, 0);
    KeepPlaceWhenHidden(progress_);
    progress_->hide();
    grid_->addWidget(progress_, 5, 0, 1, 2);

    status_ = Named(new QLabel(panel), ui::control::kStatusLine);
    status_->setFrameShape(QFrame::StyledPanel);
    status_->setFrameShadow(QFrame::Sunken);
    status_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    status_->setTextFormat(Qt::PlainText);
    status_->setMinimumHeight(status_->fontMetrics().height() + 6);
    grid_->addWidget(status_, 6, 0, 1, 2);

    BuildButtonRow(*central, *outer);
}

void ControlPanel::BuildOptionRows(QWidget& panel) {
    // Four option rows, left and right half.
    addMaster_ = OptionBox(ui::control::kAddMaster, &panel);
    removeSlave_ = OptionBox(ui::control::kRemoveSlave, &panel);
    checkSize_ = OptionBox(ui::control::kCheckSize, &panel);
    emptyFolders_ = OptionBox(ui::control::kEmptyFolders, &panel);
    checkDate_ = OptionBox(ui::control::kCheckDate, &panel);
    dateMode_ = Named(new QComboBox(&panel), ui::control::kDateMode);
    // As wide as the longest entry of the current language.
    dateMode_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    askOperation_ = OptionBox(ui::control::kAskOperation, &panel);
    checkContent_ = OptionBox(ui::control::kCheckContent, &panel);
    endActionCaption_ = Named(new QLabel(&panel), ui::control::kEndActionLabel);
    endAction_ = Named(new QComboBox(&panel), ui::control::kEndAction);
    endAction_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // An "&" in the caption's text moves the focus to the list it names.
    endActionCaption_->setBuddy(endAction_);
    // Each option keeps room for its whole text: a longer language widens the window's minimum.
    for (QCheckBox* box :
         {addMaster_, removeSlave_, checkSize_, emptyFolders_, checkDate_, askOperation_, checkContent_})
        box->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // Inside its row, beside the date mode: the row is what the column measures.
    checkDate_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* dateRowBox = new QWidget(&panel);
    auto* dateRow = new QHBoxLayout(dateRowBox);
    dateRow->setContentsMargins(0, 0, 0, 0);
    dateRow->setSpacing(5);
    dateRow->addWidget(checkDate_, 1);
    dateRow->addWidget(dateMode_);
    auto* endRowBox = new QWidget(&panel);
    auto* endRow = new QHBoxLayout(endRowBox);
    endRow->setContentsMargins(0, 0, 0, 0);
    endRow->setSpacing(5);
    endRow->addWidget(endActionCaption_, 1);
    endRow->addWidget(endAction_);
    endActionCaption_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    endActionCaption_->setBuddy(endAction_);
    grid_->addWidget(addMaster_, 1, 0);
    grid_->addWidget(removeSlave_, 1, 1);
    grid_->addWidget(checkSize_, 2, 0);
    grid_->addWidget(emptyFolders_, 2, 1);
    for (QWidget* row : {dateRowBox, endRowBox}) {
        row->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        KeepHalf(row);
    }
    grid_->addWidget(dateRowBox, 3, 0);
    grid_->addWidget(askOperation_, 3, 1);
    grid_->addWidget(checkContent_, 4, 0);
    grid_->addWidget(endRowBox, 4, 1);
}

void ControlPanel::BuildButtonRow(QWidget& central, QBoxLayout& outer) {
    // The button row, around the middle: Stop at the left edge, the elapsed time at the right.
    auto* buttons = new QGridLayout;
    buttons->setContentsMargins(6, 4, 6, 5);
    buttons->setHorizontalSpacing(kColumnGap);
    buttons->setColumnStretch(0, 1);
    buttons->setColumnStretch(1, 1);
    stop_ = Named(new QPushButton(&central), ui::control::kStop);
    analyze_ = Named(new QPushButton(&central), ui::control::kAnalyze);
    checkAgain_ = Named(new QPushButton(&central), ui::control::kCheckAgain);
    execute_ = Named(new QPushButton(&central), ui::control::kExecute);
    synchronize_ = Named(new QPushButton(&central), ui::control::kSynchronize);
    elapsed_ = Named(new QLabel(QStringLiteral("00:00:00"), &central), ui::control::kElapsedTime);
    elapsed_->setAlignment(Qt::AlignCenter);
    elapsed_->setFrameShape(QFrame::StyledPanel);
    elapsed_->setFrameShadow(QFrame::Sunken);
    elapsed_->setMinimumWidth(elapsed_->fontMetrics().horizontalAdvance(QStringLiteral("00:00:00")) + 14);
    for (QPushButton* button : {stop_, analyze_, checkAgain_, execute_, synchronize_}) {
        button->setAutoDefault(false);
        button->setMinimumWidth(90);
    }
    analyze_->setDefault(true);
    KeepPlaceWhenHidden(stop_);
    KeepPlaceWhenHidden(elapsed_);
    stop_->hide();
    elapsed_->hide();
    auto* left = new QHBoxLayout;
    left->setSpacing(kColumnGap);
    left->addWidget(stop_);
    left->addStretch(1);
    left->addWidget(analyze_);
    left->addWidget(checkAgain_);
    auto* right = new QHBoxLayout;
    right->setSpacing(kColumnGap);
    right->addWidget(execute_);
    right->addWidget(synchronize_);
    right->addStretch(1);
    right->addWidget(elapsed_);
    buttons->addLayout(left, 0, 0);
    buttons->addLayout(right, 0, 1);
    outer.addLayout(buttons);
}

void ControlPanel::ReadOptions(SyncSettings& settings) const {
    settings.AddMaster = addMaster_->isChecked();
    settings.CheckSize = checkSize_->isChecked();
    settings.CheckDate = checkDate_->isChecked();
    settings.DateMode = dateMode_->currentIndex();
    settings.CheckContent = checkContent_->isChecked();
    settings.RemoveSlave = removeSlave_->isChecked();
    settings.EmptyFolders = emptyFolders_->isChecked();
    settings.AskOperation = askOperation_->isChecked();
    settings.EndAction = endAction_->currentIndex();
}

void ControlPanel::ShowOptions(const SyncSettings& settings) {
    addMaster_->setChecked(settings.AddMaster);
    checkSize_->setChecked(settings.CheckSize);
    checkDate_->setChecked(settings.CheckDate);
    dateMode_->setCurrentIndex(ComboSelection(settings.DateMode, dateMode_->count()));
    checkContent_->setChecked(settings.CheckContent);
    removeSlave_->setChecked(settings.RemoveSlave);
    emptyFolders_->setChecked(settings.EmptyFolders);
    askOperation_->setChecked(settings.AskOperation);
    endAction_->setCurrentIndex(ComboSelection(settings.EndAction, endAction_->count()));
}

void ControlPanel::SetLocked(bool locked) {
    stop_->setVisible(locked);
    // A new run starts with an empty bar that moves while nothing can be counted yet (a scan); the
    // last run's full bar would say it is done.
    if (locked) {
        progressMaximum_ = 0;
        progress_->setRange(0, 0);
        progress_->reset();
    }
    progress_->setVisible(locked);
    elapsed_->setVisible(locked);
    for (FolderSidePanel* half : sides_) half->SetLocked(locked);
    for (QWidget* widget :
         std::initializer_list<QWidget*>{analyze_, checkAgain_, execute_, synchronize_, addMaster_, checkSize_,
                                         checkDate_, checkContent_, removeSlave_, emptyFolders_, dateMode_})
        widget->setEnabled(!locked);
    if (locked) {
        stop_->setFocus();
    } else {
        analyze_->setFocus();
    }
}

void ControlPanel::ShowProgressRange(std::size_t maximum) {
    progressMaximum_ = maximum;
    progress_->setRange(0, BarSteps(maximum));
    progress_->setValue(0);
}

void ControlPanel::ShowProgressPosition(std::size_t position) {
    progress_->setValue(BarValue(position, progressMaximum_));
}

void ControlPanel::EqualizeHalves() const {
    // The window may ask while the panel is still being built.
    if (grid_ == nullptr) return;
    int half = 0;
    for (int index = 0; index < grid_->count(); ++index) {
        int row = 0;
        int column = 0;
        int rowSpan = 0;
        int columnSpan = 0;
        grid_->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
        const QWidget* widget = grid_->itemAt(index)->widget();
        if (columnSpan != 1 || widget == nullptr) continue;
        half = std::max({half, widget->minimumSizeHint().width(), widget->minimumWidth()});
    }
    for (const int column : {0, 1}) {
        if (grid_->columnMinimumWidth(column) != half) grid_->setColumnMinimumWidth(column, half);
    }
}

void ControlPanel::FitCombos() const {
    FitComboToItems(dateMode_);
    FitComboToItems(endAction_);
}

}  // namespace vantro::window
