/*
 * Builds the dialog that backs a project up or restores it, and passes the user's choices to
 * RunBackupOrRestore. The mode is not held in the form: it lives in the session's
 * CurrentOperation, which the option buttons change and the start button reads. Form_Load fills
 * the controls from the session and the project's ini, and closing through done writes the two
 * check boxes back. During a run the path box doubles as the status display.
 */
#include "sourcetools_ui/form_backup.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "model/error_report.h"
#include "model/session.h"
#include "platform/gui/panel3d.h"
#include "platform/gui/twips.h"
#include "platform/vb_error.h"
#include "sourcetools/backup.h"
#include "sourcetools_ui/form_backup_directory.h"
#include "ui_common/gui_engine_host.h"
#include "ui_common/left_out_note.h"
#include "ui_common/main_window_link.h"
#include "ui_common/tool_window_support.h"

namespace lumetra {

namespace {
constexpr const char* kModule = "BACKUP.FRM";
}

// The path box shows the file being copied.
class formBackup::Host : public GuiEngineHost {
 public:
  Host(MainWindowLink& link, QLineEdit& path) : GuiEngineHost(link), path_(path) {}
  void Status(const std::string& text) override {
    path_.setText(QString::fromStdString(text));
    // The run is called straight from a click handler, so without this the new text would not be
    // painted until the run returns.
    LetEventsRun();
  }

 private:
  QLineEdit& path_;
};

formBackup::formBackup(MainWindowLink& link) : QDialog(link.window()), link_(link) {
  setObjectName("formBackup");
  setModal(true);
  setWindowTitle("Lumetra 96  -  Backup / Restore");
  ResizeTwips(this, 6435, 2700);
  panFrame = new Panel3D(this);
  panFrame->setObjectName("panFrame");

  frmBackup = new QGroupBox(" Backup / Restore Current Project", panFrame);
  SetGeometryTwips(frmBackup, 120, 60, 4575, 2520);
  for (int i = 0; i < 4; ++i) panBackup[i] = new Panel3D(frmBackup);
  SetGeometryTwips(panBackup[0], 120, 300, 2100, 420);
  SetGeometryTwips(panBackup[1], 2340, 300, 2100, 420);
  SetGeometryTwips(panBackup[2], 120, 840, 2100, 420);
  SetGeometryTwips(panBackup[3], 2340, 840, 2100, 420);
  optBackup[0] = new QRadioButton("Bac&kup", panBackup[0]);
  optBackup[1] = new QRadioButton("Res&tore", panBackup[1]);
  ckbProject = new QCheckBox("&Project", panBackup[2]);
  ckbDirectory = new QCheckBox("&Directory", panBackup[3]);
  // Each control sits 60 twips right of and 40 twips below its panel's corner.
  QWidget* inPanels[4] = {optBackup[0], optBackup[1], ckbProject, ckbDirectory};
  for (QWidget* control : inPanels) SetGeometryTwips(control, 60, 40, 1980, 340);
  // The options sit on panels of their own: the group keeps them exclusive.
  auto* backupGroup = new QButtonGroup(frmBackup);
  for (int i = 0; i < 2; ++i) {
    backupGroup->addButton(optBackup[i], i);
    // Switching options emits toggled from both buttons, the one going off and the one going on;
    // only the latter is handled.
    connect(optBackup[i], &QRadioButton::toggled, this, [this, i](bool on) {
      if (on) optBackup_Click(i, true);
    });
  }

  labBackupDirectory = new QLabel("Backup Directory Path", frmBackup);
  SetGeometryTwips(labBackupDirectory, 120, 1440, 4335, 255);
  txtDirectoryPath = new QLineEdit(frmBackup);
  SetGeometryTwips(txtDirectoryPath, 120, 1740, 4335, 360);
  txtDirectoryPath->installEventFilter(this);

  const char* captions[4] = {"&Backup", "Bro&wse", "&Help", "&Close"};
  for (int i = 0; i < 4; ++i) {
    cmdBackup[i] = new QPushButton(captions[i], panFrame);
    // Push buttons in a QDialog are auto-default otherwise, and Enter in the path box would press
    // one of them.
    cmdBackup[i]->setAutoDefault(false);
    SetGeometryTwips(cmdBackup[i], 4830, 120 + i * 630, 1455, 480);
    connect(cmdBackup[i], &QPushButton::clicked, this, [this, i] { cmdBackup_Click(i); });
  }
  // The host keeps a reference to the path box, so the box must exist by now.
  host_ = std::make_unique<Host>(link, *txtDirectoryPath);
  // What a backup leaves out; a restore takes the same entries of the backup's copy.
  std::string note;
  try {
    if (!link.session().ProjectFile.empty()) note = BackupLeftOutNote(link.session().ProjectFile);
  } catch (const VBError&) {
    // A project file that cannot be read is reported when the backup runs.
  }
  AddLeftOutNote(this, panFrame, note);
  CenterToolWindow(this);
  SetToolWindowHelpTopic(this, help::kBackup);
  Form_Load();
}

// Defined here because unique_ptr needs the complete Host type to delete it, and the header only
// declares that class.
formBackup::~formBackup() = default;

void formBackup::Form_Load() {
  const Session& session = link_.session();
  txtDirectoryPath->setText(QString::fromStdString(DefaultBackupPath(session.projectDirectory)));
  const BackupChoices choices = ReadBackupChoices(session.ProjectIni());
  ckbProject->setChecked(choices.project != 0);
  ckbDirectory->setChecked(choices.directory != 0);
  // While this is set, optBackup_Click only updates the caption; it neither writes
  // CurrentOperation nor moves the focus.
  loading_ = true;
  const BackupMode mode = BackupModeFromOperation(session.CurrentOperation);
  optBackup[mode == BackupMode::Restore ? 1 : 0]->setChecked(true);
  // setChecked emits nothing if the option was already on, so the caption is set by a direct call
  // as well.
  optBackup_Click(mode == BackupMode::Restore ? 1 : 0, true);
  loading_ = false;
}

void formBackup::optBackup_Click(int Index, bool Value) {
  Session& session = link_.session();
  const BackupMode current = BackupModeFromOperation(session.CurrentOperation);
  const BackupMode picked = Index == 1 ? BackupMode::Restore : BackupMode::Backup;
  if (!loading_ && picked != current) {
    session.CurrentOperation = OperationOfBackupMode(picked);
    txtDirectoryPath->setFocus();
  }
  // The caption is taken from the session rather than from Index, so it names the mode that
  // cmdBackup_Click will run.
  cmdBackup[0]->setText(QString("&") +
                        BackupModeName(BackupModeFromOperation(session.CurrentOperation)));
}

void formBackup::cmdBackup_Click(int Index) {
  try {
    switch (Index) {
      case 0: {
        BackupRequest request;
        request.mode = BackupModeFromOperation(link_.session().CurrentOperation);
        request.choices.project = ckbProject->isChecked() ? 1 : 0;
        request.choices.directory = ckbDirectory->isChecked() ? 1 : 0;
        request.directoryText = txtDirectoryPath->text().toStdString();
        // Host overwrites the path box with status text during the run, so the user's path is kept
        // here and put back once the outcome is Done.
        const QString remembered = txtDirectoryPath->text();
        const BackupOutcome outcome = RunBackupOrRestore(link_.session(), *host_, request);
        if (outcome == BackupOutcome::Rejected) {
          txtDirectoryPath->setFocus();
          return;
        }
        if (outcome == BackupOutcome::Done) txtDirectoryPath->setText(remembered);
        cmdBackup[3]->setFocus();
        break;
      }
      case 1: {
        // The chooser writes into the path box itself on OK and leaves it alone on Cancel, so the
        // result of exec needs no check.
        formBackupDirectory chooser(*txtDirectoryPath, link_.session().projectDirectory, this);
        chooser.exec();
        txtDirectoryPath->setFocus();
        break;
      }
      default:
        HelpOrCloseButton(this, Index);
        break;
    }
  } catch (const VBError& e) {
    ReportError(link_.messages(), e.Number(), kModule, "cmdBackup_Click (Index", e.what());
  }
}

bool formBackup::eventFilter(QObject* watched, QEvent* event) {
  // A mouse press that gives the focus places the cursor after this event and would clear a
  // selection made now; the zero timer selects once that press has been handled.
  if (watched == txtDirectoryPath && event->type() == QEvent::FocusIn)
    QTimer::singleShot(0, txtDirectoryPath, [this] { txtDirectoryPath->selectAll(); });
  return QDialog::eventFilter(watched, event);
}

void formBackup::Form_Unload() {
  // Keeps the choices from being written a second time if done runs again.
  if (unloaded_) return;
  unloaded_ = true;
  WriteBackupChoices(link_.session().ProjectIni(),
                     BackupChoices{static_cast<int16_t>(ckbProject->isChecked() ? 1 : 0),
                                   static_cast<int16_t>(ckbDirectory->isChecked() ? 1 : 0)});
}

// QDialog's accept and reject both end here, and Escape and the title bar's close button go
// through reject, so the choices are saved on those ways out too.
void formBackup::done(int result) {
  Form_Unload();
  QDialog::done(result);
}

}  // namespace lumetra
