#include "mainwin/form_scan_panel.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFocusEvent>
#include <QLabel>
#include <QPalette>
#include <QThread>
#include <QTimer>
#include <filesystem>
#include <system_error>

#include "idelink/ide_link.h"
#include "model/engine_host.h"
#include "model/project_scan.h"
#include "model/session.h"
#include "model/vb_dialect.h"
#include "platform/clock.h"
#include "platform/gui/center_form.h"
#include "platform/gui/help_topics.h"
#include "platform/gui/help_window.h"
#include "platform/gui/panel3d.h"
#include "platform/gui/text_1252.h"
#include "platform/gui/twips.h"

namespace lumetra {

namespace {
constexpr int kFormWidth = 6300, kFormHeight = 1800;
// The kind line under the progress panel.
constexpr int kKindHeight = 300;
// Events run at most this often during the scan.
constexpr uint32_t kEventsIntervalMs = 5;

// The scan's host: progress and caption to the panel, messages with the sound first.
// The scan needs nothing more of the environment: the panel has ended the run
// already, before its pause.
class ScanPanelHost : public OperationProgress,
                      public UserMessages,
                      public NoVbEnvironment,
                      public NoMainWindow,
                      public EngineHost {
 public:
  ScanPanelHost(Panel3D& panel, Session& session, MessageService& messages)
      : EngineHost(*this, *this, *this, *this),
        panel_(panel),
        session_(session),
        messages_(messages) {}

  void Progress(int percent) override {
    panel_.SetFloodPercent(percent);
    panel_.repaint();
  }
  void Status(const std::string& text) override {
    panel_.SetCaption(FromWindows1252(text));
    panel_.repaint();
  }
  void LetEventsRun() override {
    const uint32_t now = TimeGetTime();
    if (now - lastEvents_ < kEventsIntervalMs) return;
    lastEvents_ = now;
    QCoreApplication::processEvents();
  }
  MsgAnswer Message(const std::string& text, MsgButtons buttons, MsgIcon icon,
                    SoundType sound) override {
    if (session_.prefs.WindowsSounds != 0) messages_.Sound(sound);
    return messages_.Show(text, buttons, icon);
  }
  void FileConcerned(const std::string&) override {}
  bool CancelRequested() override { return false; }
  void Busy(bool) override {}

 private:
  Panel3D& panel_;
  Session& session_;
  MessageService& messages_;
  uint32_t lastEvents_ = 0;
};

// The hidden focus catcher whose getting the focus starts the scan.
class FocusCatcher : public QWidget {
 public:
  FocusCatcher(QWidget* parent, formScanPanel& panel) : QWidget(parent), panel_(panel) {
    setFocusPolicy(Qt::StrongFocus);
    resize(1, 1);
  }

 protected:
  void focusInEvent(QFocusEvent* event) override {
    QWidget::focusInEvent(event);
    // After the focus change has settled, not inside it.
    QTimer::singleShot(0, &panel_, [this] { panel_.picFocus_GotFocus(); });
  }

 private:
  formScanPanel& panel_;
};
}  // namespace

formScanPanel::formScanPanel(Session& session, MessageService& messages, IdeLink* ide,
                             QWidget* parent)
    : QDialog(parent), session_(session), messages_(messages), ide_(ide) {
  setWindowTitle(QStringLiteral("Welcome To Lumetra 96"));
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint & ~Qt::WindowCloseButtonHint);
  ResizeTwips(this, kFormWidth, kFormHeight);
  setFixedSize(size());
  // The margin round the panel in the light grey of the other windows' frames.
  QPalette background = palette();
  background.setColor(QPalette::Window, QBQColor(7));
  setPalette(background);
  setAutoFillBackground(true);

  panProjectLoadStatus = new Panel3D(this);
  panProjectLoadStatus->setObjectName(QStringLiteral("panProjectLoadStatus"));
  panProjectLoadStatus->SetBevelOuter(Panel3D::Bevel::Raised);
  panProjectLoadStatus->SetBevelInner(Panel3D::Bevel::Inset);
  panProjectLoadStatus->SetBevelWidth(2);
  panProjectLoadStatus->SetFloodShown(true);
  panProjectLoadStatus->SetFloodColor(QBQColor(1));
  QFont font = panProjectLoadStatus->font();
  font.setPointSizeF(9.75);
  font.setBold(true);
  panProjectLoadStatus->setFont(font);
  SetGeometryTwips(panProjectLoadStatus, 120, 120, kFormWidth - 240,
                   kFormHeight - 240 - kKindHeight);

  labProjectKind = new QLabel(this);
  labProjectKind->setObjectName(QStringLiteral("labProjectKind"));
  labProjectKind->setAlignment(Qt::AlignCenter);
  SetGeometryTwips(labProjectKind, 120, kFormHeight - 120 - kKindHeight, kFormWidth - 240,
                   kKindHeight);

  picFocus = new FocusCatcher(this, *this);
  picFocus->setObjectName(QStringLiteral("picFocus"));
  picFocus->move(-10, -10);  // out of sight; only its focus matters

  InstallHelpKey(this, help::kScanPanel);
  Form_Load();
}

void formScanPanel::Form_Load() {
  CenterTheFormFor(this);
  panProjectLoadStatus->SetCaption(QStringLiteral("Scanning\r\n") +
                                   FromWindows1252(session_.ProjectFile.string()));
  panProjectLoadStatus->SetFloodPercent(0);
  if (!session_.ProjectFile.empty())
    labProjectKind->setText(
        FromWindows1252(ProjectKindText(DetectProjectKind(session_.ProjectFile))));
  repaint();
}

void formScanPanel::picFocus_GotFocus() {
  if (started_) return;
  started_ = true;
  running_ = true;

  // A run of the traced program ends first, then the project directory becomes
  // current, then the panel stands its moment.
  if (ide_ != nullptr) ide_->KillVBApplication();

  // The project's relative file names and the About window's drive read from here.
  std::error_code error;
  if (!session_.projectDirectory.empty()) {
    std::filesystem::current_path(session_.projectDirectory, error);
  }

  // Stand a moment so the panel is seen, letting events run meanwhile.
  QElapsedTimer pause;
  pause.start();
  while (pause.elapsed() < pauseMs_) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QThread::msleep(10);
  }

  ScanPanelHost host(*panProjectLoadStatus, session_, messages_);
  scanned_ = ScanProject(session_, host);
  labProjectKind->setText(FromWindows1252(ProjectKindText(session_.projectKind)));
  running_ = false;
  accept();
}

void formScanPanel::reject() {
  if (!running_) QDialog::reject();
}

void formScanPanel::closeEvent(QCloseEvent* event) {
  if (running_) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

bool RunProjectLoadScan(Session& session, MessageService& messages, IdeLink* ide, QWidget* parent) {
  formScanPanel panel(session, messages, ide, parent);
  // The focus catcher starts the scan once the panel is up; should no window
  // system hand out the focus (offscreen, a busy desktop), a timer does.
  QTimer::singleShot(0, &panel, [&panel] { panel.picFocus->setFocus(); });
  QTimer::singleShot(200, &panel, [&panel] { panel.picFocus_GotFocus(); });
  panel.exec();
  return panel.Scanned();
}

}  // namespace lumetra
