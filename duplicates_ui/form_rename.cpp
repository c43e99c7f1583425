/*
 * Builds the modal dialog that gives the marked or unmarked duplicates a new extension, and runs
 * the renaming. The owning duplicates window supplies the old extension, the list and, in its Tag,
 * which of the two groups is meant. RenameFiles checks the input, locks the buttons, shows
 * progress on the panel and hands the work to RenameDuplicates. Unless nothing could be renamed, a
 * run ends by clearing the Tag and closing the dialog.
 */
#include "duplicates_ui/form_rename.h"

#include <QCheckBox>
#include <QEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <algorithm>

#include "duplicates/duplicate_actions.h"
#include "duplicates_ui/form_duplicates.h"
#include "model/error_report.h"
#include "platform/gui/panel3d.h"
#include "platform/gui/twips.h"
#include "ui_common/gui_engine_host.h"
#include "ui_common/main_window_link.h"
#include "ui_common/tool_window_support.h"

namespace lumetra {

namespace {
constexpr const char* kModule = "RENAME.FRM";
}

formRename::formRename(formDuplicates& owner) : QDialog(&owner), owner_(owner) {
  setObjectName("formRename");
  setModal(true);
  setWindowTitle("Lumetra 96  -  Rename File Extensions");
  ResizeTwips(this, 5520, 2700);
  panFrame = new Panel3D(this);
  panFrame->setObjectName("panFrame");

  frmRenameExtensions = new QGroupBox(panFrame);
  SetGeometryTwips(frmRenameExtensions, 120, 60, 5280, 1380);
  labRename = new QLabel(frmRenameExtensions);
  txtRenameExtension = new QLineEdit(frmRenameExtensions);
  txtRenameExtension->installEventFilter(this);
  panOverwrite = new Panel3D(frmRenameExtensions);
  SetGeometryTwips(panOverwrite, 240, 840, 3120, 390);
  ckbOverwrite = new QCheckBox("Overwrite &Existing Files", panOverwrite);
  SetGeometryTwips(ckbOverwrite, 120, 45, 2880, 300);
  connect(ckbOverwrite, &QCheckBox::clicked, this, [this](bool on) { ckbOverwrite_Click(on); });

  panRenameProgress = new Panel3D(panFrame);
  SetGeometryTwips(panRenameProgress, 120, 1560, 5280, 390);
  panRenameProgress->SetBevelOuter(Panel3D::Bevel::Inset);

  // The order differs from the usual one: 0 is Help, 1 is Close and 2 is OK, and
  // cmdRenameExtension_Click relies on it.
  const char* captions[3] = {"&Help", "&Close", "&OK"};
  const int lefts[3] = {120, 2160, 4200};
  for (int i = 0; i < 3; ++i) {
    cmdRenameExtension[i] = new QPushButton(captions[i], panFrame);
    cmdRenameExtension[i]->setAutoDefault(false);
    SetGeometryTwips(cmdRenameExtension[i], lefts[i], 2100, 1200, 450);
    connect(cmdRenameExtension[i], &QPushButton::clicked, this,
            [this, i] { cmdRenameExtension_Click(i); });
  }
  // Auto-default is off for the three buttons, so Enter in the text box presses OK and no other.
  cmdRenameExtension[2]->setDefault(true);
  // The host is given the progress panel, the same one RenameFiles prepares before each run.
  host_ = std::make_unique<FloodingHost>(owner.Link(), *panRenameProgress);

  // Form_Load: the captions, the text box right after the prompt, centred.
  frmRenameExtensions->setTitle("Rename " + owner.Tag + " Files");
  // A copy in capitals for the prompt only; RenameFiles asks the owner again and gets the
  // extension in its own case.
  std::string ext = owner.SearchExtension();
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return std::toupper(c); });
  labRename->setText(QString::fromStdString("Rename File Extensions From " + ext + " To: "));
  CenterToolWindow(this);  // gives the form font, which the label's width needs
  // The prompt's length depends on the extension, so its width is measured and the text box starts
  // where it ends. With the label at pixel 16 and a text 200 wide, the box begins at 216.
  const int labelWidth = labRename->fontMetrics().horizontalAdvance(labRename->text());
  labRename->setGeometry(TwipsToPixels(240), TwipsToPixels(390), labelWidth, TwipsToPixels(300));
  txtRenameExtension->setGeometry(labRename->x() + labelWidth, TwipsToPixels(345),
                                  TwipsToPixels(1000), TwipsToPixels(330));
  SetToolWindowHelpTopic(this, help::kRenameDuplicates);
  txtRenameExtension->setFocus();
}

// The header only declares FloodingHost, so the unique_ptr's delete has to be compiled here.
formRename::~formRename() = default;

// Moves the focus on to the next step: OK once an extension has been typed, otherwise the box that
// still needs one.
void formRename::ckbOverwrite_Click(bool) {
  if (!txtRenameExtension->text().isEmpty())
    cmdRenameExtension[2]->setFocus();
  else
    txtRenameExtension->setFocus();
}

void formRename::cmdRenameExtension_Click(int Index) {
  switch (Index) {
    case 0:
      SendHelpKey(this);
      txtRenameExtension->setFocus();
      break;
    case 1:
      close();
      break;
    case 2:
      RenameFiles();
      break;
    default:
      break;
  }
}

void formRename::RenameFiles() {
  RenameRequest request;
  // Blanks around the typed text are dropped, so they do not become part of the extension.
  request.newExtension = txtRenameExtension->text().trimmed().toStdString();
  request.searchExtension = owner_.SearchExtension();
  request.overwrite = ckbOverwrite->isChecked();
  // Returns the text to show the user, empty when the request is acceptable. This comes before
  // anything is locked, so a refusal leaves the dialog ready for another try.
  const std::string refused = CheckNewExtension(request);
  if (!refused.empty()) {
    host_->Message(refused, MsgButtons::OK, MsgIcon::Exclamation, SoundType::Warning);
    txtRenameExtension->setFocus();
    return;
  }
  // The duplicates window names the subject; any other Tag ends the run.
  if (owner_.Tag != "MARKED" && owner_.Tag != "UNMARKED") return;
  // The check above leaves just two values, so whatever is not "MARKED" is "UNMARKED" here.
  const Subject subject = owner_.Tag == "MARKED" ? Subject::Marked : Subject::Unmarked;
  // Keeps OK and Close from being pressed while the files are being renamed. They are enabled
  // again before the outcome is looked at, as one path below leaves the dialog open.
  for (QPushButton* b : cmdRenameExtension) b->setEnabled(false);
  panRenameProgress->SetFloodShowPercent(true);
  // Back to zero before the bar is shown, since an earlier try that failed may have left another
  // value.
  panRenameProgress->SetFloodPercent(0);
  panRenameProgress->SetFloodShown(true);
  const ActionOutcome outcome = RenameDuplicates(owner_.Result(), subject, request, *host_);
  for (QPushButton* b : cmdRenameExtension) b->setEnabled(true);
  // A failure does not mean that nothing was done. If it comes after 3 files, it is reported and
  // the dialog still closes as after a full run; with 0 files done the dialog stays open.
  if (outcome.Failed()) {
    ReportError(owner_.Link().messages(), outcome.errorNumber, kModule,
                "cmdRenameExtension_Click (Index As Integer", outcome.errorText);
    // Nothing renamed: the list still holds, and the user may try another way.
    if (outcome.done == 0) {
      panRenameProgress->SetFloodShown(false);
      return;
    }
  } else {
    host_->Message("Renamed " + std::to_string(outcome.done) + " Files. ", MsgButtons::OK,
                   MsgIcon::None, SoundType::Question);
  }
  // Happens after a full or partial run, whereas the Close button leaves the Tag as it was.
  owner_.Tag.clear();
  close();
}

// The text is selected one turn of the event loop later, so a click that brings the focus cannot
// undo it. The event itself goes on to the box.
bool formRename::eventFilter(QObject* watched, QEvent* event) {
  if (watched == txtRenameExtension && event->type() == QEvent::FocusIn)
    QTimer::singleShot(0, txtRenameExtension, [this] { txtRenameExtension->selectAll(); });
  return QDialog::eventFilter(watched, event);
}

}  // namespace lumetra
