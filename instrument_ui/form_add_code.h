// formAddCode: the code manager. Adds and removes trace code, error code and line
// numbers with one set of buttons, a message panel and a progress panel; opened
// with CurrentOperation TraceCode, ErrorCode or LineNumbers. It can also run
// by itself as soon as it opens (AddTraceNow, ExceptionsChanged).
#pragma once

#include <QDialog>
#include <array>
#include <memory>
#include <string>

class QGroupBox;
class QPushButton;
class QRadioButton;
class QWidget;

namespace lumetra {

class MainWindowLink;
class Panel3D;
struct OperationResult;
struct Session;

class formAddCode : public QDialog {
  Q_OBJECT

 public:
  explicit formAddCode(MainWindowLink& link);
  ~formAddCode() override;

  void cmdCodeOperation_Click(int Index);
  void optAddOperationType_Click(int Index, bool Value);
  void CheckForBackup(int OpCode);  // 1 error code, 2 line numbers, 3 trace code
  void Picture1_GotFocus();

  // For the window's own tests and the help key.
  int Kind() const { return kind_; }
  int HelpTopic() const;
  bool Busy() const { return busy_; }
  QPushButton* Button(int index) const { return cmdCodeOperation[index]; }
  QRadioButton* Option(int index) const { return optAddOperationType[index]; }
  Panel3D* MessagePanel() const { return panCodeOperation[0]; }
  Panel3D* ProgressPanel() const { return panCodeOperation[1]; }

  // The engine host's side of the panels.
  void ShowProgress(int percent);
  void ShowStatus(const std::string& text);

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  class Host;
  void BuildControls();
  void FitOptionsToCaptions();
  void ResetPanels();
  void ColourPanelsForRun();
  OperationResult RunOperation(bool adding);
  void SetButtonsEnabled(bool on);

  MainWindowLink& link_;
  Session& session_;
  std::unique_ptr<Host> host_;
  int kind_ = 0;
  bool busy_ = false;
  bool adding_ = false;
  bool autoRunDone_ = false;

  Panel3D* panFrame = nullptr;
  QGroupBox* frmCodeOperation = nullptr;
  QGroupBox* frmOperation = nullptr;
  QGroupBox* frmOperationStatus = nullptr;
  QWidget* picFocus = nullptr;
  std::array<QPushButton*, 4> cmdCodeOperation{};
  std::array<Panel3D*, 3> panAddOperationType{};
  std::array<QRadioButton*, 3> optAddOperationType{};
  std::array<Panel3D*, 2> panCodeOperation{};
};

}  // namespace lumetra
