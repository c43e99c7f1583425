// formSource: the source code printer. Lists the chosen forms and modules of the
// current project (code, control properties or both, optionally numbered, with
// page breaks per form, procedure or control) to the printer, a text file or the
// screen, where the listing is shown full-screen in a grid with its own menu.
#pragma once

#include <QDialog>
#include <array>
#include <memory>
#include <string>

#include "sourcetools/source_print_settings.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QMenuBar;
class QAction;
class QPushButton;
class QRadioButton;

namespace lumetra {

class MainWindowLink;
class Panel3D;
class ScreenViewGrid;

class formSource : public QDialog {
  Q_OBJECT

 public:
  explicit formSource(MainWindowLink& link);
  ~formSource() override;

  void cmdCommands_Click(int Index);
  void optDestination_Click(int Index, bool Value);
  void ckbfileSelect_Click(bool Value);
  void cboAppearance_Click();
  void mnuSource_Click(int Index);
  // A font for kind k, as the font dialog would give it (the printer check and its
  // message included).
  void SetAppearanceFont(int k, const TextFont& font);

  QListWidget* FileList() const { return lstFileList; }
  QComboBox* FileTypes() const { return cboAppearance; }
  QCheckBox* SelectAll() const { return ckbFileSelect; }
  QCheckBox* PrintCode() const { return ckbPrintCode; }
  QCheckBox* PrintControls() const { return ckbPrintControls; }
  QCheckBox* LineNumbers() const { return ckbLineNumbers; }
  QCheckBox* WindowsText() const { return ckbWindowsText; }
  QRadioButton* ProcedureBreak(int i) const { return optProcedurePageBreak[i]; }
  QRadioButton* ControlBreak(int i) const { return optControlPageBreak[i]; }
  QRadioButton* Destination(int i) const { return optDestination[i]; }
  QPushButton* DiskFileButton() const { return cmdDiskfileName; }
  QPushButton* Command(int i) const { return cmdCommands[i]; }
  QListWidget* Appearance(int k) const { return lstAppearance[k]; }
  ScreenViewGrid* Grid() const { return grdSourceGrid; }
  QMenuBar* Menu() const { return menuBar_; }
  bool ScreenViewShown() const { return screenShown_; }
  int ScreenRebuilds() const { return screenRebuilds_; }
  const SourcePrintSettings& Settings() const { return settings_; }
  void SetDiskFile(const std::string& file) { settings_.diskFile = file; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void reject() override;
  void done(int result) override;

 private:
  class Host;
  void Form_Load();
  void Setup();
  void Form_Unload();
  void ShowFont(int k);
  void cmdAppearance_Click(int Index);
  void cmdDiskFileName_Click();
  void ApplyChecks();
  ListingOptions CurrentOptions() const;
  std::vector<std::string> SelectedFiles() const;
  void ProduceListingCommand();
  bool RunListing(ListingSink& sink);
  std::string Pages() const;  // "1 Page", "12 Pages": the last listing's
  void EnableControls(bool on);
  void ShowScreenView();
  void LeaveScreenView();

  MainWindowLink& link_;
  std::unique_ptr<Host> host_;
  SourcePrintSettings settings_;
  int lastPages_ = 0;
  std::string rememberedDigits_;  // of the screen file as last built in this window
  bool unloaded_ = false;
  bool running_ = false;
  bool cancel_ = false;
  bool screenShown_ = false;
  int screenRebuilds_ = 0;
  QRect savedGeometry_;

  Panel3D* panFrame = nullptr;
  QGroupBox* panProjectFiles = nullptr;
  QListWidget* lstFileList = nullptr;
  QLabel* labAppearance = nullptr;
  QComboBox* cboAppearance = nullptr;
  QCheckBox* ckbFileSelect = nullptr;
  QGroupBox* frmCodePrintOptions = nullptr;
  QCheckBox* ckbPrintCode = nullptr;
  QCheckBox* ckbPrintControls = nullptr;
  QCheckBox* ckbLineNumbers = nullptr;
  QCheckBox* ckbWindowsText = nullptr;  // the disk file in Windows-1252 with CR LF
  QLabel* labProcedurePageBreak = nullptr;
  QLabel* labControlPageBreak = nullptr;
  std::array<QRadioButton*, 2> optProcedurePageBreak{};
  std::array<QRadioButton*, 2> optControlPageBreak{};
  Panel3D* panPageBreak = nullptr;
  Panel3D* panLineNumbers = nullptr;
  QGroupBox* frmPrintDestination = nullptr;
  std::array<QRadioButton*, 3> optDestination{};
  QPushButton* cmdDiskfileName = nullptr;
  QGroupBox* frmReportAppearance = nullptr;
  std::array<QPushButton*, 4> cmdAppearance{};
  std::array<QListWidget*, 4> lstAppearance{};
  QGroupBox* frmCodePrintCommands = nullptr;
  std::array<QPushButton*, 4> cmdCommands{};
  Panel3D* panSourcePrintStatus = nullptr;
  ScreenViewGrid* grdSourceGrid = nullptr;
  QMenuBar* menuBar_ = nullptr;
  std::array<QAction*, 2> mnuSource{};
};

}  // namespace lumetra
