// An unbound data grid: it knows only how many rows there are and asks its owner
// (a RowSource) for the cells of each row as that row is painted. Formatted rows
// are kept in a small cache until Refresh(). Leading columns can be fixed (they
// do not scroll sideways); a caption line can stand above the column headers.
#pragma once

#include <QColor>
#include <QFont>
#include <QStringList>
#include <QWidget>
#include <memory>

class QLabel;
class QModelIndex;
class QScrollBar;
class QTableView;

namespace lumetra {

class RowSource {
 public:
  virtual ~RowSource() = default;
  // Fills cells (one text per column; missing texts show empty) for row, from 0.
  virtual void RowLoaded(long long row, QStringList& cells) = 0;
};

class VirtualGridModel;
class GridView;

class VirtualGrid : public QWidget {
  Q_OBJECT

 public:
  // The grid's alignment codes.
  enum Alignment { AlignLeft = 0, AlignRight = 1, AlignCentre = 2 };

  explicit VirtualGrid(QWidget* parent = nullptr);
  ~VirtualGrid() override;

  void SetRowSource(RowSource* source);

  // Rows beyond MaxRowCount() (the scroll bar's range) are not shown.
  void SetRowCount(long long rows);
  long long RowCount() const;
  long long MaxRowCount() const;
  void SetColumnCount(int columns);
  int ColumnCount() const;

  void SetColumnCaption(int column, const QString& caption);
  QString ColumnCaption(int column) const;
  void SetColumnWidth(int column, int pixels);
  int ColumnWidth(int column) const;
  // Pixels of a column's width that are no room for text: the cell's text margin
  // on either side and the grid line. A column shows text w pixels wide whole
  // when its width is w + CellPadding().
  int CellPadding() const;
  void SetColumnAlignment(int column, int gridAlignment);
  int ColumnAlignment(int column) const;
  // Colours of one column; columns without their own use the grid's.
  void SetColumnColors(int column, const QColor& fore, const QColor& back);
  QColor ColumnForeColor(int column) const;
  QColor ColumnBackColor(int column) const;
  void SetColors(const QColor& fore, const QColor& back);  // the grid's, and every column's
  QColor ForeColor() const;
  QColor BackColor() const;

  void SetGridFont(const QFont& font);
  QFont GridFont() const;
  void SetRowHeight(int pixels);
  int RowHeight() const;
  // The first n columns stay in place while the others scroll sideways.
  void SetFixedColumns(int columns);
  int FixedColumns() const { return fixedColumns_; }

  // The title line above the column headers; hidden while empty.
  void SetCaption(const QString& caption);
  QString Caption() const;

  // -1 when there is no current cell.
  long long CurrentRow() const;
  int CurrentColumn() const;
  // Makes the cell current, selects it and brings it into view.
  void SetCurrentCell(long long row, int column);
  void MoveToLastRow();
  // First and last row in view (-1, -1 when there are none).
  std::pair<long long, long long> VisibleRows() const;

  // The text of one cell, from the cache or asked of the row source.
  QString CellText(long long row, int column);
  // Forgets every formatted row and repaints: the rows are asked for again.
  void Refresh();
  // Off while many settings change, to repaint once when switched on again.
  void SetRedraw(bool on);
  // The column at x (grid coordinates), -1 outside the columns.
  int ColumnAt(int x) const;

  QTableView* View() const;               // the view of the rows in sight
  QTableView* FixedView() const;          // the overlay holding the fixed columns
  QScrollBar* VerticalScrollBar() const;  // over every row of the grid
  // The grid row a view's model index shows (the views hold only the rows in sight).
  long long RowOf(const QModelIndex& index) const;

 signals:
  void RowColChange(long long lastRow, int lastColumn);
  // Only for widths the user dragged, not for SetColumnWidth.
  void ColumnResized(int column, int newWidthPixels);
  void CellDoubleClicked(long long row, int column);
  void ColumnHeaderDoubleClicked(int column);
  // Positions in this widget's coordinates.
  void MouseMoved(QPoint position, Qt::MouseButtons buttons);
  void MousePressed(QPoint position, Qt::MouseButtons buttons);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void OnSectionResized(QTableView* from, int column, int oldWidth, int newWidth);
  void UpdateFixedView();
  // The window of rows the views hold: from the top row, as many as are in sight.
  int FullRows() const;  // rows wholly in sight, at least 1
  long long MaxTop() const;
  void UpdateWindow();
  void SetTop(long long top);
  void EnsureRowVisible(long long row);
  // The view's current index made to show the grid's current cell (or none).
  void SyncCurrent();
  // The current cell changes, with RowColChange when it does.
  void SetCurrent(long long row, int column);
  enum class RowMove { Up, Down, PageUp, PageDown, First, Last };
  friend class GridView;
  QModelIndex MoveRows(RowMove move);

  std::unique_ptr<VirtualGridModel> model_;
  QLabel* caption_ = nullptr;
  GridView* view_ = nullptr;
  QTableView* fixedView_ = nullptr;
  int fixedColumns_ = 0;
  QScrollBar* vbar_ = nullptr;
  QWidget* barTop_ = nullptr;  // room above the bar for the column headers
  int settingWidth_ = 0;       // > 0 while widths change under program control
  int syncing_ = 0;            // > 0 while the program sets the view's current index
  long long currentRow_ = -1;
  int currentColumn_ = -1;
  int fullRows_ = 0;  // whole rows the view held at the last UpdateWindow
};

}  // namespace lumetra
