// formReformat: the source code format manager. Re-indents the chosen forms and
// modules of the current project with the margin, step and the two keyword lists
// the user edits in its grids; the lists and the selection are kept in the
// project's LUMTR96.INI.
#pragma once

#include <QDialog>
#include <array>
#include <memory>

#include "sourcetools/reformat.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;

namespace lumetra {

class MainWindowLink;
class Panel3D;

class formReformat : public QDialog {
  Q_OBJECT

 public:
  explicit formReformat(MainWindowLink& link);
  ~formReformat() override;

  void cmdReformat_Click(int Index);

  QPushButton* Button(int index) const { return cmdReformat[index]; }
  QLineEdit* Spacing(int index) const { return txtReformat[index]; }
  QListWidget* Files() const { return lstReformat; }
  QTableWidget* Grid(int index) const { return grdKeywords[index]; }
  Panel3D* StatusBar() const { return panStatusBar; }
  const ReformatKeywords& Keywords() const { return keywords_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void done(int result) override;

 private:
  class Host;
  void Form_Load();
  void Form_Unload();
  void GetFormNames();
  void ReadINIFile();
  void WriteINIFile();
  void ReformatSourceCode();
  void RefreshGrid(int Index);
  void grdKeywords_Change(int Index, int row);
  bool CheckForDuplicates(int Index, int row, const QString& text);

  MainWindowLink& link_;
  std::unique_ptr<Host> host_;
  ReformatKeywords keywords_;
  bool unloaded_ = false;
  bool filling_ = false;

  Panel3D* panFrame = nullptr;
  std::array<QGroupBox*, 2> frmKeywords{};
  std::array<QTableWidget*, 2> grdKeywords{};
  std::array<QGroupBox*, 3> frmReformat{};
  std::array<QLineEdit*, 2> txtReformat{};
  std::array<QLabel*, 2> labReformat{};
  std::array<QPushButton*, 6> cmdReformat{};
  QListWidget* lstReformat = nullptr;
  QListWidget* lstReformatUnsorted = nullptr;
  Panel3D* panStatusBar = nullptr;
};

}  // namespace lumetra
