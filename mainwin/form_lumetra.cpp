// formLumetra: construction, layout (Form_Resize), the docked bars, window events.
#include "mainwin/form_lumetra.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QWindowStateChangeEvent>
#include <cmath>

#include "idelink/ide_link.h"
#include "mainwin/form_lumetra_grid_rows.h"
#include "mainwin/single_instance.h"
#include "model/session.h"
#include "platform/gui/panel3d.h"
#include "platform/gui/twips.h"
#include "platform/gui/virtual_grid.h"

namespace lumetra {

namespace {
// Heights of the bars, twips.
constexpr int kToolBarHeight = 375;
constexpr int kButtonBarHeight = 540;
constexpr int kStatusBarHeight = 315;
// The client width the bars' positions are designed for (the window at 9600 twips).
constexpr int kDesignInnerWidth = 9480;
}  // namespace

formLumetra::formLumetra(Session& session, MessageService& messages, IdeLink& ide,
                         MainWindowServices services, QWidget* parent)
    : QMainWindow(parent),
      session_(session),
      messages_(messages),
      ide_(ide),
      services_(std::move(services)),
      host_(*this),
      rows_(std::make_unique<GridRows>(session)) {
  setObjectName("formLumetra");
  setWindowTitle(kCaption);
  BuildMenus();
  BuildClientArea();
  // While the environment link waits, the grid's title line says for what, and
  // the window that asked (a tool window over this one, or this one) shows it
  // with a Cancel that ends the wait.
  ide_.SetStatusSink([this](const std::string& awaited) {
    grdTrace_->SetCaption(awaited.empty()
                              ? QString::fromStdString(session_.ProjectFile.string() + dateSuffix_)
                              : QString::fromStdString(awaited));
    if (awaited.empty()) {
      waitNotice_.Hide();
      return;
    }
    QWidget* asking = QApplication::activeModalWidget();
    waitNotice_.Show(asking != nullptr ? asking : this, QString::fromStdString(awaited));
  });
  ide_.SetWaitCancel([this] { return waitNotice_.Cancelled(); });
}

formLumetra::~formLumetra() {
  ide_.SetStatusSink({});
  ide_.SetWaitCancel({});
}

int formLumetra::Px(int twips) const { return TwipsToPixels(twips); }
int formLumetra::Twips(int pixels) const { return PixelsToTwips(pixels); }

void formLumetra::BuildClientArea() {
  client_ = new QWidget(this);
  client_->setObjectName("client");
  setCentralWidget(client_);
  client_->installEventFilter(this);

  grdTrace_ = new VirtualGrid(client_);
  grdTrace_->setObjectName("grdTrace");
  grdTrace_->SetRowSource(rows_.get());
  grdTrace_->installEventFilter(this);
  connect(grdTrace_, &VirtualGrid::RowColChange, this, [this] { grdTrace_RowColChange(); });
  connect(grdTrace_, &VirtualGrid::ColumnResized, this,
          [this](int column, int) { grdTrace_ColResized(column); });
  connect(grdTrace_, &VirtualGrid::MousePressed, this,
          [this](QPoint position, Qt::MouseButtons) { mouseDownX_ = position.x(); });
  connect(grdTrace_, &VirtualGrid::CellDoubleClicked, this, [this] { grdTrace_DblClick(); });
  // On a heading the column is the one under the pointer, not the one of the last
  // press in the cells.
  connect(grdTrace_, &VirtualGrid::ColumnHeaderDoubleClicked, this,
          [this](int column) { QuickDeleteColumn(column); });
  // Before painting, rows the trace file no longer holds are dropped.
  for (QTableView* view : {grdTrace_->View(), grdTrace_->FixedView()})
    if (view) view->viewport()->installEventFilter(this);
  connect(grdTrace_, &VirtualGrid::MouseMoved, this, [this] { HideBalloon(); });

  BuildToolBar();
  BuildButtonBar();
  BuildStatusBar();

  // The balloon tip: a small framed label shown 600 ms after the mouse settles.
  picHelpMessage_ = new QFrame(client_);
  picHelpMessage_->setObjectName("picHelpMessage");
  picHelpMessage_->setFrameShape(QFrame::Box);
  picHelpMessage_->setAutoFillBackground(true);
  QPalette tip = picHelpMessage_->palette();
  tip.setColor(QPalette::Window, QColor(255, 255, 192));
  picHelpMessage_->setPalette(tip);
  labHelpMessage_ = new QLabel("Help Message Label", picHelpMessage_);
  labHelpMessage_->setObjectName("labHelpMessage");
  picHelpMessage_->hide();
  mouseHelpTimer_ = new QTimer(this);
  mouseHelpTimer_->setObjectName("MouseHelpTimer");
  mouseHelpTimer_->setInterval(600);
  mouseHelpTimer_->setSingleShot(true);
  connect(mouseHelpTimer_, &QTimer::timeout, this, [this] { MouseHelpTimer_Timer(); });

  iconTimer_ = new QTimer(this);
  iconTimer_->setInterval(1000);
  connect(iconTimer_, &QTimer::timeout, this, [this] { DrawResourceIcon(); });
}

// --- layout -------------------------------------------------------------------

void formLumetra::Form_Resize() {
  const int innerWidth = Twips(client_->width());
  const int innerHeight = Twips(client_->height());
  if (rememberedWidth_ == 0) {
    // The first layout is the design one; the window's real width then scales it.
    // The button bar: two rows of nine equal panels.
    rememberedWidth_ = kDesignInnerWidth;
    const int width = kDesignInnerWidth / 9;
    for (int i = 0; i < 9; ++i) {
      commandWidth_[i] = commandWidth_[i + 9] = width;
      commandLeft_[i] = commandLeft_[i + 9] = i * width;
    }
  }
  if (isMinimized()) {
    topmost_ = true;
    return;
  }
  if (topmost_) {
    topmost_ = false;
    return;
  }
  if (rememberedWidth_ > 0 && innerWidth > 1000) {
    // Everything scales with the width. The positions are kept exact between
    // calls, so a very narrow window on the way does not shrink them for good.
    const double ratio = static_cast<double>(innerWidth) / rememberedWidth_;
    for (int i = 0; i < 18; ++i) {
      commandLeft_[i] = static_cast<int>(std::lround(commandLeft_[i] * ratio));
      commandWidth_[i] = static_cast<int>(std::lround(commandWidth_[i] * ratio));
    }
    for (int i = 9; i < 18; ++i) {
      commandLeft_[i] = commandLeft_[i - 9];
      commandWidth_[i] = commandWidth_[i - 9];
    }
    for (int& left : toolButtonLeft_) left = static_cast<int>(std::lround(left * ratio));
    for (int i = 1; i <= 8; ++i) {
      statusLeft_[i] = static_cast<int>(std::lround(statusLeft_[i] * ratio));
      statusWidth_[i] = static_cast<int>(std::lround(statusWidth_[i] * ratio));
    }
    rememberedWidth_ = innerWidth;
    rememberedHeight_ = innerHeight;
  }
  for (int i = 0; i < 20; ++i)
    SetGeometryTwips(gpbToolButton_[i], toolButtonLeft_[i], 15, 360, 330);
  for (int i = 0; i < 18; ++i)
    SetGeometryTwips(panCommand_[i], commandLeft_[i], i < 9 ? 0 : 270, commandWidth_[i], 270);
  for (int i = 1; i <= 8; ++i)
    SetGeometryTwips(panStatus_[i], statusLeft_[i], 45, statusWidth_[i], 240);
  // Bars are shown here, never hidden: hiding is the bar setup's.
  Preferences& p = session_.prefs;
  if (p.ToolBar != 0) panToolBar_->show();
  if (p.StatusBar != 0) panStatusBar_->show();
  if (p.ButtonBar != 0) panButtonBar_->show();
  DockBars();
}

// Bars docked at the top stack downwards in the order tool bar, button bar, status
// bar; those at the bottom upwards in the order status bar, button bar, tool bar.
// The grid fills the height between.
void formLumetra::DockBars() {
  const int width = client_->width();
  int top = 0, bottom = client_->height();
  struct Docked {
    QWidget* bar;
    int16_t on, alignment;
    int height;
  };
  const Preferences& p = session_.prefs;
  const Docked order[] = {{panToolBar_, p.ToolBar, p.ToolBarAlignment, kToolBarHeight},
                          {panButtonBar_, p.ButtonBar, p.ButtonBarAlignment, kButtonBarHeight},
                          {panStatusBar_, p.StatusBar, p.StatusBarAlignment, kStatusBarHeight}};
  for (const Docked& d : order) {
    if (d.on == 0 || d.alignment == kBarAlignBottom) continue;
    d.bar->setGeometry(0, top, width, Px(d.height));
    top += Px(d.height);
  }
  for (int i = 2; i >= 0; --i) {
    const Docked& d = order[i];
    if (d.on == 0 || d.alignment != kBarAlignBottom) continue;
    bottom -= Px(d.height);
    d.bar->setGeometry(0, bottom, width, Px(d.height));
  }
  grdTrace_->setGeometry(0, top, width, std::max(0, bottom - top));
  picHelpMessage_->raise();
}

BarPlacement formLumetra::Bars() const {
  const Preferences& p = session_.prefs;
  BarPlacement bars;
  bars.toolBar = {p.ToolBar, p.ToolBarAlignment, Twips(panToolBar_->y())};
  bars.statusBar = {p.StatusBar, p.StatusBarAlignment, Twips(panStatusBar_->y())};
  bars.buttonBar = {p.ButtonBar, p.ButtonBarAlignment, Twips(panButtonBar_->y())};
  return bars;
}

void formLumetra::ApplyBars(const BarPlacement& bars) {
  Preferences& p = session_.prefs;
  auto alignment = [](int16_t a) { return a == kBarAlignBottom ? kBarAlignBottom : kBarAlignTop; };
  p.ToolBar = bars.toolBar.on, p.ToolBarAlignment = alignment(bars.toolBar.alignment);
  p.StatusBar = bars.statusBar.on, p.StatusBarAlignment = alignment(bars.statusBar.alignment);
  p.ButtonBar = bars.buttonBar.on, p.ButtonBarAlignment = alignment(bars.buttonBar.alignment);
  panToolBar_->setVisible(p.ToolBar != 0);
  panStatusBar_->setVisible(p.StatusBar != 0);
  panButtonBar_->setVisible(p.ButtonBar != 0);
  DockBars();
}

int32_t formLumetra::InnerHeightTwips() const { return Twips(client_->height()); }

int32_t formLumetra::BarHeightTwips(Bar bar) const {
  switch (bar) {
    case Bar::ToolBar:
      return kToolBarHeight;
    case Bar::StatusBar:
      return kStatusBarHeight;
    case Bar::ButtonBar:
      return kButtonBarHeight;
  }
  return 0;
}

int32_t formLumetra::GridHeightTwips() const { return Twips(grdTrace_->height()); }

void formLumetra::SetGridHeightTwips(int32_t height) {
  grdTrace_->resize(grdTrace_->width(), Px(height));
}

// --- events -------------------------------------------------------------------

bool formLumetra::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Paint && loaded_ &&
      (watched == grdTrace_->View()->viewport() ||
       (grdTrace_->FixedView() && watched == grdTrace_->FixedView()->viewport()))) {
    CheckTraceFileChanged();
  } else if (watched == client_ && event->type() == QEvent::Resize) {
    Form_Resize();
  } else if (event->type() == QEvent::MouseMove && watched->property("toolIndex").isValid()) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint at = mouse->position().toPoint();
    MouseHelp(watched->property("toolIndex").toInt(), at.x(), at.y());
    // An idle button passes the move on to the bar, whose own move hides the tip.
    if (mouse->buttons() == Qt::NoButton) return true;
  } else if (watched == grdTrace_ && event->type() == QEvent::KeyPress && keyPreview_) {
    auto* key = static_cast<QKeyEvent*>(event);
    Form_KeyDown(key->key(), key->modifiers());
    return true;
  }
  return QMainWindow::eventFilter(watched, event);
}

void formLumetra::keyPressEvent(QKeyEvent* event) {
  if (keyPreview_) {
    Form_KeyDown(event->key(), event->modifiers());
    return;
  }
  QMainWindow::keyPressEvent(event);
}

void formLumetra::Form_KeyDown(int keyCode, Qt::KeyboardModifiers shift) {
  if (!keyPreview_) return;
  if (shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) return;
  if (keyCode == Qt::Key_F3) {
    searchAgain_ = true;
  } else if (keyCode == Qt::Key_Escape) {
    stopSearch_ = true;
    searchAgain_ = false;
  } else {
    searchAgain_ = false;
  }
  keyPreview_ = false;
}

void formLumetra::changeEvent(QEvent* event) {
  if (event->type() == QEvent::WindowStateChange) {
    if (isMinimized()) {
      topmost_ = true;
      StartResourceMonitor();
    } else if (iconTimer_->isActive()) {
      topmost_ = false;
      StopResourceMonitor();
      UserCameBack();
    }
  } else if (event->type() == QEvent::ActivationChange && loaded_) {
    if (!isActiveWindow()) {
      UserLeft();
    } else if (userAway_) {
      UserCameBack();
    } else {
      CheckTraceFileChanged();
    }
  }
  QMainWindow::changeEvent(event);
}

void formLumetra::UserLeft() {
  // A tip left standing would cover the window the user went to, or wait there
  // until the mouse comes back over a bar.
  HideBalloon();
  userAway_ = true;
  rowsWhenLeft_ = RowCount();
}

}  // namespace lumetra
