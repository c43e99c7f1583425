/*
 * Builds the modal dialog that prints the duplicates list or writes it to a disk file, and carries
 * out the job. The constructor creates the controls and then calls Form_Load, which fills them
 * from the settings file. PrintFiles reads the controls afresh at each press of Print and takes
 * the list itself from the owning duplicates window. The dialog stays open after a job, so several
 * can be run in a row. Closing it goes through done, where Form_Unload writes the choices back
 * once.
 */
#include "duplicates_ui/form_print_duplicates.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <system_error>

#include "duplicates/duplicate_listing.h"
#include "duplicates_ui/form_duplicates.h"
#include "model/error_report.h"
#include "model/session.h"
#include "platform/gui/drive_directory_lists.h"
#include "platform/gui/panel3d.h"
#include "platform/gui/twips.h"
#include "platform/printer/printer.h"
#include "platform/text_device.h"
#include "platform/vb_error.h"
#include "ui_common/gui_engine_host.h"
#include "ui_common/main_window_link.h"
#include "ui_common/tool_window_support.h"

namespace fs = std::filesystem;

namespace lumetra {

namespace {

constexpr const char* kModule = "PRINTDUP.FRM";

// Looks at ASCII characters only. Cast to char without that bound, a wider character would be
// judged as another one: U+012F would shrink to 0x2F, the slash.
bool HasRefused(const QString& text) {
  for (QChar c : text)
    if (c.unicode() < 128 && RefusedInFileName(static_cast<char>(c.unicode()))) return true;
  return false;
}

}  // namespace

// Adds nothing to its base but the inherited constructors. Being a class of its own, it can be
// declared in the header by name alone.
class formPrintDuplicates::Host : public GuiEngineHost {
 public:
  using GuiEngineHost::GuiEngineHost;
};

formPrintDuplicates::formPrintDuplicates(formDuplicates& owner) : QDialog(&owner), owner_(owner) {
  setObjectName("formPrintDuplicates");
  setModal(true);
  setWindowTitle("Lumetra 96  -  Print Duplicate Files List");
  ResizeTwips(this, 6150, 4320);
  panFrame = new Panel3D(this);
  panFrame->setObjectName("panFrame");

  frmDiskFileName = new QGroupBox("Disk File Name", panFrame);
  SetGeometryTwips(frmDiskFileName, 120, 60, 3300, 4140);
  cboDrives = new QComboBox(frmDiskFileName);
  SetGeometryTwips(cboDrives, 120, 300, 3060, 330);
  lstDirectories = new QListWidget(frmDiskFileName);
  SetGeometryTwips(lstDirectories, 120, 720, 3060, 2790);
  txtReportFileName = new QLineEdit(frmDiskFileName);
  SetGeometryTwips(txtReportFileName, 120, 3630, 3060, 330);
  // Sends the box's focus and key events through eventFilter before the box handles them.
  txtReportFileName->installEventFilter(this);
  // Pasted text cannot pass the refused characters either.
  connect(txtReportFileName, &QLineEdit::textEdited, this, [this](const QString& text) {
    if (!HasRefused(text)) return;
    QString kept;
    for (QChar c : text)
      if (!(c.unicode() < 128 && RefusedInFileName(static_cast<char>(c.unicode())))) kept += c;
    // textEdited reports the user's edits and not setText, so this call does not start the handler
    // again. Only the refused characters go: "ab", a refused one and "c" leave "abc".
    txtReportFileName->setText(kept);
    QApplication::beep();
  });

  frmFilesToPrint = new QGroupBox("Files To Print", panFrame);
  SetGeometryTwips(frmFilesToPrint, 3540, 60, 2490, 1080);
  ckbPrintTypes[0] = new QCheckBox("&Marked Files", frmFilesToPrint);
  ckbPrintTypes[1] = new QCheckBox("&Unmarked Files", frmFilesToPrint);
  SetGeometryTwips(ckbPrintTypes[0], 180, 330, 2160, 300);
  SetGeometryTwips(ckbPrintTypes[1], 180, 690, 2160, 300);

  panVerify = new QGroupBox("Destination", panFrame);
  SetGeometryTwips(panVerify, 3540, 1260, 2490, 1080);
  optReportDestination[0] = new QRadioButton("P&rinter", panVerify);
  optReportDestination[1] = new QRadioButton("&Disk File", panVerify);
  SetGeometryTwips(optReportDestination[0], 180, 330, 2160, 300);
  SetGeometryTwips(optReportDestination[1], 180, 690, 2160, 300);
  // The button's index is captured by value, as the loop variable is gone by the time a click
  // arrives.
  for (int i = 0; i < 2; ++i)
    connect(optReportDestination[i], &QRadioButton::clicked, this,
            [this, i](bool on) { optReportDestination_Click(i, on); });

  const char* captions[4] = {"&Print", "&Close", "Printer &Setup", "&Help"};
  // Together the two arrays give a grid of two by two: buttons 0 and 1 in the upper row, 2 and 3
  // in the lower. The right column starts 90 twips after the left one ends (3540 + 1200 + 90 =
  // 4830).
  const int lefts[4] = {3540, 4830, 3540, 4830}, tops[4] = {2520, 2520, 3090, 3090};
  for (int i = 0; i < 4; ++i) {
    cmdPrintDuplicates[i] = new QPushButton(captions[i], panFrame);
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in the file name
    // box could then press one.
    cmdPrintDuplicates[i]->setAutoDefault(false);
    SetGeometryTwips(cmdPrintDuplicates[i], lefts[i], tops[i], 1200, 450);
    connect(cmdPrintDuplicates[i], &QPushButton::clicked, this,
            [this, i] { cmdPrintDuplicates_Click(i); });
  }
  host_ = std::make_unique<Host>(owner.Link());
  CenterToolWindow(this);
  SetToolWindowHelpTopic(this, help::kPrintDuplicates);

  const Session& session = owner.Link().session();
  // With an error code, current_path returns an empty path on failure instead of throwing out of
  // the constructor.
  std::error_code ec;
  lists_ = new DriveDirectoryLists(
      cboDrives, lstDirectories,
      session.HasProject() ? session.projectDirectory : fs::current_path(ec), this);
  Form_Load();
}

// Defined here, where Host is complete; the unique_ptr could not delete it from the header.
formPrintDuplicates::~formPrintDuplicates() = default;

// The settings file the program's settings routine addresses: the project's.
fs::path formPrintDuplicates::SettingsFile() const {
  // Worked out at each call, so loading and saving each follow the session as it stands at that
  // moment.
  const Session& session = owner_.Link().session();
  return session.HasProject() ? session.ProjectIni() : session.CurProjIni();
}

void formPrintDuplicates::Form_Load() {
  const PrintDuplicatesSettings s = ReadPrintDuplicatesSettings(SettingsFile());
  txtReportFileName->setText(QString::fromStdString(s.diskFileName));
  ckbPrintTypes[0]->setChecked(s.markedFiles != 0);
  ckbPrintTypes[1]->setChecked(s.unmarkedFiles != 0);
  // Any nonzero setting means the printer, button 0; zero means the disk file, button 1.
  // Form_Unload writes -1 and 0 to match.
  const int destination = s.reportDestination != 0 ? 0 : 1;
  optReportDestination[destination]->setChecked(true);
  // setChecked does not emit clicked, so optReportDestination_Click does not run here and Printer
  // Setup has to be set by hand.
  cmdPrintDuplicates[2]->setEnabled(destination == 0);
}

void formPrintDuplicates::Form_Unload() {
  // A second call must not write the settings again; the flag is never reset, so they are saved
  // once in the dialog's life.
  if (unloaded_) return;
  unloaded_ = true;
  PrintDuplicatesSettings s;
  s.diskFileName = txtReportFileName->text().toStdString();
  s.markedFiles = ckbPrintTypes[0]->isChecked() ? 1 : 0;
  s.unmarkedFiles = ckbPrintTypes[1]->isChecked() ? 1 : 0;
  s.reportDestination = optReportDestination[0]->isChecked() ? -1 : 0;
  WritePrintDuplicatesSettings(SettingsFile(), s);
}

// QDialog passes accept, reject and the closing of a visible dialog through done, which makes this
// the one place to save from. The controls are read before the base class hides the dialog.
void formPrintDuplicates::done(int result) {
  Form_Unload();
  QDialog::done(result);
}

void formPrintDuplicates::optReportDestination_Click(int Index, bool) {
  // Printer Setup can be pressed only while the printer is the destination.
  cmdPrintDuplicates[2]->setEnabled(Index == 0);
  // Focusing the box also selects its text, through eventFilter, so typing replaces the old name.
  if (Index == 1) txtReportFileName->setFocus();
}

void formPrintDuplicates::cmdPrintDuplicates_Click(int Index) {
  switch (Index) {
    case 0:
      PrintFiles();
      break;
    case 1:
      close();
      break;
    case 2:
      ShowPrinterSetup(this);
      break;
    case 3:
      SendHelpKey(this);
      break;
    default:
      break;
  }
}

void formPrintDuplicates::PrintFiles() {
  // The choice is taken once at the start, so the count and the listing below work from the same
  // ticks.
  const ListingChoice choice{ckbPrintTypes[0]->isChecked(), ckbPrintTypes[1]->isChecked()};
  const DuplicateList& list = owner_.Result();
  const std::string headerPath = owner_.Link().session().ProjectFile.string();
  try {
    if (optReportDestination[1]->isChecked()) {
      // A false result leads the user back to the file name. Either way the disk file branch ends
      // here and no print job is opened.
      if (!ListToDiskFile(list, choice, headerPath, lists_->Highlighted(),
                          txtReportFileName->text().toStdString(), *host_))
        txtReportFileName->setFocus();
      return;
    }
    // Nothing to list: no empty sheet from the printer.
    if (ItemsToList(list, choice) == 0) {
      host_->Message("No Files To Print.", MsgButtons::OK, MsgIcon::None, SoundType::Warning);
      return;
    }
    std::unique_ptr<TextDevice> printer = OpenPrintJobFor(this, kListingTitle);
    // No device means no job to print, so the method leaves without a message, before the cursor
    // is changed.
    if (!printer) return;
    // The wait cursor goes up only after the job is open, and comes down before TellDone reports
    // the end.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    PrintListing(list, choice, headerPath, DateTime::Now(), *printer);
    printer->EndJob();
    QApplication::restoreOverrideCursor();
    TellDone(owner_.Link(), "Duplicate Files List Printed.");
  } catch (const VBError& e) {
    // The error may come from before or after the cursor was set: ListToDiskFile, for one, runs
    // without it. Restoring only when there is one suits both cases.
    if (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
    ReportError(owner_.Link().messages(), e.Number(), kModule, "PrintFiles (", e.what());
  }
}

bool formPrintDuplicates::eventFilter(QObject* watched, QEvent* event) {
  if (watched == txtReportFileName) {
    // The selection is put off until the event loop runs again, because a mouse click that brings
    // the focus goes on to place the cursor and would undo it.
    if (event->type() == QEvent::FocusIn)
      QTimer::singleShot(0, txtReportFileName, [this] { txtReportFileName->selectAll(); });
    if (event->type() == QEvent::KeyPress) {
      const QString text = static_cast<QKeyEvent*>(event)->text();
      // Keys that give no text, such as the arrows, pass through. Returning true swallows a
      // refused key, so the box never sees it.
      if (text.size() == 1 && HasRefused(text)) {
        QApplication::beep();
        return true;
      }
    }
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace lumetra
