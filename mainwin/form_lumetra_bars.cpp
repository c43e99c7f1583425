// The tool bar (20 picture buttons), the button bar (18 text panels in two rows)
// and the status bar (8 panels), and their clicks.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMouseEvent>
#include <QToolButton>

#include "mainwin/form_lumetra.h"
#include "mainwin/main_commands.h"
#include "platform/gui/panel3d.h"
#include "platform/gui/toolbar_pictures.h"
#include "platform/gui/twips.h"

namespace lumetra {

namespace {

using C = Command;

// The tool bar's buttons, each with its left edge in twips (design layout; grouped
// by kind with small gaps). A button's index is its command's number.
constexpr struct {
  Command command;
  int left;
} kToolButtons[] = {{C::Exit, 240},
                    {C::Open, 600},
                    {C::Backup, 1080},
                    {C::ClearGrid, 1680},
                    {C::ResetAll, 2040},
                    {C::WatchVariables, 2640},
                    {C::Search, 3000},
                    {C::Reports, 3360},
                    {C::Headings, 3720},
                    {C::ErrorCode, 4290},
                    {C::LineNumbers, 4650},
                    {C::TraceCode, 5010},
                    {C::Exceptions, 5520},
                    {C::RunProject, 6000},
                    {C::FindDuplicates, 6600},
                    {C::PrintSource, 6960},
                    {C::ProceduresByTime, 7560},
                    {C::Format, 7920},
                    {C::MouseHelp, 8520},
                    {C::OnlineHelp, 8880}};

// The button bar's panels in order, two rows of nine; each shows its command's caption.
constexpr Command kPanelCommands[18] = {
    C::Exit,     C::Open,           C::Backup,    C::ClearGrid,   C::ResetAll,       C::RunProject,
    C::Headings, C::FindDuplicates, C::MouseHelp, C::Exceptions,  C::WatchVariables, C::Search,
    C::Reports,  C::TraceCode,      C::ErrorCode, C::LineNumbers, C::PrintSource,    C::OnlineHelp};

// Status panels 1..8: left, width (twips), design caption.
constexpr struct {
  // Row 0 is a filler so that panels count from 1. Rows go by panel number, not by place on the
  // bar: panel 3 is leftmost at 60 and panel 8 follows at 1200, ahead of panel 1 at 1670.
  int left, width;
  const char* caption;
} kStatusPanels[9] = {{0, 0, ""},          {1670, 1875, ""},     {4125, 1875, ""},
                      {60, 1075, "Lines"}, {6070, 825, "Forms"}, {6970, 1115, "GM"},
                      {8160, 1245, ""},    {3620, 480, "USR"},   {1200, 420, "GDI"}};

// Waits the given time while events run (the pressed look of a button).
void Pause(int milliseconds) {
  // Events are handled during the wait, so another click can arrive while the caller is still
  // waiting here.
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < milliseconds) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

}  // namespace

int formLumetra::CommandForPanel(int panel) {
  // The button bar has its own order, so a panel's position must be turned into a command number
  // before it goes to ButtonOperations. Panel 5, for example, is RunProject.
  return panel >= 0 && panel < 18 ? CommandNumber(kPanelCommands[panel]) : -1;
}

// Creates the buttons without placing them. The design left edges are only stored here, for
// Form_Resize to scale.
void formLumetra::BuildToolBar() {
  auto* bar = new Panel3D(client_);
  bar->setObjectName("panToolBar");
  panToolBar_ = bar;
  // A move that reaches the bar itself means the mouse is between buttons, so the tip of the last
  // one goes.
  connect(bar, &Panel3D::MouseMoved, this, [this] { HideBalloon(); });
  for (const auto& b : kToolButtons) {
    const int index = CommandNumber(b.command);
    auto* button = new QToolButton(bar);
    button->setObjectName(QStringLiteral("gpbToolButton%1").arg(index));
    button->setIcon(ToolBarPicture(index));
    // The icon is 6 pixels smaller each way than a 360 by 330 twip area. At 15 twips to the pixel
    // that area is 24 by 22 and the icon 18 by 16.
    button->setIconSize(QSize(TwipsToPixels(360) - 6, TwipsToPixels(330) - 6));
    // A click on a button leaves the keyboard focus where it was, for instance in the grid.
    button->setFocusPolicy(Qt::NoFocus);
    // Without tracking, Qt reports moves only while a mouse button is held, and resting over a
    // button would bring no tip.
    button->setMouseTracking(true);
    button->setProperty("toolIndex", index);
    button->installEventFilter(this);
    connect(button, &QToolButton::clicked, this, [this, index] { gpbToolButton_Click(index); });
    gpbToolButton_[index] = button;
    toolButtonLeft_[index] = b.left;
  }
}

void formLumetra::BuildButtonBar() {
  panButtonBar_ = new Panel3D(client_);
  panButtonBar_->setObjectName("panButtonBar");
  for (int i = 0; i < 18; ++i) {
    // Reads the table by command number, which relies on row n of MainCommands() holding command
    // n.
    const MainCommand& command = MainCommands()[CommandNumber(kPanelCommands[i])];
    auto* panel = new Panel3D(command.caption, panButtonBar_);
    panel->setObjectName(QStringLiteral("panCommand%1").arg(i));
    panel->SetBevelWidth(2);
    panel->SetSingleLine(true);
    // The click passes the panel's position; panCommand_Click does the translation to a command.
    connect(panel, &Panel3D::Clicked, this, [this, i] { panCommand_Click(i); });
    panCommand_[i] = panel;
  }
}

void formLumetra::BuildStatusBar() {
  panStatusBar_ = new Panel3D(client_);
  panStatusBar_->setObjectName("panStatusBar");
  connect(panStatusBar_, &Panel3D::MouseMoved, this, [this] { HideBalloon(); });
  // Entry 0 of the panel arrays stays unused. Panel i reports to MouseHelp as i + 20, which gives
  // balloon indices 21 to 28.
  for (int i = 1; i <= 8; ++i) {
    auto* panel = new Panel3D(kStatusPanels[i].caption, panStatusBar_);
    panel->setObjectName(QStringLiteral("panStatus%1").arg(i));
    panel->SetBevelOuter(Panel3D::Bevel::Inset);
    panel->SetSingleLine(true);
    panel->setMouseTracking(true);
    if (i == 3 || i == 4 || i == 5 || i == 6) panel->SetAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Panels 1 and 2 are the level bars. Their coloured labels are panels 8 and 7, in that crossed
    // order, as ShowStatus pairs them.
    if (i == 1 || i == 2) panel->SetFloodShown(true);
    connect(panel, &Panel3D::MouseMoved, this,
            [this, i](QPoint at) { MouseHelp(i + 20, at.x(), at.y()); });
    panStatus_[i] = panel;
    statusLeft_[i] = kStatusPanels[i].left;
    statusWidth_[i] = kStatusPanels[i].width;
  }
  // The status bar starts cleared: no readings until a trace row is current.
  for (int i : {7, 8}) panStatus_[i]->SetBackColor(QBQColor(kClearedGrey));
}

void formLumetra::gpbToolButton_Click(int index) {
  // Pause lets events run, so a second tool-bar click can come in before the first has started its
  // command. The flag drops it, and it stays set until the command has returned.
  if (toolButtonBusy_ || index < 0 || index >= 20) return;
  toolButtonBusy_ = true;
  QToolButton* button = gpbToolButton_[index];
  button->setDown(true);
  Pause(150);
  button->setDown(false);
  // Draws the released button at once, since the command may keep the event loop from painting it.
  button->repaint();
  ButtonOperations(index);
  toolButtonBusy_ = false;
}

void formLumetra::panCommand_Click(int index) {
  if (index < 0 || index >= 18) return;
  Panel3D* panel = panCommand_[index];
  panel->SetOuterFlattened(true);
  Pause(100);
  panel->SetOuterFlattened(false);
  // Lets the raised bevel be painted before the command takes over.
  QCoreApplication::processEvents();
  ButtonOperations(CommandForPanel(index));
}

}  // namespace lumetra
