// formBarSetup: places or hides the tool bar, the status bar and the button bar.
// Changes take effect at once; "&Cancel" puts back the bars as they were.
#pragma once

#include <QDialog>
#include <array>

#include "mainwin/bar_layout.h"

class QButtonGroup;
class QGroupBox;
class QPushButton;
class QRadioButton;

namespace lumetra {

class Panel3D;

class formBarSetup : public QDialog {
  Q_OBJECT

 public:
  formBarSetup(BarHost& host, QWidget* parent = nullptr);

  // Options and sample panels by option number: 1 top, 2 bottom, 0 off.
  std::array<QRadioButton*, 3> optToolBar{};
  std::array<QRadioButton*, 3> optStatusBar{};
  std::array<QRadioButton*, 3> optButtonBar{};
  std::array<Panel3D*, 3> panToolbar{};
  std::array<Panel3D*, 3> panStatusBar{};
  std::array<Panel3D*, 3> panButtonBar{};
  QGroupBox* frmToolBar = nullptr;
  QGroupBox* frmStatusBar = nullptr;
  QGroupBox* frmButtonBar = nullptr;
  QGroupBox* frmSetupCommands = nullptr;
  std::array<QPushButton*, 3> cmdSetup{};  // 0 "&OK", 1 "&Help", 2 "&Cancel"

  void optToolbar_Click(int index, bool value);
  void optStatusBar_Click(int index, bool value);
  void optButtonBar_Click(int index, bool value);
  void cmdSetup_Click(int index);
  void Reconfigure();

  // The bars as they were when the window opened.
  const BarPlacement& Remembered() const { return remembered_; }

 protected:
  // The close box and Esc leave the bars as they are now, as "&OK" does.
  void reject() override;

 private:
  void Form_Load();
  QGroupBox* MakeFrame(const QString& caption, int left, std::array<Panel3D*, 3>& panels,
                       std::array<QRadioButton*, 3>& options, Bar bar);
  void OptionClicked(Bar bar, int index, bool value);

  BarHost& host_;
  BarPlacement remembered_;
  bool loading_ = true;
};

// Opens the window modally over parent.
void ShowBarSetup(BarHost& host, QWidget* parent);

}  // namespace lumetra
