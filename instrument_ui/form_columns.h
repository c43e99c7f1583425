// formColumns: the watch variables manager. Adds global variables of the traced
// program as trace columns and modifies existing columns; the trace module is
// regenerated after each change.
#pragma once

#include <QDialog>
#include <array>
#include <cstdint>
#include <memory>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace lumetra {

class GuiEngineHost;
class MainWindowLink;
class Panel3D;
struct ColumnFields;

class formColumns : public QDialog {
  Q_OBJECT

 public:
  explicit formColumns(MainWindowLink& link);
  // Defined out of line because host_ is a unique_ptr to GuiEngineHost, which is merely declared
  // here: deleting it needs the complete type.
  ~formColumns() override;

  void cmdColumns_Click(int Index);
  void cmdColumns_GotFocus(int Index);
  void cboGlobalVariables_DropDown();
  void cboGlobalVariables_LostFocus();
  void ResetDefaults();
  void DisplaySelectedRecord();
  void VerifyOKToRecord();

  int16_t Mode() const { return mode_; }
  // The accessors index their arrays unchecked: 0 to 3 here, 1 to 6 for Field, 0 to 2 for
  // Alignment. A control not yet created comes back as null.
  QPushButton* Button(int index) const { return cmdColumns[index]; }
  QComboBox* Variables() const { return cboGlobalVariables; }
  QLineEdit* Field(int index) const { return txtColumnData[index]; }  // 1..6
  QRadioButton* Alignment(int index) const { return optDataAlignment[index]; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  // QDialog's accept() and reject() both end in done(), so this override sees the dialog closed
  // either way.
  void done(int result) override;

 private:
  void BuildControls();
  ColumnFields Fields() const;
  bool KeyRefused(int index, const QString& typed);
  void Form_Unload();

  // Held by reference, so the link has to outlive the dialog.
  MainWindowLink& link_;
  std::unique_ptr<GuiEngineHost> host_;
  int16_t mode_ = -1;  // -1 ready, 0 adding, 1 modifying
  bool columnsChanged_ = false;
  bool listChecked_ = false;
  bool unloaded_ = false;

  Panel3D* panFrame = nullptr;
  QGroupBox* frmWatchVariableDescription = nullptr;
  QComboBox* cboGlobalVariables = nullptr;
  QLabel* labListBoxName = nullptr;
  // Seven slots for six fields, so that the field number is the index; slot 0 is spare.
  std::array<QLineEdit*, 7> txtColumnData{};  // index 1..6
  std::array<QLabel*, 7> labColumnData{};
  QGroupBox* frmDataAlignment = nullptr;
  std::array<Panel3D*, 3> panDataAlignment{};
  std::array<QRadioButton*, 3> optDataAlignment{};
  QGroupBox* frmActions = nullptr;
  std::array<QPushButton*, 4> cmdColumns{};
};

}  // namespace lumetra
