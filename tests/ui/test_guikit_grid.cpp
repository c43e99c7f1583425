// The unbound grid: rows are asked for only as they are painted, cached until
// Refresh, fixed columns stay put, and only the user's drags report widths.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QWheelEvent>
#include <set>

#include "platform/gui/virtual_grid.h"

namespace lumetra {
namespace {

class CountingSource : public RowSource {
 public:
  void RowLoaded(long long row, QStringList& cells) override {
    requests.push_back(row);
    cells << QString::number(row + 1) << QStringLiteral("b%1").arg(row)
          << QStringLiteral("Proc%1").arg(row);
  }
  std::vector<long long> requests;
};

struct GuikitGrid : ::testing::Test {
  void SetUp() override {
    grid.resize(400, 300);
    grid.SetRowSource(&source);
    grid.SetColumnCount(3);
    for (int c = 0; c < 3; ++c) grid.SetColumnWidth(c, 120);
    grid.SetColumnCaption(2, QStringLiteral(" Procedure Name"));
    grid.SetRowHeight(16);
  }
  void Paint() {
    QApplication::processEvents();
    grid.View()->viewport()->repaint();
    if (grid.FixedView()->isVisible()) grid.FixedView()->viewport()->repaint();
  }
  CountingSource source;
  VirtualGrid grid;
};

TEST_F(GuikitGrid, AMillionRowsAskOnlyForTheRowsPaintedAndCacheThem) {
  grid.SetRowCount(1'000'000);
  grid.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
  Paint();
  source.requests.clear();

  QElapsedTimer timer;
  timer.start();
  grid.MoveToLastRow();
  Paint();
  const qint64 elapsed = timer.elapsed();

  EXPECT_EQ(grid.CurrentRow(), 999'999);
  const auto [first, last] = grid.VisibleRows();
  EXPECT_EQ(last, 999'999);
  ASSERT_FALSE(source.requests.empty());
  const std::set<long long> asked(source.requests.begin(), source.requests.end());
  EXPECT_GE(*asked.begin(), first);
  EXPECT_LE(*asked.rbegin(), 999'999);
  // Each row once, though every cell of it was painted.
  EXPECT_EQ(asked.size(), source.requests.size());
  EXPECT_LE(asked.size(), static_cast<size_t>(last - first + 1));
  EXPECT_LT(elapsed, 2000) << "jump to the last row and paint took " << elapsed << " ms";
  std::cout << "[ measured ] last row of 1,000,000 shown in " << elapsed << " ms, " << asked.size()
            << " rows asked for\n";

  source.requests.clear();
  Paint();
  EXPECT_TRUE(source.requests.empty()) << "a repaint is served from the cache";
  EXPECT_EQ(grid.CellText(999'999, 2), QStringLiteral("Proc999999"));
  EXPECT_TRUE(source.requests.empty());

  grid.Refresh();
  Paint();
  EXPECT_FALSE(source.requests.empty()) << "Refresh asks for the rows again";

  // Typing in the grid must not walk the rows looking for the text.
  source.requests.clear();
  grid.View()->keyboardSearch(QStringLiteral("P"));
  EXPECT_TRUE(source.requests.empty());
}

TEST_F(GuikitGrid, RowCountChangesKeepTheCurrentRowAndReportMoves) {
  grid.SetRowCount(10);
  std::vector<std::pair<long long, int>> changes;
  QObject::connect(&grid, &VirtualGrid::RowColChange,
                   [&changes](long long row, int col) { changes.emplace_back(row, col); });
  grid.SetCurrentCell(3, 1);
  grid.SetCurrentCell(5, 2);
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_EQ(changes[1], std::make_pair(3LL, 1));

  grid.SetRowCount(20);  // the trace grew
  EXPECT_EQ(grid.CurrentRow(), 5);
  EXPECT_EQ(grid.RowCount(), 20);
  grid.MoveToLastRow();
  EXPECT_EQ(grid.CurrentRow(), 19);
  EXPECT_EQ(grid.CurrentColumn(), 2);
  grid.SetRowCount(0);
  EXPECT_EQ(grid.CurrentRow(), -1);
  EXPECT_EQ(grid.CellText(0, 0), QString());
  EXPECT_GT(grid.MaxRowCount(), 10'000'000);
}

// A lower view keeps a current row that was in full view in sight (the window at
// the end of a trace, then the horizontal scroll bar appears); a current row
// scrolled out of sight stays out of it.
TEST_F(GuikitGrid, ALowerViewKeepsTheCurrentRowInSightOnlyWhenItWasInSight) {
  grid.SetRowCount(1'000);
  grid.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
  Paint();

  grid.MoveToLastRow();
  grid.resize(400, 200);
  Paint();
  EXPECT_EQ(grid.VisibleRows().second, 999);
  EXPECT_EQ(grid.CurrentRow(), 999);
  // The last row is whole: below it there is no more than the rest of a row.
  const QRect last = grid.View()->visualRect(grid.View()->currentIndex());
  EXPECT_LE(last.bottom(), grid.View()->viewport()->height());

  grid.resize(400, 300);
  Paint();
  grid.VerticalScrollBar()->setValue(100);
  const long long firstShown = grid.VisibleRows().first;
  grid.resize(400, 200);
  Paint();
  EXPECT_EQ(grid.VisibleRows().first, firstShown);
  EXPECT_EQ(grid.CurrentRow(), 999);

  // A column wider than the view: going to the last row scrolls to it sideways and
  // brings up the horizontal scroll bar, which must not cover the row.
  grid.SetColumnWidth(2, 900);
  grid.SetCurrentCell(0, 2);
  grid.MoveToLastRow();
  Paint();
  EXPECT_TRUE(grid.View()->horizontalScrollBar()->isVisible());
  EXPECT_EQ(grid.VisibleRows().second, 999);
  EXPECT_LE(grid.View()->visualRect(grid.View()->currentIndex()).bottom(),
            grid.View()->viewport()->height());
}

TEST_F(GuikitGrid, FixedColumnsStayInPlaceWhileTheOthersScroll) {
  grid.SetColumnCount(6);
  for (int c = 0; c < 6; ++c) grid.SetColumnWidth(c, 150);
  grid.SetRowCount(100);
  grid.SetFixedColumns(1);
  grid.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
  Paint();

  QTableView* fixed = grid.FixedView();
  EXPECT_TRUE(fixed->isVisible());
  EXPECT_FALSE(fixed->isColumnHidden(0));
  for (int c = 1; c < 6; ++c) EXPECT_TRUE(fixed->isColumnHidden(c)) << c;
  EXPECT_EQ(fixed->width(), 150);

  const QPoint before = fixed->pos();
  grid.SetCurrentCell(50, 5);  // far right: the view scrolls sideways
  Paint();
  EXPECT_GT(grid.View()->horizontalScrollBar()->value(), 0);
  EXPECT_EQ(fixed->pos(), before);
  EXPECT_EQ(fixed->verticalScrollBar()->value(), grid.View()->verticalScrollBar()->value());
  // The scrolled cell is not hidden under the fixed column.
  const QRect cell = grid.View()->visualRect(grid.View()->currentIndex());
  EXPECT_GE(cell.left(), fixed->width());

  // Going to a fixed column scrolls up or down only.
  const int sideways = grid.View()->horizontalScrollBar()->value();
  grid.SetCurrentCell(0, 0);
  EXPECT_EQ(grid.View()->horizontalScrollBar()->value(), sideways);
  EXPECT_EQ(grid.ColumnAt(10), 0);

  grid.SetFixedColumns(0);
  EXPECT_FALSE(fixed->isVisible());
}

TEST_F(GuikitGrid, ACellWiderThanTheViewAndPartlyInSightIsNotScrolledToSideways) {
  // The procedure-name column, wider than the view, starts inside it.
  grid.SetColumnWidth(2, 700);
  grid.SetRowCount(100);
  grid.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
  Paint();
  QScrollBar* sideways = grid.View()->horizontalScrollBar();
  grid.SetCurrentCell(3, 2);  // a click on it
  EXPECT_EQ(sideways->value(), 0);
  grid.SetCurrentCell(80, 2);  // a search hit far down: only up or down
  EXPECT_EQ(sideways->value(), 0);
  EXPECT_LE(grid.VisibleRows().first, 80);
  EXPECT_GE(grid.VisibleRows().second, 80);

  // Out of sight it is still brought into view.
  grid.SetColumnWidth(0, 600);
  grid.SetCurrentCell(80, 0);
  sideways->setValue(0);
  grid.SetCurrentCell(81, 2);
  EXPECT_GT(sideways->value(), 0);
}

TEST_F(GuikitGrid, OnlyTheUsersDragsReportColumnWidths) {
  grid.SetFixedColumns(1);
  std::vector<std::pair<int, int>> resized;
  QObject::connect(&grid, &VirtualGrid::ColumnResized,
                   [&resized](int col, int width) { resized.emplace_back(col, width); });
  grid.SetColumnWidth(1, 90);
  EXPECT_TRUE(resized.empty());

  // What a drag on the header's divider does.
  grid.View()->horizontalHeader()->resizeSection(1, 200);
  ASSERT_EQ(resized.size(), 1u);
  EXPECT_EQ(resized[0], std::make_pair(1, 200));
  EXPECT_EQ(grid.ColumnWidth(1), 200);

  // A drag in the fixed part reaches the scrolling view too, reported once.
  grid.FixedView()->horizontalHeader()->resizeSection(0, 70);
  ASSERT_EQ(resized.size(), 2u);
  EXPECT_EQ(resized[1], std::make_pair(0, 70));
  EXPECT_EQ(grid.ColumnWidth(0), 70);
  EXPECT_EQ(grid.FixedView()->width(), 70);
}

// The views hold only the rows in sight, whatever the count: their headers keep a
// record per row, which at millions of rows was most of the program's memory.
// Keys, the wheel and the scroll bar move through every row all the same.
TEST_F(GuikitGrid, TheViewsHoldOnlyTheRowsInSightAndTheKeysReachEveryRow) {
  grid.SetRowCount(40'000'000);
  grid.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
  Paint();
  const int inSight = grid.View()->model()->rowCount();
  EXPECT_GT(inSight, 5);
  EXPECT_LT(inSight, 40);
  EXPECT_EQ(grid.VerticalScrollBar()->maximum() + grid.VerticalScrollBar()->pageStep(), 40'000'000);

  std::vector<std::pair<long long, int>> changes;  // the cell left, per change
  QObject::connect(&grid, &VirtualGrid::RowColChange,
                   [&](long long row, int column) { changes.emplace_back(row, column); });
  grid.View()->setFocus();
  QTest::keyClick(grid.View(), Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(grid.CurrentRow(), 39'999'999);
  EXPECT_EQ(grid.VisibleRows().second, 39'999'999);
  EXPECT_EQ(grid.CellText(grid.CurrentRow(), 0), QStringLiteral("40000000"));
  QTest::keyClick(grid.View(), Qt::Key_PageUp);
  const long long afterPage = grid.CurrentRow();
  EXPECT_LT(afterPage, 39'999'999 - 5);
  EXPECT_GE(afterPage, grid.VisibleRows().first);
  QTest::keyClick(grid.View(), Qt::Key_Up);
  EXPECT_EQ(grid.CurrentRow(), afterPage - 1);
  ASSERT_GE(changes.size(), 3u);
  EXPECT_EQ(changes.back().first, afterPage);
  // The painted row under the current index is the grid's current row.
  Paint();
  EXPECT_EQ(grid.RowOf(grid.View()->currentIndex()), afterPage - 1);

  // The wheel and the scroll bar scroll without moving the current cell.
  grid.VerticalScrollBar()->setValue(1'000);
  EXPECT_EQ(grid.VisibleRows().first, 1'000);
  EXPECT_FALSE(grid.View()->currentIndex().isValid());  // not in sight
  QWheelEvent down(QPointF(10, 10), grid.View()->viewport()->mapToGlobal(QPointF(10, 10)), QPoint(),
                   QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(grid.View()->viewport(), &down);
  EXPECT_GT(grid.VisibleRows().first, 1'000);
  EXPECT_EQ(grid.CurrentRow(), afterPage - 1);
  QTest::keyClick(grid.View(), Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(grid.CurrentRow(), 0);
  EXPECT_EQ(grid.VisibleRows().first, 0);

  // Fewer rows than before: the current cell stays inside them.
  grid.SetRowCount(3);
  EXPECT_EQ(grid.View()->model()->rowCount(), 3);
  EXPECT_EQ(grid.CurrentRow(), 0);
  grid.SetRowCount(0);
  EXPECT_EQ(grid.CurrentRow(), -1);
  EXPECT_EQ(grid.VisibleRows(), std::make_pair(-1LL, -1LL));
}

TEST_F(GuikitGrid, ColumnsCarryTheirAlignmentAndColours) {
  grid.SetRowCount(3);
  grid.SetColors(Qt::black, Qt::white);
  grid.SetColumnAlignment(0, VirtualGrid::AlignRight);
  grid.SetColumnAlignment(1, VirtualGrid::AlignCentre);
  QAbstractItemModel* model = grid.View()->model();
  auto alignment = [model](int col) {
    return model->data(model->index(0, col), Qt::TextAlignmentRole).value<Qt::Alignment>() &
           Qt::AlignHorizontal_Mask;
  };
  EXPECT_EQ(alignment(0), Qt::AlignRight);
  EXPECT_EQ(alignment(1), Qt::AlignHCenter);
  EXPECT_EQ(alignment(2), Qt::AlignLeft);

  // A column shown inverted, then back.
  grid.SetColumnColors(2, Qt::white, Qt::black);
  EXPECT_EQ(model->data(model->index(0, 2), Qt::BackgroundRole).value<QColor>(), QColor(Qt::black));
  EXPECT_EQ(model->data(model->index(0, 1), Qt::BackgroundRole).value<QColor>(), QColor(Qt::white));
  grid.SetColors(Qt::black, Qt::white);
  EXPECT_EQ(grid.ColumnBackColor(2), QColor(Qt::white));
  EXPECT_EQ(model->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(),
            QStringLiteral(" Procedure Name"));
}

}  // namespace
}  // namespace lumetra
