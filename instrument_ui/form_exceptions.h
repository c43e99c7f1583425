// formExceptions: the source files and procedures trace code leaves out. List 0
// offers the project's files and procedures (filled at its first drop-down), list 1
// holds the exceptions; closing stores list 1 as ExceptionEvents.
#pragma once

#include <QDialog>
#include <array>
#include <string>

#include "instrument_ui/drop_down_combo.h"

class QGroupBox;
class QPushButton;
class QRadioButton;

namespace lumetra {

class MainWindowLink;
class Panel3D;

class formExceptions : public QDialog {
  Q_OBJECT

 public:
  explicit formExceptions(MainWindowLink& link);

  void cboEventsList_DropDown(int Index);
  void cmdException_Click(int Index);
  void optOperation_Click(int Index, bool Value);
  void LoadProcedureNames();

  QComboBox* List(int index) const { return cboEventsList[index]; }
  QPushButton* Button(int index) const { return cmdException[index]; }
  QRadioButton* Option(int index) const { return optOperation[index]; }
  const std::string& Operation() const { return operation_; }

 protected:
  void done(int result) override;

 private:
  void Form_Load();
  void Form_Unload();

  MainWindowLink& link_;
  std::string operation_ = "Add";
  bool choosing_ = false;
  bool listFilled_ = false;  // list 0 is filled once per opening

  Panel3D* panFrame = nullptr;
  std::array<QGroupBox*, 2> frmException{};
  QGroupBox* frmOperation = nullptr;
  std::array<QPushButton*, 3> cmdException{};
  std::array<Panel3D*, 2> panOperation{};
  std::array<QRadioButton*, 2> optOperation{};
  std::array<DropDownCombo*, 2> cboEventsList{};
  Panel3D* panExceptionStatus = nullptr;
};

}  // namespace lumetra
