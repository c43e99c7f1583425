/*
 * Adds and removes trace code, error code and line numbers from one modal window, driven by the
 * kKinds table. kind_ picks the row, and optAddOperationType_Click keeps it in step with
 * session_.CurrentOperation. Add or Remove sets busy_, colours the panels and calls the row's
 * engine function through RunOperation; the engine reports back through Host to ShowProgress and
 * ShowStatus. Host lets events run at each progress report, so clicks, keys and close requests can
 * arrive during a run, and busy_ is what turns them away. The first focus on picFocus can start a
 * run without a click.
 */
#include "instrument_ui/form_add_code.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <algorithm>
#include <initializer_list>

#include "instrument/operations.h"
#include "model/error_report.h"
#include "model/session.h"
#include "platform/gui/center_form.h"
#include "platform/gui/panel3d.h"
#include "platform/gui/twips.h"
#include "platform/vb_error.h"
#include "ui_common/gui_engine_host.h"
#include "ui_common/main_window_link.h"
#include "ui_common/tool_window_support.h"

namespace lumetra {

namespace {

constexpr const char* kModule = "ADDCODE.FRM";

struct CodeKind {
  ToolOperation operation;
  const char* titleWord;
  int colour;  // 16-colour palette
  int helpTopic;
  int backupOpCode;
  const char* adding;
  const char* removing;
  OperationResult (*add)(Session&, EngineHost&);
  OperationResult (*remove)(Session&, EngineHost&);
};

// The rows stand in the order of the option buttons, so kind_ serves as the index of both.
const CodeKind kKinds[3] = {
    {ToolOperation::TraceCode, "Trace Code", 1, help::kTraceCodeManager, 3, "Adding Trace Code To",
     "Removing Trace Code From", AddtraceCode, RemoveTraceCode},
    {ToolOperation::ErrorCode, "Error Code", 4, help::kErrorCodeManager, 1, "Adding Error Code To",
     "Removing Error Code From", AddErrorCode, ReMoveErrorCode},
    {ToolOperation::LineNumbers, "Line Number", 2, help::kLineNumberManager, 2,
     "Adding Line Numbers To", "Removing Line Numbers From", AddLineNumbers, ReMoveLineNumbers},
};

// Indexed by CodeKind::backupOpCode, not by kind_: trace code is row 0 of kKinds but entry 3 here.
// Entry 0 is a filler that the range test in CheckForBackup keeps out.
constexpr const char* kBackupKinds[4] = {"", "Error Code", "Line Numbers", "Trace Code"};

// An operation that is none of the three falls back to row 0, trace code, and the constructor then
// writes that into CurrentOperation.
int KindOfOperation(ToolOperation operation) {
  for (int i = 0; i < 3; ++i)
    if (operation == kKinds[i].operation) return i;
  return 0;
}

QFont PanelFont(QWidget* reference, double points) {
  QFont font = reference->font();
  font.setPointSizeF(points);
  return font;
}

}  // namespace

// Routes the engines' progress and status to the window's panels; the rest
// (messages, events, the environment, the main window's follow-ups) as in the
// desktop program.
class formAddCode::Host : public GuiEngineHost {
 public:
  // The host is made in the form's initialiser list, before the controls exist, so it may only
  // keep the reference here.
  Host(MainWindowLink& link, formAddCode& form) : GuiEngineHost(link), form_(form) {}
  void Progress(int percent) override {
    form_.ShowProgress(percent);
    LetEventsRun();
  }
  void Status(const std::string& text) override { form_.ShowStatus(text); }

 private:
  formAddCode& form_;
};

formAddCode::formAddCode(MainWindowLink& link)
    : QDialog(link.window()),
      link_(link),
      session_(link.session()),
      host_(std::make_unique<Host>(link, *this)) {
  setObjectName("formAddCode");
  setModal(true);
  BuildControls();
  CenterToolWindow(this);
  MessagePanel()->SetCaption(
      QString::fromStdString("Current Project\r\n" + session_.ProjectFile.string()));
  const int kind = KindOfOperation(session_.CurrentOperation);
  optAddOperationType[kind]->setChecked(true);
  optAddOperationType_Click(kind, true);
}

// Host is only declared in the header, and unique_ptr needs the full type to delete it, so the
// destructor has to be defined here.
formAddCode::~formAddCode() = default;

void formAddCode::BuildControls() {
  UseFormFont(this);  // the options are measured in it
  ResizeTwips(this, 6075, 2985);
  panFrame = new Panel3D(this);
  panFrame->setObjectName("panFrame");

  // picFocus is first in the tab order: it takes the focus when the window opens.
  picFocus = new QWidget(panFrame);
  picFocus->setObjectName("Picture1");
  picFocus->setFocusPolicy(Qt::StrongFocus);
  SetGeometryTwips(picFocus, 0, 0, 15, 15);
  picFocus->installEventFilter(this);

  frmOperation = new QGroupBox("Operation", panFrame);
  SetGeometryTwips(frmOperation, 120, 60, 4335, 855);
  const char* options[3] = {"&Trace Code", "&Error Code", "&Line Numbers"};
  for (int i = 0; i < 3; ++i) {
    panAddOperationType[i] = new Panel3D(frmOperation);
    SetGeometryTwips(panAddOperationType[i], 120 + i * 1410, 300, 1335, 420);
    // Each option has a panel of its own as parent, so Qt's exclusive grouping of radio buttons by
    // parent does not cover the three. optAddOperationType_Click unchecks the others instead.
    optAddOperationType[i] = new QRadioButton(options[i], panAddOperationType[i]);
    SetGeometryTwips(optAddOperationType[i], 60, 50, 1235, 330);
    optAddOperationType[i]->installEventFilter(this);
    connect(optAddOperationType[i], &QRadioButton::toggled, this, [this, i](bool on) {
      if (on) optAddOperationType_Click(i, true);
    });
  }

  frmOperationStatus = new QGroupBox("Operation Status", panFrame);
  SetGeometryTwips(frmOperationStatus, 120, 1020, 4335, 1845);
  for (int i = 0; i < 2; ++i) {
    panCodeOperation[i] = new Panel3D(frmOperationStatus);
    panCodeOperation[i]->SetBevelOuter(Panel3D::Bevel::Inset);
  }
  SetGeometryTwips(panCodeOperation[0], 120, 300, 4095, 975);
  SetGeometryTwips(panCodeOperation[1], 120, 1380, 4095, 330);
  ResetPanels();
  MessagePanel()->SetCaption({});

  frmCodeOperation = new QGroupBox("Commands", panFrame);
  SetGeometryTwips(frmCodeOperation, 4575, 60, 1380, 2805);
  const char* captions[4] = {"&Add", "&Remove", "&Help", "&Close"};
  for (int i = 0; i < 4; ++i) {
    cmdCodeOperation[i] = new QPushButton(captions[i], frmCodeOperation);
    cmdCodeOperation[i]->setAutoDefault(false);
    SetGeometryTwips(cmdCodeOperation[i], 120, 300 + i * 600, 1140, 420);
    connect(cmdCodeOperation[i], &QPushButton::clicked, this,
            [this, i] { cmdCodeOperation_Click(i); });
  }
  setTabOrder(picFocus, optAddOperationType[0]);
  FitOptionsToCaptions();
}

// The options' twips fit their captions in MS Sans Serif 8; where the font or
// the style's indicator is wider, "&Line Numbers" would be cut. The three panels
// grow alike to the widest caption, and everything right of them and below them
// grows or moves with them.
void formAddCode::FitOptionsToCaptions() {
  int need = 0;
  for (const QRadioButton* option : optAddOperationType)
    need = std::max(need, option->sizeHint().width());
  // The options start equally wide, so the first stands for all. If the widest caption needs 90
  // pixels and they are 82 wide, grow is 8: the panels move by 0, 8 and 16 and each gets 8 wider,
  // so the last one's right edge moves by 24, which is total.
  const int grow = need - optAddOperationType[0]->width();
  if (grow <= 0) return;
  for (int i = 0; i < 3; ++i) {
    optAddOperationType[i]->resize(need, optAddOperationType[i]->height());
    Panel3D* panel = panAddOperationType[i];
    panel->setGeometry(panel->x() + i * grow, panel->y(), panel->width() + grow, panel->height());
  }
  const int total = 3 * grow;
  for (QWidget* wider : std::initializer_list<QWidget*>{
           frmOperation, frmOperationStatus, panCodeOperation[0], panCodeOperation[1], this})
    wider->resize(wider->width() + total, wider->height());
  frmCodeOperation->move(frmCodeOperation->x() + total, frmCodeOperation->y());
}

int formAddCode::HelpTopic() const { return kKinds[kind_].helpTopic; }

void formAddCode::ResetPanels() {
  Panel3D* message = MessagePanel();
  // Colour 0 as the message text colour is also the mark of the idle state, which
  // optAddOperationType_Click tests. ColourPanelsForRun replaces it with 15 for the run and its
  // result.
  message->SetForeColor(QBQColor(0));
  message->SetBackColor(QBQColor(7));
  Panel3D* progress = ProgressPanel();
  progress->SetForeColor(QBQColor(0));
  progress->SetFloodPercent(0);
  progress->SetFloodShown(true);
  progress->SetBackColor(QBQColor(7));
  progress->setFont(PanelFont(this, 9.75));
  progress->SetCaption({});
}

void formAddCode::optAddOperationType_Click(int Index, bool Value) {
  // A new kind_ during a run would give ShowStatus another operation's colour and change
  // CurrentOperation while the engine is working.
  if (busy_ || Index < 0 || Index > 2) return;
  kind_ = Index;
  for (int i = 0; i < 3; ++i) {
    // Signals are blocked so that setting the buttons does not call this handler again through
    // toggled.
    QSignalBlocker quiet(optAddOperationType[i]);
    optAddOperationType[i]->setChecked(i == Index);
  }
  const CodeKind& kind = kKinds[Index];
  session_.CurrentOperation = kind.operation;
  SetToolWindowHelpTopic(this, kind.helpTopic);
  setWindowTitle(QString("Lumetra 96  -  ") + kind.titleWord + " Manager");
  // A finished operation's result is still on show (white text): back to idle.
  if (MessagePanel()->ForeColor() != QBQColor(0)) {
    ResetPanels();
    // The idle caption after a finished run reads "Pdroject": users and the
    // window tests recognise the panel by it.
    MessagePanel()->SetCaption(
        QString::fromStdString("Current Pdroject\r\n" + session_.ProjectFile.string()));
    if (cmdCodeOperation[3]->isEnabled()) cmdCodeOperation[3]->setFocus();
  }
}

void formAddCode::SetButtonsEnabled(bool on) {
  // Qt moves the focus on when the focused button is disabled. Going from the last button to the
  // first, the buttons after it are already off by then, so the focus does not hop from one to the
  // next.
  for (int i = 3; i >= 0; --i) cmdCodeOperation[i]->setEnabled(on);
}

void formAddCode::ColourPanelsForRun() {
  const QColor colour = QBQColor(kKinds[kind_].colour);
  Panel3D* message = MessagePanel();
  message->SetBackColor(colour);
  message->SetForeColor(QBQColor(15));
  Panel3D* progress = ProgressPanel();
  progress->SetFloodColor(colour);
  progress->SetFloodPercent(0);
  progress->SetFloodShown(true);
  progress->SetForeColor(QBQColor(0));
  progress->SetBackColor(QBQColor(7));
  progress->setFont(PanelFont(this, 9.75));
  progress->SetCaption({});
}

// Adding starts the bar at 0 with black text, removing starts it full with white text. adding_
// must be set before the engine's first progress report, because ShowProgress picks the text
// colour by it.
OperationResult formAddCode::RunOperation(bool adding) {
  const CodeKind& kind = kKinds[kind_];
  const std::string project = session_.ProjectFile.string();
  adding_ = adding;
  if (adding) {
    ProgressPanel()->SetForeColor(QBQColor(0));
    ProgressPanel()->SetFloodPercent(0);
    CheckForBackup(kind.backupOpCode);
    // CheckForBackup may have set CurrentOperation to Backup, so it is put back before the engine
    // starts.
    session_.CurrentOperation = kind.operation;
    MessagePanel()->SetCaption(QString::fromStdString(std::string(kind.adding) + "\r\n" + project));
    return kind.add(session_, *host_);
  }
  ProgressPanel()->SetForeColor(QBQColor(15));
  ProgressPanel()->SetFloodPercent(100);
  MessagePanel()->SetCaption(QString::fromStdString(std::string(kind.removing) + "\r\n" + project));
  return kind.remove(session_, *host_);
}

void formAddCode::cmdCodeOperation_Click(int Index) {
  try {
    switch (Index) {
      case 0:
      case 1: {
        if (busy_) return;
        busy_ = true;
        ColourPanelsForRun();
        SetButtonsEnabled(false);
        std::string result;
        // A VBError from the engine is caught here, inside the outer try, so that the buttons come
        // back and busy_ is cleared. If busy_ stayed set, closeEvent would keep refusing to close
        // the window.
        try {
          const OperationResult outcome = RunOperation(Index == 0);
          result = outcome.message;
          // Cancelled before the first write (the environment still ran the
          // project): the panel must not go on saying the code is being changed.
          if (!outcome.completed && result.empty()) result = "Nothing Was Changed.";
        } catch (const VBError& e) {
          ReportError(host_->user, e.Number(), kModule, "cmdCodeOperation_Click (Index", e.what());
        }
        SetButtonsEnabled(true);
        if (!result.empty()) MessagePanel()->SetCaption(QString::fromStdString(result));
        busy_ = false;
        cmdCodeOperation[3]->setFocus();
        break;
      }
      default:
        HelpOrCloseButton(this, Index);
        break;
    }
  } catch (const VBError& e) {
    ReportError(link_.messages(), e.Number(), kModule, "cmdCodeOperation_Click (Index", e.what());
  }
}

void formAddCode::CheckForBackup(int OpCode) {
  if (session_.prefs.PromptForBackup == 0 || OpCode < 1 || OpCode > 3) return;
  const std::string question =
      std::string("Backup Project Before Adding ") + kBackupKinds[OpCode] + "?";
  // An answer other than Yes skips the backup only; the add still goes ahead.
  if (host_->Message(question, MsgButtons::YesNo, MsgIcon::Question, SoundType::Question) !=
      MsgAnswer::Yes)
    return;
  session_.CurrentOperation = ToolOperation::Backup;
  link_.OpenTool(ToolWindow::Backup);
}

void formAddCode::Picture1_GotFocus() {
  if (autoRunDone_) return;
  // Set before the run, because the focus can come back to picFocus while events are processed,
  // and a window may start itself only once.
  autoRunDone_ = true;
  if (session_.ExceptionsChanged) {
    // Rebuild the trace code with the new exceptions.
    cmdCodeOperation_Click(1);
    // The call above returns only when its run has ended, so busy_ is clear again and this add is
    // not turned away. The same holds for close() after it.
    cmdCodeOperation_Click(0);
    close();
  } else if (session_.AddTraceNow) {
    // The request is used up before the run, so a failing run does not leave it set for the next
    // opening.
    session_.AddTraceNow = false;
    cmdCodeOperation_Click(0);
    close();
  }
}

void formAddCode::ShowProgress(int percent) {
  Panel3D* progress = ProgressPanel();
  progress->SetFloodPercent(percent);
  // The text colour changes where the bar crosses the middle. While adding, 49 keeps black text
  // and 50 turns it white; while removing, 50 keeps white and 49 turns it black.
  if (adding_ && percent > 49) progress->SetForeColor(QBQColor(15));
  if (!adding_ && percent < 50) progress->SetForeColor(QBQColor(0));
}

void formAddCode::ShowStatus(const std::string& text) {
  Panel3D* progress = ProgressPanel();
  // The bar gives way to a text on the operation's colour, in a smaller font. ShowProgress does
  // not switch the bar on again; ResetPanels and ColourPanelsForRun do.
  progress->SetFloodShown(false);
  progress->SetForeColor(QBQColor(15));
  progress->SetBackColor(QBQColor(kKinds[kind_].colour));
  progress->setFont(PanelFont(this, 8.25));
  progress->SetCaption(QString::fromStdString(text));
}

void formAddCode::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The focus is set once the show event has been handled. The window may be hidden again by then,
  // hence the test, and with this as context the call is dropped if the window is gone.
  QTimer::singleShot(0, this, [this] {
    if (isVisible()) picFocus->setFocus(Qt::OtherFocusReason);
  });
}

bool formAddCode::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn) {
    if (watched == picFocus) {
      // Run after the focus change has settled; the run may close the window.
      QTimer::singleShot(0, this, [this] { Picture1_GotFocus(); });
    } else if (busy_) {
      // An option that gets the focus while an operation runs passes it on.
      for (QRadioButton* option : optAddOperationType)
        if (watched == option) {
          focusNextChild();
          break;
        }
    }
  }
  return QDialog::eventFilter(watched, event);
}

// Refuses a close request during a run. Esc does not start here but in keyPressEvent, where
// QDialog would turn it into reject(), so it is stopped there.
void formAddCode::closeEvent(QCloseEvent* event) {
  if (busy_) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

void formAddCode::keyPressEvent(QKeyEvent* event) {
  // Esc would end the window in the middle of a rewrite.
  if (busy_ && event->key() == Qt::Key_Escape) return;
  QDialog::keyPressEvent(event);
}

}  // namespace lumetra
