/*
 * Lets the user dock each of three bars at the top or bottom or switch it off, applying every
 * choice to the main window at once through BarHost. The constructor builds three groups of radio
 * buttons; Form_Load then remembers the host's bars and checks the matching options, with loading_
 * set so that this does not write back. A later choice runs from the group's signal through
 * OptionClicked to the host, and then the grid's height is worked out again. Since changes are
 * live, Cancel has to hand the remembered bars back.
 */
#include "mainwin/form_bar_setup.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

#include "platform/gui/center_form.h"
#include "platform/gui/help_topics.h"
#include "platform/gui/help_window.h"
#include "platform/gui/panel3d.h"
#include "platform/gui/twips.h"

namespace lumetra {

namespace {
// Twips. Three frames side by side, each with its three sample panels stacked
// (Top, Bottom, Off), the command frame below them.
constexpr int kFrameTop = 120, kFrameWidth = 1800, kFrameHeight = 1800;
constexpr int kPanelLeft = 120, kPanelWidth = 1560, kPanelHeight = 420;
// The panels stand 480 apart, a height of 420 and a gap of 60, so the lowest ends at 1260 + 420 =
// 1680, inside the 1800 high frame.
constexpr int kPanelTops[3] = {1260, 300, 780};   // by option number: off, top, bottom
constexpr int kOptionLeft = 60, kOptionTop = 40;  // an option's place on its panel
constexpr int kFormWidth = 5880, kFormHeight = 3060;
const char* const kOptionCaptions[3] = {"Off", "Top", "Bottom"};
}  // namespace

formBarSetup::formBarSetup(BarHost& host, QWidget* parent) : QDialog(parent), host_(host) {
  setWindowTitle(QStringLiteral("Lumetra 96  -  Function Bar Setup"));
  ResizeTwips(this, kFormWidth, kFormHeight);
  setFixedSize(size());

  frmToolBar = MakeFrame(QStringLiteral("ToolBar"), 120, panToolbar, optToolBar, Bar::ToolBar);
  frmStatusBar =
      MakeFrame(QStringLiteral("Status Bar"), 2040, panStatusBar, optStatusBar, Bar::StatusBar);
  frmButtonBar =
      MakeFrame(QStringLiteral("Text Style"), 3960, panButtonBar, optButtonBar, Bar::ButtonBar);

  frmSetupCommands = new QGroupBox(QStringLiteral("Commands"), this);
  SetGeometryTwips(frmSetupCommands, 120, 2040, 5640, 840);
  const char* const captions[3] = {"&OK", "&Help", "&Cancel"};
  for (int i = 0; i < 3; ++i) {
    cmdSetup[i] = new QPushButton(QString::fromLatin1(captions[i]), frmSetupCommands);
    SetGeometryTwips(cmdSetup[i], 240 + i * 1800, 300, 1560, 420);
    connect(cmdSetup[i], &QPushButton::clicked, this, [this, i] { cmdSetup_Click(i); });
  }
  cmdSetup[0]->setDefault(true);

  InstallHelpKey(this, help::kBarSetup);
  Form_Load();
}

QGroupBox* formBarSetup::MakeFrame(const QString& caption, int left,
                                   std::array<Panel3D*, 3>& panels,
                                   std::array<QRadioButton*, 3>& options, Bar bar) {
  auto* frame = new QGroupBox(caption, this);
  SetGeometryTwips(frame, left, kFrameTop, kFrameWidth, kFrameHeight);
  // Each radio button has its own panel as parent, and Qt's automatic exclusion works only among
  // siblings. The group makes the three exclude one another, and its ids are the option numbers.
  auto* group = new QButtonGroup(frame);
  for (int index = 0; index < 3; ++index) {
    panels[index] = new Panel3D(frame);
    panels[index]->SetBevelOuter(Panel3D::Bevel::Inset);
    SetGeometryTwips(panels[index], kPanelLeft, kPanelTops[index], kPanelWidth, kPanelHeight);
    options[index] = new QRadioButton(QString::fromLatin1(kOptionCaptions[index]), panels[index]);
    group->addButton(options[index], index);
  }
  // One choice toggles two buttons, the one cleared and the one set; only the set one is passed
  // on, so the bars are applied once.
  connect(group, &QButtonGroup::idToggled, this, [this, bar](int index, bool checked) {
    if (checked) OptionClicked(bar, index, checked);
  });
  return frame;
}

void formBarSetup::Form_Load() {
  loading_ = true;
  CenterTheFormFor(this);
  for (auto* panels : {&panToolbar, &panStatusBar, &panButtonBar}) {
    for (Panel3D* panel : *panels) {
      QRadioButton* option = panel->findChild<QRadioButton*>();
      const int width = PixelsToTwips(panel->width()) - 2 * kOptionLeft;
      SetGeometryTwips(option, kOptionLeft, kOptionTop, width, kPanelHeight - 2 * kOptionTop);
    }
  }
  remembered_ = host_.Bars();
  const std::pair<Bar, std::array<QRadioButton*, 3>*> frames[] = {{Bar::ToolBar, &optToolBar},
                                                                  {Bar::StatusBar, &optStatusBar},
                                                                  {Bar::ButtonBar, &optButtonBar}};
  for (const auto& [bar, options] : frames) {
    const BarSetting& setting = remembered_[bar];
    int index = 0;
    // The flag decides before the alignment: a bar that is off but docked at the bottom selects 0,
    // not 2. Any alignment other than 2 counts as top.
    if (setting.on != 0) index = setting.alignment == kBarAlignBottom ? 2 : 1;
    (*options)[index]->setChecked(true);
  }
  loading_ = false;
}

// Options toggled while loading or while the window is not visible move the mark but do not reach
// the host.
void formBarSetup::OptionClicked(Bar bar, int index, bool value) {
  if (loading_ || !isVisible() || !value) return;
  // Starting from the host's present bars leaves the other two as they are, and option 0 changes
  // the flag alone, so the alignment survives.
  BarPlacement bars = host_.Bars();
  BarSetting& setting = bars[bar];
  switch (index) {
    case 0:
      setting.on = 0;
      break;
    case 1:
      setting.on = -1;
      setting.alignment = kBarAlignTop;
      setting.top = 0;
      break;
    case 2:
      setting.on = -1;
      setting.alignment = kBarAlignBottom;
      setting.top = kBarBottomTopTwips;
      break;
    default:
      return;
  }
  // The host has to take the new flags first, because Reconfigure reads them back from it to work
  // out the grid's height.
  host_.ApplyBars(bars);
  Reconfigure();
}

// Checking the button is enough, as the group's signal carries the choice to OptionClicked. A
// button already checked sends no signal, so nothing is applied again.
void formBarSetup::optToolbar_Click(int index, bool value) {
  if (value && index >= 0 && index < 3) optToolBar[index]->setChecked(true);
}

void formBarSetup::optStatusBar_Click(int index, bool value) {
  if (value && index >= 0 && index < 3) optStatusBar[index]->setChecked(true);
}

void formBarSetup::optButtonBar_Click(int index, bool value) {
  if (value && index >= 0 && index < 3) optButtonBar[index]->setChecked(true);
}

// Without the qualifier the name would find this member, which takes no host.
void formBarSetup::Reconfigure() { lumetra::Reconfigure(host_); }

void formBarSetup::cmdSetup_Click(int index) {
  switch (index) {
    case 0:
      accept();
      break;
    case 1:
      ShowHelpFor(this);
      break;
    case 2:
      host_.ApplyBars(remembered_);
      Reconfigure();
      host_.InitializeColumnProperties();
      // This calls done directly because reject is overridden to accept, which would report a
      // cancelled dialog as accepted.
      done(QDialog::Rejected);
      break;
    default:
      break;
  }
}

void formBarSetup::reject() { accept(); }

void ShowBarSetup(BarHost& host, QWidget* parent) {
  formBarSetup form(host, parent);
  form.exec();
}

}  // namespace lumetra
