// formBackup: backs the current project up into a directory or restores it from
// there. Opened with CurrentOperation Backup or Restore; the two option
// buttons switch the mode.
#pragma once

#include <QDialog>
#include <array>
#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace lumetra {

class MainWindowLink;
class Panel3D;

class formBackup : public QDialog {
  Q_OBJECT

 public:
  explicit formBackup(MainWindowLink& link);
  ~formBackup() override;

  void optBackup_Click(int Index, bool Value);
  void cmdBackup_Click(int Index);

  QLineEdit* DirectoryPath() const { return txtDirectoryPath; }
  QCheckBox* ProjectBox() const { return ckbProject; }
  QCheckBox* DirectoryBox() const { return ckbDirectory; }
  QPushButton* Button(int index) const { return cmdBackup[index]; }
  QRadioButton* Option(int index) const { return optBackup[index]; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void done(int result) override;

 private:
  class Host;
  void Form_Load();
  void Form_Unload();

  MainWindowLink& link_;
  std::unique_ptr<Host> host_;
  bool loading_ = true;
  bool unloaded_ = false;

  Panel3D* panFrame = nullptr;
  QGroupBox* frmBackup = nullptr;
  std::array<QRadioButton*, 2> optBackup{};
  QCheckBox* ckbProject = nullptr;
  QCheckBox* ckbDirectory = nullptr;
  std::array<Panel3D*, 4> panBackup{};
  QLabel* labBackupDirectory = nullptr;
  QLineEdit* txtDirectoryPath = nullptr;
  std::array<QPushButton*, 4> cmdBackup{};
};

}  // namespace lumetra
