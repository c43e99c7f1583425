// The trace grid: columns from the column table, rows from the trace file, the
// status bar from the current row, column removal and dragged widths.
#include <sys/stat.h>

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QTableView>
#include <algorithm>
#include <cmath>

#include "mainwin/form_lumetra.h"
#include "mainwin/form_lumetra_grid_rows.h"
#include "model/session.h"
#include "model/trace_record.h"
#include "platform/file_system.h"
#include "platform/gui/panel3d.h"
#include "platform/gui/twips.h"
#include "platform/gui/virtual_grid.h"
#include "platform/vb_value.h"

namespace lumetra {

namespace {

// Keeps the trace grid, its columns and the status bar in step with the session and the trace
// file. The file's length gives the row count, the grid's current row is read to fill the status
// bar, and a stamp of the file tells when both must be read again. Columns come from the session's
// column table, where only entries with status 1 are shown; removing or dragging a column writes
// back to that table. Grid column numbers therefore differ from table indices, and
// EntryOfGridColumn converts between them.
constexpr const char* kFontMissing =
    "Lumetra is trying to use the Courier New font in the Lumetra display grid but this font "
    "is not available on your system. The Courier New font is highly recommended but Lumetra "
    "will now switch to the standard Courier font.";

// The grid's alignment code for a column table code (0 left, 1 centred, 2 right).
int GridAlignment(int16_t tableAlignment) {
  // Codes other than 1 and 2 are aligned left.
  switch (tableAlignment) {
    case 1:
      return VirtualGrid::AlignCentre;
    case 2:
      return VirtualGrid::AlignRight;
    default:
      return VirtualGrid::AlignLeft;
  }
}

// A font name is usable when the font system knows it, or resolves it to a font of
// its own (a metric-compatible alias) rather than to the general fallback.
bool FontAvailable(const QString& name) {
  if (QFontDatabase::hasFamily(name)) return true;
  const QString resolved = QFontInfo(QFont(name)).family();
  // A made-up name shows which family the font system falls back to. A wanted font that resolves
  // to that same family is taken as missing.
  const QString fallback = QFontInfo(QFont(QStringLiteral("Lumetra No Such Font"))).family();
  return resolved.compare(fallback, Qt::CaseInsensitive) != 0;
}

QFont ConfiguredFont(const Preferences& p) {
  QFont font(QString::fromStdString(p.GridFontName));
  // A size of 0 or less gives 8.25 points.
  font.setPointSizeF(p.GridFontSize > 0 ? p.GridFontSize : 8.25);
  font.setBold(p.GridFontBold != 0);
  // If the named font cannot be found, Qt is asked for a typewriter face, which suits widths
  // counted in digits.
  font.setStyleHint(QFont::TypeWriter);
  return font;
}

// The table entry shown in grid column n (the n-th entry with status 1), or -1.
int EntryOfGridColumn(const ColumnTable& table, int column) {
  // With statuses 1, 0, 1, grid column 1 gives entry 2, and column 2 gives -1. A negative column
  // matches nothing and gives -1 as well.
  int shown = 0;
  for (size_t i = 0; i < table.size(); ++i) {
    if (table[i].ColumnStatus != 1) continue;
    if (shown++ == column) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace

long long formLumetra::RowCount() const { return grdTrace_->RowCount(); }

long long formLumetra::RecordsRead() const { return rows_->ReadCount(); }

QString formLumetra::GridCaption() const { return grdTrace_->Caption(); }

void formLumetra::ApplyGridFont() {
  Preferences& p = session_.prefs;
  // "Courier" is the last resort: it is not warned about again.
  if (p.GridFontName != "Courier" && !FontAvailable(QString::fromStdString(p.GridFontName))) {
    Say(kFontMissing, MsgButtons::OK, MsgIcon::Information, SoundType::Warning);
    // The preference itself is changed, so every later ConfiguredFont call measures and draws with
    // the same font and the warning is not repeated.
    p.GridFontName = "Courier";
    p.GridFontBold = 0;
  }
  const QFont font = ConfiguredFont(p);
  grdTrace_->SetGridFont(font);
  const QFontMetrics metrics(font);
  grdTrace_->SetRowHeight(metrics.height() + 2);
}

void formLumetra::InitializeColumnProperties() {
  const Preferences& p = session_.prefs;
  if (p.GridFontName.empty()) return;  // settings not read yet
  grdTrace_->SetCaption(QString::fromStdString(session_.ProjectFile.string() + dateSuffix_));
  // Must come before the measuring below, because it may switch the font name that ConfiguredFont
  // reads.
  ApplyGridFont();
  // The digit's advance is fractional: n of them take n times it, rounded up.
  const QFontMetricsF metrics(ConfiguredFont(p));
  const double digit = metrics.horizontalAdvance(QLatin1Char('0'));
  const ColumnTable& table = session_.columns;
  // Redraw stays off until every column is set, so the grid is not painted with a mixture of old
  // and new columns.
  grdTrace_->SetRedraw(false);
  grdTrace_->SetColumnCount(ShownColumnCount(table));
  grdTrace_->SetColors(VBColorToQColor(p.GridTextColor), VBColorToQColor(p.GridBackgroundColor));
  // A width of n digits holds n digits: the cell's padding comes on top.
  const int padding = grdTrace_->CellPadding();
  int column = 0;
  for (const ColumnDefinition& entry : table) {
    if (entry.ColumnStatus != 1) continue;
    // A width of 6 with a digit of 7.2 pixels needs 43.2, rounded up to 44; with a padding of 6
    // the column is 50 pixels wide.
    grdTrace_->SetColumnWidth(column,
                              static_cast<int>(std::ceil(entry.ColumnWidths * digit)) + padding);
    grdTrace_->SetColumnAlignment(column, GridAlignment(entry.ColumnAlignments));
    grdTrace_->SetColumnCaption(column, QString::fromStdString(entry.ColumnHeadings));
    ++column;
  }
  grdTrace_->SetFixedColumns(p.FixedColumns);
  grdTrace_->Refresh();
  grdTrace_->SetRedraw(true);
  if (grdTrace_->isVisible() && grdTrace_->isEnabled()) grdTrace_->setFocus();
}

void formLumetra::UpdateGrid(long long rowNum) {
  // A negative row means that no cell is current.
  if (RowCount() == 0 || rowNum < 0) return;
  const TraceRow row = rows_->Read(rowNum);
  // A record without a header leaves the caption alone, and the caption is set again only when the
  // suffix differs, not at each step through the rows.
  if (row.hasHeader && row.dateSuffix != dateSuffix_) {
    dateSuffix_ = row.dateSuffix;
    grdTrace_->SetCaption(QString::fromStdString(session_.ProjectFile.string() + dateSuffix_));
  }
  ShowStatus(row.status);
}

void formLumetra::grdTrace_RowColChange() { UpdateGrid(grdTrace_->CurrentRow()); }

void formLumetra::ShowStatus(const StatusReadings& status) {
  // Without a reading the bar is emptied, its percentage hidden and the label greyed, so a missing
  // value does not look like 0 percent.
  auto level = [](Panel3D* flood, Panel3D* label, bool present, int percent, int colour) {
    flood->SetFloodShown(true);
    flood->SetFloodPercent(present ? percent : 0);
    flood->SetFloodColor(QBQColor(colour));
    flood->SetFloodShowPercent(present);
    label->SetBackColor(QBQColor(present ? colour : kClearedGrey));
  };
  level(panStatus_[1], panStatus_[8], status.present, status.gdiPercent, status.gdiColour);
  level(panStatus_[2], panStatus_[7], status.present, status.userPercent, status.userColour);
  panStatus_[4]->SetCaption(QString::fromStdString(status.forms));
  panStatus_[5]->SetCaption(QString::fromStdString(status.memory));
  panStatus_[6]->SetCaption(QString::fromStdString(status.disk));
}

void formLumetra::ShowLines() {
  // A missing file leaves the panel blank, while an existing empty one shows "Lines: 0".
  const bool traced = !session_.traceFile.empty() && FileExists(session_.traceFile);
  panStatus_[3]->SetCaption(traced ? QStringLiteral("Lines: %1").arg(RowCount()) : QString());
}

void formLumetra::ReadDateSuffix() {
  dateSuffix_.clear();
  if (RowCount() > 0) dateSuffix_ = rows_->Read(0).dateSuffix;
  grdTrace_->SetCaption(QString::fromStdString(session_.ProjectFile.string() + dateSuffix_));
}

formLumetra::TraceFileStamp formLumetra::ReadTraceStamp() const {
  TraceFileStamp stamp;
  struct stat st {};
  // No file name or a failed stat returns the default stamp with size -1. An absent file thus
  // equals another absent one but differs from an empty file, whose size is 0.
  if (session_.traceFile.empty() || ::stat(session_.traceFile.c_str(), &st) != 0) return stamp;
  stamp.size = st.st_size;
  // Whole nanoseconds can tell apart two writes within one second that leave the size equal. 5 s
  // and 20 ns become 5000000020.
  stamp.mtimeNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
  stamp.inode = st.st_ino;
  return stamp;
}

bool formLumetra::CheckTraceFileChanged() {
  // Updating the grid can lead to a paint, and painting calls this check again; the flag ends that
  // inner call.
  if (checkingTrace_) return false;
  const TraceFileStamp now = ReadTraceStamp();
  if (now == traceStamp_) return false;
  checkingTrace_ = true;
  // Taken before the row count is set, which may move the current row.
  const long long current = grdTrace_->CurrentRow();
  SetRowCountFromFile();
  if (RowCount() > 0) {
    // The user's place is kept as far as the new file allows: row 500 becomes row 119 when only
    // 120 rows are left. A column of -1 becomes 0.
    grdTrace_->SetCurrentCell(std::clamp(current, 0LL, RowCount() - 1),
                              std::max(0, grdTrace_->CurrentColumn()));
    UpdateGrid(grdTrace_->CurrentRow());
  } else {
    ClearTraceIndicators();
  }
  checkingTrace_ = false;
  return true;
}

void formLumetra::SetRowCountFromFile() {
  // The stamp is taken before the length. If the file grows between the two, the next check sees a
  // difference and reads again, instead of missing the new records.
  traceStamp_ = ReadTraceStamp();
  long long rows = 0;
  if (!session_.traceFile.empty()) {
    const long long length = FileLength(session_.traceFile);
    // Integer division leaves out a record still being written. If records were 100 bytes long,
    // 1050 bytes would give 10 rows.
    if (length > 0) rows = length / static_cast<long long>(TraceRecordLength);
  }
  grdTrace_->SetRowCount(rows);
  grdTrace_->Refresh();
  // ShowLines and ReadDateSuffix both use RowCount(), so they come after the new count is set.
  ShowLines();
  ReadDateSuffix();
}

void formLumetra::ClearTraceIndicators() {
  grdTrace_->SetRowCount(0);
  ShowStatus(StatusReadings{});
  // Panels 3 to 6 hold plain text. The level bars and their labels were reset by ShowStatus.
  for (int i = 3; i <= 6; ++i) panStatus_[i]->SetCaption(QString());
}

void formLumetra::RefreshTrace() {
  // Reads the file again without comparing stamps, unlike CheckTraceFileChanged.
  SetRowCountFromFile();
  if (RowCount() > 0) UpdateGrid(grdTrace_->CurrentRow());
}

// --- removing a column and keeping a dragged width --------------------------------

void formLumetra::grdTrace_DblClick() { QuickDeleteAColumn(); }

// The column is found from the horizontal position last given to SetMouseDownX.
void formLumetra::QuickDeleteAColumn() { QuickDeleteColumn(grdTrace_->ColumnAt(mouseDownX_)); }

void formLumetra::QuickDeleteColumn(int column) {
  if (!session_.HasProject()) {
    // Without a project the trace-code window has no files to work on.
    Say("No Project Selected.", MsgButtons::OK, MsgIcon::None, SoundType::Warning);
    return;
  }
  if (!FileExists(session_.projectDirectory / "LUMTR96.BAS")) {
    if (Say("Trace Code Must Be Added To The Project Before Adding Or Removing Columns.  Do You "
            "Want To Add Trace Code Now?",
            MsgButtons::YesNo, MsgIcon::Question, SoundType::Warning) != MsgAnswer::Yes)
      return;
    session_.AddTraceNow = true;
    session_.CurrentOperation = ToolOperation::TraceCode;
    if (services_.openTool) services_.openTool(ToolWindow::CodeManager, *this);
  }
  // Looked up after the trace-code window has returned, since an index taken earlier could be out
  // of date if the table changed meanwhile.
  const int entry = EntryOfGridColumn(session_.columns, column);
  if (column < 0 || entry < 0) return;
  const QString caption = grdTrace_->ColumnCaption(column);
  // Any heading that contains these words is protected, in upper or lower case, not only an exact
  // match.
  if (caption.contains("Procedure Name", Qt::CaseInsensitive)) {
    Say("Cannot Delete 'Procedure Name' Column.", MsgButtons::OK, MsgIcon::Exclamation,
        SoundType::Warning);
    return;
  }
  const QColor fore = grdTrace_->ColumnForeColor(column);
  const QColor back = grdTrace_->ColumnBackColor(column);
  // The column's two colours are swapped to mark it while the question is open, and put back
  // before the answer is looked at, so a refusal leaves no trace.
  grdTrace_->SetColumnColors(column, back, fore);
  const MsgAnswer answer = Say("Confirm Delete Column '" + caption.toStdString() + "'?",
                               MsgButtons::YesNo, MsgIcon::Question, SoundType::Question);
  grdTrace_->SetColumnColors(column, fore, back);
  if (answer != MsgAnswer::Yes) return;

  // The entry shown in that column, not merely the first with its heading: two
  // columns may carry the same heading.
  ColumnTable& table = session_.columns;
  // The entry stays in the table with its heading and width; only its status hides it.
  table[entry].ColumnStatus = 0;
  InitializeColumnProperties();
  std::string arrangement;
  for (const ColumnDefinition& c : table) {
    if (c.ColumnStatus == 0) continue;
    if (!arrangement.empty()) arrangement += ", ";
    // The remaining headings are joined into one line, such as "Time, Form", and the line joins
    // the collection only if it is not there yet.
    arrangement += c.ColumnHeadings;
  }
  HeadingsCollection& headings = session_.headings;
  if (std::find(headings.begin(), headings.end(), arrangement) == headings.end())
    headings.push_back(arrangement);
}

void formLumetra::grdTrace_ColResized(int resizedCol) {
  const int entry = EntryOfGridColumn(session_.columns, resizedCol);
  if (entry < 0) return;
  const QFontMetricsF metrics(ConfiguredFont(session_.prefs));
  // A minimum of 1 keeps the division below from dividing by zero if the font reports no width.
  const double digit = std::max(1.0, metrics.horizontalAdvance(QLatin1Char('0')));
  const double units =
      static_cast<double>(grdTrace_->ColumnWidth(resizedCol) - grdTrace_->CellPadding()) / digit;
  // The reverse of the width set in InitializeColumnProperties: 50 pixels less a padding of 6,
  // divided by 7.2, is 6.11 and rounds to 6, so an unchanged column keeps its width.
  session_.columns[entry].ColumnWidths = static_cast<int16_t>(std::lround(units));
}

}  // namespace lumetra
