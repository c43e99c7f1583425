// formBackupDirectory: the backup directory chooser of formBackup: a drive list
// and a directory list over the file system. OK writes the highlighted directory
// into the path box it was given.
#pragma once

#include <QDialog>
#include <array>
#include <filesystem>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace lumetra {

class DriveDirectoryLists;
class Panel3D;

class formBackupDirectory : public QDialog {
  Q_OBJECT

 public:
  formBackupDirectory(QLineEdit& pathBox, const std::filesystem::path& start, QWidget* parent);

  void cmdDirectory_Click(int Index);
  void Dir1_LostFocus();
  void Drive1_Change();

  const std::filesystem::path& DirPath() const;
  // The directory highlighted in the list.
  std::filesystem::path Highlighted() const;
  QListWidget* Directories() const { return lstDirectories; }
  QComboBox* Drives() const { return cboDrives; }
  QPushButton* Button(int index) const { return cmdDirectory[index]; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLineEdit& pathBox_;
  DriveDirectoryLists* lists_ = nullptr;

  Panel3D* panFrame = nullptr;
  QGroupBox* frmDrives = nullptr;
  QComboBox* cboDrives = nullptr;
  QGroupBox* frmDirectories = nullptr;
  QListWidget* lstDirectories = nullptr;
  std::array<QPushButton*, 3> cmdDirectory{};
};

}  // namespace lumetra
