// Layout, menus, coming back to the window, and the engine host's unload rule.
#include <QAction>
#include <QFontMetrics>
#include <QToolButton>

#include "platform/gui/panel3d.h"
#include "platform/gui/twips.h"
#include "platform/gui/virtual_grid.h"
#include "tests/ui/test_mainwin_fixture.h"
#include "ui_common/gui_engine_host.h"

namespace lumetra::test {
namespace {

TEST_F(MainWindowTest, MenusKeepTheirNumbering) {
  WritePreferences();
  formLumetra& w = Start();
  struct Case {
    const char* menu;
    int index;
    const char* caption;  // nullptr: a separator stands there
  } cases[] = {{"mnuFile", 0, "&1 Select A Project"},
               {"mnuFile", 1, nullptr},
               {"mnuFile", 5, "E&xit Lumetra"},
               {"mnuOperation", 8, nullptr},
               {"mnuOperation", 10, "&6 Clear The Listing"},
               {"mnuOperation", 17, "&0 Print Source Code"},
               {"mnuUser", 10, "&6 Toolbar Setup"},
               {"mnuSetup", 0, "&1 Grid Font Type && Size"},
               {"mnuHelp", 7, "&5 About Lumetra"}};
  for (const Case& c : cases) {
    QAction* action = w.MenuItem(c.menu, c.index);
    if (!c.caption) {
      EXPECT_EQ(action, nullptr) << c.menu << c.index;
      continue;
    }
    ASSERT_NE(action, nullptr) << c.menu << c.index;
    EXPECT_EQ(action->text(), c.caption);
  }
}

TEST_F(MainWindowTest, BarsScaleAndDock) {
  WritePreferences("ButtonBar=-1\r\n");
  formLumetra& w = Start();
  // A client twice the design width doubles the tool buttons' left edges.
  QWidget* client = w.centralWidget();
  const int extra = w.width() - client->width();
  w.resize(TwipsToPixels(2 * 9480) + extra, TwipsToPixels(7200));
  QApplication::processEvents();
  ASSERT_EQ(PixelsToTwips(client->width()), 2 * 9480);
  EXPECT_NEAR(w.gpbToolButton(11)->x(), TwipsToPixels(2 * 8880), 1);
  EXPECT_NEAR(w.panStatus(6)->x(), TwipsToPixels(2 * 8160), 1);
  EXPECT_NEAR(w.panCommand(17)->x(), w.panCommand(8)->x(), 0);
  EXPECT_NEAR(w.panCommand(1)->width(), client->width() / 9, 2);

  // Tool bar at the bottom, status bar on top: the grid fills what is between.
  BarPlacement bars = w.Bars();
  bars.toolBar.alignment = kBarAlignBottom;
  bars.statusBar.alignment = kBarAlignTop;
  w.ApplyBars(bars);
  EXPECT_EQ(w.panToolBar()->geometry().bottom() + 1, client->height());
  EXPECT_EQ(w.grdTrace()->y(), w.panStatusBar()->geometry().bottom() + 1);
  EXPECT_EQ(w.grdTrace()->geometry().bottom() + 1, w.panToolBar()->y());

  bars.toolBar.on = 0;
  w.ApplyBars(bars);
  EXPECT_FALSE(w.panToolBar()->isVisible());
  EXPECT_EQ(w.grdTrace()->geometry().bottom() + 1, client->height());
}

TEST_F(MainWindowTest, BarTextsStayWholeOnOneLineAtTheDesignSize) {
  WriteTrace(2);
  WritePreferences("ButtonBar=-1\r\n");
  formLumetra& w = Start();
  QWidget* client = w.centralWidget();
  w.resize(TwipsToPixels(9480) + w.width() - client->width(), TwipsToPixels(7200));
  QApplication::processEvents();
  // Readings as wide as they come: a large heap and disk, two-digit forms.
  w.panStatus(4)->SetCaption("Forms: 12");
  w.panStatus(5)->SetCaption("Mem: 1,048,576");
  w.panStatus(6)->SetCaption("C 183,500,800,512 ");
  std::vector<Panel3D*> panels;
  for (int i = 1; i <= 8; ++i) panels.push_back(w.panStatus(i));
  for (int i = 0; i < 18; ++i) panels.push_back(w.panCommand(i));
  for (Panel3D* panel : panels) {
    const QFontMetrics metrics(panel->DisplayFont());
    EXPECT_TRUE(panel->SingleLine()) << panel->objectName().toStdString();
    EXPECT_LE(metrics.horizontalAdvance(panel->DisplayText()), panel->TextRect().width())
        << panel->objectName().toStdString() << " \"" << panel->DisplayText().toStdString() << "\"";
  }
}

TEST_F(MainWindowTest, ComingBackShowsNewRecords) {
  WriteTrace(3);
  WritePreferences();
  formLumetra& w = Start();
  w.UserLeft();
  WriteTrace(5);  // the traced program ran meanwhile
  w.UserCameBack();
  EXPECT_EQ(w.RowCount(), 5);
  EXPECT_EQ(w.grdTrace()->CurrentRow(), 4);
  EXPECT_EQ(w.panStatus(3)->Caption(), "Lines: 5");
}

TEST_F(MainWindowTest, UnloadRequestsForOneFileStopAfterAFew) {
  WritePreferences();
  formLumetra& w = Start();
  GuiEngineHost host(w);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(host.UnloadApplicationAndProceed("MAIN.FRM")) << i;
  EXPECT_EQ(messages.shown.back().text,
            "Visual Basic Has The Current Project's Source Files Open. Lumetra Will Unload The "
            "Current Project, Complete This Operation, Then Reload The Project Into The Visual "
            "Basic Environment.");
  EXPECT_EQ(ide.kills, 3);
  // Ending the run did not free the file: the operation gets its error back.
  EXPECT_FALSE(host.UnloadApplicationAndProceed("MAIN.FRM"));
  EXPECT_EQ(ide.kills, 3);
  // Another file is a new case.
  EXPECT_TRUE(host.UnloadApplicationAndProceed("UTIL.BAS"));
}

}  // namespace
}  // namespace lumetra::test
