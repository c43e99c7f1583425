// formPrintDuplicates: lists the marked and/or unmarked copies of the duplicates
// window on the printer or in a text file. Its choices are kept in the settings
// file, section "Print Duplicates".
#pragma once

#include <QDialog>
#include <array>
#include <filesystem>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace lumetra {

class DriveDirectoryLists;
class formDuplicates;
class Panel3D;

// The child widgets are plain pointers because Qt's parent chain deletes them; only the host is
// owned through a smart pointer. The public accessors hand out the live controls, and the index
// passed to them is not checked.
class formPrintDuplicates : public QDialog {
  Q_OBJECT

 public:
  explicit formPrintDuplicates(formDuplicates& owner);
  ~formPrintDuplicates() override;

  void optReportDestination_Click(int Index, bool Value);
  void cmdPrintDuplicates_Click(int Index);
  void PrintFiles();

  // lists_ is set near the end of the constructor, so this may be called only on a fully built
  // dialog.
  DriveDirectoryLists& Lists() { return *lists_; }
  QLineEdit* FileName() const { return txtReportFileName; }
  QCheckBox* PrintType(int i) const { return ckbPrintTypes[i]; }
  QRadioButton* Destination(int i) const { return optReportDestination[i]; }
  QPushButton* Button(int i) const { return cmdPrintDuplicates[i]; }
  std::filesystem::path SettingsFile() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void done(int result) override;

 private:
  class Host;
  void Form_Load();
  void Form_Unload();

  // Must outlive the dialog, which it also parents; the list, the session and the messages are all
  // reached through it.
  formDuplicates& owner_;
  std::unique_ptr<Host> host_;
  // Set by the first Form_Unload, so that later calls write nothing.
  bool unloaded_ = false;

  Panel3D* panFrame = nullptr;
  QGroupBox* frmDiskFileName = nullptr;
  QComboBox* cboDrives = nullptr;
  QListWidget* lstDirectories = nullptr;
  QLineEdit* txtReportFileName = nullptr;
  QGroupBox* frmFilesToPrint = nullptr;
  std::array<QCheckBox*, 2> ckbPrintTypes{};
  QGroupBox* panVerify = nullptr;
  // Index 0 is the printer, 1 the disk file.
  std::array<QRadioButton*, 2> optReportDestination{};
  // In order: Print, Close, Printer Setup, Help. cmdPrintDuplicates_Click switches on the same
  // indices.
  std::array<QPushButton*, 4> cmdPrintDuplicates{};
  DriveDirectoryLists* lists_ = nullptr;
};

}  // namespace lumetra
