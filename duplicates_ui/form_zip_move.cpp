/*
 * Builds the modal dialog that moves the marked or unmarked duplicates into a directory picked
 * from a list, and runs the move. The status panel has two roles: at rest it covers the box for a
 * new directory, and during a move it shows the progress. Clicking it uncovers the box, and
 * leaving the box creates the directory and opens it in the list. The leaving_ flag keeps focus
 * changes caused by the dialog itself from doing the same. MoveFiles always ends by closing the
 * dialog.
 */
#include "duplicates_ui/form_zip_move.h"

#include <sys/stat.h>

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "duplicates/duplicate_actions.h"
#include "duplicates_ui/form_duplicates.h"
#include "model/error_report.h"
#include "platform/gui/center_form.h"
#include "platform/gui/drive_directory_lists.h"
#include "platform/gui/panel3d.h"
#include "platform/gui/twips.h"
#include "platform/vb_error.h"
#include "ui_common/gui_engine_host.h"
#include "ui_common/main_window_link.h"
#include "ui_common/tool_window_support.h"

namespace fs = std::filesystem;

namespace lumetra {

namespace {
constexpr const char* kModule = "ZIPMOVE.FRM";
}

formZipMove::formZipMove(formDuplicates& owner) : QDialog(&owner), owner_(owner) {
  setObjectName("formZipMove");
  setModal(true);
  setWindowTitle("Lumetra 96  -  Move Duplicate Files");
  ResizeTwips(this, 5430, 4200);
  panFrame = new Panel3D(this);
  panFrame->setGeometry(0, 0, width(), height());

  frmTargetDirectory = new QGroupBox("Target Directory", panFrame);
  SetGeometryTwips(frmTargetDirectory, 120, 120, 3255, 3960);
  cboDrives = new QComboBox(frmTargetDirectory);
  SetGeometryTwips(cboDrives, 120, 300, 3015, 330);
  lstDirectories = new QListWidget(frmTargetDirectory);
  SetGeometryTwips(lstDirectories, 120, 720, 3015, 3105);

  const char* captions[3] = {"Move Marked", "&Close", "&Help"};
  for (int i = 0; i < 3; ++i) {
    cmdMove[i] = new QPushButton(captions[i], panFrame);
    cmdMove[i]->setAutoDefault(false);
    // The buttons stand 540 twips apart, at 240, 780 and 1320.
    SetGeometryTwips(cmdMove[i], 3495, 240 + i * 540, 1815, 450);
    connect(cmdMove[i], &QPushButton::clicked, this, [this, i] { cmdMove_Click(i); });
  }
  panMoveFiles = new Panel3D(panFrame);
  SetGeometryTwips(panMoveFiles, 3495, 1980, 1815, 420);
  ckbMoveFiles = new QCheckBox("&OverWrite", panMoveFiles);
  SetGeometryTwips(ckbMoveFiles, 120, 60, 1575, 300);
  linSeparator = new QFrame(panFrame);
  linSeparator->setFrameShape(QFrame::HLine);
  linSeparator->setFrameShadow(QFrame::Sunken);
  SetGeometryTwips(linSeparator, 3495, 2580, 1815, 30);

  // The new-directory box lies under the status panel; clicking the panel uncovers it.
  txtNewDirectory = new QLineEdit(panFrame);
  SetGeometryTwips(txtNewDirectory, 3495, 2940, 1815, 330);
  txtNewDirectory->installEventFilter(this);
  // Created after the box, so Qt stacks it on top. It reaches from 2760 to 3450 and the box from
  // 2940 to 3270, which hides the box completely.
  panMoveStatus = new Panel3D("Create A New Directory", panFrame);
  SetGeometryTwips(panMoveStatus, 3495, 2760, 1815, 690);
  panMoveStatus->SetBevelOuter(Panel3D::Bevel::Inset);
  connect(panMoveStatus, &Panel3D::Clicked, this, [this] { panMoveStatus_Click(); });

  host_ = std::make_unique<FloodingHost>(owner.Link(), *panMoveStatus);
  UseFormFont(this);
  setFixedSize(size());
  PressFocusedButtonOnEnter(this);
  SetToolWindowHelpTopic(this, help::kMoveDuplicates);

  // Form_Load: centred over the duplicates window, the current directory listed.
  move(owner.pos() + QPoint((owner.width() - width()) / 2, (owner.height() - height()) / 2));
  std::error_code ec;
  lists_ = new DriveDirectoryLists(cboDrives, lstDirectories, fs::current_path(ec), this);
  // The Tag becomes the caption of the move button, and MoveFiles later reads the caption to learn
  // which files are meant.
  cmdMove[0]->setText(owner.Tag);
}

// FloodingHost is complete here but only declared in the header, where its unique_ptr could not
// delete it.
formZipMove::~formZipMove() = default;

void formZipMove::panMoveStatus_Click() {
  if (!cmdMove[0]->isEnabled()) return;  // a move is running
  // Must come first: a visible panel would cover the box, and txtNewDirectory_LostFocus does
  // nothing while the panel shows.
  panMoveStatus->hide();
  cmdMove[1]->setText("&Cancel");
  txtNewDirectory->setFocus();
  txtNewDirectory_GotFocus();
}

void formZipMove::txtNewDirectory_GotFocus() {
  // Kept so that leaving the box can tell a newly typed name from one that was already there.
  textOnFocus_ = txtNewDirectory->text();
  QTimer::singleShot(0, txtNewDirectory, [this] { txtNewDirectory->selectAll(); });
}

void formZipMove::txtNewDirectory_LostFocus() {
  // Skipped while the dialog itself moves the focus, and while the panel covers the box, when no
  // name is being entered.
  if (leaving_ || panMoveStatus->isVisible()) return;
  const QString text = txtNewDirectory->text().trimmed();
  // An empty box means no directory is wanted, so the panel goes back over it and the button reads
  // Close again.
  if (text.isEmpty()) {
    panMoveStatus->show();
    cmdMove[1]->setText("&Close");
    return;
  }
  // A name without a path is made in the directory the list shows.
  fs::path dir = fs::path(text.toStdString());
  // With /data/a shown in the list, "old" becomes /data/a/old; an absolute path is taken as typed.
  if (dir.is_relative()) dir = lists_->DirPath() / dir;
  // Creates the last part of the path only, so a missing parent makes it fail. The process's umask
  // narrows the mode.
  if (mkdir(dir.c_str(), 0777) != 0) {
    if (errno == EEXIST && text != textOnFocus_) {
      // The message takes the focus from the box, which would call this method again from within
      // itself; the flag stops that.
      leaving_ = true;
      PlaySound(owner_.Link(), static_cast<int>(SoundType::Warning));
      owner_.Link().messages().Show("That Directory Already Exists!");
      leaving_ = false;
      txtNewDirectory->clear();
      textOnFocus_.clear();
      txtNewDirectory->setFocus();
      return;
    }
    if (errno != EEXIST) return;  // other failures are passed over
  }
  // Reached with a new directory, or with an existing one whose name has not changed since the box
  // got the focus; that one is opened without a warning. Normalising turns /data/a/../b into
  // /data/b.
  lists_->OpenDirectory(dir.lexically_normal());
}

void formZipMove::cmdMove_Click(int Index) {
  switch (Index) {
    case 0:
      MoveFiles();
      break;
    case 1:
      // The caption doubles as the state: panMoveStatus_Click sets it to "&Cancel", and then this
      // button clears the box and covers it again instead of closing the dialog.
      if (cmdMove[1]->text() == "&Close") {
        close();
      } else {
        leaving_ = true;
        txtNewDirectory->clear();
        panMoveStatus->SetFloodShown(false);
        panMoveStatus->show();
        cmdMove[1]->setText("&Close");
        leaving_ = false;
      }
      break;
    case 2:
      SendHelpKey(this);
      break;
    default:
      break;
  }
}

void formZipMove::MoveFiles() {
  // Comes before DirPath is read, so that the target is the directory the user has highlighted.
  lists_->OpenHighlighted();
  MoveRequest request;
  request.targetDirectory = lists_->DirPath();
  request.overwrite = ckbMoveFiles->isChecked();
  // Any caption other than exactly "Move Marked" selects the unmarked files, so a change to that
  // text must be made here too.
  const Subject subject = cmdMove[0]->text() == "Move Marked" ? Subject::Marked : Subject::Unmarked;
  owner_.Tag.clear();
  // Besides blocking the buttons, this marks a move as running: panMoveStatus_Click looks at the
  // first button before it uncovers the box.
  for (QPushButton* b : cmdMove) b->setEnabled(false);
  // Hiding the box can take the focus from it, which must not create a directory now. The flag
  // stays set, as the dialog closes at the end.
  leaving_ = true;
  txtNewDirectory->hide();
  panMoveStatus->show();
  panMoveStatus->SetCaption("");
  panMoveStatus->SetFloodShowPercent(true);
  panMoveStatus->SetFloodPercent(0);
  panMoveStatus->SetFloodShown(true);
  owner_.SetListRedraw(false);
  const ActionOutcome outcome = MoveDuplicates(owner_.Result(), subject, request, *host_);
  // Drawing is turned back on before the refresh, so that the list is shown once in its final
  // state and not file by file.
  owner_.SetListRedraw(true);
  owner_.RefreshList();
  if (outcome.Failed())
    ReportError(owner_.Link().messages(), outcome.errorNumber, kModule,
                "cmdMove_Click (Index As Integer", outcome.errorText);
  // Unlike the rename dialog, this one closes even when the move failed; the error has been
  // reported by then.
  close();
}

// Qt reports focus changes as events of the box, so they are passed from here to the two focus
// methods. The box still gets each event afterwards.
bool formZipMove::eventFilter(QObject* watched, QEvent* event) {
  if (watched == txtNewDirectory) {
    if (event->type() == QEvent::FocusIn) txtNewDirectory_GotFocus();
    if (event->type() == QEvent::FocusOut) txtNewDirectory_LostFocus();
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace lumetra
