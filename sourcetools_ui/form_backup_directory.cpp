#include "sourcetools_ui/form_backup_directory.h"

#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "platform/gui/drive_directory_lists.h"
#include "platform/gui/panel3d.h"
#include "platform/gui/twips.h"
#include "ui_common/tool_window_support.h"

namespace fs = std::filesystem;

namespace lumetra {

formBackupDirectory::formBackupDirectory(QLineEdit& pathBox, const fs::path& start, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      pathBox_(pathBox) {
  setObjectName("formBackupDirectory");
  // A caption, so the user sees what the box is for and can move it.
  setWindowTitle("Select Backup Directory");
  setModal(true);
  ResizeTwips(this, 4485, 3555);
  panFrame = new Panel3D(this);
  panFrame->setGeometry(0, 0, width(), height());

  frmDrives = new QGroupBox("Drives", panFrame);
  SetGeometryTwips(frmDrives, 120, 120, 2775, 735);
  cboDrives = new QComboBox(frmDrives);
  SetGeometryTwips(cboDrives, 120, 300, 2535, 315);

  frmDirectories = new QGroupBox("Directories", panFrame);
  SetGeometryTwips(frmDirectories, 120, 960, 2775, 2475);
  lstDirectories = new QListWidget(frmDirectories);
  SetGeometryTwips(lstDirectories, 120, 300, 2535, 2055);

  const char* captions[3] = {"&OK", "&Cancel", "Help"};
  for (int i = 0; i < 3; ++i) {
    cmdDirectory[i] = new QPushButton(captions[i], panFrame);
    cmdDirectory[i]->setAutoDefault(false);
    SetGeometryTwips(cmdDirectory[i], 3015, 240 + i * 600, 1335, 450);
    connect(cmdDirectory[i], &QPushButton::clicked, this, [this, i] { cmdDirectory_Click(i); });
  }

  // The root of this machine and every DOS drive the Wine prefix knows; the
  // directory list opens on start (the root when start cannot be read).
  lists_ = new DriveDirectoryLists(cboDrives, lstDirectories, start, this);
  lstDirectories->installEventFilter(this);
  CenterToolWindow(this);
  SetToolWindowHelpTopic(this, help::kBackupDirectory);
}

fs::path formBackupDirectory::Highlighted() const { return lists_->Highlighted(); }

const fs::path& formBackupDirectory::DirPath() const { return lists_->DirPath(); }

void formBackupDirectory::Drive1_Change() { lists_->DriveChanged(); }

void formBackupDirectory::Dir1_LostFocus() { lists_->OpenHighlighted(); }

void formBackupDirectory::cmdDirectory_Click(int Index) {
  if (Index == 0) {
    // The directory keeps its own case: on this file system another case names
    // another directory.
    pathBox_.setText(QString::fromStdString(Highlighted().string()));
    accept();
  } else if (Index == 1) {
    reject();
  }
}

bool formBackupDirectory::eventFilter(QObject* watched, QEvent* event) {
  if (watched == lstDirectories && event->type() == QEvent::FocusOut) Dir1_LostFocus();
  return QDialog::eventFilter(watched, event);
}

}  // namespace lumetra
