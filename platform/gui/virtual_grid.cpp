#include "platform/gui/virtual_grid.h"

#include <QAbstractTableModel>
#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <climits>
#include <functional>
#include <list>
#include <unordered_map>
#include <vector>

namespace lumetra {

namespace {
// Enough for two screens of rows in both views; rows beyond are formatted again.
constexpr size_t kCacheRows = 512;

// Codes other than right and centre, including unknown ones, fall back to left.
Qt::Alignment QtAlignment(int gridAlignment) {
  switch (gridAlignment) {
    case VirtualGrid::AlignRight:
      return Qt::AlignRight | Qt::AlignVCenter;
    case VirtualGrid::AlignCentre:
      return Qt::AlignHCenter | Qt::AlignVCenter;
    default:
      return Qt::AlignLeft | Qt::AlignVCenter;
  }
}
}  // namespace

// The table model over the row source, with a small LRU cache of formatted rows.
// It holds only the rows in view: its row r is the grid's row top + r, so the views
// (and their headers, which keep a record per row) never grow with the trace.
// A generation counter marks every cached row stale at once (Refresh).
class VirtualGridModel : public QAbstractTableModel {
 public:
  // The two colours count only while ownColors is set; otherwise data() uses the grid's colours,
  // so clearing the flag is enough to drop a column's own.
  struct Column {
    QString caption;
    int alignment = VirtualGrid::AlignLeft;
    bool ownColors = false;
    QColor fore, back;
  };

  RowSource* source = nullptr;
  std::vector<Column> columns;
  QColor fore = Qt::black;
  QColor back = Qt::white;
  int rows = 0;         // rows in view
  long long top = 0;    // the grid's row shown as row 0
  long long total = 0;  // the grid's rows

  // A table has no child rows, so a valid parent has none.
  int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : rows; }
  int columnCount(const QModelIndex& parent) const override {
    return parent.isValid() ? 0 : static_cast<int>(columns.size());
  }

  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || index.column() >= static_cast<int>(columns.size())) return {};
    const Column& column = columns[static_cast<size_t>(index.column())];
    switch (role) {
      case Qt::DisplayRole: {
        const QStringList cells = const_cast<VirtualGridModel*>(this)->Cells(top + index.row());
        return index.column() < cells.size() ? cells[index.column()] : QString();
      }
      case Qt::TextAlignmentRole:
        return QVariant::fromValue(QtAlignment(column.alignment));
      case Qt::ForegroundRole:
        return column.ownColors ? column.fore : fore;
      case Qt::BackgroundRole:
        return column.ownColors ? column.back : back;
      default:
        return {};
    }
  }

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal || section < 0 ||
        section >= static_cast<int>(columns.size())) {
      return {};
    }
    const Column& column = columns[static_cast<size_t>(section)];
    if (role == Qt::DisplayRole) return column.caption;
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(QtAlignment(column.alignment));
    return {};
  }

  Qt::ItemFlags flags(const QModelIndex& index) const override {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
  }

  // The row's cells; asks the source on a miss. The source may let events run
  // (and so paint other rows) while it reads: the cache is touched only after.
  QStringList Cells(long long row) {
    if (auto it = index_.find(row); it != index_.end() && it->second->generation == generation_) {
      lru_.splice(lru_.begin(), lru_, it->second);
      return it->second->cells;
    }
    QStringList cells;
    if (source != nullptr && row >= 0 && row < total) source->RowLoaded(row, cells);
    if (auto it = index_.find(row); it != index_.end()) {
      lru_.erase(it->second);
      index_.erase(it);
    }
    lru_.push_front(Entry{row, generation_, cells});
    index_[row] = lru_.begin();
    while (lru_.size() > kCacheRows) {
      index_.erase(lru_.back().row);
      lru_.pop_back();
    }
    return cells;
  }

  // The list and the index are emptied together, since the index holds iterators into the list.
  void Invalidate() {
    ++generation_;
    lru_.clear();
    index_.clear();
  }

  void ColumnChanged(int column) { emit headerDataChanged(Qt::Horizontal, column, column); }
  void AllChanged() {
    if (rows > 0 && !columns.empty())
      emit dataChanged(index(0, 0), index(rows - 1, static_cast<int>(columns.size()) - 1));
  }

  using QAbstractTableModel::beginInsertColumns;
  using QAbstractTableModel::beginInsertRows;
  using QAbstractTableModel::beginRemoveColumns;
  using QAbstractTableModel::beginRemoveRows;
  using QAbstractTableModel::endInsertColumns;
  using QAbstractTableModel::endInsertRows;
  using QAbstractTableModel::endRemoveColumns;
  using QAbstractTableModel::endRemoveRows;

 private:
  struct Entry {
    long long row;
    unsigned generation;
    QStringList cells;
  };
  std::list<Entry> lru_;
  std::unordered_map<long long, std::list<Entry>::iterator> index_;
  unsigned generation_ = 0;
};

// The scrolling view. With fixed columns an overlay view shows them; the cursor
// and scrolling keep the current cell out from under the overlay.
class GridView : public QTableView {
 public:
  using QTableView::QTableView;

  std::function<void()> geometryChanged;
  std::function<int()> fixedWidth;  // pixels the overlay covers
  std::function<int()> fixedColumns;
  VirtualGrid* grid = nullptr;

  // Moves up and down go to the grid, which scrolls its window of rows; the view
  // makes the moves sideways itself.
  QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override {
    using Move = VirtualGrid::RowMove;
    const bool control = modifiers & Qt::ControlModifier;
    switch (action) {
      case MoveUp:
        return grid->MoveRows(Move::Up);
      case MoveDown:
        return grid->MoveRows(Move::Down);
      case MovePageUp:
        return grid->MoveRows(Move::PageUp);
      case MovePageDown:
        return grid->MoveRows(Move::PageDown);
      case MoveHome:
        if (control) return grid->MoveRows(Move::First);
        break;
      case MoveEnd:
        if (control) return grid->MoveRows(Move::Last);
        break;
      default:
        break;
    }
    return QTableView::moveCursor(action, modifiers);
  }

  // Up and down the grid moves its window of rows; the view itself only ever
  // scrolls sideways, so its own vertical offset stays 0.
  void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override {
    ScrollSideways(index, hint);
    verticalScrollBar()->setValue(0);
  }

  // Typing in the grid would otherwise search every row's text.
  void keyboardSearch(const QString&) override {}

 protected:
  void updateGeometries() override {
    // The base class goes first, so that the overlay is placed from the new header and viewport
    // sizes.
    QTableView::updateGeometries();
    if (geometryChanged) geometryChanged();
  }
  void resizeEvent(QResizeEvent* event) override {
    QTableView::resizeEvent(event);
    if (geometryChanged) geometryChanged();
  }

 private:
  void ScrollSideways(const QModelIndex& index, ScrollHint hint) {
    const int fixed = fixedColumns ? fixedColumns() : 0;
    if (index.isValid() && index.column() < fixed) {
      // A fixed column is always in view sideways: scroll only up or down.
      const int x = horizontalScrollBar()->value();
      QTableView::scrollTo(index, hint);
      horizontalScrollBar()->setValue(x);
      return;
    }
    // A cell wider than the view that is already partly in sight (the procedure
    // name column) is not scrolled to sideways: that would push every column
    // before it out of view on each click or search hit.
    bool keepSideways = false;
    if (index.isValid()) {
      const QRect cell = visualRect(index);
      const int leftEdge = fixed > 0 ? fixedWidth() : 0;
      keepSideways = cell.width() > viewport()->width() - leftEdge &&
                     cell.left() < viewport()->width() && cell.right() >= leftEdge;
    }
    const int x = horizontalScrollBar()->value();
    QTableView::scrollTo(index, hint);
    if (keepSideways) {
      horizontalScrollBar()->setValue(x);
      return;
    }
    if (index.isValid() && fixed > 0) {
      const int left = visualRect(index).left();
      if (left < fixedWidth()) {
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() + left - fixedWidth());
      }
    }
  }
};

namespace {
// Both views get the same settings, because their rows and headers must line up side by side.
void SetUpView(QTableView* view) {
  view->setSelectionMode(QAbstractItemView::SingleSelection);
  view->setSelectionBehavior(QAbstractItemView::SelectItems);
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view->setWordWrap(false);
  view->setCornerButtonEnabled(false);
  view->verticalHeader()->hide();
  // Fixed heights: a big grid must never measure its rows.
  view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // Lets SetRowHeight go down to its own limit of 1 pixel instead of the style's minimum; the
  // horizontal header gets the same for SetColumnWidth.
  view->verticalHeader()->setMinimumSectionSize(1);
  // With 0, sizing to contents looks only at the visible part, not at rows that would have to be
  // asked of the source.
  view->verticalHeader()->setResizeContentsPrecision(0);
  view->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  view->horizontalHeader()->setResizeContentsPrecision(0);
  view->horizontalHeader()->setHighlightSections(false);
  view->horizontalHeader()->setMinimumSectionSize(1);
  // Without tracking, moves arrive only while a button is held, and MouseMoved would miss plain
  // hovering.
  view->setMouseTracking(true);
  view->viewport()->setMouseTracking(true);
}
}  // namespace

VirtualGrid::VirtualGrid(QWidget* parent)
    : QWidget(parent), model_(std::make_unique<VirtualGridModel>()) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  caption_ = new QLabel(this);
  caption_->setAlignment(Qt::AlignCenter);
  caption_->setFrameShape(QFrame::Panel);
  caption_->setFrameShadow(QFrame::Raised);
  caption_->hide();
  layout->addWidget(caption_);

  // The view beside the grid's own vertical scroll bar, which runs over every row.
  auto* rowsArea = new QHBoxLayout();
  rowsArea->setContentsMargins(0, 0, 0, 0);
  rowsArea->setSpacing(0);
  view_ = new GridView(this);
  SetUpView(view_);
  view_->setModel(model_.get());
  view_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  view_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  rowsArea->addWidget(view_);
  // The bar starts below the column headers, as a view's own would.
  auto* barColumn = new QVBoxLayout();
  barColumn->setContentsMargins(0, 0, 0, 0);
  barColumn->setSpacing(0);
  barTop_ = new QWidget(this);
  barTop_->setFixedHeight(0);
  barColumn->addWidget(barTop_);
  vbar_ = new QScrollBar(Qt::Vertical, this);
  vbar_->setRange(0, 0);
  vbar_->setFocusPolicy(Qt::NoFocus);
  barColumn->addWidget(vbar_);
  rowsArea->addLayout(barColumn);
  layout->addLayout(rowsArea);
  connect(vbar_, &QAbstractSlider::valueChanged, this, [this](int value) { SetTop(value); });

  fixedView_ = new QTableView(view_);
  SetUpView(fixedView_);
  fixedView_->setModel(model_.get());
  fixedView_->setSelectionModel(view_->selectionModel());
  fixedView_->setFocusPolicy(Qt::NoFocus);
  // Focus given to the grid goes to its rows, so the keys (Ctrl+Home, the arrows)
  // work without a click first.
  setFocusProxy(view_);
  fixedView_->setFrameShape(QFrame::NoFrame);
  fixedView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  fixedView_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  view_->viewport()->stackUnder(fixedView_);
  fixedView_->hide();

  view_->geometryChanged = [this] {
    UpdateFixedView();
    UpdateWindow();
  };
  view_->grid = this;
  view_->fixedColumns = [this] { return fixedColumns_; };
  view_->fixedWidth = [this] {
    int width = 0;
    for (int c = 0; c < fixedColumns_; ++c) width += view_->columnWidth(c);
    return width;
  };

  connect(view_->verticalScrollBar(), &QAbstractSlider::valueChanged,
          fixedView_->verticalScrollBar(), &QAbstractSlider::setValue);
  connect(fixedView_->verticalScrollBar(), &QAbstractSlider::valueChanged,
          view_->verticalScrollBar(), &QAbstractSlider::setValue);
  connect(view_->horizontalHeader(), &QHeaderView::sectionResized, this,
          [this](int c, int o, int n) { OnSectionResized(view_, c, o, n); });
  connect(fixedView_->horizontalHeader(), &QHeaderView::sectionResized, this,
          [this](int c, int o, int n) { OnSectionResized(fixedView_, c, o, n); });

  for (QTableView* view : {static_cast<QTableView*>(view_), fixedView_}) {
    connect(view, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
      emit CellDoubleClicked(RowOf(index), index.column());
    });
    connect(view->horizontalHeader(), &QHeaderView::sectionDoubleClicked, this,
            &VirtualGrid::ColumnHeaderDoubleClicked);
    view->viewport()->installEventFilter(this);
  }
  // A click or a key in the view: the cell it made current, in grid rows.
  connect(view_->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current, const QModelIndex&) {
            if (syncing_ > 0 || !current.isValid()) return;
            SetCurrent(model_->top + current.row(), current.column());
          });
  SetRowHeight(view_->fontMetrics().height() + 2);
}

// Members are destroyed before the QWidget base deletes its children, so without the explicit
// delete model_ would go while the views still used it. The overlay goes too, as a child of view_.
VirtualGrid::~VirtualGrid() {
  // The views go before the model they show.
  delete view_;
  view_ = nullptr;
}

// The row count is left as it was; the owner sets it separately with SetRowCount.
void VirtualGrid::SetRowSource(RowSource* source) {
  model_->source = source;
  Refresh();
}

long long VirtualGrid::MaxRowCount() const {
  // The scroll bar counts rows in an int.
  return INT_MAX;
}

void VirtualGrid::SetRowCount(long long rows) {
  model_->Invalidate();
  model_->total = std::clamp(rows, 0LL, MaxRowCount());
  if (currentRow_ >= model_->total) currentRow_ = model_->total - 1;
  if (currentRow_ < 0) currentColumn_ = -1;
  UpdateWindow();
  model_->AllChanged();
  SyncCurrent();
  view_->viewport()->update();
  fixedView_->viewport()->update();
}

long long VirtualGrid::RowCount() const { return model_->total; }

int VirtualGrid::FullRows() const {
  return std::max(1, view_->viewport()->height() / std::max(1, RowHeight()));
}

long long VirtualGrid::MaxTop() const { return std::max(0LL, model_->total - FullRows()); }

void VirtualGrid::UpdateWindow() {
  if (view_ == nullptr) return;
  // A current row in full view stays in full view when the view gets lower (the
  // horizontal scroll bar appearing once the columns are laid out, a smaller
  // window): the rows move up under it instead of hiding it.
  long long wanted = model_->top;
  const int full = FullRows();
  if (full < fullRows_ && currentRow_ >= wanted && currentRow_ < wanted + fullRows_ &&
      currentRow_ >= wanted + full)
    wanted = currentRow_ - full + 1;
  fullRows_ = full;
  const long long top = std::clamp(wanted, 0LL, MaxTop());
  const bool moved = top != model_->top;
  model_->top = top;
  // The rows in view, the last perhaps partly.
  const int shown = static_cast<int>(std::min<long long>(
      model_->total - top, view_->viewport()->height() / std::max(1, RowHeight()) + 1));
  const int old = model_->rows;
  // Rows taken out from under the view's current index make the view pick another
  // one; that is no move of the grid's current cell (SyncCurrent puts it back).
  ++syncing_;
  if (shown > old) {
    model_->beginInsertRows(QModelIndex(), old, shown - 1);
    model_->rows = shown;
    model_->endInsertRows();
  } else if (shown < old) {
    model_->beginRemoveRows(QModelIndex(), shown, old - 1);
    model_->rows = shown;
    model_->endRemoveRows();
  }
  --syncing_;
  const QSignalBlocker block(vbar_);
  vbar_->setRange(0, static_cast<int>(MaxTop()));
  vbar_->setPageStep(FullRows());
  vbar_->setSingleStep(1);
  vbar_->setValue(static_cast<int>(model_->top));
  if (moved) model_->AllChanged();
  if (moved || shown < old) SyncCurrent();
  view_->verticalScrollBar()->setValue(0);
}

void VirtualGrid::SetTop(long long top) {
  top = std::clamp(top, 0LL, MaxTop());
  if (top == model_->top) return;
  model_->top = top;
  UpdateWindow();
  model_->AllChanged();
  SyncCurrent();
}

void VirtualGrid::EnsureRowVisible(long long row) {
  if (row < model_->top) {
    SetTop(row);
  } else if (row >= model_->top + FullRows()) {
    SetTop(row - FullRows() + 1);
  }
}

void VirtualGrid::SyncCurrent() {
  ++syncing_;
  QItemSelectionModel* selection = view_->selectionModel();
  const long long shownRow = currentRow_ - model_->top;
  if (currentRow_ >= 0 && shownRow >= 0 && shownRow < model_->rows && currentColumn_ >= 0 &&
      currentColumn_ < ColumnCount()) {
    const QModelIndex index = model_->index(static_cast<int>(shownRow), currentColumn_);
    if (selection->currentIndex() != index)
      selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
  } else {
    selection->clearSelection();
    selection->clearCurrentIndex();
  }
  --syncing_;
}

void VirtualGrid::SetCurrent(long long row, int column) {
  if (row == currentRow_ && column == currentColumn_) return;
  const long long lastRow = currentRow_;
  const int lastColumn = currentColumn_;
  currentRow_ = row;
  currentColumn_ = column;
  emit RowColChange(lastRow, lastColumn);
}

// The cell a key moves the current cell to: the view then makes it current.
QModelIndex VirtualGrid::MoveRows(RowMove move) {
  if (model_->total == 0 || ColumnCount() == 0) return {};
  const long long from = std::max(0LL, currentRow_);
  long long to = from;
  int column = std::max(0, currentColumn_);
  switch (move) {
    case RowMove::Up:
      to = currentRow_ < 0 ? 0 : from - 1;
      break;
    case RowMove::Down:
      to = currentRow_ < 0 ? 0 : from + 1;
      break;
    case RowMove::PageUp:
      to = from - FullRows();
      break;
    case RowMove::PageDown:
      to = from + FullRows();
      break;
    case RowMove::First:
      to = 0;
      column = 0;
      break;
    case RowMove::Last:
      to = model_->total - 1;
      column = ColumnCount() - 1;
      break;
  }
  to = std::clamp(to, 0LL, model_->total - 1);
  EnsureRowVisible(to);
  return model_->index(static_cast<int>(to - model_->top), column);
}

long long VirtualGrid::RowOf(const QModelIndex& index) const {
  return index.isValid() ? model_->top + index.row() : -1;
}

QScrollBar* VirtualGrid::VerticalScrollBar() const { return vbar_; }

void VirtualGrid::SetColumnCount(int columns) {
  columns = std::max(0, columns);
  const int old = static_cast<int>(model_->columns.size());
  // Headers can report section sizes while columns come and go; the raised counter keeps those
  // from being emitted as ColumnResized.
  ++settingWidth_;
  if (columns > old) {
    model_->beginInsertColumns(QModelIndex(), old, columns - 1);
    model_->columns.resize(static_cast<size_t>(columns));
    model_->endInsertColumns();
  } else if (columns < old) {
    model_->beginRemoveColumns(QModelIndex(), columns, old - 1);
    model_->columns.resize(static_cast<size_t>(columns));
    model_->endRemoveColumns();
  }
  --settingWidth_;
  model_->Invalidate();
  // Clamps the fixed count to the new number of columns and hides added columns in the overlay.
  // With 3 fixed columns cut to 2, the fixed count becomes 2 and stays so if columns are added
  // later.
  SetFixedColumns(fixedColumns_);
}

int VirtualGrid::ColumnCount() const { return static_cast<int>(model_->columns.size()); }

void VirtualGrid::SetColumnCaption(int column, const QString& caption) {
  if (column < 0 || column >= ColumnCount()) return;
  model_->columns[static_cast<size_t>(column)].caption = caption;
  model_->ColumnChanged(column);
}

QString VirtualGrid::ColumnCaption(int column) const {
  if (column < 0 || column >= ColumnCount()) return {};
  return model_->columns[static_cast<size_t>(column)].caption;
}

void VirtualGrid::SetColumnWidth(int column, int pixels) {
  if (column < 0 || column >= ColumnCount()) return;
  // Both calls make a header emit sectionResized. OnSectionResized returns at once while the
  // counter is up, so the overlay has to be laid out here afterwards.
  ++settingWidth_;
  view_->setColumnWidth(column, std::max(1, pixels));
  fixedView_->setColumnWidth(column, std::max(1, pixels));
  --settingWidth_;
  UpdateFixedView();
}

int VirtualGrid::ColumnWidth(int column) const { return view_->columnWidth(column); }

int VirtualGrid::CellPadding() const {
  // The style draws a cell's text inside the focus frame's margin plus one pixel
  // on each side; the grid line takes one pixel of the column.
  const int margin = view_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view_) + 1;
  return 2 * margin + (view_->showGrid() ? 1 : 0);
}

void VirtualGrid::SetColumnAlignment(int column, int gridAlignment) {
  if (column < 0 || column >= ColumnCount()) return;
  model_->columns[static_cast<size_t>(column)].alignment = gridAlignment;
  model_->ColumnChanged(column);
  view_->viewport()->update();
  fixedView_->viewport()->update();
}

int VirtualGrid::ColumnAlignment(int column) const {
  if (column < 0 || column >= ColumnCount()) return AlignLeft;
  return model_->columns[static_cast<size_t>(column)].alignment;
}

void VirtualGrid::SetColumnColors(int column, const QColor& fore, const QColor& back) {
  if (column < 0 || column >= ColumnCount()) return;
  auto& entry = model_->columns[static_cast<size_t>(column)];
  entry.ownColors = true;
  entry.fore = fore;
  entry.back = back;
  view_->viewport()->update();
  fixedView_->viewport()->update();
}

QColor VirtualGrid::ColumnForeColor(int column) const {
  if (column < 0 || column >= ColumnCount()) return model_->fore;
  const auto& entry = model_->columns[static_cast<size_t>(column)];
  return entry.ownColors ? entry.fore : model_->fore;
}

QColor VirtualGrid::ColumnBackColor(int column) const {
  if (column < 0 || column >= ColumnCount()) return model_->back;
  const auto& entry = model_->columns[static_cast<size_t>(column)];
  return entry.ownColors ? entry.back : model_->back;
}

void VirtualGrid::SetColors(const QColor& fore, const QColor& back) {
  model_->fore = fore;
  model_->back = back;
  // Only the flags are cleared; the columns' stored colours stay but are no longer read.
  for (auto& column : model_->columns) column.ownColors = false;
  for (QTableView* view : {static_cast<QTableView*>(view_), fixedView_}) {
    QPalette palette = view->palette();
    // The model colours just the cells; the area beyond the last row and column is painted from
    // the palette.
    palette.setColor(QPalette::Base, back);
    palette.setColor(QPalette::Text, fore);
    view->setPalette(palette);
    view->viewport()->update();
  }
}

QColor VirtualGrid::ForeColor() const { return model_->fore; }
QColor VirtualGrid::BackColor() const { return model_->back; }

void VirtualGrid::SetGridFont(const QFont& font) {
  view_->setFont(font);
  fixedView_->setFont(font);
}

QFont VirtualGrid::GridFont() const { return view_->font(); }

void VirtualGrid::SetRowHeight(int pixels) {
  pixels = std::max(1, pixels);
  for (QTableView* view : {static_cast<QTableView*>(view_), fixedView_}) {
    view->verticalHeader()->setDefaultSectionSize(pixels);
  }
  UpdateWindow();
}

int VirtualGrid::RowHeight() const { return view_->verticalHeader()->defaultSectionSize(); }

// The overlay holds every column of the model but hides those from the fixed count on. The
// scrolling view keeps the fixed columns too, beneath the overlay, so their widths must agree in
// both.
void VirtualGrid::SetFixedColumns(int columns) {
  fixedColumns_ = std::clamp(columns, 0, ColumnCount());
  if (fixedColumns_ == 0) {
    fixedView_->hide();
    return;
  }
  ++settingWidth_;
  for (int c = 0; c < ColumnCount(); ++c) {
    fixedView_->setColumnHidden(c, c >= fixedColumns_);
    if (c < fixedColumns_) fixedView_->setColumnWidth(c, view_->columnWidth(c));
  }
  --settingWidth_;
  fixedView_->show();
  UpdateFixedView();
}

void VirtualGrid::UpdateFixedView() {
  if (view_ == nullptr) return;
  const int headerTop = view_->frameWidth() + view_->horizontalHeader()->height();
  if (barTop_->height() != headerTop) barTop_->setFixedHeight(headerTop);
  if (fixedColumns_ == 0) return;
  int width = 0;
  for (int c = 0; c < fixedColumns_; ++c) width += view_->columnWidth(c);
  const int frame = view_->frameWidth();
  fixedView_->horizontalHeader()->setFixedHeight(view_->horizontalHeader()->height());
  fixedView_->setGeometry(view_->verticalHeader()->width() + frame, frame,
                          std::min(width, view_->viewport()->width()),
                          view_->viewport()->height() + view_->horizontalHeader()->height());
  fixedView_->verticalScrollBar()->setValue(view_->verticalScrollBar()->value());
}

// Reached from either header. A drag in one view is copied to the other before the overlay is laid
// out, because UpdateFixedView measures the columns in view_ even if the drag was in the overlay.
void VirtualGrid::OnSectionResized(QTableView* from, int column, int, int newWidth) {
  if (settingWidth_ > 0) return;
  // Keep the other view in step without reporting that change as a drag.
  ++settingWidth_;
  QTableView* other = from == view_ ? fixedView_ : static_cast<QTableView*>(view_);
  if (other->columnWidth(column) != newWidth) other->setColumnWidth(column, newWidth);
  --settingWidth_;
  UpdateFixedView();
  emit ColumnResized(column, newWidth);
}

void VirtualGrid::SetCaption(const QString& caption) {
  caption_->setText(caption);
  caption_->setVisible(!caption.isEmpty());
}

QString VirtualGrid::Caption() const { return caption_->text(); }

long long VirtualGrid::CurrentRow() const { return currentRow_; }

int VirtualGrid::CurrentColumn() const { return currentRow_ < 0 ? -1 : currentColumn_; }

void VirtualGrid::SetCurrentCell(long long row, int column) {
  if (model_->total == 0 || ColumnCount() == 0) return;
  const long long r = std::clamp(row, 0LL, model_->total - 1);
  const int c = std::clamp(column, 0, ColumnCount() - 1);
  EnsureRowVisible(r);
  SetCurrent(r, c);
  SyncCurrent();
  view_->scrollTo(model_->index(static_cast<int>(r - model_->top), c));
  // Making the cell current can bring up the horizontal scroll bar (a wide cell
  // scrolled to), which takes the bottom row's room: the row comes back into view.
  if (r >= model_->top + FullRows()) EnsureRowVisible(r);
}

void VirtualGrid::MoveToLastRow() {
  SetCurrentCell(model_->total - 1, std::max(0, CurrentColumn()));
}

std::pair<long long, long long> VirtualGrid::VisibleRows() const {
  if (model_->rows == 0) return {-1, -1};
  const long long inView = (view_->viewport()->height() - 1) / std::max(1, RowHeight()) + 1;
  return {model_->top, std::min(model_->total, model_->top + inView) - 1};
}

QString VirtualGrid::CellText(long long row, int column) {
  if (row < 0 || row >= model_->total || column < 0) return {};
  const QStringList cells = model_->Cells(row);
  return column < cells.size() ? cells[column] : QString();
}

void VirtualGrid::Refresh() {
  model_->Invalidate();
  view_->viewport()->update();
  fixedView_->viewport()->update();
}

void VirtualGrid::SetRedraw(bool on) {
  // The overlay is a child of view_, so this switches its painting off and on as well. Calls do
  // not nest: a single true ends any number of false ones.
  view_->setUpdatesEnabled(on);
  if (on) {
    view_->viewport()->update();
    fixedView_->viewport()->update();
  }
}

int VirtualGrid::ColumnAt(int x) const {
  // The overlay is asked first, because scrolled columns may lie beneath it at the same x.
  if (fixedColumns_ > 0 && fixedView_->isVisible()) {
    const QPoint p = fixedView_->viewport()->mapFrom(this, QPoint(x, 0));
    if (p.x() >= 0 && p.x() < fixedView_->viewport()->width()) return fixedView_->columnAt(p.x());
  }
  const QPoint p = view_->viewport()->mapFrom(this, QPoint(x, 0));
  return view_->columnAt(p.x());
}

QTableView* VirtualGrid::View() const { return view_; }
QTableView* VirtualGrid::FixedView() const { return fixedView_; }

bool VirtualGrid::eventFilter(QObject* watched, QEvent* event) {
  // The wheel turns the rows up and down through the grid's own scroll bar.
  if (event->type() == QEvent::Wheel) {
    auto* wheel = static_cast<QWheelEvent*>(event);
    if (wheel->angleDelta().y() != 0) {
      QCoreApplication::sendEvent(vbar_, event);
      return true;
    }
  }
  if (event->type() == QEvent::MouseMove || event->type() == QEvent::MouseButtonPress) {
    auto* widget = qobject_cast<QWidget*>(watched);
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (widget != nullptr) {
      const QPoint position = widget->mapTo(this, mouse->position().toPoint());
      if (event->type() == QEvent::MouseMove) {
        emit MouseMoved(position, mouse->buttons());
      } else {
        emit MousePressed(position, mouse->buttons());
      }
    }
  }
  return QWidget::eventFilter(watched, event);
}

void VirtualGrid::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  UpdateFixedView();
}

}  // namespace lumetra
