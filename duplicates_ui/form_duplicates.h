// formDuplicates: the duplicate files manager. Two faces: the search set-up (drive,
// starting directory, extension) and the result list of every copy of each name
// found more than once, with the actions on the marked or unmarked copies. An item
// is marked when it is selected; a click toggles its mark.
#pragma once

#include <QDialog>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "duplicates/duplicate_list.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace lumetra {

class DriveDirectoryLists;
class MainWindowLink;
class Panel3D;

class formDuplicates : public QDialog {
  Q_OBJECT

 public:
  explicit formDuplicates(MainWindowLink& link);
  ~formDuplicates() override;

  void cmdAction_Click(int Index);
  void cmdEdit_Click(int Index);
  void cboSearchExtension_GotFocus();
  // A mouse press on the list's item row (the current item) toggles its mark.
  void lstFoundFiles_MouseDown(int row);
  void ResetSearch();

  // What the action windows read and change.
  MainWindowLink& Link() { return link_; }
  DuplicateList& Result() { return result_; }
  std::string SearchExtension() const { return searchExtension_; }
  QString Tag;
  // The list shows the result again (after a move); redrawing can be held meanwhile.
  void RefreshList();
  void SetListRedraw(bool on);

  // The action windows, opened modally; tests put in their own.
  std::function<void(formDuplicates&)> openMove, openRename, openPrint;

  // For tests and the action windows.
  DriveDirectoryLists& Lists() { return *lists_; }
  QComboBox* Extension() const { return cboSearchExtension; }
  QPushButton* Action(int i) const { return cmdAction[i]; }
  QPushButton* Edit(int i) const { return cmdEdit[i]; }
  QListWidget* Found() const { return lstFoundFiles; }
  QGroupBox* FileFrame() const { return frmFileList; }
  QGroupBox* SetUpFrame() const { return frmDirectoryList; }
  QGroupBox* ButtonFrame() const { return frmButtons; }
  QPlainTextEdit* Preview() const { return picFilesFound; }
  bool Searching() const { return searching_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void reject() override;

 private:
  class Host;
  class SearchPreview;
  void RunSearch();
  void ShowResult();
  void ApplyMarks();
  void SetCaption(const QString& caption);

  MainWindowLink& link_;
  std::unique_ptr<Host> host_;
  DuplicateList result_;
  std::string searchExtension_;
  bool searching_ = false;
  bool resultShown_ = false;
  bool applyingMarks_ = false;

  Panel3D* panFrame = nullptr;
  QGroupBox* frmDirectoryList = nullptr;
  QComboBox* drvList = nullptr;
  QListWidget* dirList = nullptr;
  QComboBox* cboSearchExtension = nullptr;
  std::array<QLabel*, 3> labDirectoryList{};
  std::array<QPushButton*, 3> cmdAction{};
  QGroupBox* frmFileList = nullptr;
  QPlainTextEdit* picFilesFound = nullptr;
  QListWidget* lstFoundFiles = nullptr;
  QGroupBox* frmButtons = nullptr;
  std::array<QPushButton*, 9> cmdEdit{};
  DriveDirectoryLists* lists_ = nullptr;
};

}  // namespace lumetra
