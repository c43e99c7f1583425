// formZipMove: moves the marked (or unmarked) copies of the duplicates window into
// one target directory, which can also be created here.
#pragma once

#include <QDialog>
#include <QString>
#include <array>
#include <memory>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace lumetra {

class FloodingHost;

class DriveDirectoryLists;
class formDuplicates;
class Panel3D;

// Widgets are deleted by their Qt parents, while the host belongs to the unique_ptr. The focus
// methods are public but are normally reached through eventFilter.
class formZipMove : public QDialog {
  Q_OBJECT

 public:
  explicit formZipMove(formDuplicates& owner);
  ~formZipMove() override;

  void cmdMove_Click(int Index);
  void panMoveStatus_Click();
  void txtNewDirectory_GotFocus();
  void txtNewDirectory_LostFocus();

  DriveDirectoryLists& Lists() { return *lists_; }
  QPushButton* Button(int i) const { return cmdMove[i]; }
  QCheckBox* OverWrite() const { return ckbMoveFiles; }
  QLineEdit* NewDirectory() const { return txtNewDirectory; }
  Panel3D* Status() const { return panMoveStatus; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void MoveFiles();

  // Read for its Tag, result list and session link, and redrawn after a move, so it must outlive
  // the dialog.
  formDuplicates& owner_;
  std::unique_ptr<FloodingHost> host_;
  // The box's text when it last got the focus, emptied after the warning about an existing
  // directory so the next name counts as new.
  QString textOnFocus_;
  bool leaving_ = false;  // the box's focus-out while it handles one

  Panel3D* panFrame = nullptr;
  QGroupBox* frmTargetDirectory = nullptr;
  QComboBox* cboDrives = nullptr;
  QListWidget* lstDirectories = nullptr;
  // In order: the move itself, Close or Cancel, Help. The captions of the first two are read back
  // as state.
  std::array<QPushButton*, 3> cmdMove{};
  // Lies over txtNewDirectory and is also the progress bar, so showing or hiding it changes what
  // leaving the box does.
  Panel3D* panMoveStatus = nullptr;
  QLineEdit* txtNewDirectory = nullptr;
  Panel3D* panMoveFiles = nullptr;
  QCheckBox* ckbMoveFiles = nullptr;
  QFrame* linSeparator = nullptr;
  DriveDirectoryLists* lists_ = nullptr;
};

}  // namespace lumetra
