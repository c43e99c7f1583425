// The menus File, Operations, User, Setup and Help, and what their items do.
#include <QAction>
#include <QFontInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <cmath>

#include "mainwin/form_lumetra.h"
#include "mainwin/main_commands.h"
#include "model/session.h"
#include "model/settings.h"
#include "platform/gui/twips.h"
#include "platform/gui/virtual_grid.h"
#include "platform/profile.h"

namespace lumetra {

namespace {

// The index is both the number the click handler switches on and the item's position in the action
// list, so a table must list its items in ascending order.
struct MenuEntry {
  int index;
  const char* caption;
};

// Each menu keeps its item numbers; a gap in the numbers is where a separator stands.
const MenuEntry kFileItems[] = {{0, "&1 Select A Project"},
                                {2, "&2 Backup Project Files"},
                                {3, "&3 Restore Project Files"},
                                {4, "&4 Export Trace..."},
                                {5, "E&xit Lumetra"}};
const MenuEntry kUserItems[] = {{0, "&1 Confirm On Exit"},    {2, "&2 Auto Reload Project"},
                                {4, "&3 Multiple Instances"}, {6, "&4 Enable Windows Sounds"},
                                {8, "&5 Prompt For Backup"},  {10, "&6 Toolbar Setup"}};
const MenuEntry kSetupItems[] = {
    {0, "&1 Grid Font Type && Size"}, {2, "&2 Grid Text Color"}, {3, "&3 Grid Background Color"}};
const MenuEntry kHelpItems[] = {{0, "&1 Balloon Help"},
                                {2, "&2 Help Contents"},
                                {3, "&3 Search Help"},
                                {5, "&4 How To Use Help"},
                                {7, "&5 About Lumetra"}};

// The Operations menu's items by number, each running a command of the tool bar
// with the menu caption of the command table.
constexpr struct {
  int index;
  Command command;
} kOperationItems[] = {{0, Command::WatchVariables}, {1, Command::TraceCode},
                       {3, Command::Search},         {5, Command::Reports},
                       {7, Command::Headings},       {10, Command::ClearGrid},
                       {12, Command::Exceptions},    {14, Command::LineNumbers},
                       {15, Command::ErrorCode},     {17, Command::PrintSource}};

// The command an Operations menu item runs (-1: none).
int OperationCommand(int item) {
  for (const auto& entry : kOperationItems)
    if (entry.index == item) return CommandNumber(entry.command);
  return -1;
}

std::vector<MenuEntry> OperationMenuEntries() {
  std::vector<MenuEntry> entries;
  for (const auto& entry : kOperationItems)
    entries.push_back({entry.index, MainCommands()[CommandNumber(entry.command)].menuCaption});
  return entries;
}

// Flags follow Visual Basic, where True is -1: 0 becomes -1, and any other value becomes 0.
void Toggle(int16_t& flag) { flag = flag != 0 ? 0 : -1; }

}  // namespace

void formLumetra::BuildMenus() {
  struct Title {
    const char* name;
    const char* title;
    const MenuEntry* items;
    size_t count;
    void (formLumetra::*handler)(int);
  };
  static const std::vector<MenuEntry> operationItems = OperationMenuEntries();
  const Title titles[] = {
      {"mnuFile", "&File", kFileItems, std::size(kFileItems), &formLumetra::mnuFile_Click},
      {"mnuOperation", "&Operations", operationItems.data(), operationItems.size(),
       &formLumetra::mnuOperation_Click},
      {"mnuUser", "&User", kUserItems, std::size(kUserItems), &formLumetra::mnuUser_Click},
      {"mnuSetup", "&Setup", kSetupItems, std::size(kSetupItems), &formLumetra::mnuSetup_Click},
      {"mnuHelp", "&Help", kHelpItems, std::size(kHelpItems), &formLumetra::HelpMenu}};
  for (const Title& t : titles) {
    QMenu* menu = menuBar()->addMenu(QString::fromUtf8(t.title));
    menu->setObjectName(t.name);
    std::vector<QAction*> actions;
    for (size_t i = 0; i < t.count; ++i) {
      const MenuEntry& item = t.items[i];
      if (static_cast<int>(actions.size()) < item.index) {
        menu->addSeparator();
        actions.resize(item.index, nullptr);
      }
      QAction* action = menu->addAction(QString::fromUtf8(item.caption));
      action->setObjectName(QStringLiteral("%1%2").arg(t.name).arg(item.index));
      const int index = item.index;
      const auto handler = t.handler;
      connect(action, &QAction::triggered, this,
              [this, handler, index] { (this->*handler)(index); });
      actions.push_back(action);
    }
    menus_.emplace_back(t.name, std::move(actions));
  }
  // Export Trace... stands where the separator before Exit was; one stands before it.
  if (auto* file = menuBar()->findChild<QMenu*>("mnuFile"))
    file->insertSeparator(MenuItem("mnuFile", 4));
  for (int i : {0, 2, 4, 6, 8}) MenuItem("mnuUser", i)->setCheckable(true);
  MenuItem("mnuHelp", 0)->setCheckable(true);
}

// Gives null for an unknown menu, a number out of range or a separator's place. SetMenuChecks uses
// the result untested, so the items it names must stay in the tables.
QAction* formLumetra::MenuItem(const QString& menu, int index) const {
  for (const auto& [name, actions] : menus_)
    if (name == menu && index >= 0 && index < static_cast<int>(actions.size()))
      return actions[index];
  return nullptr;
}

// Copies the preferences to the check marks. Qt flips a checkable item by itself when it is
// clicked, so the handlers call this after changing the flag to make the preference decide.
void formLumetra::SetMenuChecks() {
  const Preferences& p = session_.prefs;
  MenuItem("mnuUser", 0)->setChecked(p.ConfirmOnExit != 0);
  MenuItem("mnuUser", 2)->setChecked(p.AutoReload != 0);
  MenuItem("mnuUser", 4)->setChecked(p.MultipleInstances != 0);
  MenuItem("mnuUser", 6)->setChecked(p.WindowsSounds != 0);
  MenuItem("mnuUser", 8)->setChecked(p.PromptForBackup != 0);
  MenuItem("mnuHelp", 0)->setChecked(p.BalloonHelp != 0);
}

void formLumetra::mnuFile_Click(int index) {
  switch (index) {
    case 0:
      SaveSettings(session_);
      SelectAProject();
      break;
    case 2:
    case 3:
      // The backup window works on the current project, as command 10 does.
      if (!session_.HasProject()) {
        Say("No Project Selected.", MsgButtons::OK, MsgIcon::Exclamation, SoundType::Warning);
        SelectAProject();
        break;
      }
      session_.CurrentOperation = index == 2 ? ToolOperation::Backup : ToolOperation::Restore;
      if (services_.openTool) services_.openTool(ToolWindow::Backup, *this);
      break;
    case 4:  // the window says itself when there is no project or no trace
      if (services_.openTool) services_.openTool(ToolWindow::ExportTrace, *this);
      break;
    case 5:
      close();
      break;
    default:
      break;
  }
}

void formLumetra::mnuOperation_Click(int index) {
  const int command = OperationCommand(index);
  if (command >= 0) gpbToolButton_Click(command);
}

void formLumetra::mnuUser_Click(int index) {
  Preferences& p = session_.prefs;
  switch (index) {
    case 0:
      Toggle(p.ConfirmOnExit);
      break;
    case 2:
      Toggle(p.AutoReload);
      break;
    case 4:
      Toggle(p.MultipleInstances);
      // Written at once: a second copy started before this one exits reads it.
      WritePrivateProfileString("User Preferences", "MultipleInstances",
                                std::to_string(p.MultipleInstances), session_.CurProjIni());
      break;
    case 6:
      Toggle(p.WindowsSounds);
      messages_.SetSoundsOn(p.WindowsSounds != 0);
      break;
    case 8:
      Toggle(p.PromptForBackup);
      break;
    case 10:
      if (services_.barSetup) services_.barSetup(*this, session_, this);
      return;
    default:
      return;
  }
  SetMenuChecks();
}

// A choice is written to the preferences first, and InitializeColumnProperties then applies it to
// the grid. Without the matching service, or on cancel, nothing changes.
void formLumetra::mnuSetup_Click(int index) {
  Preferences& p = session_.prefs;
  if (index == 0) {
    if (!services_.chooseFont) return;
    // The dialog opens on the font the grid shows (the configured name may be an
    // alias the font system resolves to another family).
    const QFont current = grdTrace_->GridFont();
    const std::optional<QFont> chosen = services_.chooseFont(this, current);
    if (!chosen) return;  // cancelled: nothing changes
    // OK on what was shown changes nothing either: the configured name and size
    // stay, not the resolved family and the dialog's nearest listed size.
    const QFontInfo shown(current), picked(*chosen);
    // Sizes less than half a point apart count as equal: 8 picked where 8.25 is shown differs by
    // 0.25, so with the same family and weight the configured font stays.
    if (picked.family().compare(shown.family(), Qt::CaseInsensitive) == 0 &&
        std::fabs(chosen->pointSizeF() - current.pointSizeF()) < 0.5 &&
        chosen->bold() == current.bold())
      return;
    // An empty family or a size that is not positive leaves the configured value standing.
    if (!chosen->family().isEmpty()) p.GridFontName = chosen->family().toStdString();
    if (chosen->pointSizeF() > 0) p.GridFontSize = chosen->pointSizeF();
    // Courier New at 7.5 points is unreadable on screen; 8.25 is its smallest good size.
    if (p.GridFontName == "Courier New" && std::fabs(p.GridFontSize - 7.5) < 0.01)
      p.GridFontSize = 8.25;
    p.GridFontBold = chosen->bold() ? -1 : 0;
    // Column widths are counted in digits, so a new font means new pixel widths as well as a new
    // row height.
    InitializeColumnProperties();
  } else if (index == 2 || index == 3) {
    if (!services_.chooseColour) return;
    // A reference, so the colour the dialog starts from and the one it overwrites are the same
    // preference.
    int32_t& colour = index == 2 ? p.GridTextColor : p.GridBackgroundColor;
    const std::optional<QColor> chosen = services_.chooseColour(this, VBColorToQColor(colour));
    if (!chosen) return;
    colour = QColorToVBColor(*chosen);
    InitializeColumnProperties();
  }
}

void formLumetra::HelpMenu(int index) {
  switch (index) {
    case 0:
      Toggle(session_.prefs.BalloonHelp);
      if (session_.prefs.BalloonHelp == 0) {
        HideBalloon();
        labHelpMessage_->clear();
      }
      SetMenuChecks();
      break;
    case 2:
      if (services_.help) services_.help(this, kHelpContents);
      break;
    case 3:
      if (services_.help) services_.help(this, kHelpSearch);
      break;
    case 5:
      if (services_.help) services_.help(this, kHelpHowToUse);
      break;
    case 7:
      if (services_.about && !services_.about(session_, messages_, this)) close();
      break;
    default:
      break;
  }
}

}  // namespace lumetra
