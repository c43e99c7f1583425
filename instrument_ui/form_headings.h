// formHeadings: the saved column arrangements. Applies one to the column table
// (HeadingsChanged tells the main window to show it) and deletes arrangements;
// Cancel drops the deletions.
#pragma once

#include <QDialog>
#include <array>

class QGroupBox;
class QListWidget;
class QPushButton;

namespace lumetra {

class MainWindowLink;
class Panel3D;

class formHeadings : public QDialog {
  Q_OBJECT

 public:
  explicit formHeadings(MainWindowLink& link);

  void cmdHeadingsList_Click(int Index);
  void lstHeadingsList_DblClick();

  QPushButton* Button(int index) const { return cmdHeadingsList[index]; }
  QListWidget* List() const { return lstHeadingsList; }

 private:
  void Form_Load();

  MainWindowLink& link_;
  Panel3D* panFrame = nullptr;
  QGroupBox* frmCommands = nullptr;
  QGroupBox* frmAvailableHeadings = nullptr;
  QListWidget* lstHeadingsList = nullptr;
  std::array<QPushButton*, 4> cmdHeadingsList{};
};

}  // namespace lumetra
