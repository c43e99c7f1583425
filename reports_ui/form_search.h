// formSearch: what to look for in the trace grid. The drop-down offers every
// procedure of the project (filled at its first drop-down); any text may be typed.
// "Begin Search" leaves SearchText (in capitals when case is ignored), MatchCase
// and MatchWholeWord in the session for the main window's search; closing the
// window any other way leaves SearchText empty, so no search follows.
#pragma once

#include <QDialog>
#include <array>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QPushButton;

namespace lumetra {

class MainWindowLink;
class Panel3D;

class formSearch : public QDialog {
  Q_OBJECT

 public:
  static constexpr const char* kCaption = "Lumetra 96  -  Procedure Search";

  explicit formSearch(MainWindowLink& link);

  void cboProcedureList_DropDown();
  void cboProcedureList_Change();
  void cboProcedureList_Click();
  void cboProcedureList_GotFocus();
  void ckbSearch_Click(int Index, bool Value);
  void cmdSearch_Click(int Index);

  QComboBox* ProcedureList() const { return cboProcedureList; }
  QCheckBox* Option(int index) const { return ckbSearch[index]; }
  QPushButton* Button(int index) const { return cmdSearch[index]; }
  Panel3D* SearchStatus() const { return panSearchStatus; }

 protected:
  void done(int result) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  class ListCombo;
  void Form_Load();
  void Form_Unload();
  void FillProcedureList();

  MainWindowLink& link_;
  bool unloaded_ = false;

  Panel3D* panFrame = nullptr;
  QGroupBox* frmSearch = nullptr;
  QGroupBox* frmOptions = nullptr;
  QGroupBox* frmCommands = nullptr;
  QComboBox* cboProcedureList = nullptr;
  Panel3D* panSearchStatus = nullptr;
  std::array<Panel3D*, 2> panSearch{};
  std::array<QCheckBox*, 2> ckbSearch{};
  std::array<QPushButton*, 3> cmdSearch{};
};

}  // namespace lumetra
