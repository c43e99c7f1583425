// The trace grid of the main window: rows and status bar from a trace, columns
// removed and widths kept, clearing and resetting, balloon anchors, the grid font.
#include <QFontMetricsF>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <cmath>

#include "platform/gui/panel3d.h"
#include "platform/gui/twips.h"
#include "platform/gui/virtual_grid.h"
#include "platform/profile.h"
#include "tests/ui/test_mainwin_fixture.h"

namespace lumetra::test {
namespace {

class MainWindowGridTest : public MainWindowTest {
 protected:
  formLumetra& StartWithTrace(int records) {
    WriteTrace(records);
    WritePreferences();
    return Start();
  }
  // Trace code added: the project holds its trace module.
  void AddTraceModule() { WriteBytes(project.parent_path() / "LUMTR96.BAS", "Attribute\r\n"); }
  int ColumnX(formLumetra& w, int column) {
    VirtualGrid* grid = w.grdTrace();
    int x = 0;
    for (int c = 0; c < column; ++c) x += grid->ColumnWidth(c);
    return x + grid->ColumnWidth(column) / 2;
  }
};

TEST_F(MainWindowGridTest, RowsCaptionAndStatusFromTheTrace) {
  formLumetra& w = StartWithTrace(4);
  VirtualGrid* grid = w.grdTrace();
  ASSERT_EQ(grid->ColumnCount(), 6);
  EXPECT_EQ(grid->ColumnCaption(0), "Line");
  EXPECT_EQ(grid->ColumnCaption(5), " Procedure Name");
  EXPECT_EQ(grid->ColumnAlignment(0), VirtualGrid::AlignCentre);  // table 1 = centred
  EXPECT_EQ(grid->ColumnAlignment(2), VirtualGrid::AlignRight);   // table 2 = right
  EXPECT_EQ(grid->CellText(3, 0), "4");
  EXPECT_EQ(grid->CellText(3, 5), ".Main(UTIL.BAS)");

  // Row 1 (the header record): GDI 15 % red, USER 35 % yellow.
  grid->SetCurrentCell(0, 0);
  EXPECT_EQ(w.panStatus(1)->FloodPercent(), 15);
  EXPECT_EQ(w.panStatus(8)->BackColor(), QBQColor(12));
  EXPECT_EQ(w.panStatus(7)->BackColor(), QBQColor(14));
  EXPECT_EQ(w.panStatus(5)->Caption(), "Mem: 4,096");
  EXPECT_EQ(w.panStatus(6)->Caption(), "C 5,000,000 ");
  EXPECT_EQ(w.panStatus(4)->Caption(), "Forms: 2");
  grid->SetCurrentCell(2, 0);
  EXPECT_EQ(w.panStatus(1)->FloodPercent(), 80);
  EXPECT_EQ(w.panStatus(8)->BackColor(), QBQColor(10));
}

TEST_F(MainWindowGridTest, RecordWithoutTerminatorShowsNoReadings) {
  WriteTrace(1);
  std::string broken = "LineNumber,7,ElapsedTime,3,";
  broken.resize(600, ' ');
  WriteBytes(project.parent_path() / "LUMTR96.DAT",
             ReadBytes(project.parent_path() / "LUMTR96.DAT") + broken + "LineNumber,8");
  WritePreferences();
  formLumetra& w = Start();
  EXPECT_EQ(w.RowCount(), 2);  // the partial third record is not a row
  w.grdTrace()->SetCurrentCell(1, 0);
  EXPECT_EQ(w.grdTrace()->CellText(1, 0), "7");
  EXPECT_EQ(w.grdTrace()->CellText(1, 5), "");
  EXPECT_EQ(w.panStatus(1)->FloodPercent(), 0);
  EXPECT_EQ(w.panStatus(8)->BackColor(), QBQColor(7));
  EXPECT_EQ(w.panStatus(5)->Caption(), "");
}

TEST_F(MainWindowGridTest, RemovingColumnsAndKeepingWidths) {
  formLumetra& w = StartWithTrace(2);
  // Without trace code the user is asked first; No leaves the grid alone.
  messages.Answer(MsgAnswer::No);
  w.SetMouseDownX(ColumnX(w, 1));
  w.QuickDeleteAColumn();
  EXPECT_EQ(messages.shown.back().text,
            "Trace Code Must Be Added To The Project Before Adding Or Removing Columns.  Do You "
            "Want To Add Trace Code Now?");
  EXPECT_EQ(session.columns[1].ColumnStatus, 1);

  AddTraceModule();
  w.SetMouseDownX(ColumnX(w, 5));
  w.QuickDeleteAColumn();
  EXPECT_EQ(messages.shown.back().text, "Cannot Delete 'Procedure Name' Column.");

  messages.Answer(MsgAnswer::Yes);
  w.SetMouseDownX(ColumnX(w, 1));
  w.QuickDeleteAColumn();
  EXPECT_EQ(messages.shown.back().text, "Confirm Delete Column 'Prev'?");
  EXPECT_EQ(session.columns[1].ColumnStatus, 0);
  EXPECT_EQ(w.grdTrace()->ColumnCount(), 5);
  EXPECT_EQ(w.grdTrace()->ColumnCaption(1), "Time");
  // The new arrangement lists every heading not removed, hidden ones too.
  ASSERT_EQ(session.headings.size(), 3u);
  EXPECT_EQ(session.headings[2], "Line, Time, Cum, %, ToTal, Enter, Exit,  Procedure Name");

  // A dragged width is kept in digit units of the grid font.
  const int padding = w.grdTrace()->CellPadding();
  const double digit = QFontMetricsF(w.grdTrace()->GridFont()).horizontalAdvance(QLatin1Char('0'));
  w.grdTrace()->SetColumnWidth(1, static_cast<int>(std::lround(digit * 11)) + padding);
  w.grdTrace_ColResized(1);
  EXPECT_EQ(session.columns[2].ColumnWidths, 11);  // grid column 1 is now "Time"
}

TEST_F(MainWindowGridTest, RemovingOneOfTwoColumnsWithTheSameHeading) {
  AddTraceModule();
  formLumetra& w = StartWithTrace(1);
  session.columns.insert(session.columns.begin() + 2, {"Counter", "Exit", 5, "", 1, "", 1});
  w.InitializeColumnProperties();
  ASSERT_EQ(w.grdTrace()->ColumnCount(), 7);
  // Grid column 5 is the default "Exit"; column 2 the watch variable headed alike.
  messages.Answer(MsgAnswer::Yes);
  w.SetMouseDownX(ColumnX(w, 5));
  w.QuickDeleteAColumn();
  EXPECT_EQ(session.columns[2].ColumnStatus, 1);
  EXPECT_EQ(session.columns[8].ColumnStatus, 0);  // the one under the mouse
}

TEST_F(MainWindowGridTest, ClearAndReset) {
  formLumetra& w = StartWithTrace(3);
  messages.Answer(MsgAnswer::No);
  w.ButtonOperations(2);
  EXPECT_EQ(messages.shown.back().text, "Confirm You Want To Clear The Lumetra Listing.");
  EXPECT_EQ(w.RowCount(), 3);

  w.ButtonOperations(2);  // Yes
  EXPECT_EQ(w.RowCount(), 0);
  EXPECT_FALSE(std::filesystem::exists(project.parent_path() / "LUMTR96.DAT"));
  EXPECT_EQ(w.GridCaption().toStdString(), project.string());
  EXPECT_EQ(w.panStatus(3)->Caption(), "");
  EXPECT_EQ(w.panStatus(7)->BackColor(), QBQColor(7));
  w.ButtonOperations(2);
  EXPECT_EQ(messages.shown.back().text, "Nothing To Clear.");

  session.columns[1].ColumnStatus = 0;
  session.headings.push_back("Line");
  messages.Answer(MsgAnswer::Yes);
  w.ButtonOperations(9);
  EXPECT_EQ(messages.shown.back().text.substr(0, 40), "Confirm That You Want To Reset The Watch");
  EXPECT_EQ(session.columns, DefaultColumnTable());
  EXPECT_EQ(session.headings, DefaultHeadingsCollection());
  EXPECT_EQ(w.grdTrace()->ColumnCount(), 6);
  EXPECT_EQ(ide.reloads, 0);  // no trace module in the project: nothing to reload
}

TEST_F(MainWindowGridTest, CommandsNeedAProjectExceptTheFewThatDoNot) {
  formLumetra& w = Start();  // first run: welcome, then the chooser (cancelled)
  messages.shown.clear();
  chooserCalls = 0;
  w.ButtonOperations(3);
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].text, "No Project Selected.");
  EXPECT_EQ(chooserCalls, 1);
  EXPECT_TRUE(tools.empty());
  w.ButtonOperations(8);  // Headings works without a project
  ASSERT_EQ(tools.size(), 1u);
  EXPECT_EQ(tools[0].tool, ToolWindow::Headings);
  EXPECT_EQ(tools[0].operation, ToolOperation::ChangeHeading);
  w.ButtonOperations(14);
  EXPECT_NE(messages.shown.back().text.find("Select 'Balloon Help' From The Help Menu"),
            std::string::npos);
}

TEST_F(MainWindowGridTest, DispatchFollowUps) {
  formLumetra& w = StartWithTrace(1);
  // Exceptions changed: asked whether to rebuild the trace code; Yes opens it.
  tools.clear();
  session.ExceptionsChanged = true;
  messages.Answer(MsgAnswer::Yes);
  w.ButtonOperations(15);
  EXPECT_EQ(messages.shown.back().text, "Update Trace Code Configuration In Project?");
  ASSERT_EQ(tools.size(), 2u);
  EXPECT_EQ(tools[0].operation, ToolOperation::Exceptions);
  EXPECT_EQ(tools[1].tool, ToolWindow::CodeManager);
  EXPECT_EQ(tools[1].operation, ToolOperation::TraceCode);
  EXPECT_FALSE(session.ExceptionsChanged);

  // Watch variables without trace code: No ends the command.
  tools.clear();
  messages.Answer(MsgAnswer::No);
  w.ButtonOperations(4);
  EXPECT_TRUE(tools.empty());

  // With a trace, procedures by time and the procedure search open their windows.
  tools.clear();
  w.ButtonOperations(18);
  w.ButtonOperations(5);
  ASSERT_EQ(tools.size(), 2u);
  EXPECT_EQ(tools[0].tool, ToolWindow::ProceduresByTime);
  EXPECT_EQ(tools[1].tool, ToolWindow::ProcedureSearch);

  // Operations menu items run their command through the tool-bar button.
  tools.clear();
  w.mnuOperation_Click(14);
  ASSERT_EQ(tools.size(), 1u);
  EXPECT_EQ(tools[0].operation, ToolOperation::LineNumbers);

  // Multiple Instances is written at once.
  w.mnuUser_Click(4);
  EXPECT_TRUE(w.MenuItem("mnuUser", 4)->isChecked());
  EXPECT_EQ(
      GetPrivateProfileString("User Preferences", "MultipleInstances", "", config / "CURPROJ.INI"),
      "-1");
}

TEST_F(MainWindowGridTest, BalloonAnchors) {
  formLumetra& w = StartWithTrace(1);
  w.resize(TwipsToPixels(9600), TwipsToPixels(7200));
  QApplication::processEvents();
  w.MouseHelp(1, 3, 3);
  QToolButton* button = w.gpbToolButton(1);
  const QPoint at = button->mapTo(w.picHelpMessage()->parentWidget(), QPoint(0, 0));
  EXPECT_EQ(w.picHelpMessage()->x(), at.x());
  EXPECT_EQ(w.picHelpMessage()->y(), at.y() + button->height() + TwipsToPixels(60));
  EXPECT_EQ(w.labHelpMessage()->text(), "  Select A Visual Basic Project To Trace.  ");
  EXPECT_FALSE(w.picHelpMessage()->isVisible());
  EXPECT_TRUE(w.MouseHelpTimer()->isActive());
  EXPECT_EQ(w.MouseHelpTimer()->interval(), 600);
  w.MouseHelpTimer_Timer();
  EXPECT_TRUE(w.picHelpMessage()->isVisible());

  // The right-most button: the tip would pass the edge, so it ends at the button's.
  w.MouseHelp(11, 3, 3);
  QToolButton* last = w.gpbToolButton(11);
  const QPoint lastAt = last->mapTo(w.picHelpMessage()->parentWidget(), QPoint(0, 0));
  EXPECT_EQ(w.picHelpMessage()->geometry().right() + 1, lastAt.x() + last->width());

  // A status panel: above the status bar.
  w.MouseHelp(25, 2, 2);
  EXPECT_EQ(w.picHelpMessage()->geometry().bottom() + 1, w.panStatusBar()->y());
  EXPECT_EQ(w.labHelpMessage()->text(), "  Shows The Global Heap Memory Available.  ");

  // The real mouse: moving over a button shows its tip 600 ms later.
  w.HideBalloon();
  w.show();
  QMouseEvent move(QEvent::MouseMove, QPointF(4, 4), QPointF(4, 4), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QApplication::sendEvent(w.gpbToolButton(3), &move);
  EXPECT_EQ(w.labHelpMessage()->text(), "  Add Or Remove Trace Code From The Current Project.  ");
  QTest::qWait(700);
  EXPECT_TRUE(w.picHelpMessage()->isVisible());
  // Going to another window (a menu command's dialog, another program) takes the
  // tip away; it would otherwise stand over the window until the mouse came back.
  w.UserLeft();
  EXPECT_FALSE(w.picHelpMessage()->isVisible());

  // A command stops a tip still waiting for its timer, so it cannot pop up over
  // the command's own window.
  w.HideBalloon();
  w.MouseHelp(14, 5, 5);
  ASSERT_TRUE(w.MouseHelpTimer()->isActive());
  w.ButtonOperations(14);
  EXPECT_FALSE(w.MouseHelpTimer()->isActive());
  EXPECT_FALSE(w.picHelpMessage()->isVisible());

  // Balloon help off: nothing moves.
  w.HelpMenu(0);
  EXPECT_FALSE(w.picHelpMessage()->isVisible());
  const QRect before = w.picHelpMessage()->geometry();
  w.MouseHelp(1, 9, 9);
  EXPECT_EQ(w.picHelpMessage()->geometry(), before);
}

// A column n digits wide shows n digits whole: the style's own measure of the
// room a cell's text needs, at each grid font the user may choose.
TEST_F(MainWindowGridTest, ColumnOfNDigitsShowsNDigits) {
  formLumetra& w = StartWithTrace(1);
  for (ColumnDefinition& c : session.columns) c.ColumnStatus = 1;  // "%" is 3 wide
  for (double points : {8.25, 10.0, 14.0}) {
    QFont font("Courier New");
    font.setPointSizeF(points);
    fontAnswer = font;
    w.mnuSetup_Click(0);
    const QTableView* view = w.grdTrace()->View();
    int column = 0;
    for (const ColumnDefinition& c : session.columns) {
      QStyleOptionViewItem option;
      option.initFrom(view);
      option.font = view->font();
      option.fontMetrics = QFontMetrics(view->font());
      option.features = QStyleOptionViewItem::HasDisplay;
      option.text = QString(c.ColumnWidths, QLatin1Char('9'));
      const int needed =
          view->style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), view).width();
      const int room = w.grdTrace()->ColumnWidth(column) - (view->showGrid() ? 1 : 0);
      EXPECT_LE(needed, room) << c.ColumnHeadings << " at " << points << " points";
      ++column;
    }
  }
}

// The widths in LUMTR96.INI are the user's: applying the table, changing the font
// and closing write them back as they were read; a drag stores the digits dragged.
TEST_F(MainWindowGridTest, StoredWidthsChangeOnlyByTheUser) {
  const std::filesystem::path ini = project.parent_path() / "LUMTR96.INI";
  WriteTrace(1);
  WritePreferences("Confirm On Exit=0\r\n");
  {
    formLumetra& w = Start();
    session.columns[0].ColumnWidths = 5;
    session.columns[1].ColumnWidths = 5;
    w.InitializeColumnProperties();
    QFont font("Courier New");
    font.setPointSizeF(12);
    fontAnswer = font;
    w.mnuSetup_Click(0);
    ASSERT_TRUE(w.close());
  }
  EXPECT_EQ(GetPrivateProfileString("Lumetra Grid Column Configuration", "ColumnWidths0", "", ini),
            "5");
  EXPECT_EQ(GetPrivateProfileString("Lumetra Grid Column Configuration", "ColumnWidths1", "", ini),
            "5");

  window.reset();
  formLumetra& w = Start();
  EXPECT_EQ(session.columns[0].ColumnWidths, 5);
  VirtualGrid* grid = w.grdTrace();
  const int padding = grid->CellPadding();
  const double digit = QFontMetricsF(grid->GridFont()).horizontalAdvance(QLatin1Char('0'));
  // As a drag does.
  grid->View()->horizontalHeader()->resizeSection(
      1, static_cast<int>(std::lround(7 * digit)) + padding);
  EXPECT_EQ(session.columns[1].ColumnWidths, 7);
  EXPECT_EQ(session.columns[0].ColumnWidths, 5);
  ASSERT_TRUE(w.close());
  EXPECT_EQ(GetPrivateProfileString("Lumetra Grid Column Configuration", "ColumnWidths1", "", ini),
            "7");
}

TEST_F(MainWindowGridTest, GridFontFallbackAndTheCourierRule) {
  WritePreferences("Grid Font Name=Lumetra Missing Font\r\n");
  formLumetra& w = Start();
  ASSERT_FALSE(messages.shown.empty());
  EXPECT_EQ(messages.shown[0].text.substr(0, 45), "Lumetra is trying to use the Courier New font");
  EXPECT_EQ(session.prefs.GridFontName, "Courier");
  EXPECT_EQ(session.prefs.GridFontBold, 0);

  QFont chosen("Courier New");
  chosen.setPointSizeF(7.5);
  chosen.setBold(true);
  fontAnswer = chosen;
  w.mnuSetup_Click(0);
  EXPECT_EQ(session.prefs.GridFontName, "Courier New");
  EXPECT_DOUBLE_EQ(session.prefs.GridFontSize, 8.25);
  EXPECT_EQ(session.prefs.GridFontBold, -1);

  fontAnswer.reset();  // cancelled: nothing changes
  w.mnuSetup_Click(0);
  EXPECT_EQ(session.prefs.GridFontName, "Courier New");
}

}  // namespace
}  // namespace lumetra::test
