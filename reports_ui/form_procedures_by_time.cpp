/*
 * Shows a modal list of procedures with their times and call counts, sorts it by the column
 * clicked and prints it. Each activation of the window reads the trace file into records_, which
 * the grid shows through a row source and which sorting and printing use as well. Reading and
 * printing share one gauge and one kind of host. Events can run in the middle of this work, so
 * reading_, printing_ and clickCounter_ tell a nested call what is already under way.
 */
#include "reports_ui/form_procedures_by_time.h"

#include <QEvent>
#include <QEventLoop>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>

#include "model/error_report.h"
#include "model/session.h"
#include "platform/gui/center_form.h"
#include "platform/gui/panel3d.h"
#include "platform/gui/text_1252.h"
#include "platform/gui/twips.h"
#include "platform/gui/virtual_grid.h"
#include "platform/printer/printer.h"
#include "platform/vb_error.h"
#include "platform/vb_format.h"
#include "ui_common/gui_engine_host.h"
#include "ui_common/left_out_note.h"
#include "ui_common/main_window_link.h"
#include "ui_common/tool_window_support.h"

namespace lumetra {

namespace {

constexpr const char* kModule = "PROCTIME.FRM";
constexpr int kButtonHeight = 420;  // twips
constexpr int kMargin = 210;
// A second press within this time makes a double click, which never sorts.
constexpr int kClickWaitMs = 250;

}  // namespace

// Grid row r shows element r of the list.
class formProceduresByTime::Rows : public RowSource {
 public:
  // Only binds a reference, so a new list assigned to records_ is seen without setting the row
  // source again.
  explicit Rows(const std::vector<TimeRecord>& records) : records_(records) {}
  void RowLoaded(long long row, QStringList& cells) override {
    cells.clear();
    // A row outside the list gets no cells. TakeAPicture replaces the list before it sets the new
    // row count, so for a moment the grid's count may not match.
    if (row < 0 || row >= static_cast<long long>(records_.size())) return;
    const TimeRecord& r = records_[static_cast<size_t>(row)];
    // The stored time is divided by 1000 for display: 12345 shows as 12.345.
    cells << FromWindows1252(r.ProcedureName)
          << QString::fromStdString(Format(static_cast<double>(r.TimeUsed) / 1000.0, "####.000"))
          << QString::fromStdString(Format(static_cast<double>(r.TimesCalled), "###0"));
  }

 private:
  const std::vector<TimeRecord>& records_;
};

// Progress fills the gauge; the window closing stops the reading.
class formProceduresByTime::GaugeHost : public GuiEngineHost {
 public:
  GaugeHost(MainWindowLink& link, formProceduresByTime& form) : GuiEngineHost(link), form_(form) {}
  void Progress(int percent) override {
    Panel3D* gauge = form_.panLoadStatus[1];
    gauge->SetFloodPercent(percent);
    // The text colour changes once in a run, when the percentage first passes 49; after that the
    // test for colour 0 fails. ShowGauge sets it back to 0 for the next run.
    if (gauge->ForeColor() == QBQColor(0) && percent > 49) gauge->SetForeColor(QBQColor(15));
  }
  // Printing uses this host too, so the answer also turns true there once the window is gone.
  bool CancelRequested() override { return !form_.isVisible(); }

 private:
  formProceduresByTime& form_;
};

formProceduresByTime::formProceduresByTime(MainWindowLink& link)
    : QDialog(link.window()), link_(link), rows_(std::make_unique<Rows>(records_)) {
  setObjectName("formProceduresByTime");
  setModal(true);
  setWindowTitle(kCaption);
  ResizeTwips(this, 9600, 6300);
  panFrame = new Panel3D(this);
  panFrame->setObjectName("panFrame");

  grdProceduresByTime = new VirtualGrid(panFrame);
  grdProceduresByTime->setObjectName("grdProceduresByTime");
  grdProceduresByTime->SetCaption("CLICK ON COLUMN TO SORT");
  grdProceduresByTime->SetRowSource(rows_.get());
  // Presses anywhere in the grid, the header included, and the second press of a
  // double click as well.
  grdProceduresByTime->View()->viewport()->installEventFilter(this);
  // Qt delivers mouse events of a scrolling view to its viewport, so the filters sit on the
  // viewports and not on the view or the header.
  grdProceduresByTime->View()->horizontalHeader()->viewport()->installEventFilter(this);

  const char* captions[3] = {"&Print", "&Help", "&Close"};
  for (int i = 0; i < 3; ++i) {
    cmdProceduresByTime[i] = new QPushButton(captions[i], panFrame);
    // In a QDialog, Enter would press an auto-default button; with that turned off, the key is
    // left to PressFocusedButtonOnEnter below.
    cmdProceduresByTime[i]->setAutoDefault(false);
    connect(cmdProceduresByTime[i], &QPushButton::clicked, this,
            [this, i] { cmdProceduresByTime_Click(i); });
  }

  // The status box in the middle of the window: its label and the gauge.
  panLoadStatus[0] = new Panel3D(panFrame);
  panLoadStatus[0]->SetBevelInner(Panel3D::Bevel::Inset);
  ResizeTwips(panLoadStatus[0], 3600, 1080);
  labLoadStatus = new QLabel("Reading Time Records", panLoadStatus[0]);
  labLoadStatus->setAlignment(Qt::AlignCenter);
  SetGeometryTwips(labLoadStatus, 120, 120, 3360, 300);
  panLoadStatus[1] = new Panel3D(panLoadStatus[0]);
  panLoadStatus[1]->SetBevelOuter(Panel3D::Bevel::Inset);
  panLoadStatus[1]->SetFloodShown(true);
  panLoadStatus[1]->SetFloodColor(QBQColor(1));
  panLoadStatus[1]->SetFloodShowPercent(true);
  SetGeometryTwips(panLoadStatus[1], 120, 540, 3360, 360);

  labLeftOut = AddLeftOutEntriesNote(this, panFrame, link.session().ProjectFile);
  InitializeColumns();
  CenterTheFormFor(this);
  KeepFormOnScreen(this);  // its list takes what room the screen has
  PressFocusedButtonOnEnter(this);
  SetToolWindowHelpTopic(this, help::kProceduresByTime);
  // Comes last because the layout touches the grid, the buttons, the note and the status box,
  // which must all exist by then.
  Form_Resize();
}

formProceduresByTime::~formProceduresByTime() = default;

void formProceduresByTime::InitializeColumns() {
  VirtualGrid* grid = grdProceduresByTime;
  // The main trace grid's font, as the user chose it.
  const Preferences& p = link_.session().prefs;
  QFont font(QString::fromStdString(p.GridFontName.empty() ? "Courier New" : p.GridFontName));
  // A size of zero or less counts as not set and falls back to 8.25, as an empty font name does to
  // Courier New.
  font.setPointSizeF(p.GridFontSize > 0 ? p.GridFontSize : 8.25);
  font.setBold(p.GridFontBold != 0);
  font.setStyleHint(QFont::TypeWriter);
  grid->SetGridFont(font);
  grid->SetRowHeight(QFontMetrics(font).height() + 2);
  grid->SetColumnCount(3);
  const char* captions[3] = {"Procedure Name", "Time", "Called"};
  const int alignments[3] = {VirtualGrid::AlignLeft, VirtualGrid::AlignRight,
                             VirtualGrid::AlignRight};
  for (int c = 0; c < 3; ++c) {
    grid->SetColumnCaption(c, captions[c]);
    grid->SetColumnAlignment(c, alignments[c]);
  }
}

void formProceduresByTime::Form_Resize() {
  const int innerWidth = PixelsToTwips(width());
  const int innerHeight = PixelsToTwips(height());
  SetGeometryTwips(panFrame, 0, 0, innerWidth, innerHeight);
  const int gridWidth = std::max(0, innerWidth - 2 * kMargin);
  // The note of left-out entries goes under the buttons, the grid gives up its room.
  const int noteHeight =
      labLeftOut ? PixelsToTwips(labLeftOut->heightForWidth(TwipsToPixels(gridWidth))) : 0;
  // Height left for the grid, never negative in a small window. At 6300 twips without a note it is
  // 6300 - 420 - 420 = 5460; the buttons then start at 5670 and end at 6090, which leaves 210
  // below them.
  const int gridHeight = std::max(
      0, innerHeight - kButtonHeight - 2 * kMargin - (labLeftOut ? noteHeight + kMargin / 2 : 0));
  SetGeometryTwips(grdProceduresByTime, kMargin, kMargin / 2, gridWidth, gridHeight);
  const int widthPixels = grdProceduresByTime->width();
  // Column widths are in pixels, unlike the twips above. The three shares add up to 96 percent: a
  // grid 500 pixels wide gets 380, 50 and 50.
  grdProceduresByTime->SetColumnWidth(0, widthPixels * 76 / 100);
  grdProceduresByTime->SetColumnWidth(1, widthPixels * 10 / 100);
  grdProceduresByTime->SetColumnWidth(2, widthPixels * 10 / 100);
  const int buttonWidth = std::max(0, (innerWidth - 2 * kMargin) / 3);
  const int buttonTop = kMargin / 2 + gridHeight + kMargin / 2;
  for (int i = 0; i < 3; ++i)
    SetGeometryTwips(cmdProceduresByTime[i], kMargin + i * buttonWidth, buttonTop, buttonWidth,
                     kButtonHeight);
  if (labLeftOut)
    SetGeometryTwips(labLeftOut, kMargin, buttonTop + kButtonHeight + kMargin / 2, gridWidth,
                     noteHeight);
  panLoadStatus[0]->move((panFrame->width() - panLoadStatus[0]->width()) / 2,
                         (panFrame->height() - panLoadStatus[0]->height()) / 2);
  panLoadStatus[0]->raise();
}

void formProceduresByTime::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  if (panFrame) Form_Resize();
}

bool formProceduresByTime::event(QEvent* event) {
  const bool handled = QDialog::event(event);
  // The form is the timer's context object, so the call is dropped if the form is destroyed before
  // it fires.
  if (event->type() == QEvent::WindowActivate) {
    // Read after the activation has been handled: the reading lets events run.
    QTimer::singleShot(0, this, [this] { Form_Activate(); });
  }
  return handled;
}

void formProceduresByTime::Form_Activate() {
  // Coming back to the window, say after closing a dialog over it, activates it again and so reads
  // the file anew. The window may also have been closed between the event and this call, hence the
  // test for visibility.
  if (reading_ || printing_ || !isVisible()) return;
  TakeAPicture();
}

void formProceduresByTime::ShowGauge() {
  panLoadStatus[1]->SetFloodPercent(0);
  panLoadStatus[1]->SetForeColor(QBQColor(0));
  panLoadStatus[0]->show();
  panLoadStatus[0]->raise();
}

void formProceduresByTime::TakeAPicture() {
  if (reading_) return;
  reading_ = true;
  GaugeHost host(link_, *this);
  host.Busy(true);
  ShowGauge();
  // Collected apart from records_, so the grid keeps its old rows while events run during the
  // reading.
  TimeRecordList list;
  try {
    const Session& session = link_.session();
    ReadProcedureTimes(session.traceFile, -1, host, list);
  } catch (const VBError& e) {
    ReportError(link_.messages(), e.Number(), kModule, "TakeAPicture (", e.what());
  }
  // What was read, also when reading failed part of the way.
  records_ = list.Take();
  ++picturesTaken_;
  panLoadStatus[0]->hide();
  // The row count has to follow the new list before the sort below refreshes the grid.
  grdProceduresByTime->SetRowCount(static_cast<long long>(records_.size()));
  // Key 1 is the Time column, numbered as ColumnUnder numbers the columns for a click.
  SortTimeRecords(1);
  host.Busy(false);
  reading_ = false;
}

void formProceduresByTime::SortTimeRecords(int SortKey) {
  // The member of the same name hides the free function, so the namespace must be spelled out. The
  // grid is not told of the new order by the sort itself, hence the Refresh.
  lumetra::SortTimeRecords(records_, SortKey);
  grdProceduresByTime->Refresh();
}

// Adds up widths from the left until the edge lies beyond x. With widths 380, 50 and 50, x = 400
// gives column 1, and x = 480 or more lies right of the last column and gives -1.
int formProceduresByTime::ColumnUnder(int x) const {
  int rightEdge = 0;
  for (int c = 0; c < grdProceduresByTime->ColumnCount(); ++c) {
    rightEdge += grdProceduresByTime->ColumnWidth(c);
    if (rightEdge > x) return c;
  }
  return -1;
}

bool formProceduresByTime::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    // ColumnUnder measures from the left edge of the first column, so the scrolled distance is
    // added to the position in the viewport.
    const int x = static_cast<int>(mouse->position().x()) +
                  grdProceduresByTime->View()->horizontalScrollBar()->value();
    grdProceduresByTime_MouseDown(mouse->buttons(), x);
  }
  // The press is passed on, but only after the handler has returned, its wait included.
  return QDialog::eventFilter(watched, event);
}

void formProceduresByTime::grdProceduresByTime_MouseDown(Qt::MouseButtons Button, int x) {
  ++clickCounter_;
  if (clickCounter_ == 1) {
    // Events run during the wait: a second press comes in as a nested call, which
    // finds the counter at 2 and sets it back to 0.
    QEventLoop wait;
    QTimer::singleShot(kClickWaitMs, &wait, &QEventLoop::quit);
    wait.exec();
    // A second press during the wait has left the counter at 0, so 1 means the press stood alone.
    // reading_ is tested only now because a read may have begun while events ran.
    if (clickCounter_ == 1) {
      const int column = ColumnUnder(x);
      if (column >= 0 && !reading_) SortTimeRecords(column);
    }
  }
  clickCounter_ = 0;
}

void formProceduresByTime::PrintTheList() {
  if (printing_ || reading_) return;
  // Keeps Form_Activate from replacing records_ when the window is activated again during the
  // print job.
  printing_ = true;
  GaugeHost host(link_, *this);
  ShowGauge();
  bool printed = false;
  try {
    std::unique_ptr<TextDevice> device =
        OpenPrintJobFor(this, "Lumetra 96 Procedures By Time Report");
    // Without a device there is no job: the list is not printed and the closing message is left
    // out.
    if (device) {
      host.Busy(true);
      TimesReportHeading heading;
      heading.projectFile = link_.session().ProjectFile.string();
      heading.when = DateTime::Now();
      lumetra::PrintTheList(records_, *device, heading, host);
      host.Busy(false);
      printed = true;
    }
  } catch (const VBError& e) {
    host.Busy(false);
    ReportError(link_.messages(), e.Number(), kModule, "PrintTheList (", e.what());
  }
  panLoadStatus[0]->hide();
  printing_ = false;
  // Comes after the gauge is hidden and printing_ is cleared, so the form is ready for use again
  // when the message appears.
  if (printed) TellDone(link_, "Procedures By Time Printed.");
}

// The index follows the order of the captions in the constructor: 0 prints, 1 gives help, 2
// closes.
void formProceduresByTime::cmdProceduresByTime_Click(int Index) {
  switch (Index) {
    case 0:
      PrintTheList();
      grdProceduresByTime->View()->setFocus();  // the table, which takes the keys
      break;
    case 1:
      SendHelpKey(this);
      grdProceduresByTime->View()->setFocus();
      break;
    case 2:
      // Closing during a read hides the window, which makes GaugeHost::CancelRequested answer
      // true.
      close();
      break;
    default:
      break;
  }
}

}  // namespace lumetra
