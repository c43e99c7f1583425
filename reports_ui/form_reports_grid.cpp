#include "reports_ui/form_reports_grid.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <cmath>

#include "model/session.h"
#include "platform/gui/panel3d.h"
#include "platform/gui/text_1252.h"
#include "platform/gui/twips.h"
#include "reports/xref_report.h"
#include "reports/xref_work_file.h"
#include "ui_common/main_window_link.h"

namespace lumetra {

namespace {

const QColor kHeadingGrey(225, 225, 225);

class HeadingRowDelegate : public QStyledItemDelegate {
 public:
  HeadingRowDelegate(formReports& form, VirtualGrid& grid, QObject* parent)
      : QStyledItemDelegate(parent), form_(form), grid_(grid) {}

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    if (form_.IsHeadingRow(grid_.RowOf(index))) option->backgroundBrush = kHeadingGrey;
  }

 private:
  formReports& form_;
  VirtualGrid& grid_;
};

}  // namespace

int ReportLineWidth(VirtualGrid& grid) {
  // The width of "0" is fractional (6.6 pixels for Courier New 8.25 at 96 dpi): an
  // integer advance would end the heading lines well short of the column, and a
  // rounded count could run past it, where the cell cuts the line with an ellipsis.
  // So: whole characters of the real advance that fit inside the cell's margins.
  const QFontMetricsF metrics(grid.GridFont());
  const qreal zero = std::max<qreal>(1.0, metrics.horizontalAdvance(QLatin1Char('0')));
  QStyle* style = grid.View()->style();
  const int margins =
      2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid.View()) + 1);
  const int usable = std::max(1, grid.ColumnWidth(0) - margins);
  return std::max(1, static_cast<int>(std::floor(usable / zero)));
}

formReports::GridRows::~GridRows() = default;

long long formReports::GridRows::Open(const std::string& file) {
  reader_ = std::make_unique<WorkFileReader>(file);
  const long long records = reader_->RecordCount();
  kinds_.assign(static_cast<size_t>(records) + 1, 0);
  ending_ = false;
  return records;
}

void formReports::GridRows::Close() {
  reader_.reset();
  kinds_.clear();
}

bool formReports::GridRows::IsHeading(long long row) {
  if (row < 0 || static_cast<size_t>(row) >= kinds_.size()) return false;
  if (kinds_[static_cast<size_t>(row)] == 0) {
    QStringList cells;
    RowLoaded(row, cells);
  }
  return kinds_[static_cast<size_t>(row)] == 1;
}

void formReports::GridRows::RowLoaded(long long row, QStringList& cells) {
  cells.clear();
  if (!reader_ || row < 0) return;
  VirtualGrid& grid = *form_.grdReportGrid;
  const int width = ReportLineWidth(grid);
  const WorkRecord record = reader_->Read(row + 1);
  const size_t slot = static_cast<size_t>(row);
  if (slot < kinds_.size()) kinds_[slot] = 2;
  const ReportSettings& s = form_.settings_;
  const bool unreferencedOnly = s.RelativeRecordFileName == kProceduresWorkFile
                                    ? s.UnReferencedProceduresOnly != 0
                                    : s.UnReferencedVariablesOnly != 0;
  if (record.flag == '1' && unreferencedOnly) {
    // The grid ends before this row; its count changes once painting is over.
    if (!ending_) {
      ending_ = true;
      QTimer::singleShot(0, &grid, [&grid, row] { grid.SetRowCount(row); });
    }
    return;
  }
  const std::string& line = record.line;
  if (line.size() >= 2 && line[0] == '\\' && line[1] == '=') {
    if (slot < kinds_.size()) kinds_[slot] = 1;
    cells << FromWindows1252(RenderXrefGridLine(line, width));
    return;
  }
  if (line.empty() || line[0] == '\f') return;
  cells << FromWindows1252(line);
}

void InstallHeadingRowColour(VirtualGrid& grid, formReports& form) {
  grid.View()->setItemDelegate(new HeadingRowDelegate(form, grid, grid.View()));
}

bool formReports::IsHeadingRow(long long row) { return rows_ && rows_->IsHeading(row); }

void formReports::ShowReportGrid() {
  const Session& s = link_.session();
  const long long records = rows_->Open(
      (XrefWorkDirectory(s.projectDirectory) / settings_.RelativeRecordFileName).string());
  grdReportGrid->SetGridFont(ReportFont());
  savedRect_ = geometry();
  gridShown_ = true;
  // The controls under the grid go too: their access keys and the Tab key would
  // otherwise still reach them ("&Close" of the menu against the "&Close" button).
  panFrame->hide();
  mnuReports->show();
  setMinimumSize(0, 0);
  setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  QScreen* where = screen() ? screen() : QGuiApplication::primaryScreen();
  if (where) {
    // The whole screen is the window with its frame: the title bar stays on the
    // screen and the last rows are not cut off at the bottom.
    const QRect frame = frameGeometry();
    const QRect inner = geometry();
    setGeometry(where->availableGeometry().adjusted(
        inner.left() - frame.left(), inner.top() - frame.top(), inner.right() - frame.right(),
        inner.bottom() - frame.bottom()));
  }
  PlaceReportGrid();
  grdReportGrid->SetRowCount(0);
  grdReportGrid->SetRowCount(records + 1);  // one row more than the file has records
  grdReportGrid->show();
  grdReportGrid->raise();
  grdReportGrid->Refresh();
  grdReportGrid->SetCurrentCell(0, 0);
  // The keys go to the table itself (the grid widget only holds it).
  grdReportGrid->View()->setFocus();
}

void formReports::PlaceReportGrid() {
  if (!gridShown_) return;
  const int menu = mnuReports->sizeHint().height();
  mnuReports->setGeometry(0, 0, width(), menu);
  grdReportGrid->setGeometry(0, menu, width(), height() - menu);
  grdReportGrid->SetColumnWidth(0, std::max(1, width() - TwipsToPixels(240)));
}

void formReports::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  PlaceReportGrid();
}

void formReports::mnuReports_Click(int Index) {
  if (!gridShown_) return;
  gridShown_ = false;
  mnuReports->hide();
  grdReportGrid->hide();
  grdReportGrid->SetRowCount(0);
  rows_->Close();
  setGeometry(savedRect_);
  setFixedSize(savedRect_.size());
  panFrame->show();
  picFocus->setFocus();
}

}  // namespace lumetra
