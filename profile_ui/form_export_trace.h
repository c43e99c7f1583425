// formExportTrace: writes the current project's trace for a trace viewer
// (Perfetto, chrome://tracing), speedscope or flame-graph tools. Opened by the
// File menu's "Export Trace..."; the user picks the format and the file, and the
// flood panel shows the progress; "Cancel" stops an export and leaves any earlier
// file as it was.
#pragma once

#include <QDialog>
#include <QString>
#include <array>
#include <functional>
#include <memory>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace lumetra {

class MainWindowLink;
class Panel3D;

class formExportTrace : public QDialog {
  Q_OBJECT

 public:
  explicit formExportTrace(MainWindowLink& link);
  ~formExportTrace() override;

  void optFormat_Click(int Index);
  // 0 Export (Cancel while exporting), 1 Browse, 2 Help, 3 Close.
  void cmdExport_Click(int Index);

  // The save-file dialog: given the proposed file, the chosen one or "" (tests
  // put in their own).
  std::function<QString(QWidget* parent, const QString& proposed)> chooseFile;

  QLineEdit* FileBox() const { return txtExportFile; }
  QRadioButton* Option(int index) const { return optFormat[index]; }
  QPushButton* Button(int index) const { return cmdExport[index]; }
  Panel3D* ProgressPanel() const { return panProgress; }
  QLabel* StatusLabel() const { return labStatus; }
  bool Exporting() const { return exporting_; }

 protected:
  void done(int result) override;

 private:
  class Host;
  int Format() const;
  QString DefaultFile(int format) const;
  void RunExport();
  void SetExporting(bool on);

  MainWindowLink& link_;
  std::unique_ptr<Host> host_;
  bool exporting_ = false;
  bool closeAfterExport_ = false;

  Panel3D* panFrame = nullptr;
  QGroupBox* frmFormat = nullptr;
  std::array<QRadioButton*, 3> optFormat{};
  QLabel* labExportFile = nullptr;
  QLineEdit* txtExportFile = nullptr;
  Panel3D* panProgress = nullptr;
  QLabel* labStatus = nullptr;
  std::array<QPushButton*, 4> cmdExport{};
};

}  // namespace lumetra
