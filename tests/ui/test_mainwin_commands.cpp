// The main window's command table: every command is whole (caption, balloon, help
// topic, routine), and the tool bar, the button bar and the Operations menu show
// it as the table says and run the same routine for it.
#include <QAction>
#include <QToolButton>
#include <set>

#include "mainwin/main_commands.h"
#include "platform/gui/help_engine.h"
#include "platform/gui/panel3d.h"
#include "tests/ui/test_mainwin_fixture.h"

namespace lumetra::test {
namespace {

// Holds the command table against itself, then against the window that shows it. The first test
// needs no window: it walks the table and looks its topics up in the loaded help file. The other
// two start the fixture's main window with the button bar preference set and compare tool buttons,
// panels and Operations items with the table, then run each menu command by four routes and
// compare what was recorded. The command number, equal to the table index, ties the routes
// together.
TEST(MainCommands, EveryCommandHasCaptionBalloonTopicAndRoutine) {
  HelpEngine help;
  QString error;
  ASSERT_TRUE(
      help.Load(std::filesystem::path(LUMETRA_SOURCE_DIR) / "resources" / "LUMTR96.HLP", &error))
      << error.toStdString();
  std::set<std::string> captions, balloons;
  for (std::size_t i = 0; i < MainCommands().size(); ++i) {
    const MainCommand& c = MainCommands()[i];
    SCOPED_TRACE("command " + std::to_string(i));
    EXPECT_EQ(CommandNumber(c.id), static_cast<int>(i));
    // Addresses are compared, so the lookup has to give back the table's own entry; an equal copy
    // would fail.
    EXPECT_EQ(FindMainCommand(static_cast<int>(i)), &c);
    ASSERT_NE(c.caption, nullptr);
    ASSERT_NE(c.balloon, nullptr);
    // The second part of insert's result is false when the text is already in the set, so a
    // caption or balloon used twice fails here.
    EXPECT_TRUE(captions.insert(c.caption).second) << c.caption;
    EXPECT_TRUE(balloons.insert(c.balloon).second) << c.balloon;
    EXPECT_NE(c.run, nullptr);
    const HelpTopic* topic = help.Topic(c.helpTopic);
    ASSERT_NE(topic, nullptr) << c.helpTopic;
    EXPECT_EQ(topic->title.toStdString(), std::string("Command: ") + c.caption);
  }
  // The nearest numbers outside the range, -1 and the count itself, must give null and not an
  // entry.
  EXPECT_EQ(FindMainCommand(-1), nullptr);
  EXPECT_EQ(FindMainCommand(static_cast<int>(kMainCommandCount)), nullptr);
}

TEST_F(MainWindowTest, BarsAndMenuShowTheTable) {
  WritePreferences("ButtonBar=-1\r\n");
  formLumetra& w = Start();
  for (const MainCommand& c : MainCommands()) {
    const int n = CommandNumber(c.id);
    ASSERT_NE(w.gpbToolButton(n), nullptr) << n;
    EXPECT_EQ(w.gpbToolButton(n)->property("toolIndex").toInt(), n);
    EXPECT_EQ(formLumetra::BalloonText(n), c.balloon);
  }
  std::set<int> onPanels;
  // Every panel must lead to a command, and no two panels to the same one.
  for (int i = 0; i < 18; ++i) {
    const MainCommand* c = FindMainCommand(formLumetra::CommandForPanel(i));
    ASSERT_NE(c, nullptr) << "panel " << i;
    EXPECT_TRUE(onPanels.insert(CommandNumber(c->id)).second) << "panel " << i;
    EXPECT_EQ(w.panCommand(i)->Caption().toStdString(), c->caption);
  }
  std::set<std::string> menuTexts;
  // Positions without an item give null and are passed over, so 20 is only an upper bound.
  for (int i = 0; i < 20; ++i)
    if (QAction* item = w.MenuItem("mnuOperation", i)) menuTexts.insert(item->text().toStdString());
  std::set<std::string> menuCaptions;
  for (const MainCommand& c : MainCommands())
    if (c.menuCaption) menuCaptions.insert(c.menuCaption);
  // Comparing whole sets catches both an item the table lacks and a menu caption with no item.
  EXPECT_EQ(menuTexts, menuCaptions);
}

// What one run of a command did: the tool windows opened and the messages shown.
struct Outcome {
  // The operation stands beside the window, so two routes that open the same window for different
  // operations compare unequal.
  std::vector<std::pair<ToolWindow, ToolOperation>> tools;
  std::vector<std::string> texts;
  bool operator==(const Outcome&) const = default;
};

TEST_F(MainWindowTest, MenuItemButtonAndPanelRunTheSameRoutine) {
  WriteTrace(2);
  WritePreferences("ButtonBar=-1\r\n");
  formLumetra& w = Start();
  auto run = [&](const std::function<void()>& click) {
    tools.clear();
    messages.shown.clear();
    // Answers are queued ahead because a command may ask; the ones it leaves over are dropped
    // after the click, or the next run would use them.
    for (int i = 0; i < 3; ++i) messages.Answer(MsgAnswer::No);  // nothing is changed
    click();
    messages.answers.clear();
    Outcome outcome;
    for (const ToolCall& t : tools) outcome.tools.emplace_back(t.tool, t.operation);
    outcome.texts = Texts();
    return outcome;
  };
  int items = 0;
  for (int item = 0; item < 20; ++item) {
    QAction* action = w.MenuItem("mnuOperation", item);
    if (!action) continue;
    ++items;
    const MainCommand* command = nullptr;
    for (const MainCommand& c : MainCommands())
      if (c.menuCaption && action->text() == c.menuCaption) command = &c;
    ASSERT_NE(command, nullptr) << action->text().toStdString();
    const int n = CommandNumber(command->id);
    // Searches the panel mapping backwards; -1 remains if no panel carries the command.
    int panel = -1;
    for (int i = 0; i < 18; ++i)
      if (formLumetra::CommandForPanel(i) == n) panel = i;
    ASSERT_GE(panel, 0) << command->caption;

    const Outcome byMenu = run([&] { action->trigger(); });
    // Without this, routes that all did nothing would compare equal and pass.
    EXPECT_FALSE(byMenu.tools.empty() && byMenu.texts.empty()) << command->caption;
    EXPECT_EQ(run([&] { w.gpbToolButton(n)->click(); }), byMenu) << command->caption;
    EXPECT_EQ(run([&] { w.panCommand_Click(panel); }), byMenu) << command->caption;
    EXPECT_EQ(run([&] { w.ButtonOperations(n); }), byMenu) << command->caption;
  }
  // Guards the loop itself: if no item were found, its body would check nothing.
  EXPECT_EQ(items, 10);
}

}  // namespace
}  // namespace lumetra::test
