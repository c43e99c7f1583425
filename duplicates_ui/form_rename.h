// formRename: changes the extension of the marked (or unmarked) copies of the
// duplicates window. A finished run gives up the duplicates window's result,
// whose names no longer name the files.
#pragma once

#include <QDialog>
#include <array>
#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace lumetra {

class FloodingHost;

class formDuplicates;
class Panel3D;

class formRename : public QDialog {
  Q_OBJECT

 public:
  explicit formRename(formDuplicates& owner);
  ~formRename() override;

  void ckbOverwrite_Click(bool Value);
  void cmdRenameExtension_Click(int Index);

  QLineEdit* NewExtension() const { return txtRenameExtension; }
  QCheckBox* Overwrite() const { return ckbOverwrite; }
  QPushButton* Button(int i) const { return cmdRenameExtension[i]; }
  QGroupBox* Frame() const { return frmRenameExtensions; }
  QLabel* Prompt() const { return labRename; }
  Panel3D* Progress() const { return panRenameProgress; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void RenameFiles();

  formDuplicates& owner_;
  std::unique_ptr<FloodingHost> host_;

  Panel3D* panFrame = nullptr;
  QGroupBox* frmRenameExtensions = nullptr;
  QLabel* labRename = nullptr;
  QLineEdit* txtRenameExtension = nullptr;
  Panel3D* panOverwrite = nullptr;
  QCheckBox* ckbOverwrite = nullptr;
  Panel3D* panRenameProgress = nullptr;
  std::array<QPushButton*, 3> cmdRenameExtension{};
};

}  // namespace lumetra
