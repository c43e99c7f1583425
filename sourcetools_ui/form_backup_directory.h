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
  QListWidget* Directories() const { return Dir1; }
  QComboBox* Drives() const { return Drive1; }
  QPushButton* Button(int index) const { return cmdDirectory[index]; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLineEdit& pathBox_;
  DriveDirectoryLists* lists_ = nullptr;

  Panel3D* Frame = nullptr;
  QGroupBox* Frame3D2 = nullptr;
  QComboBox* Drive1 = nullptr;
  QGroupBox* Frame3D1 = nullptr;
  QListWidget* Dir1 = nullptr;
  std::array<QPushButton*, 3> cmdDirectory{};
};

}  // namespace lumetra
