/*
 * Builds the report window and drives a report from the user's choice to its output. The option
 * buttons and check boxes write straight into settings_, which is read from the INI files on
 * loading, shown by ResetEveryThing and written back once on closing. The command buttons all
 * enter through cmdReport_Click, which leads to creating the work file, printing or setup. While a
 * report runs, running_ blocks closing and CancelRequested_ carries the user's stop to the engine
 * through Host. ResetEveryThing ends each such run and puts the controls back in step with
 * settings_.
 */
#include "reports_ui/form_reports.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFontDialog>
#include <QFontInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <cmath>
#include <vector>

#include "model/error_report.h"
#include "model/output_target.h"
#include "model/session.h"
#include "model/trace_record.h"
#include "platform/file_system.h"
#include "platform/gui/panel3d.h"
#include "platform/gui/twips.h"
#include "platform/gui/virtual_grid.h"
#include "platform/printer/printer.h"
#include "platform/text_device.h"
#include "platform/vb_error.h"
#include "platform/vb_format.h"
#include "reports/report_gauges.h"
#include "reports/report_output.h"
#include "reports/trace_report.h"
#include "reports/xref_report.h"
#include "reports/xref_work_file.h"
#include "reports_ui/form_reports_grid.h"
#include "ui_common/gui_engine_host.h"
#include "ui_common/main_window_link.h"
#include "ui_common/tool_window_support.h"

namespace lumetra {

namespace {

constexpr const char* kModule = "REPORTS.FRM";
constexpr const char* kNoTraceFile =
    "No Trace File. Run The Current Project To Create A Trace File.";
constexpr const char* kTraceOnScreen =
    "The Trace Report Cannot Be Printed To The Screen. This Is Functionally Equivalent To "
    "Printing The Trace Grid Which Is Already Available.";
// The position in this table is also the index of the option button and its id in the button
// group, and the text is what settings_.ReportType holds. Reordering one without the others would
// select the wrong report.
constexpr const char* kTypes[4] = {"TraceReport", "VariablesXReference", "ProceduresXReference",
                                   "Coverage"};
constexpr const char* kDestinations[3] = {"Screen", "Printer", "Disk"};

// An unknown name gives 0, the first entry, so a damaged setting still selects a button. In
// kDestinations "Disk" gives 2 and "Tape" gives 0.
template <size_t N>
int IndexOf(const char* const (&names)[N], const std::string& name) {
  for (size_t i = 0; i < N; ++i)
    if (name == names[i]) return static_cast<int>(i);
  return 0;
}

// The settings hold a flag as a number with -1 for on. Code that reads one tests for != 0, so
// other non-zero values count as on too.
int16_t FlagOf(bool on) { return on ? -1 : 0; }

}  // namespace

// The scanner's status texts go to the status frame, its progress to the gauges;
// the "&Cancel" button sets the request the engines poll.
class formReports::Host : public GuiEngineHost, public ReportGauges {
 public:
  // The form is held by reference and its widgets are looked up at the time of each call, so the
  // host must not be used before BuildControls or after the form is gone.
  Host(MainWindowLink& link, formReports& form) : GuiEngineHost(link), form_(form) {}
  void Status(const std::string& text) override {
    form_.frmReportStatus->setTitle(QString::fromStdString(text));
  }
  bool CancelRequested() override { return form_.CancelRequested_; }
  // A gauge number outside 0 to 2 is dropped, so an engine that reports more gauges than the
  // window has does no harm to the array.
  void Gauge(int gauge, int percent) override {
    if (gauge >= 0 && gauge < 3) form_.panReportStatus[gauge]->SetFloodPercent(percent);
  }
  // A report being printed lets the window repaint and take its "&Cancel".
  bool StopRequested() override {
    // Events run before the flag is read, so a click on "&Cancel" handled in this turn stops the
    // report at once and not one poll later.
    LetEventsRun();
    return form_.CancelRequested_;
  }

 private:
  formReports& form_;
};

QFont FontForFontBox(const QFont& current) {
  // "Courier New" is an alias here (of Liberation Mono): the box lists only real
  // families and would otherwise start on its first one.
  QFont start = current;
  start.setFamily(QFontInfo(current).family());
  return start;
}

// Both tests compare the answer with what the box was able to show, not with the stored font. With
// 8.25 stored, an answer of 8 rounds to the same 8 and keeps 8.25, while an answer of 9 is taken
// as 9.
QFont FontFromFontBox(const QFont& chosen, const QFont& current) {
  // OK without a change keeps the font as it was: the alias the user's settings
  // name, and the size the box can only show in whole points (8.25 as 8).
  QFont font = chosen;
  if (chosen.family() == QFontInfo(current).family()) font.setFamily(current.family());
  if (std::lround(chosen.pointSizeF()) == std::lround(current.pointSizeF()))
    font.setPointSizeF(current.pointSizeF());
  return font;
}

formReports::Dialogs formReports::DefaultDialogs() {
  Dialogs d;
  d.chooseDiskFile = [](QWidget* parent, const std::string& proposed) {
    // Qt returns a null string when the user cancels, which becomes "" here. ChooseDiskFile takes
    // that as no choice.
    return QFileDialog::getSaveFileName(parent, QString(), QString::fromStdString(proposed),
                                        "*.TXT (*.TXT *.txt)")
        .toStdString();
  };
  d.chooseFont = [](QWidget* parent, const QFont& current) -> std::optional<QFont> {
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, FontForFontBox(current), parent, QString(),
                                            QFontDialog::MonospacedFonts);
    // On a cancel getFont still returns a font, the one it started with, so only ok tells a cancel
    // from an unchanged answer.
    if (!ok) return std::nullopt;
    return FontFromFontBox(font, current);
  };
  d.printerSetup = [](QWidget* parent) { ShowPrinterSetup(parent); };
  d.openPrintJob = [](QWidget* parent, const std::string& jobName) {
    return OpenPrintJobFor(parent, jobName);
  };
  return d;
}

// The order matters: BuildControls creates the widgets that all later steps use, and Form_Load
// comes last because it sets the grid's font and checks buttons from the settings.
formReports::formReports(MainWindowLink& link, Dialogs dialogs, CoverageLines coverage)
    : QDialog(link.window()),
      link_(link),
      dialogs_(std::move(dialogs)),
      coverageLines_(std::move(coverage)) {
  setObjectName("formReports");
  setModal(true);
  setWindowTitle("Lumetra 96  -  Reports Manager");
  BuildControls();
  // The test reads the member, since the parameter has been moved from. Hiding the panel hides the
  // option button inside it, and Form_Load replaces a stored "Coverage" that could then not be
  // chosen.
  panReportType[3]->setVisible(static_cast<bool>(coverageLines_));
  host_ = std::make_unique<Host>(link, *this);
  rows_ = std::make_unique<GridRows>(*this);
  grdReportGrid->SetRowSource(rows_.get());
  InstallHeadingRowColour(*grdReportGrid, *this);
  CenterToolWindow(this);
  SetToolWindowHelpTopic(this, help::kReports);
  Form_Load();
}

// Defined here and not in the header because the unique_ptr members need the complete types Host
// and GridRows to delete them.
formReports::~formReports() = default;

void formReports::BuildControls() {
  // The report types' frame has a row for Coverage under the three of 1996: the
  // frames below it and the window are that row (420 twips) lower.
  constexpr int kCoverageRow = 420;
  ResizeTwips(this, 6555, 4425 + kCoverageRow);
  panFrame = new Panel3D(this);
  panFrame->setObjectName("panFrame");

  frmReportType = new QGroupBox("Report Type", panFrame);
  SetGeometryTwips(frmReportType, 120, 60, 4455, 1620 + kCoverageRow);
  frmReportDestination = new QGroupBox("Report Destination", panFrame);
  SetGeometryTwips(frmReportDestination, 120, 1740 + kCoverageRow, 4455, 1380);
  const char* typeCaptions[3] = {"&Trace Report", "&Variables XRef.", "Procedures &XRef."};
  const char* destinationCaptions[3] = {"Print To &Screen", "Print To &Printer", "Print To &Disk"};
  auto* typeGroup = new QButtonGroup(this);
  auto* destinationGroup = new QButtonGroup(this);
  // The first three report types and the three destinations are built side by side. Type rows are
  // 420 twips apart, so they start at 300, 720 and 1140, and the Coverage row added after the loop
  // falls at 1560.
  for (int i = 0; i < 3; ++i) {
    panReportType[i] = new Panel3D(frmReportType);
    SetGeometryTwips(panReportType[i], 120, 300 + i * 420, 2220, 375);
    optReportType[i] = new QRadioButton(typeCaptions[i], panReportType[i]);
    SetGeometryTwips(optReportType[i], 50, 60, 2100, 270);
    typeGroup->addButton(optReportType[i], i);
    // The signal is clicked and not toggled: setChecked does not emit it, so ResetEveryThing can
    // check buttons without running the handlers and their warnings.
    connect(optReportType[i], &QRadioButton::clicked, this,
            [this, i] { optReportType_Click(i, true); });

    panReportDestination[i] = new Panel3D(frmReportDestination);
    SetGeometryTwips(panReportDestination[i], 120, 300 + i * 340, 2220, 315);
    optReportDestination[i] = new QRadioButton(destinationCaptions[i], panReportDestination[i]);
    SetGeometryTwips(optReportDestination[i], 60, 50, 2100, 240);
    destinationGroup->addButton(optReportDestination[i], i);
    connect(optReportDestination[i], &QRadioButton::clicked, this,
            [this, i] { optReportDestination_Click(i, true); });
  }
  // Only the Disk button is watched. A mouse press on it opens the file box even when it is
  // already checked, so the user can change the name again.
  optReportDestination[2]->installEventFilter(this);
  panReportType[3] = new Panel3D(frmReportType);
  SetGeometryTwips(panReportType[3], 120, 300 + 3 * 420, 2220, 375);
  optReportType[3] = new QRadioButton("Covera&ge", panReportType[3]);
  SetGeometryTwips(optReportType[3], 50, 60, 2100, 270);
  typeGroup->addButton(optReportType[3], 3);
  connect(optReportType[3], &QRadioButton::clicked, this, [this] { optReportType_Click(3, true); });

  ckbIncludeResources = new QCheckBox(" &Include Resources", frmReportType);
  ckbUnReferencedVariablesOnly = new QCheckBox(" &UnReferenced Only", frmReportType);
  ckbUnReferencedProceduresOnly = new QCheckBox(" UnReferenced &Only", frmReportType);
  QCheckBox* boxes[3] = {ckbIncludeResources, ckbUnReferencedVariablesOnly,
                         ckbUnReferencedProceduresOnly};
  // Each box stands in the row of the report type it belongs to: resources by the trace report,
  // then the two unreferenced options by their cross references.
  for (int i = 0; i < 3; ++i) SetGeometryTwips(boxes[i], 2460, 345 + i * 420, 1900, 285);
  connect(ckbIncludeResources, &QCheckBox::clicked, this,
          [this](bool on) { settings_.IncludeResources = FlagOf(on); });
  connect(ckbUnReferencedVariablesOnly, &QCheckBox::clicked, this,
          [this](bool on) { settings_.UnReferencedVariablesOnly = FlagOf(on); });
  connect(ckbUnReferencedProceduresOnly, &QCheckBox::clicked, this,
          [this](bool on) { settings_.UnReferencedProceduresOnly = FlagOf(on); });

  // The disk file's encoding, beside the destinations.
  ckbWindowsText = new QCheckBox(" Windows-1252 Text", frmReportDestination);
  SetGeometryTwips(ckbWindowsText, 2460, 960, 1900, 285);
  ckbWindowsText->setToolTip(
      "Print To Disk writes Windows-1252 text with CR LF line ends "
      "(for Windows) instead of UTF-8 with LF");
  connect(ckbWindowsText, &QCheckBox::clicked, this,
          [this](bool on) { settings_.DiskFileEncoding = on ? "Windows-1252" : "UTF-8"; });

  frmReportStatus = new QGroupBox("Operation Status", panFrame);
  SetGeometryTwips(frmReportStatus, 120, 3180 + kCoverageRow, 4455, 1125);
  for (int i = 0; i < 3; ++i) {
    panReportStatus[i] = new Panel3D(frmReportStatus);
    panReportStatus[i]->SetBevelOuter(Panel3D::Bevel::Inset);
    panReportStatus[i]->SetFloodShown(true);
    panReportStatus[i]->SetFloodShowPercent(true);
    SetGeometryTwips(panReportStatus[i], 120, 270 + i * 270, 4215, 225);
  }

  frmReportCommands = new QGroupBox("Commands", panFrame);
  SetGeometryTwips(frmReportCommands, 4695, 60, 1740, 4245 + kCoverageRow);
  const char* captions[6] = {"Print &Report", "Cre&ate Report", "Printer S&etup",
                             "Scree&n Setup", "&Help",          "&Close"};
  // The index here is the case number in cmdReport_Click. Button 5 is special: EnableControls
  // leaves it alone and ShowCloseAsCancel changes its text.
  for (int i = 0; i < 6; ++i) {
    cmdReport[i] = new QPushButton(captions[i], frmReportCommands);
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter would then press
    // one of them, perhaps starting a print.
    cmdReport[i]->setAutoDefault(false);
    SetGeometryTwips(cmdReport[i], 120, 300 + i * 640, 1500, 480);
    connect(cmdReport[i], &QPushButton::clicked, this, [this, i] { cmdReport_Click(i); });
  }

  // A one-pixel resting place for the focus. ResetEveryThing and the setup commands move the focus
  // here so that no button keeps it.
  picFocus = new QWidget(panFrame);
  // It takes the focus from the program only: a Tab onto it would seem to lose it.
  picFocus->setFocusPolicy(Qt::NoFocus);
  picFocus->setGeometry(0, 0, 1, 1);

  // Tab goes through the report types with their check boxes, then the
  // destinations, then the commands (creation order would alternate the frames).
  std::vector<QWidget*> order(optReportType.begin(), optReportType.end());
  order.insert(order.end(), std::begin(boxes), std::end(boxes));
  order.insert(order.end(), optReportDestination.begin(), optReportDestination.end());
  order.push_back(ckbWindowsText);
  order.insert(order.end(), cmdReport.begin(), cmdReport.end());
  // setTabOrder links just two widgets at a time, so the chain is made pair by pair from the
  // front. A new control must be put into the list at its place.
  for (size_t i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);

  mnuReports = new QMenuBar(this);
  // Keeps the menu inside this window on platforms that would otherwise move it to a bar shared by
  // the whole screen. It stays hidden until the report grid is shown.
  mnuReports->setNativeMenuBar(false);
  QAction* close = mnuReports->addAction("&Close");
  connect(close, &QAction::triggered, this, [this] { mnuReports_Click(0); });
  mnuReports->hide();

  grdReportGrid = new VirtualGrid(this);
  grdReportGrid->setObjectName("grdReportGrid");
  grdReportGrid->SetColumnCount(1);
  grdReportGrid->View()->horizontalHeader()->hide();  // one column of report lines
  grdReportGrid->hide();
}

// The file is measured anew on each call, so a trace written while the window is open counts. The
// division drops an incomplete last record: a file of two and a half records gives 2. A length of
// zero or below gives 0, which callers take as no trace.
long long formReports::TraceRowCount() const {
  const long long length = FileLength(link_.session().traceFile);
  return length > 0 ? length / static_cast<long long>(TraceRecordLength) : 0;
}

// Each type other than the procedures cross reference gives the variables file, so the result has
// a meaning only for the two cross references. PrintReport uses it only for those.
std::string formReports::WorkFileName() const {
  return settings_.ReportType == "ProceduresXReference" ? kProceduresWorkFile : kVariablesWorkFile;
}

QFont formReports::ReportFont() const {
  QFont font(QString::fromStdString(settings_.gridFontName));
  // A size of zero or less in the settings falls back to 8.25 points, because Qt rejects such
  // point sizes.
  font.setPointSizeF(settings_.gridFontSize > 0 ? settings_.gridFontSize : 8.25);
  font.setBold(settings_.gridFontBold != 0);
  // If the named family is not installed, the hint steers Qt to a typewriter face, which the
  // report's columns need to line up.
  font.setStyleHint(QFont::TypeWriter);
  return font;
}

int formReports::PrinterWidthForDisk() const {
  // The width of the default printer's page in its report font (a letter page in
  // Courier New 10 when nothing else is known).
  RecordingTextDevice page;
  return CharactersPerLine(page);
}

// The stored type is corrected before ResetEveryThing shows it. "Coverage" needs both a trace and
// the coverage function, "TraceReport" just a trace. With a trace but no function, for example,
// "Coverage" becomes "VariablesXReference" and "TraceReport" stays.
void formReports::Form_Load() {
  const Session& s = link_.session();
  settings_ = ReadINIReportFileData(s.CurProjIni(), s.ProjectIni(), s.prefs);
  grdReportGrid->SetGridFont(ReportFont());
  if ((TraceRowCount() == 0 || !coverageLines_) && settings_.ReportType == "Coverage")
    settings_.ReportType = "VariablesXReference";
  if (TraceRowCount() == 0 && settings_.ReportType == "TraceReport")
    settings_.ReportType = "VariablesXReference";
  ResetEveryThing();
}

// The loop stops before button 5, which must stay usable during a run because it is then the
// "&Cancel" button.
void formReports::EnableControls(bool on) {
  for (int i = 0; i < 5; ++i) cmdReport[i]->setEnabled(on);
  for (QRadioButton* option : optReportType) option->setEnabled(on);
  for (QRadioButton* option : optReportDestination) option->setEnabled(on);
  ckbIncludeResources->setEnabled(on);
  ckbUnReferencedVariablesOnly->setEnabled(on);
  ckbUnReferencedProceduresOnly->setEnabled(on);
  ckbWindowsText->setEnabled(on);
}

// While a report is created or printed the last button reads "&Cancel" and stops
// it; otherwise it reads "&Close" and closes the window.
bool formReports::OpenReportOutput(bool toDisk, const std::string& fileName, const char* jobName,
                                   std::unique_ptr<TextDevice>& device,
                                   std::unique_ptr<ReportOutput>& output) {
  // For a disk file device stays null. PrintReport relies on that later, both to choose the line
  // width and to know that there is no print job to abort.
  if (toDisk) {
    output = DiskFileOutput(fileName, settings_.DiskEncoding());
    return true;
  }
  if (!dialogs_.openPrintJob) return false;
  device = dialogs_.openPrintJob(this, jobName);
  if (!device) return false;  // the user cancelled the choice of a PDF file
  output = PrinterOutput(*device);
  return true;
}

// cmdReport_Click decides by closeCancels_ and not by the caption, so the flag and the text must
// change together, here.
void formReports::ShowCloseAsCancel(bool cancels) {
  closeCancels_ = cancels;
  cmdReport[5]->setText(cancels ? "&Cancel" : "&Close");
}

// Shows settings_ in the controls, never the reverse. It leaves running_ and CancelRequested_ as
// they are, so the callers that end a run clear these first. The guard turns away a nested call.
void formReports::ResetEveryThing() {
  if (resetting_) return;
  resetting_ = true;
  EnableControls(true);
  for (Panel3D* gauge : panReportStatus) gauge->SetFloodPercent(0);
  Hourglass(false);
  ShowCloseAsCancel(false);
  ckbIncludeResources->setChecked(settings_.IncludeResources != 0);
  ckbUnReferencedVariablesOnly->setChecked(settings_.UnReferencedVariablesOnly != 0);
  ckbUnReferencedProceduresOnly->setChecked(settings_.UnReferencedProceduresOnly != 0);
  ckbWindowsText->setChecked(settings_.DiskFileEncoding == "Windows-1252");
  optReportType[IndexOf(kTypes, settings_.ReportType)]->setChecked(true);
  optReportDestination[IndexOf(kDestinations, settings_.ReportDestination)]->setChecked(true);
  picFocus->setFocus();
  frmReportStatus->setTitle("Report Status");
  resetting_ = false;
}

// Qt has already checked the button when this runs. If the trace is missing, the type in settings_
// is left alone and its button is checked again, which undoes the click. A second call that
// arrives during the first, for example while the warning is up, does nothing.
void formReports::optReportType_Click(int Index, bool Value) {
  if (typeClickRunning_ || !Value) return;
  typeClickRunning_ = true;
  if (Index == 0) {
    if (TraceRowCount() == 0) {
      WarnUser(link_, kNoTraceFile);
      optReportType[IndexOf(kTypes, settings_.ReportType)]->setChecked(true);
    } else {
      settings_.ReportType = kTypes[0];
    }
  } else if (Index == 1 || Index == 2) {
    settings_.ReportType = kTypes[Index];
  } else if (Index == 3) {
    // Coverage is of a run: without a trace there is none.
    if (TraceRowCount() == 0) {
      WarnUser(link_, kNoTraceFile);
      optReportType[IndexOf(kTypes, settings_.ReportType)]->setChecked(true);
    } else {
      settings_.ReportType = kTypes[3];
    }
  }
  typeClickRunning_ = false;
}

void formReports::optReportDestination_Click(int Index, bool Value) {
  if (Value && Index >= 0 && Index < 3) settings_.ReportDestination = kDestinations[Index];
}

void formReports::optReportDestination_MouseDown(int Index) {
  if (Index == 2) ChooseDiskFile();
}

void formReports::ChooseDiskFile() {
  if (!dialogs_.chooseDiskFile) return;
  const std::string chosen = dialogs_.chooseDiskFile(this, settings_.FileNameOfType());
  if (chosen.empty()) return;  // cancelled: the stored name stays
  settings_.FileNameOfType() = chosen;
  // Checking the button from code emits no clicked signal, so the handler is called by hand.
  // Without that call the button would show Disk while the setting kept the old destination.
  optReportDestination[2]->setChecked(true);
  optReportDestination_Click(2, true);
}

// The common entry for the six buttons, and the place where a VBError from any of them becomes a
// message. Exceptions of other types pass through.
void formReports::cmdReport_Click(int Index) {
  try {
    switch (Index) {
      case 0:
        PrintReport();
        break;
      case 1:
        CreateTheReport();
        break;
      case 2:
        if (dialogs_.printerSetup) dialogs_.printerSetup(this);
        picFocus->setFocus();
        break;
      case 3:
        ScreenSetup();
        picFocus->setFocus();
        break;
      case 4:
        SendHelpKey(this);
        break;
      case 5:
        // The request is cleared first, so a leftover one cannot survive a plain close. It is set
        // again only when a report is under way, and close() leads on to closeEvent.
        CancelRequested_ = false;
        if (closeCancels_)
          CancelRequested_ = true;
        else
          close();
        break;
      default:
        break;
    }
  } catch (const VBError& e) {
    ReportError(link_.messages(), e.Number(), kModule, "cmdReport_Click (Index As Integer",
                e.what());
    // CreateTheReport has no handler of its own, so after an error running_ is still true here.
    // Unless it were cleared, closeEvent would refuse each later attempt to close the window.
    running_ = false;
    CancelRequested_ = false;
    ResetEveryThing();
  }
}

// Qt keeps override cursors on a stack, so each set needs exactly one restore. Ignoring a call
// that changes nothing keeps the two paired however often ResetEveryThing and Form_Unload switch
// it off.
void formReports::Hourglass(bool on) {
  if (on == hourglass_) return;
  hourglass_ = on;
  if (on)
    QApplication::setOverrideCursor(Qt::WaitCursor);
  else
    QApplication::restoreOverrideCursor();
}

// The old request is cleared before the engine starts, or a leftover one would stop the new run at
// its first poll. The host is passed twice because it serves as both the engine's host and its
// gauges.
void formReports::CreateTheReport() {
  Hourglass(true);
  EnableControls(false);
  ShowCloseAsCancel(true);
  CancelRequested_ = false;
  running_ = true;
  const Session& s = link_.session();
  CreateReportRequest request;
  request.projectFile = s.ProjectFile;
  // The cast comes before the addition, so the sum is made in 64 bits and cannot overflow a
  // smaller type.
  request.progressLines =
      static_cast<int64_t>(s.scan.TotalProcedureLines) + s.scan.TotalLeadingLines;
  const bool created = CreateReport(request, *host_, host_.get());
  running_ = false;
  CancelRequested_ = false;
  ResetEveryThing();
  if (created) TellDone(link_, "Report Created.");
}

// An empty file name gives false even when the user then picks a file. The choice is stored, and
// printing starts with the next press of "Print &Report".
bool formReports::DiskFileAccepted(bool toDisk, const std::string& fileName) {
  if (!toDisk) return true;
  if (fileName.empty()) {
    WarnUser(link_, "A Disk File Name Is Required When Printing To Disk.");
    optReportDestination[2]->setChecked(true);
    ChooseDiskFile();
    return false;
  }
  if (const std::string refusal = ProjectOutputRefusal(link_.session(), fileName);
      !refusal.empty()) {
    WarnUser(link_, refusal);
    return false;
  }
  return true;
}

// The checks run from cheap to costly: work file, screen, file name, and only then the output is
// opened. Each early return happens before the window is put into its running state, so there is
// nothing to undo.
void formReports::PrintReport() {
  if (settings_.ReportType == "Coverage") {
    PrintCoverage();
    return;
  }
  const Session& s = link_.session();
  const bool trace = settings_.ReportType == "TraceReport";
  const std::filesystem::path workFile = XrefWorkDirectory(s.projectDirectory) / WorkFileName();
  if (!trace && !FileExists(workFile)) {
    WarnUser(link_, "Create Report First.");
    cmdReport[1]->setFocus();
    return;
  }
  if (settings_.ReportDestination == "Screen") {
    if (trace) {
      WarnUser(link_, kTraceOnScreen);
      return;
    }
    settings_.RelativeRecordFileName = WorkFileName();
    ShowReportGrid();
    return;
  }
  const bool toDisk = settings_.ReportDestination == "Disk";
  const std::string fileName = settings_.FileNameOfType();
  if (!DiskFileAccepted(toDisk, fileName)) return;
  // Declared before output, so it is destroyed after it. The printer output is built on this
  // device and must not outlive it.
  std::unique_ptr<TextDevice> device;
  std::unique_ptr<ReportOutput> output;
  if (!OpenReportOutput(toDisk, fileName, trace ? "Trace Report" : "Cross Reference Report", device,
                        output))
    return;
  // Printing a long trace takes a while: the window shows its progress, and
  // "&Cancel" (or closing the window) stops it as it stops Create Report.
  Hourglass(true);
  // StopRequested lets events run in the middle of printing. Disabled controls keep the user from
  // changing settings or starting a second report from inside the first.
  EnableControls(false);
  ShowCloseAsCancel(true);
  CancelRequested_ = false;
  running_ = true;
  bool printed = false;
  try {
    if (trace) {
      TraceReportRequest request;
      request.traceFile = s.traceFile;
      request.rowCount = TraceRowCount();
      request.columns = s.columns;
      request.gridCaptions = GridCaptionsFor(s.columns);
      request.includeResources = settings_.IncludeResources != 0;
      request.toDisk = toDisk;
      // With no device a trace report is given a width of 80, whereas a cross reference going to
      // disk takes the width of the default printer's page.
      request.printerWidth = device ? CharactersPerLine(*device) : 80;
      request.projectPath = s.ProjectFile.string();
      PrintTraceReport(request, *output, host_.get());
    } else {
      XrefPrintRequest request;
      request.workFile = workFile;
      request.unreferencedOnly = settings_.ReportType == "ProceduresXReference"
                                     ? settings_.UnReferencedProceduresOnly != 0
                                     : settings_.UnReferencedVariablesOnly != 0;
      request.width = device ? CharactersPerLine(*device) : PrinterWidthForDisk();
      PrintXReferenceReport(request, *output, host_.get());
    }
    printed = true;
  } catch (const ReportStopped&) {
    // Nothing half done: the print job is dropped, a disk file keeps its old text.
    if (device) device->AbortJob();
  } catch (...) {
    if (device) device->AbortJob();
    running_ = false;
    throw;
  }
  running_ = false;
  CancelRequested_ = false;
  ResetEveryThing();
  if (printed) TellDone(link_, toDisk ? "Report Written To " + fileName + "." : "Report Printed.");
}

// A family or size missing from the answer leaves the stored one in place.
void formReports::ScreenSetup() {
  if (!dialogs_.chooseFont) return;
  const std::optional<QFont> chosen = dialogs_.chooseFont(this, ReportFont());
  if (!chosen) return;
  settings_.gridFontBold = FlagOf(chosen->bold());
  if (!chosen->family().isEmpty()) settings_.gridFontName = chosen->family().toStdString();
  if (chosen->pointSizeF() > 0) settings_.gridFontSize = chosen->pointSizeF();
  // This pair is raised to 8.25. With Courier New 7.5 stored and 8 answered, FontFromFontBox keeps
  // 7.5 because both round to 8, and this step then makes it 8.25.
  if (settings_.gridFontName == "Courier New" && settings_.gridFontSize == 7.5)
    settings_.gridFontSize = 8.25;
  grdReportGrid->SetGridFont(ReportFont());
}

// Three states are told apart. During a run a close becomes a stop request, in the grid view
// close() leads back to the manager, and otherwise the settings are saved and the window closes.
void formReports::closeEvent(QCloseEvent* event) {
  // While a report is created the window stays: closing it asks the run to stop.
  if (running_) {
    CancelRequested_ = true;
    event->ignore();
    return;
  }
  if (gridShown_) {
    // A spontaneous event comes from the window system, not from a close() call in the program. It
    // is ignored here without leaving the grid.
    if (!event->spontaneous()) mnuReports_Click(0);
    event->ignore();
    return;
  }
  Form_Unload();
  QDialog::closeEvent(event);
}

void formReports::reject() {
  // Esc leaves the report view as its "&Close" menu does.
  if (gridShown_ && !running_) {
    mnuReports_Click(0);
    return;
  }
  // Esc during a run does nothing. It neither closes the window nor asks the report to stop.
  if (running_ || gridShown_) return;
  QDialog::reject();
}

// QDialog's own reject ends here, so Esc in the manager view also saves the settings through
// Form_Unload.
void formReports::done(int result) {
  if (running_ || gridShown_) return;
  Form_Unload();
  QDialog::done(result);
}

void formReports::Form_Unload() {
  // One closing can come here twice, since QDialog::closeEvent rejects a visible dialog and that
  // calls done. The flag makes the INI files be written once.
  if (unloaded_) return;
  unloaded_ = true;
  const Session& s = link_.session();
  WriteINIReportFileData(settings_, s.CurProjIni(), s.ProjectIni());
  Hourglass(false);
}

bool formReports::eventFilter(QObject* watched, QEvent* event) {
  if (watched == optReportDestination[2] && event->type() == QEvent::MouseButtonPress &&
      optReportDestination[2]->isEnabled()) {
    optReportDestination_MouseDown(2);
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace lumetra
