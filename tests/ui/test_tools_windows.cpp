// The watch variables, exception, headings and backup windows driven offscreen.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "instrument/operations.h"
#include "instrument_ui/form_columns.h"
#include "instrument_ui/form_exceptions.h"
#include "instrument_ui/form_headings.h"
#include "instrument_ui/wrapping_button.h"
#include "mainwin/tool_windows.h"
#include "platform/profile.h"
#include "sourcetools_ui/form_backup.h"
#include "tests/support/test_support.h"
#include "tests/ui/fake_main_window_link.h"

namespace fs = std::filesystem;

namespace lumetra {
namespace {

using test::ReadBytes;

// Adds trace code without a window, for tests that start from a traced project. It returns void
// because ASSERT_TRUE leaves the function with a plain return.
void AddTrace(test::ToolsProject& p) {
  test::RecordingHost host;
  ASSERT_TRUE(AddtraceCode(p.link.session_, host).completed);
}

TEST(ToolsWatchVariables, ArrayVariableWithIndexReachesTheTraceModule) {
  test::ToolsProject p;
  AddTrace(p);
  formColumns form(p.link);
  form.show();
  // The focus handler is called before the click handler, the order in which a user's click on the
  // button would raise them.
  form.cmdColumns_GotFocus(0);
  form.cmdColumns_Click(0);
  // Mode is 0 while adding, 1 while modifying and -1 when idle. The buttons change meaning with
  // it: button 0 starts an add when idle and accepts the entry here.
  EXPECT_EQ(form.Mode(), 0);
  EXPECT_EQ(form.Button(0)->text(), "&Add It");
  EXPECT_EQ(form.Button(1)->text(), "Ca&ncel");
  EXPECT_EQ(form.Field(5)->text(), "1");
  form.Variables()->setCurrentText("Orders()");
  // Field 1 is the position counted from 1, field 2 the heading and field 3 the width. Position 2
  // therefore ends up as columns[1] below.
  form.Field(1)->setText("2");
  form.Field(2)->setText("Ord");
  form.Field(3)->setText("6");
  // The alignment options sit on separate panels and still exclude each other.
  form.Alignment(2)->click();
  // Clicked last, so alignment 1 is the one stored in the column.
  form.Alignment(1)->click();
  EXPECT_FALSE(form.Alignment(2)->isChecked());
  EXPECT_FALSE(form.Button(0)->isEnabled());  // an array needs its index

  // Calling the handler directly gets past the disabled button, so the message for a missing index
  // is tested too. The window stays in add mode and the entry can be completed.
  form.cmdColumns_Click(0);
  EXPECT_EQ(p.link.Texts().back().rfind("The Selected Global Variable Is Part Of An Array", 0), 0u);
  form.Field(6)->setText("OrderCount");
  EXPECT_TRUE(form.Button(0)->isEnabled());
  form.cmdColumns_Click(0);
  EXPECT_EQ(form.Mode(), -1);
  EXPECT_EQ(form.Button(0)->text(), "&Add");

  const auto& columns = p.link.session_.columns;
  // Nine columns plus the added one, matching the ten names in the saved heading below.
  ASSERT_EQ(columns.size(), 10u);
  EXPECT_EQ(columns[1].ColumnNames, "Orders()");
  EXPECT_EQ(columns[1].ColumnIndexes, "OrderCount");
  EXPECT_EQ(columns[1].ColumnAlignments, 1);
  // The index goes between the empty parentheses of the array's name: "Orders()" with "OrderCount"
  // is written as "Orders(OrderCount)".
  EXPECT_NE(ReadBytes(p.dir / "LUMTR96.BAS").find("Orders(OrderCount)"), std::string::npos);
  EXPECT_GE(p.link.columnRebuilds, 1);

  // The project reload and the saved heading are checked after the close.
  form.close();
  EXPECT_GE(p.link.ide_.reloads, 1);
  EXPECT_EQ(GetPrivateProfileString("Defined Headings Collection", "Heading2", "",
                                    p.link.session_.ProjectIni()),
            "Line, Ord, Prev, Time, Cum, %, ToTal, Enter, Exit,  Procedure Name");
}

// Modify: the column picked with the mouse from the open list fills the fields (the
// list's pop-up taking the focus is no focus-out of the combo), and "Modify It"
// then changes that column, at its own position.
TEST(ToolsWatchVariables, ColumnPickedFromTheListIsTheOneModified) {
  test::ToolsProject p;
  AddTrace(p);
  formColumns form(p.link);
  form.show();
  form.activateWindow();
  // The combo's focus and its pop-up list depend on the window being active, so the test stops
  // here if it isn't.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  form.cmdColumns_GotFocus(0);
  form.cmdColumns_Click(1);
  ASSERT_EQ(form.Mode(), 1);
  QComboBox* combo = form.Variables();
  combo->setFocus();
  combo->showPopup();  // selects the first entry, "LineNumber"
  QAbstractItemView* list = combo->view();
  ASSERT_TRUE(list->isVisible());
  const int picked = combo->findText("ElapsedTime");
  // findText gives -1 for a missing entry, and 0 is the entry already selected. A row above 0
  // makes sure that the pick really changes the selection.
  ASSERT_GT(picked, 0);
  // visualRect answers in the coordinates of the list's viewport, which is why the click is sent
  // to that viewport.
  const QRect row = list->visualRect(list->model()->index(picked, 0));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
  QTRY_VERIFY(!list->isVisible());
  EXPECT_EQ(combo->currentText(), "ElapsedTime");
  EXPECT_EQ(form.Field(2)->text(), "Time");
  EXPECT_EQ(form.Field(1)->text(), "3");
  EXPECT_EQ(form.Field(3)->text(), "6");
  EXPECT_TRUE(form.Alignment(2)->isChecked());

  // Changes the width from 6 to 9 and nothing else, so name and position must stay as they are.
  form.Field(3)->setText("9");
  ASSERT_TRUE(form.Button(0)->isEnabled());
  form.cmdColumns_Click(0);
  EXPECT_EQ(form.Mode(), -1);
  // The picked column keeps its grid position (third) with the new width; the
  // first column, shown in the fields before the pick, is untouched.
  std::vector<std::pair<std::string, int>> shown;
  // Status 1 marks a column that is shown. Hidden ones are skipped so that the index into shown is
  // the position on the grid.
  for (const ColumnDefinition& c : p.link.session_.columns)
    if (c.ColumnStatus == 1) shown.emplace_back(c.ColumnNames, c.ColumnWidths);
  ASSERT_EQ(shown.size(), 6u);
  EXPECT_EQ(shown[0], std::make_pair(std::string("LineNumber"), 8));
  EXPECT_EQ(shown[2], std::make_pair(std::string("ElapsedTime"), 9));
  form.close();
}

TEST(ToolsWatchVariables, ProjectWithoutGlobalsClosesTheWindow) {
  // This project declares no global variables, so there is nothing to watch.
  test::ToolsProject p("lf_endings", "LFTEST.MAK");
  ShowWatchVariables(p.link);  // returns because the window closes itself
  EXPECT_EQ(p.link.Texts(), std::vector<std::string>{"No Global Variables In This Project."});
}

TEST(ToolsExceptions, AnExceptedProcedureGetsNoTraceOnTheNextAdd) {
  test::ToolsProject p;
  {
    formExceptions form(p.link);
    form.show();
    // With no exceptions yet there is nothing to remove, so the second option is disabled.
    EXPECT_FALSE(form.Option(1)->isEnabled());
    // The list is filled when it first drops down, so this has to come before the search for an
    // entry.
    form.cboEventsList_DropDown(0);
    // Procedure entries end with a blank, while entries for a whole file, such as "CUSTOMER.FRM",
    // have none. The blank is part of the stored text and must be kept in comparisons.
    const int row = form.List(0)->findText("MAIN.FRM Form_Load ");
    ASSERT_GE(row, 0);
    EXPECT_EQ(form.List(0)->itemText(0), "CUSTOMER.FRM");
    form.List(0)->setCurrentIndex(row);
    form.cmdException_Click(0);
    EXPECT_TRUE(form.Option(1)->isEnabled());
    // An excepted entry leaves the list of candidates, so it can't be added twice.
    EXPECT_EQ(form.List(0)->findText("MAIN.FRM Form_Load "), -1);
    form.close();
  }
  EXPECT_EQ(p.link.session_.ExceptionEvents, std::vector<std::string>{"MAIN.FRM Form_Load "});
  // This flag is what makes the code manager below run by itself.
  ASSERT_TRUE(p.link.session_.ExceptionsChanged);

  p.link.session_.CurrentOperation = ToolOperation::TraceCode;
  ShowCodeManager(p.link);  // removes, adds again and closes by itself
  const std::string main = ReadBytes(p.dir / "MAIN.FRM");
  // Searches for the quoted label passed to the trace call, because the procedure itself is still
  // in the file. Another procedure of the same form keeps its trace call.
  EXPECT_EQ(main.find("\"Form_Load(MAIN.FRM)\""), std::string::npos);
  EXPECT_NE(main.find("VBProcedureTrace 1, \"cmdAdd_Click(MAIN.FRM)\""), std::string::npos);
}

TEST(ToolsExceptions, RemovingTheLastExceptionGoesBackToAdd) {
  test::ToolsProject p;
  // Set before the form is built, which then starts with one exception and its remove option
  // usable.
  p.link.session_.ExceptionEvents = {"UTIL.BAS"};
  formExceptions form(p.link);
  form.show();
  form.Option(1)->click();
  EXPECT_FALSE(form.Option(0)->isChecked());  // the options sit on separate panels
  EXPECT_EQ(form.Button(0)->text(), "Remove Event From List");
  form.cboEventsList_DropDown(1);
  // No row is chosen by hand: the drop-down leaves the single entry selected and the click removes
  // it. With the exceptions now empty, the window switches back to adding.
  form.cmdException_Click(0);
  EXPECT_TRUE(form.Option(0)->isChecked());
  EXPECT_FALSE(form.Option(1)->isChecked());
  EXPECT_FALSE(form.Option(1)->isEnabled());
  // The entry is put back in a list that hasn't been filled yet, so it stands alone at row 0.
  EXPECT_EQ(form.List(0)->findText("UTIL.BAS"), 0);
  // The list of files and procedures is still filled at its first drop-down, and
  // holds the file taken back once.
  form.cboEventsList_DropDown(0);
  EXPECT_GE(form.List(0)->findText("MAIN.FRM Form_Load "), 0);
  // Counts equal entries, since the file could come in twice: once when taken back and once when
  // the list is filled.
  int utilEntries = 0;
  for (int i = 0; i < form.List(0)->count(); ++i)
    utilEntries += form.List(0)->itemText(i) == "UTIL.BAS";
  EXPECT_EQ(utilEntries, 1);
  form.close();
  EXPECT_TRUE(p.link.session_.ExceptionEvents.empty());
}

TEST(ToolsExceptions, LongCaptionsBreakAtTheBlankNearestTheMiddle) {
  struct Case {
    const char* caption;
    int room;  // characters that fit
    const char* shown;
  };
  // "Remove Event From List" has 22 characters and blanks at 6, 12 and 17; 12 is nearest the
  // middle, 11, so the break goes there. A caption that fits, or has no blank, stays as it is.
  const Case cases[] = {
      {"Remove Event From List", 12, "Remove Event\nFrom List"},
      {"&Add Event To List", 12, "&Add Event\nTo List"},
      {"Add Event to Lst", 12, "Add Event\nto Lst"},
      {"&Help", 12, "&Help"},
      {"Unbreakable", 5, "Unbreakable"},
  };
  for (const Case& c : cases) {
    const QString shown =
        WrappedCaption(c.caption, [&](const QString& text) { return text.size() <= c.room; });
    EXPECT_EQ(shown.toStdString(), c.shown) << c.caption;
  }

  test::ToolsProject p;
  p.link.session_.ExceptionEvents = {"UTIL.BAS"};
  formExceptions form(p.link);
  form.show();
  form.Option(1)->click();
  auto* button = qobject_cast<WrappingButton*>(form.Button(0));
  ASSERT_NE(button, nullptr);
  // The button keeps its full caption in text() and breaks only the shown one, so code comparing
  // text() is not affected by the wrapping.
  EXPECT_EQ(button->text(), "Remove Event From List");
  EXPECT_EQ(button->ShownCaption(), "Remove Event\nFrom List");
  EXPECT_EQ(qobject_cast<WrappingButton*>(form.Button(2))->ShownCaption(), "&Close");
}

TEST(ToolsHeadings, OkAppliesTheChosenArrangement) {
  test::ToolsProject p;
  formHeadings form(p.link);
  form.show();
  EXPECT_EQ(form.List()->currentRow(), 0);
  form.List()->setCurrentRow(1);
  form.cmdHeadingsList_Click(0);
  EXPECT_TRUE(p.link.session_.HeadingsChanged);
  // The second arrangement shows every column, so after OK each one must have status 1.
  for (const ColumnDefinition& c : p.link.session_.columns) EXPECT_EQ(c.ColumnStatus, 1);
}

TEST(ToolsHeadings, CancelDropsDeletions) {
  test::ToolsProject p;
  // A copy taken before the window opens, to compare with after the cancel.
  const HeadingsCollection before = p.link.session_.headings;
  formHeadings form(p.link);
  form.show();
  // Button 1 deletes the current arrangement. The first click leaves one of two, and the second is
  // refused with a message because one must remain.
  form.cmdHeadingsList_Click(1);
  EXPECT_EQ(form.List()->count(), 1);
  form.cmdHeadingsList_Click(1);
  EXPECT_EQ(p.link.Texts().back(), "Cannot Delete Last Heading");
  form.cmdHeadingsList_Click(2);
  // Deletions stay in the window's own list until OK, so cancelling leaves the session's headings
  // equal to the copy.
  EXPECT_EQ(p.link.session_.headings, before);
  EXPECT_FALSE(p.link.session_.HeadingsChanged);
}

TEST(ToolsBackup, BackupToANewDirectoryOnlyAfterYes) {
  test::ToolsProject p;
  p.link.session_.CurrentOperation = ToolOperation::Backup;
  const std::string target = (p.temp / "SAVED").string();
  formBackup form(p.link);
  form.show();
  EXPECT_EQ(form.DirectoryPath()->text().toStdString(), (p.dir / "Backup").string());
  EXPECT_EQ(form.Button(0)->text(), "&Backup");

  form.DirectoryPath()->setText(QString::fromStdString(target));
  // Queues one answer, for the first click. The second click finds none queued and gets the fake's
  // default, Yes.
  p.link.messages_.Answer(MsgAnswer::No);
  form.cmdBackup_Click(0);
  EXPECT_FALSE(fs::exists(target));

  form.cmdBackup_Click(0);  // Yes
  EXPECT_TRUE(fs::exists(p.temp / "SAVED" / "MAIN.FRM"));
  EXPECT_EQ(p.link.Texts().back().rfind("Backed Up 5 Files From ", 0), 0u);
  EXPECT_EQ(form.DirectoryPath()->text().toStdString(), target);
}

TEST(ToolsBackup, RestorePutsAFormBackInItsOwnDirectory) {
  test::ToolsProject p;
  // The project names a form kept in a directory of its own.
  fs::create_directories(p.dir / "FORMS");
  fs::rename(p.dir / "CUSTOMER.FRM", p.dir / "FORMS" / "CUSTOMER.FRM");
  std::string mak = ReadBytes(p.dir / "ORDERS.MAK");
  // Replaces the 12 characters of "CUSTOMER.FRM" in the project file with the path that includes
  // its directory, written with a backslash as the project file has it.
  mak.replace(mak.find("CUSTOMER.FRM"), 12, "FORMS\\CUSTOMER.FRM");
  test::WriteBytes(p.dir / "ORDERS.MAK", mak);
  // Kept for comparison, because the file itself is deleted before the restore.
  const std::string form1 = ReadBytes(p.dir / "FORMS" / "CUSTOMER.FRM");

  p.link.session_.CurrentOperation = ToolOperation::Backup;
  formBackup form(p.link);
  form.show();
  form.DirectoryPath()->setText(QString::fromStdString((p.temp / "SAVED").string()));
  form.cmdBackup_Click(0);
  // The backup is flat: the form lies directly in SAVED, without its FORMS directory.
  ASSERT_TRUE(fs::exists(p.temp / "SAVED" / "CUSTOMER.FRM"));

  fs::remove(p.dir / "FORMS" / "CUSTOMER.FRM");
  // Switches the same window to restoring. The directory path stays at SAVED, so the restore reads
  // what was just backed up.
  form.Option(1)->click();
  EXPECT_FALSE(form.Option(0)->isChecked());
  EXPECT_EQ(p.link.session_.CurrentOperation, ToolOperation::Restore);
  EXPECT_EQ(form.Button(0)->text(), "&Restore");
  form.cmdBackup_Click(0);
  EXPECT_EQ(ReadBytes(p.dir / "FORMS" / "CUSTOMER.FRM"), form1);
  // The target comes from the path in the project file, so the flat copy must not land beside the
  // project file.
  EXPECT_FALSE(fs::exists(p.dir / "CUSTOMER.FRM"));

  // The two boxes are set to opposite values so that a mix-up between their settings would show.
  // The project's settings file is read after the close and holds them as "1" and "0".
  form.ProjectBox()->setChecked(false);
  form.DirectoryBox()->setChecked(true);
  form.close();
  EXPECT_EQ(GetPrivateProfileString("User Preferences", "Backup Directory", "",
                                    p.link.session_.ProjectIni()),
            "1");
  EXPECT_EQ(GetPrivateProfileString("User Preferences", "Backup Project", "",
                                    p.link.session_.ProjectIni()),
            "0");
}

}  // namespace
}  // namespace lumetra
