#include "window/folder_side_panel.h"

#include <QComboBox>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "ui/list_columns.h"
#include "ui/resource_numbers.h"
#include "window/catalogue_model.h"
#include "window/catalogue_view.h"
#include "window/folder_rows.h"
#include "window/qt_text.h"

namespace vantro::window {

namespace {

namespace control = ui::control;

// The resource numbers of one side's controls.
struct SideNumbers {
    int Caption;
    int Counter;
    int Browse;
    int Folder;
    int ClearHistory;
    int List;
    int AddFolder;
    int RemoveFolders;
    int ClearList;
    int Catalogue;
};

constexpr SideNumbers kSourceNumbers{
    control::kSourceCaption,      control::kSourceCounter,    control::kSourceBrowse,    control::kSourceFolder,
    control::kSourceClearHistory, control::kSourceFolderList, control::kSourceAddFolder, control::kSourceRemoveFolders,
    control::kSourceClearList,    control::kSourceCatalogue};
constexpr SideNumbers kDestinationNumbers{control::kDestinationCaption,      control::kDestinationCounter,
                                          control::kDestinationBrowse,       control::kDestinationFolder,
                                          control::kDestinationClearHistory, control::kDestinationFolderList,
                                          control::kDestinationAddFolder,    control::kDestinationRemoveFolders,
                                          control::kDestinationClearList,    control::kDestinationCatalogue};

// The caption with its item count: the one text of the window that may be cut short, with "..."
// where it is cut and the whole text as its tip.
class ElidingLabel final : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QRect room = contentsRect();
        const QString whole = text();
        const QString shown = fontMetrics().elidedText(whole, Qt::ElideRight, room.width());
        const QString tip = shown == whole ? QString() : whole;
        if (toolTip() != tip) setToolTip(tip);
        style()->drawItemText(&painter, room, static_cast<int>(alignment()), palette(), isEnabled(), shown,
                              foregroundRole());
    }
};

QPushButton* SmallButton(const QString& text, int id, QWidget* parent) {
    auto* button = Named(new QPushButton(text, parent), id);
    button->setAutoDefault(false);
    return button;
}

// A small square button as tall as a line of its font, and wide enough for its text.
void FitSmallButton(QPushButton* button) {
    const int side = button->fontMetrics().height() + 8;
    QStyleOptionButton option;
    option.initFrom(button);
    // The style's margins around the text, without the width it gives every button with a text.
    option.text.clear();
    const QSize needed = button->style()->sizeFromContents(
        QStyle::CT_PushButton, &option, QSize(button->fontMetrics().horizontalAdvance(button->text()), side), button);
    button->setFixedSize(std::max(side + 4, needed.width()), side);
}

QComboBox* FolderCombo(int id, QWidget* parent) {
    auto* combo = Named(new QComboBox(parent), id);
    combo->setEditable(true);
    // What the field shows is what a run works on: the default completer would add the rest of a
    // history entry to a typed prefix (ignoring letter case), and an Enter or a focus change would
    // then pick that entry. The history stays in the drop-down, chosen only by hand; without a
    // completer the box also matches its entries with letter case, as the file system does.
    combo->setCompleter(nullptr);
    // The history keeps its most-recent-first order; the window inserts entries itself.
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(10);
    combo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return combo;
}

QListWidget* FolderListBox(int id, QWidget* parent) {
    auto* list = Named(new QListWidget(parent), id);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    return list;
}

int ColumnContentWidth(const QWidget* view, CatalogueColumn column) {
    constexpr int kPadding = 14;
    switch (column) {
        case CatalogueColumn::SizeText:
            return view->fontMetrics().horizontalAdvance(QStringLiteral("0000000000")) + kPadding;
        case CatalogueColumn::DateText:
            return view->fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00 00:00:00")) + kPadding;
        case CatalogueColumn::RelativePath:
            break;
    }
    return 0;
}

std::vector<std::string> ComboItems(const QComboBox* combo) {
    std::vector<std::string> items;
    items.reserve(static_cast<std::size_t>(combo->count()));
    for (int index = 0; index < combo->count(); ++index) items.push_back(ToUtf8(combo->itemText(index)));
    return items;
}

}  // namespace

FolderSidePanel::FolderSidePanel(CaptionSide side, FolderCatalogue& catalogue, QWidget* parent)
    : QWidget(parent), side_(side), catalogue_(catalogue) {
    const SideNumbers& numbers = side == CaptionSide::Source ? kSourceNumbers : kDestinationNumbers;
    model_ = new CatalogueModel(catalogue_, this);

    caption_ = Named(new ElidingLabel(this), numbers.Caption);
    caption_->setMinimumWidth(40);
    caption_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    counter_ = Named(new QLabel(this), numbers.Counter);
    counter_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    browse_ = SmallButton(QStringLiteral("..."), numbers.Browse, this);
    auto* header = new QHBoxLayout;
    header->setSpacing(5);
    header->addWidget(caption_, 1);
    header->addWidget(counter_);
    header->addWidget(browse_);

    folder_ = FolderCombo(numbers.Folder, this);
    folder_->lineEdit()->installEventFilter(this);
    clearHistory_ = SmallButton(QStringLiteral("X"), numbers.ClearHistory, this);
    auto* comboRow = new QHBoxLayout;
    comboRow->setSpacing(5);
    comboRow->addWidget(folder_, 1);
    comboRow->addWidget(clearHistory_);

    list_ = FolderListBox(numbers.List, this);
    // The sizes that follow the interface font are set here and again after each font change.
    view_ = Named(new CatalogueView(this), numbers.Catalogue);
    view_->installEventFilter(this);
    addFolder_ = SmallButton(QStringLiteral("+"), numbers.AddFolder, this);
    removeFolders_ = SmallButton(QStringLiteral("-"), numbers.RemoveFolders, this);
    clearList_ = SmallButton(QStringLiteral("X"), numbers.ClearList, this);
    auto* listButtons = new QVBoxLayout;
    listButtons->setSpacing(1);
    listButtons->addWidget(addFolder_);
    listButtons->addWidget(removeFolders_);
    listButtons->addWidget(clearList_);
    listButtons->addStretch(1);
    auto* listRow = new QHBoxLayout;
    listRow->setSpacing(5);
    listRow->addWidget(list_, 1);
    listRow->addLayout(listButtons);

    view_->setModel(model_);
    view_->setMinimumHeight(60);

    // The rows line up with the other side's, which has the same controls.
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(5);
    rows->addLayout(header);
    rows->addLayout(comboRow);
    rows->addLayout(listRow);
    rows->addWidget(view_, 1);

    ShowFolderList(false);
    FitToFont();

    connect(browse_, &QPushButton::clicked, this, &FolderSidePanel::BrowseClicked);
    connect(clearHistory_, &QPushButton::clicked, this, [this] {
        folder_->clear();
        folder_->clearEditText();
    });
    connect(addFolder_, &QPushButton::clicked, this, &FolderSidePanel::AddFolderToList);
    connect(removeFolders_, &QPushButton::clicked, this, &FolderSidePanel::RemoveSelectedFolders);
    connect(clearList_, &QPushButton::clicked, list_, &QListWidget::clear);
    connect(view_->horizontalHeader(), &QHeaderView::sectionClicked, this, &FolderSidePanel::HeaderClicked);
    connect(view_, &QAbstractItemView::doubleClicked, this, [this] { emit RowDoubleClicked(); });
    connect(view_, &CatalogueView::OpenRequested, this, &FolderSidePanel::RowDoubleClicked);
    connect(view_, &CatalogueView::SortRequested, this, &FolderSidePanel::HeaderClicked);
}

QString FolderSidePanel::FolderText() const {
    return folder_->currentText();
}

std::vector<std::string> FolderSidePanel::History() const {
    return ComboItems(folder_);
}

std::vector<std::string> FolderSidePanel::ListRows() const {
    std::vector<std::string> rows;
    rows.reserve(static_cast<std::size_t>(list_->count()));
    for (int row = 0; row < list_->count(); ++row) rows.push_back(ToUtf8(list_->item(row)->text()));
    return rows;
}

void FolderSidePanel::ShowFolders(const std::vector<std::string>& history, const std::string& folder,
                                  const std::vector<std::string>& rows) {
    folder_->clear();
    for (const std::string& item : history) folder_->addItem(FromUtf8(item));
    folder_->setCurrentIndex(-1);
    folder_->setEditText(FromUtf8(folder));
    list_->clear();
    for (const std::string& row : rows) AddFolderRow(list_, FromUtf8(row));
}

void FolderSidePanel::MoveToHistoryTop(const QString& text) {
    if (text.isEmpty()) return;
    // Letter case counts: "/Data/" and "/data/" are two folders here.
    const int found = folder_->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (found >= 0) folder_->removeItem(found);
    folder_->insertItem(0, text);
    folder_->setCurrentIndex(0);
    folder_->setEditText(text);
}

void FolderSidePanel::ShowFolderList(bool shown) {
    for (QWidget* widget : std::initializer_list<QWidget*>{list_, clearList_, addFolder_, removeFolders_})
        widget->setVisible(shown);
}

void FolderSidePanel::SetLocked(bool locked) {
    folder_->setEnabled(!locked);
    browse_->setEnabled(!locked);
}

void FolderSidePanel::FitToFont() {
    counter_->setMinimumWidth(counter_->fontMetrics().horizontalAdvance(QStringLiteral("= +000000 =")));
    for (QPushButton* button : {browse_, clearHistory_, addFolder_, removeFolders_, clearList_}) FitSmallButton(button);
    const int rowHeight = list_->fontMetrics().height() + 4;
    list_->setFixedHeight(rowHeight * 3 + 2 * list_->frameWidth() + 2);
    if (dpi_ > 0) ApplyColumnWidths(dpi_);
}

void FolderSidePanel::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::FontChange) return;
    FitToFont();
    // The interface font reaches the controls one by one: once all have it, measure again.
    QTimer::singleShot(0, this, &FolderSidePanel::FitToFont);
}

bool FolderSidePanel::FilterFolderEditEvent(QEvent* event) {
    // A line edit would insert a dropped URL's text ("file:///...") at the cursor; dropped URLs
    // go to the window instead, which puts a local folder's path in as the whole text.
    switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDragMoveEvent*>(event);
            if (!drag->mimeData()->hasUrls()) return false;
            drag->acceptProposedAction();
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            if (!drop->mimeData()->hasUrls()) return false;
            drop->acceptProposedAction();
            emit FolderDropped(drop->mimeData()->urls());
            return true;
        }
        default:
            return false;
    }
}

bool FolderSidePanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == folder_->lineEdit() && FilterFolderEditEvent(event)) return true;
    // The list may get its font after this panel: its columns follow its own font change.
    if (watched == view_ && event->type() == QEvent::FontChange && dpi_ > 0) ApplyColumnWidths(dpi_);
    return QWidget::eventFilter(watched, event);
}

void FolderSidePanel::ApplyColumnWidths(int dpi) {
    dpi_ = dpi;
    QHeaderView* header = view_->horizontalHeader();
    for (const CatalogueColumnSpec& column : CatalogueColumns(side_)) {
        // The widths were made for a smaller font than a desktop's: a date or a ten-digit size
        // must still fit its column.
        const int needed = ColumnContentWidth(view_, column.Column);
        header->resizeSection(static_cast<int>(column.Column), std::max(ScaledWidth(column.Width, dpi), needed));
    }
}

int FolderSidePanel::SelectedRow() const {
    return view_->FirstSelectedRow();
}

void FolderSidePanel::AddFolderToList() {
    const QString text = folder_->currentText();
    if (text.isEmpty()) return;
    AddFolderRow(list_, text);
}

void FolderSidePanel::RemoveSelectedFolders() {
    for (int row = 0; row < list_->count();) {
        if (list_->item(row)->isSelected()) {
            delete list_->takeItem(row);
        } else {
            ++row;
        }
    }
}

}  // namespace vantro::window
