// The Reports Manager driven offscreen: report types and their refusals, creating
// the cross reference, the full-window report grid, disk and printer output (a
// PDF file read back), the settings it keeps, and the main window's command 6.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include "mainwin/form_lumetra.h"
#include "model/settings.h"
#include "platform/gui/panel3d.h"
#include "platform/gui/virtual_grid.h"
#include "platform/printer/printer.h"
#include "platform/profile.h"
#include "platform/text_device.h"
#include "reports/xref_work_file.h"
#include "reports_ui/form_reports.h"
#include "tests/support/test_support.h"
#include "tests/support/trace_writer.h"
#include "tests/ui/fake_main_window_link.h"
#include "tests/ui/test_mainwin_fixture.h"

namespace fs = std::filesystem;

namespace lumetra {
namespace {

using test::ReadBytes;

// A printer that hands its text to the test when the job ends.
class KeptDevice : public RecordingTextDevice {
 public:
  explicit KeptDevice(std::string& into) : into_(into) {}
  void EndJob() override {
    RecordingTextDevice::EndJob();
    into_ = Text();
  }

 private:
  std::string& into_;
};

struct ReportsProject {
  test::ToolsProject p{"xref/basic", "XREF.MAK"};
  std::string printed;
  std::vector<std::string> fileAnswers;
  int fileChoices = 0;
  std::optional<QFont> fontAnswer;
  std::unique_ptr<formReports> form;

  formReports::Dialogs Dialogs() {
    formReports::Dialogs d;
    d.chooseDiskFile = [this](QWidget*, const std::string&) {
      ++fileChoices;
      if (fileAnswers.empty()) return std::string();
      std::string answer = fileAnswers.front();
      fileAnswers.erase(fileAnswers.begin());
      return answer;
    };
    d.chooseFont = [this](QWidget*, const QFont&) { return fontAnswer; };
    d.printerSetup = [](QWidget*) {};
    d.openPrintJob = [this](QWidget*, const std::string&) -> std::unique_ptr<TextDevice> {
      return std::make_unique<KeptDevice>(printed);
    };
    return d;
  }
  formReports& Open() {
    form = std::make_unique<formReports>(p.link, Dialogs());
    form->show();
    return *form;
  }
  std::vector<std::string> Texts() const { return p.link.Texts(); }
};

TEST(ReportsWindow, CaptionsAndTheTypeRulesWithoutATrace) {
  ReportsProject r;
  WritePrivateProfileString("Reports Setup", "Report Type", "TraceReport",
                            r.p.link.session_.ProjectIni());
  formReports& f = r.Open();
  EXPECT_EQ(f.windowTitle(), "Lumetra 96  -  Reports Manager");
  const char* buttons[6] = {"Print &Report", "Cre&ate Report", "Printer S&etup",
                            "Scree&n Setup", "&Help",          "&Close"};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(f.Button(i)->text(), buttons[i]);
  EXPECT_EQ(f.UnReferencedProceduresOnly()->text(), " UnReferenced &Only");
  EXPECT_EQ(f.StatusFrame()->title(), "Report Status");
  // No trace: the saved trace report became the variables report.
  EXPECT_EQ(f.Settings().ReportType, "VariablesXReference");
  EXPECT_TRUE(f.TypeOption(1)->isChecked());
  f.TypeOption(0)->click();
  EXPECT_EQ(r.Texts().back(), "No Trace File. Run The Current Project To Create A Trace File.");
  EXPECT_TRUE(f.TypeOption(1)->isChecked());
  EXPECT_EQ(f.Settings().ReportType, "VariablesXReference");
  // A cross reference needs its work file.
  f.cmdReport_Click(0);
  EXPECT_EQ(r.Texts().back(), "Create Report First.");

  // Screen Setup: Courier New 7.5 is shown at 8.25; a cancelled box changes nothing.
  QFont courier("Courier New");
  courier.setPointSizeF(7.5);
  courier.setBold(true);
  r.fontAnswer = courier;
  f.cmdReport_Click(3);
  EXPECT_EQ(f.Settings().gridFontSize, 8.25);
  EXPECT_EQ(f.Settings().gridFontBold, -1);
  r.fontAnswer.reset();
  f.cmdReport_Click(3);
  EXPECT_EQ(f.Settings().gridFontSize, 8.25);
  f.close();
  EXPECT_EQ(GetPrivateProfileString("Reports Setup", "Report Grid Font Size", "",
                                    r.p.link.session_.CurProjIni()),
            "8.25");
  EXPECT_EQ(GetPrivateProfileString("Reports Setup", "Report Grid Font Bold", "",
                                    r.p.link.session_.CurProjIni()),
            "-1");
}

TEST(ReportsWindow, CreateThenShowOnTheScreen) {
  ReportsProject r;
  formReports& f = r.Open();
  f.TypeOption(2)->click();
  f.cmdReport_Click(1);
  EXPECT_TRUE(fs::exists(r.p.dir / kProceduresWorkFile));
  EXPECT_TRUE(fs::exists(r.p.dir / kVariablesWorkFile));
  EXPECT_EQ(r.p.link.Texts(), std::vector<std::string>{"Report Created."});
  EXPECT_EQ(f.Button(5)->text(), "&Close");
  EXPECT_EQ(f.StatusFrame()->title(), "Report Status");
  EXPECT_EQ(f.Gauge(2)->FloodPercent(), 0);
  EXPECT_TRUE(f.Button(0)->isEnabled());

  const QRect before = f.geometry();
  f.cmdReport_Click(0);
  ASSERT_TRUE(f.ReportGridShown());
  VirtualGrid* grid = f.ReportGrid();
  EXPECT_TRUE(grid->isVisible());
  EXPECT_TRUE(f.Menu()->isVisible());
  const long long records = fs::file_size(r.p.dir / kProceduresWorkFile) / ReportRecordLength;
  EXPECT_EQ(grid->RowCount(), records + 1);
  const QString rule = grid->CellText(0, 0);
  EXPECT_GT(rule.size(), 20);
  EXPECT_EQ(rule, QString(rule.size(), '='));
  EXPECT_TRUE(f.IsHeadingRow(0));
  EXPECT_FALSE(f.IsHeadingRow(5));
  EXPECT_EQ(grid->CellText(5, 0), "MY_UTILS.BAS");
  EXPECT_EQ(grid->CellText(records, 0), "");
  // Esc leaves the report view as its menu does; the window stays.
  QTest::keyClick(grid->View(), Qt::Key_Escape);
  EXPECT_TRUE(f.isVisible());
  EXPECT_FALSE(f.ReportGridShown());
  EXPECT_EQ(f.geometry().size(), before.size());
  f.cmdReport_Click(0);
  ASSERT_TRUE(f.ReportGridShown());
  f.mnuReports_Click(0);
  EXPECT_FALSE(f.ReportGridShown());
  EXPECT_FALSE(grid->isVisible());
  EXPECT_EQ(f.geometry().size(), before.size());

  // UnReferenced Only: the view ends before the full cross reference.
  f.UnReferencedProceduresOnly()->click();
  f.cmdReport_Click(0);
  for (long long row = 0; row < records; ++row) grid->CellText(row, 0);
  QCoreApplication::processEvents();
  EXPECT_EQ(grid->RowCount(), 10);  // the heading and the two files with their procedures
  f.mnuReports_Click(0);
}

// The report view as a keyboard user meets it: the keys reach the table, the
// controls under it are out of reach (the menu's Alt+C is no longer shared with
// the "&Close" button), and a heading rule fills its column without being cut.
TEST(ReportsWindow, ReportViewTakesTheKeysAndItsRulesFillTheColumn) {
  ReportsProject r;
  formReports& f = r.Open();
  f.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
  f.TypeOption(1)->click();
  f.cmdReport_Click(1);
  f.cmdReport_Click(0);
  ASSERT_TRUE(f.ReportGridShown());
  VirtualGrid* grid = f.ReportGrid();
  EXPECT_EQ(QApplication::focusWidget(), grid->View());
  EXPECT_FALSE(f.Button(5)->isVisible());
  QTest::keyClick(grid->View(), Qt::Key_Down);
  EXPECT_EQ(grid->CurrentRow(), 1);

  const QString rule = grid->CellText(0, 0);
  ASSERT_EQ(rule, QString(rule.size(), '='));
  const QFontMetricsF metrics(grid->GridFont());
  const qreal drawn = metrics.horizontalAdvance(rule);
  const qreal zero = metrics.horizontalAdvance(QLatin1Char('0'));
  EXPECT_LE(drawn, grid->ColumnWidth(0));
  EXPECT_GT(drawn + zero + 8, grid->ColumnWidth(0));  // short only by the cell's margins

  QTest::keyClick(&f, Qt::Key_C, Qt::AltModifier);
  EXPECT_FALSE(f.ReportGridShown());
  EXPECT_TRUE(f.Button(5)->isVisible());
  EXPECT_TRUE(f.isVisible());
}

// Tab goes down each frame before the next: the report types and their check
// boxes, the destinations with the disk file's encoding, the commands; no Tab stop
// is invisible.
TEST(ReportsWindow, TabGoesFrameByFrame) {
  ReportsProject r;
  formReports& f = r.Open();
  f.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
  f.TypeOption(1)->setFocus();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), f.IncludeResources());
  f.UnReferencedProceduresOnly()->setFocus();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  QWidget* destination = QApplication::focusWidget();
  EXPECT_TRUE(destination == f.DestinationOption(0) || destination == f.DestinationOption(1) ||
              destination == f.DestinationOption(2));
  QTest::keyClick(destination, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), f.WindowsText());  // the disk file's encoding
  QTest::keyClick(f.WindowsText(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), f.Button(0));
  f.Button(5)->setFocus();
  QTest::keyClick(f.Button(5), Qt::Key_Tab);
  ASSERT_NE(QApplication::focusWidget(), nullptr);
  EXPECT_TRUE(QApplication::focusWidget()->isVisible());
  EXPECT_GT(QApplication::focusWidget()->width(), 1);
}

// The font box lists real families in whole points: it starts on the family the
// grid's "Courier New" stands for, and OK without a change keeps the grid's font.
TEST(ReportsWindow, ScreenSetupBoxStartsOnTheGridFontAndAnUnchangedAnswerKeepsIt) {
  QFont courier("Courier New");
  courier.setPointSizeF(8.25);
  courier.setBold(true);
  const QString shown = QFontInfo(courier).family();
  const QFont start = FontForFontBox(courier);
  EXPECT_EQ(start.family(), shown);
  EXPECT_EQ(start.pointSizeF(), 8.25);
  EXPECT_TRUE(start.bold());

  QFont unchanged(shown);
  unchanged.setPointSize(8);
  unchanged.setBold(true);
  const QFont kept = FontFromFontBox(unchanged, courier);
  EXPECT_EQ(kept.family(), "Courier New");
  EXPECT_EQ(kept.pointSizeF(), 8.25);
  EXPECT_TRUE(kept.bold());

  QFont other(shown == "DejaVu Sans Mono" ? "Liberation Mono" : "DejaVu Sans Mono");
  other.setPointSize(12);
  const QFont taken = FontFromFontBox(other, courier);
  EXPECT_EQ(taken.family(), other.family());
  EXPECT_EQ(taken.pointSizeF(), 12);
}

TEST(ReportsWindow, CancelDuringCreateStopsBeforeAnyWorkFile) {
  ReportsProject r;
  formReports& f = r.Open();
  QString during;
  bool buttonsOff = false, statusShown = false;
  // Runs at the scan's first chance to let events run.
  QTimer::singleShot(0, &f, [&] {
    during = f.Button(5)->text();
    buttonsOff = !f.Button(0)->isEnabled() && !f.TypeOption(1)->isEnabled();
    statusShown = f.StatusFrame()->title().startsWith("Scanning ");
    f.Button(5)->click();
  });
  f.cmdReport_Click(1);
  EXPECT_EQ(during, "&Cancel");
  EXPECT_TRUE(buttonsOff);
  EXPECT_TRUE(statusShown);
  EXPECT_FALSE(fs::exists(r.p.dir / kProceduresWorkFile));
  EXPECT_FALSE(fs::exists(r.p.dir / kVariablesWorkFile));
  EXPECT_EQ(f.Button(5)->text(), "&Close");
  EXPECT_TRUE(f.Button(0)->isEnabled());
  EXPECT_EQ(f.StatusFrame()->title(), "Report Status");
  EXPECT_TRUE(f.isVisible());  // Cancel stopped the run; it did not close the window
}

// Printing a long trace can be stopped as Create Report can; the text file of
// the last report stays as it was.
TEST(ReportsWindow, CancelWhilePrintingKeepsTheOldDiskFile) {
  ReportsProject r;
  test::WriteTraceFile(r.p.dir / "LUMTR96.DAT", test::DemoTraceRecords());
  const fs::path text = r.p.temp / "TRACE.TXT";
  test::WriteBytes(text, "the last report\r\n");
  formReports& f = r.Open();
  f.TypeOption(0)->click();
  f.DestinationOption(2)->setChecked(true);
  f.optReportDestination_Click(2, true);
  r.fileAnswers = {text.string()};
  f.optReportDestination_MouseDown(2);
  QString during;
  bool buttonsOff = false;
  QTimer::singleShot(0, &f, [&] {
    during = f.Button(5)->text();
    buttonsOff = !f.Button(0)->isEnabled() && !f.TypeOption(1)->isEnabled();
    f.Button(5)->click();
  });
  f.cmdReport_Click(0);
  EXPECT_EQ(during, "&Cancel");
  EXPECT_TRUE(buttonsOff);
  EXPECT_EQ(ReadBytes(text), "the last report\r\n");
  EXPECT_EQ(f.Button(5)->text(), "&Close");
  EXPECT_TRUE(f.Button(0)->isEnabled());
  EXPECT_TRUE(f.isVisible());
  EXPECT_TRUE(r.Texts().empty());
  // Not cancelled, the same report is written.
  f.cmdReport_Click(0);
  EXPECT_NE(ReadBytes(text).find("PROCEDURE NAME"), std::string::npos);
}

TEST(ReportsWindow, DiskAndPrinterDestinations) {
  ReportsProject r;
  formReports& f = r.Open();
  f.cmdReport_Click(1);
  // Disk without a file name: the message, then the file choice.
  f.DestinationOption(2)->setChecked(true);
  f.optReportDestination_Click(2, true);
  r.fileAnswers = {(r.p.temp / "VARS.TXT").string()};
  f.cmdReport_Click(0);
  EXPECT_EQ(r.Texts().back(), "A Disk File Name Is Required When Printing To Disk.");
  EXPECT_EQ(r.fileChoices, 1);
  EXPECT_EQ(f.Settings().VariablesXReferenceFileName, (r.p.temp / "VARS.TXT").string());
  f.cmdReport_Click(0);
  const std::string text = ReadBytes(r.p.temp / "VARS.TXT");
  EXPECT_NE(text.find("\nGlobal: Unused\n"), std::string::npos);
  EXPECT_NE(text.find("Global Variables Cross Reference"), std::string::npos);
  EXPECT_NE(text.find("\n\f\n"), std::string::npos);
  EXPECT_EQ(text.find('\r'), std::string::npos);
  // For Windows: Windows-1252 with CR LF.
  f.WindowsText()->click();
  f.cmdReport_Click(0);
  const std::string windows = ReadBytes(r.p.temp / "VARS.TXT");
  EXPECT_NE(windows.find("\r\nGlobal: Unused\r\n"), std::string::npos);
  EXPECT_NE(windows.find("\r\n\f\r\n"), std::string::npos);

  // Printer: the form-feed lines become pages.
  f.DestinationOption(1)->click();
  f.cmdReport_Click(0);
  EXPECT_NE(r.printed.find("Global: Unused"), std::string::npos);
  EXPECT_NE(r.printed.find('\f'), std::string::npos);

  // The trace report is never shown on the screen.
  test::WriteTraceFile(r.p.dir / "LUMTR96.DAT", test::DemoTraceRecords());
  f.TypeOption(0)->click();
  EXPECT_EQ(f.Settings().ReportType, "TraceReport");
  f.DestinationOption(0)->click();
  f.cmdReport_Click(0);
  EXPECT_EQ(r.Texts().back().rfind("The Trace Report Cannot Be Printed To The Screen.", 0), 0u);
  f.close();

  // The choices are kept in the project's settings.
  const fs::path ini = r.p.link.session_.ProjectIni();
  EXPECT_EQ(GetPrivateProfileString("Reports Setup", "Report Type", "", ini), "TraceReport");
  EXPECT_EQ(GetPrivateProfileString("Reports Setup", "Report Destination", "", ini), "Screen");
  EXPECT_EQ(GetPrivateProfileString("Reports Setup", "Disk File Encoding", "", ini),
            "Windows-1252");
  EXPECT_EQ(GetPrivateProfileString("Reports Setup", "Variables XReference File Name", "", ini),
            (r.p.temp / "VARS.TXT").string());
  EXPECT_EQ(GetPrivateProfileString("Reports Setup", "Report Grid Font Name", "",
                                    r.p.link.session_.CurProjIni()),
            "Courier New");
}

TEST(ReportsWindow, TraceReportToDiskAndCrossReferenceToAPdfFile) {
  ReportsProject r;
  test::WriteTraceFile(r.p.dir / "LUMTR96.DAT", test::DemoTraceRecords());
  const fs::path pdf = r.p.temp / "xref.pdf";
  formReports::Dialogs d = r.Dialogs();
  d.openPrintJob = [&pdf](QWidget*, const std::string& job) {
    PrinterTarget target;
    target.kind = PrinterTarget::Kind::Pdf;
    target.pdfFile = pdf.string();
    return OpenPrintJob(target, job);
  };
  formReports f(r.p.link, d);
  f.show();
  f.TypeOption(0)->click();
  f.DestinationOption(2)->setChecked(true);
  f.optReportDestination_Click(2, true);
  r.fileAnswers = {(r.p.temp / "TRACE.TXT").string()};
  f.optReportDestination_MouseDown(2);
  f.cmdReport_Click(0);
  const std::string trace = ReadBytes(r.p.temp / "TRACE.TXT");
  EXPECT_EQ(trace.substr(0, 132), std::string(132, '='));  // resources included by default
  EXPECT_NE(trace.find("GDI USR MEMORY DR  DISK SPACE FC PROCEDURE NAME"), std::string::npos);

  f.TypeOption(2)->click();
  f.cmdReport_Click(1);
  f.DestinationOption(1)->click();
  f.cmdReport_Click(0);
  // Each job says when it is done.
  EXPECT_EQ(r.p.link.Texts(), (std::vector<std::string>{
                                  "Report Written To " + (r.p.temp / "TRACE.TXT").string() + ".",
                                  "Report Created.", "Report Printed."}));
  ASSERT_TRUE(fs::exists(pdf));
  if (QStandardPaths::findExecutable("pdftotext").isEmpty()) GTEST_SKIP() << "no pdftotext";
  QProcess reader;
  reader.start("pdftotext", {"-layout", QString::fromStdString(pdf.string()), "-"});
  ASSERT_TRUE(reader.waitForFinished(20000));
  const QString text = QString::fromUtf8(reader.readAllStandardOutput());
  EXPECT_TRUE(text.contains("Procedures Cross Reference For GLOBALS.BAS"));
  EXPECT_TRUE(text.contains("GLOBALS.BAS: Pick:"));
  EXPECT_TRUE(text.contains("SUB\\LONGUTIL.BAS: UseCounter 2"));
  EXPECT_EQ(text.count('\f'), 5);  // one page per file and the unreferenced section
}

class ReportManagerCommand : public test::MainWindowTest {};

TEST_F(ReportManagerCommand, CommandSixOpensTheReportsWindow) {
  WritePreferences();
  formLumetra& w = Start();
  tools.clear();
  w.ButtonOperations(6);
  ASSERT_EQ(tools.size(), 1u);
  EXPECT_EQ(tools[0].tool, ToolWindow::Reports);
  EXPECT_EQ(tools[0].operation, ToolOperation::Reports);
}

}  // namespace
}  // namespace lumetra

namespace lumetra {
namespace {

// The Coverage choice: offered only with a coverage source, only with a trace,
// printed and written to disk with the report's title, kept in the settings; a
// trace the source cannot read is a message, not a fault.
TEST(ReportsWindow, CoverageThroughThePrinterLayer) {
  {
    ReportsProject r;
    formReports& f = r.Open();
    EXPECT_FALSE(f.TypeOption(3)->isVisibleTo(&f));
  }
  ReportsProject r;
  int asked = 0;
  bool failing = false;
  const auto source = [&](const Session& s) {
    ++asked;
    if (failing) throw std::runtime_error("The trace lacks the field TotalTime.");
    return std::vector<std::string>{"MAIN.FRM  1 of 2 procedures reached (50.0%)",
                                    "  Form_Load  reached, 1 call", "Project  1 of 2"};
  };
  r.form = std::make_unique<formReports>(r.p.link, r.Dialogs(), source);
  formReports& f = *r.form;
  f.show();
  ASSERT_TRUE(f.TypeOption(3)->isVisibleTo(&f));
  EXPECT_EQ(f.TypeOption(3)->text(), "Covera&ge");
  f.TypeOption(3)->click();  // no trace yet
  EXPECT_EQ(r.Texts().back(), "No Trace File. Run The Current Project To Create A Trace File.");
  EXPECT_NE(f.Settings().ReportType, "Coverage");

  test::WriteTraceFile(r.p.dir / "LUMTR96.DAT", test::DemoTraceRecords());
  f.TypeOption(3)->click();
  EXPECT_EQ(f.Settings().ReportType, "Coverage");
  f.DestinationOption(1)->click();
  f.cmdReport_Click(0);
  EXPECT_EQ(r.printed.rfind("Coverage of " + r.p.link.session_.ProjectFile.string(), 0), 0u)
      << r.printed;
  EXPECT_NE(r.printed.find("  Form_Load  reached, 1 call"), std::string::npos);

  f.DestinationOption(2)->setChecked(true);
  f.optReportDestination_Click(2, true);
  r.fileAnswers = {(r.p.temp / "COVER.TXT").string()};
  f.cmdReport_Click(0);  // asks for the file first
  f.cmdReport_Click(0);
  const std::string text = ReadBytes(r.p.temp / "COVER.TXT");
  EXPECT_EQ(text.rfind("Coverage of ", 0), 0u) << text;
  EXPECT_NE(text.find("\nMAIN.FRM  1 of 2 procedures reached (50.0%)"), std::string::npos) << text;
  EXPECT_EQ(asked, 2);

  // Never over a file of the project.
  const std::string before = ReadBytes(r.p.link.session_.ProjectFile);
  r.fileAnswers = {r.p.link.session_.ProjectFile.string()};
  f.optReportDestination_MouseDown(2);
  f.cmdReport_Click(0);
  EXPECT_NE(r.Texts().back().find("Is A File Of The Project"), std::string::npos)
      << r.Texts().back();
  EXPECT_EQ(ReadBytes(r.p.link.session_.ProjectFile), before);
  EXPECT_EQ(asked, 2);
  r.fileAnswers = {(r.p.temp / "COVER.TXT").string()};
  f.optReportDestination_MouseDown(2);

  failing = true;
  f.cmdReport_Click(0);
  EXPECT_EQ(r.Texts().back(), "The trace lacks the field TotalTime.");
  f.close();
  const fs::path ini = r.p.link.session_.ProjectIni();
  EXPECT_EQ(GetPrivateProfileString("Reports Setup", "Report Type", "", ini), "Coverage");
  EXPECT_EQ(GetPrivateProfileString("Reports Setup", "Coverage File Name", "", ini),
            (r.p.temp / "COVER.TXT").string());
}

}  // namespace
}  // namespace lumetra
