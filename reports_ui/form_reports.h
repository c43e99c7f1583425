// formReports, the Reports Manager: chooses the report (trace report, variables or
// procedures cross reference, coverage of the last run), its destination (screen, printer, disk
// file) and options, creates the cross-reference work files and prints or shows a report. A cross
// reference shown on the screen fills the whole window with the report grid until its menu's
// "&Close".
#pragma once

#include <QDialog>
#include <QFont>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "reports/report_settings.h"

class QCheckBox;
class QGroupBox;
class QMenuBar;
class QPushButton;
class QRadioButton;

namespace lumetra {

class MainWindowLink;
class Panel3D;
struct Session;
class TextDevice;
class ReportOutput;
class VirtualGrid;

// The font the "Scree&n Setup" box starts with, and the font taken from its
// answer: a font the box cannot show as it stands (an alias family, a size
// between whole points) is kept as it was when the user leaves it unchanged.
QFont FontForFontBox(const QFont& current);
QFont FontFromFontBox(const QFont& chosen, const QFont& current);

class formReports : public QDialog {
  Q_OBJECT

 public:
  // The common dialogs, replaceable so that tests need no user.
  struct Dialogs {
    // Save-as box for a report's text file; "" when cancelled.
    std::function<std::string(QWidget* parent, const std::string& proposed)> chooseDiskFile;
    // Fixed-pitch fonts only; nullopt when cancelled.
    std::function<std::optional<QFont>(QWidget* parent, const QFont& current)> chooseFont;
    std::function<void(QWidget* parent)> printerSetup;
    // A print job on the printer chosen; nullptr when the user cancelled.
    std::function<std::unique_ptr<TextDevice>(QWidget* parent, const std::string& jobName)>
        openPrintJob;
  };
  static Dialogs DefaultDialogs();

  // coverage: the coverage report's lines for the session's project, from the main
  // window (which sees the engine that measures it); without it "Coverage" is not
  // offered. It throws std::runtime_error with the text for the user.
  using CoverageLines = std::function<std::vector<std::string>(const Session&)>;
  explicit formReports(MainWindowLink& link, Dialogs dialogs = DefaultDialogs(),
                       CoverageLines coverage = {});
  ~formReports() override;

  void cmdReport_Click(int Index);
  void optReportType_Click(int Index, bool Value);
  void optReportDestination_Click(int Index, bool Value);
  void optReportDestination_MouseDown(int Index);
  void mnuReports_Click(int Index);
  void ResetEveryThing();

  // For tests and the help text.
  QPushButton* Button(int index) const { return cmdReport[index]; }
  QRadioButton* TypeOption(int index) const { return optReportType[index]; }
  QRadioButton* DestinationOption(int index) const { return optReportDestination[index]; }
  QCheckBox* IncludeResources() const { return ckbIncludeResources; }
  QCheckBox* UnReferencedVariablesOnly() const { return ckbUnReferencedVariablesOnly; }
  QCheckBox* UnReferencedProceduresOnly() const { return ckbUnReferencedProceduresOnly; }
  QCheckBox* WindowsText() const { return ckbWindowsText; }
  QGroupBox* StatusFrame() const { return frmReportStatus; }
  Panel3D* Gauge(int index) const { return panReportStatus[index]; }
  VirtualGrid* ReportGrid() const { return grdReportGrid; }
  QMenuBar* Menu() const { return mnuReports; }
  bool ReportGridShown() const { return gridShown_; }
  const ReportSettings& Settings() const { return settings_; }
  // Whether a row of the report grid holds a heading line (drawn light grey).
  bool IsHeadingRow(long long row);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void done(int result) override;
  void reject() override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  class Host;
  class GridRows;
  void Form_Load();
  void Form_Unload();
  void BuildControls();
  void EnableControls(bool on);
  void PrintReport();
  void PrintCoverage();  // form_reports_coverage.cpp
  // With Disk chosen: a file name is given and names no file of the project; else
  // the user is told and, for a missing name, led to the disk-file choice. False
  // when printing must not start.
  bool DiskFileAccepted(bool toDisk, const std::string& fileName);
  void CreateTheReport();
  void ScreenSetup();
  void ChooseDiskFile();
  void ShowReportGrid();
  void PlaceReportGrid();
  long long TraceRowCount() const;
  std::string WorkFileName() const;
  int PrinterWidthForDisk() const;
  QFont ReportFont() const;
  void Hourglass(bool on);
  void ShowCloseAsCancel(bool cancels);
  // The disk file or a print job called jobName, for a report; false when the user
  // cancelled the choice of a PDF file (or the window has no printer).
  bool OpenReportOutput(bool toDisk, const std::string& fileName, const char* jobName,
                        std::unique_ptr<TextDevice>& device, std::unique_ptr<ReportOutput>& output);

  MainWindowLink& link_;
  Dialogs dialogs_;
  CoverageLines coverageLines_;
  ReportSettings settings_;
  std::unique_ptr<Host> host_;
  std::unique_ptr<GridRows> rows_;
  bool CancelRequested_ = false;
  bool closeCancels_ = false;  // the last button stops the report under way
  bool resetting_ = false;
  bool typeClickRunning_ = false;
  bool gridShown_ = false;
  bool running_ = false;
  bool unloaded_ = false;
  bool hourglass_ = false;
  QRect savedRect_;

  Panel3D* panFrame = nullptr;
  QGroupBox* frmReportStatus = nullptr;
  std::array<Panel3D*, 3> panReportStatus{};
  QGroupBox* frmReportCommands = nullptr;
  std::array<QPushButton*, 6> cmdReport{};
  QGroupBox* frmReportDestination = nullptr;
  std::array<Panel3D*, 3> panReportDestination{};
  std::array<QRadioButton*, 3> optReportDestination{};
  QGroupBox* frmReportType = nullptr;
  std::array<Panel3D*, 4> panReportType{};
  std::array<QRadioButton*, 4> optReportType{};
  QCheckBox* ckbIncludeResources = nullptr;
  QCheckBox* ckbUnReferencedVariablesOnly = nullptr;
  QCheckBox* ckbUnReferencedProceduresOnly = nullptr;
  QCheckBox* ckbWindowsText = nullptr;  // the disk file in Windows-1252 with CR LF
  QWidget* picFocus = nullptr;
  VirtualGrid* grdReportGrid = nullptr;
  QMenuBar* mnuReports = nullptr;
};

}  // namespace lumetra
