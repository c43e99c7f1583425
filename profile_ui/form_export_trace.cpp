/*
 * Builds the modal export window and runs the export inside the click on its Export button.
 * RunExport checks the input, hands the Host's run object to ExportTraceToFile and reports the
 * result in the status label. While exporting_ is set, Cancel and closing the window only raise
 * the Host's cancel flag; RunExport sees the export end and then restores the controls.
 */
#include "profile_ui/form_export_trace.h"

#include <QButtonGroup>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "model/session.h"
#include "platform/file_system.h"
#include "platform/gui/panel3d.h"
#include "platform/gui/twips.h"
#include "profile/export_file.h"
#include "ui_common/gui_engine_host.h"
#include "ui_common/main_window_link.h"
#include "ui_common/tool_window_support.h"

namespace lumetra {

namespace {

// The index of an option button picks its format here and its caption below, so both arrays must
// keep the same order.
constexpr ExportFormat kFormats[3] = {ExportFormat::Chrome, ExportFormat::Speedscope,
                                      ExportFormat::Folded};
constexpr const char* kFormatCaptions[3] = {"Ch&rome Trace (Perfetto, chrome://tracing)",
                                            "&Speedscope Profile", "&Folded Stacks (Flame Graphs)"};
constexpr const char* kNoTraceFile =
    "No Trace File. Run The Selected Application To Create A Trace File.";

}  // namespace

// The flood panel shows the progress; the Cancel button asks to stop.
class formExportTrace::Host : public GuiEngineHost {
 public:
  Host(MainWindowLink& link, Panel3D& progress) : GuiEngineHost(link), progress_(progress) {}
  void Progress(int percent) override {
    progress_.SetFloodPercent(percent);
    // Paints at once; a mere update would wait for the event loop, which the running export holds
    // up.
    progress_.repaint();
  }
  bool CancelRequested() override { return cancel; }
  // Raised by cmdExport_Click and done, and cleared by RunExport before each export.
  bool cancel = false;

 private:
  Panel3D& progress_;
};

formExportTrace::formExportTrace(MainWindowLink& link) : QDialog(link.window()), link_(link) {
  setObjectName("formExportTrace");
  setModal(true);
  setWindowTitle("Lumetra 96  -  Export Trace");
  ResizeTwips(this, 7335, 3300);
  panFrame = new Panel3D(this);
  panFrame->setObjectName("panFrame");

  frmFormat = new QGroupBox(" Export Format", panFrame);
  SetGeometryTwips(frmFormat, 120, 60, 5475, 1380);
  auto* group = new QButtonGroup(frmFormat);
  for (int i = 0; i < 3; ++i) {
    optFormat[i] = new QRadioButton(kFormatCaptions[i], frmFormat);
    SetGeometryTwips(optFormat[i], 180, 300 + i * 340, 5175, 300);
    group->addButton(optFormat[i], i);
    // A change of option toggles two buttons, one off and one on; only the one switched on acts.
    connect(optFormat[i], &QRadioButton::toggled, this, [this, i](bool on) {
      if (on) optFormat_Click(i);
    });
  }

  labExportFile = new QLabel("Export To File", panFrame);
  SetGeometryTwips(labExportFile, 120, 1560, 5475, 255);
  txtExportFile = new QLineEdit(panFrame);
  SetGeometryTwips(txtExportFile, 120, 1830, 5475, 360);

  panProgress = new Panel3D(panFrame);
  panProgress->setObjectName("panProgress");
  panProgress->SetBevelOuter(Panel3D::Bevel::Inset);
  panProgress->SetFloodShown(true);
  panProgress->SetFloodShowPercent(true);
  panProgress->SetFloodColor(QColor(0, 0, 128));
  SetGeometryTwips(panProgress, 120, 2340, 5475, 300);
  labStatus = new QLabel(panFrame);
  SetGeometryTwips(labStatus, 120, 2700, 7095, 480);
  labStatus->setWordWrap(true);

  const char* captions[4] = {"&Export", "Bro&wse", "&Help", "&Close"};
  for (int i = 0; i < 4; ++i) {
    cmdExport[i] = new QPushButton(captions[i], panFrame);
    // A QDialog's buttons would otherwise take over the Enter key when focused; this leaves it to
    // Export, the default button.
    cmdExport[i]->setAutoDefault(false);
    SetGeometryTwips(cmdExport[i], 5760, 120 + i * 630, 1455, 480);
    connect(cmdExport[i], &QPushButton::clicked, this, [this, i] { cmdExport_Click(i); });
  }
  cmdExport[0]->setDefault(true);

  // The dialog does not ask about overwriting because RunExport does, which also covers a typed
  // name and avoids asking twice.
  chooseFile = [](QWidget* parent, const QString& proposed) {
    return QFileDialog::getSaveFileName(parent, "Export Trace", proposed, QString(), nullptr,
                                        QFileDialog::DontConfirmOverwrite);
  };
  host_ = std::make_unique<Host>(link, *panProgress);
  CenterToolWindow(this);
  SetToolWindowHelpTopic(this, help::kExportTrace);

  // This fires optFormat_Click, which reads the file box, so the box must exist by now. The first
  // proposed name is set separately, as that handler replaces only a name it recognises.
  optFormat[0]->setChecked(true);
  txtExportFile->setText(DefaultFile(0));
  // Only a hint on opening; RunExport tests both conditions again.
  if (!link.session().HasProject())
    labStatus->setText("No Project Selected.");
  else if (!FileExists(link.session().traceFile))
    labStatus->setText(kNoTraceFile);
}

// Defined here because unique_ptr needs the complete Host to delete it, and the header only
// declares that class.
formExportTrace::~formExportTrace() = default;

int formExportTrace::Format() const {
  for (int i = 0; i < 3; ++i)
    if (optFormat[i]->isChecked()) return i;
  return 0;
}

// For a project DEMO.MAK the proposals are DEMO.json, DEMO.speedscope.json and DEMO.folded in the
// project's directory. Without a project the result is empty.
QString formExportTrace::DefaultFile(int format) const {
  const Session& session = link_.session();
  if (!session.HasProject()) return {};
  const std::filesystem::path file =
      session.projectDirectory /
      (session.ProjectFile.stem().string() + ExportFileSuffix(kFormats[format]));
  return QString::fromStdString(file.string());
}

void formExportTrace::optFormat_Click(int Index) {
  // A name the window proposed follows the format; one the user typed stays.
  const QString current = txtExportFile->text();
  // The previous format is not known here, so the text is compared with all three proposals.
  // DEMO.json turns into DEMO.folded when Folded is chosen, while OTHER.json stays.
  for (int i = 0; i < 3; ++i) {
    if (current == DefaultFile(i)) {
      txtExportFile->setText(DefaultFile(Index));
      break;
    }
  }
}

void formExportTrace::cmdExport_Click(int Index) {
  switch (Index) {
    case 0:
      if (exporting_) {
        host_->cancel = true;
        return;
      }
      RunExport();
      break;
    case 1: {
      // An empty answer means the dialog was cancelled, and the box keeps its text.
      const QString chosen = chooseFile ? chooseFile(this, txtExportFile->text()) : QString();
      if (!chosen.isEmpty()) txtExportFile->setText(chosen);
      break;
    }
    case 2:
      SendHelpKey(this);
      break;
    case 3:
      // The button reads Cancel now. The window must stay, as RunExport is still at work below
      // this call.
      if (exporting_) {
        host_->cancel = true;
        return;
      }
      close();
      break;
    default:
      break;
  }
}

// Each check returns before the controls or the Host change, so a refused export leaves the window
// as it was.
void formExportTrace::RunExport() {
  const Session& session = link_.session();
  if (!session.HasProject()) {
    WarnUser(link_, "No Project Selected.");
    return;
  }
  if (!FileExists(session.traceFile)) {
    WarnUser(link_, kNoTraceFile);
    return;
  }
  const std::string target = txtExportFile->text().trimmed().toStdString();
  if (target.empty()) {
    WarnUser(link_, "Choose The File To Export The Trace To.");
    txtExportFile->setFocus();
    return;
  }
  if (FileExists(target)) {
    PlaySound(link_, static_cast<int>(SoundType::Question));
    if (link_.messages().Show("Replace The Existing File " + target + "?", MsgButtons::YesNo,
                              MsgIcon::Question) != MsgAnswer::Yes)
      return;
  }

  const ExportFormat format = kFormats[Format()];
  panProgress->SetFloodPercent(0);
  labStatus->setText("Exporting " + QString::fromStdString(session.traceFile.string()) + " ...");
  SetExporting(true);
  // Clears a request left from an earlier export, which would otherwise stop this one at once.
  host_->cancel = false;
  try {
    const CallWalk walk = ExportTraceToFile(
        session.traceFile, format, session.ProjectFile.stem().string(), target, &host_->run);
    QString done = QString("Exported %1 records, %2 calls to %3.")
                       .arg(walk.records)
                       .arg(walk.calls)
                       .arg(QString::fromStdString(target));
    // Adds both kinds of forced closing: 2 calls open at the end and 3 closed with a caller show
    // as 5.
    if (walk.openAtEnd + walk.endedWithCaller > 0)
      done += QString(" %1 calls had no exit record.").arg(walk.openAtEnd + walk.endedWithCaller);
    labStatus->setText(done);
  } catch (const TraceAnalysisCancelled&) {
    panProgress->SetFloodPercent(0);
    labStatus->setText("Export cancelled; no file was written.");
  } catch (const TraceAnalysisError& e) {
    panProgress->SetFloodPercent(0);
    labStatus->clear();
    WarnUser(link_, e.what());
  }
  SetExporting(false);
  // Carries out the close that done put off. It comes after SetExporting and calls the base class
  // directly.
  if (closeAfterExport_) QDialog::done(QDialog::Rejected);
}

// Export, Browse and the inputs are locked so that no second export starts and the target stays as
// shown; button 3 stays usable as Cancel.
void formExportTrace::SetExporting(bool on) {
  exporting_ = on;
  frmFormat->setEnabled(!on);
  txtExportFile->setEnabled(!on);
  cmdExport[0]->setEnabled(!on);
  cmdExport[1]->setEnabled(!on);
  cmdExport[3]->setText(on ? "&Cancel" : "&Close");
}

// QDialog routes Esc and the title bar through here. Closing at once would hide the window under a
// RunExport that still updates it.
void formExportTrace::done(int result) {
  // Closing the window (Esc, the title bar) while exporting cancels the export;
  // the window closes when the export has stopped.
  if (exporting_) {
    host_->cancel = true;
    closeAfterExport_ = true;
    return;
  }
  QDialog::done(result);
}

}  // namespace lumetra
