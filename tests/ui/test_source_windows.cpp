// The source printer and the format manager driven offscreen.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <algorithm>
#include <cstdlib>

#include "platform/gui/panel3d.h"
#include "platform/profile.h"
#include "sourcetools_ui/form_reformat.h"
#include "sourcetools_ui/form_source.h"
#include "sourcetools_ui/screen_view_grid.h"
#include "tests/support/test_support.h"
#include "tests/ui/fake_main_window_link.h"

namespace fs = std::filesystem;

namespace lumetra {
namespace {

using test::ReadBytes;

// Names come back in list order, so the comparisons below check the order as well as the content.
// With selectedOnly the unselected rows are left out, and a list with nothing selected gives an
// empty vector.
std::vector<std::string> Items(QListWidget* list, bool selectedOnly = false) {
  std::vector<std::string> items;
  for (int i = 0; i < list->count(); ++i)
    if (!selectedOnly || list->item(i)->isSelected())
      items.push_back(list->item(i)->text().toStdString());
  return items;
}

TEST(SourcePrinter, OpensWithTheStoredChoicesAndTheProjectsFiles) {
  test::ToolsProject p;
  formSource form(p.link);
  EXPECT_EQ(form.windowTitle(), "Lumetra 96 - Source Code Print");
  // Asking for the selected rows only shows that every file of the project starts out chosen, so a
  // listing can be run at once without picking files.
  EXPECT_EQ(Items(form.FileList(), true),
            (std::vector<std::string>{"global.bas", "main.frm", "customer.frm", "util.bas"}));
  EXPECT_EQ(form.FileTypes()->count(), 3);
  EXPECT_TRUE(form.Destination(2)->isChecked());  // "Printer" by default
  EXPECT_FALSE(form.DiskFileButton()->isEnabled());
  // The list holds the font name, the size with two decimals and the style. The blank after "Bold
  // " is part of the expected text, and trimming it would fail the comparison.
  EXPECT_EQ(Items(form.Appearance(2)), (std::vector<std::string>{"Courier New", "8.25", "Bold "}));
  // The page-break groups follow their check boxes.
  form.PrintCode()->setChecked(false);
  // Each break group depends on its own check box: turning off the code must disable the procedure
  // breaks and leave the control breaks alone.
  EXPECT_FALSE(form.ProcedureBreak(1)->isEnabled());
  EXPECT_TRUE(form.ControlBreak(1)->isEnabled());
  // Only forms: the list is refilled.
  form.FileTypes()->setCurrentIndex(2);
  // Setting the index from code does not emit QComboBox's activated signal, which is kept for a
  // user's choice. Calling the handler directly refills the list whichever signal the form listens
  // to.
  form.cboAppearance_Click();
  EXPECT_EQ(Items(form.FileList()), (std::vector<std::string>{"main.frm", "customer.frm"}));
}

TEST(SourcePrinter, RefusesAListingOfNothing) {
  test::ToolsProject p;
  formSource form(p.link);
  form.PrintCode()->setChecked(false);
  form.PrintControls()->setChecked(false);
  form.cmdCommands_Click(0);
  // The whole message list is compared, so the refusal must be the only message; a listing that
  // ran anyway and reported its end would fail here.
  EXPECT_EQ(p.link.Texts(), std::vector<std::string>{
                                "You Must Select 'Procedure Code', 'Control Properties' Or Both."});
}

TEST(SourcePrinter, DiskListingAndTheSettingsWrittenAtClosing) {
  test::ToolsProject p;
  const fs::path listing = p.temp / "LISTING.TXT";
  {
    formSource form(p.link);
    form.Destination(1)->click();
    EXPECT_TRUE(form.DiskFileButton()->isEnabled());
    form.SetDiskFile(listing.string());
    // This choice and the line numbers below are looked at again on the reopened form at the end,
    // which shows that they went through the settings file.
    form.ControlBreak(1)->click();
    form.LineNumbers()->setChecked(false);
    form.cmdCommands_Click(0);
    EXPECT_EQ(form.Command(3)->text(), "&Close");
    // The listing says where it went when it is done.
    ASSERT_FALSE(p.link.Texts().empty());
    // rfind with position 0 can match only at the start, so this is a prefix test. What follows
    // the colon is left open.
    EXPECT_EQ(p.link.Texts().back().rfind("Source Code Written To " + listing.string() + ": ", 0),
              0u);
    form.close();
  }
  const std::string text = ReadBytes(listing);
  EXPECT_NE(text.find("GLOBAL.BAS"), std::string::npos);
  EXPECT_NE(text.find("VERSION"), std::string::npos);
  EXPECT_EQ(text.find('\r'), std::string::npos);  // UTF-8 with LF
  const fs::path ini = p.link.session_.ProjectIni();
  // "none" is the fallback given to the lookup, so getting it back means the key is absent:
  // closing with the default encoding writes no entry.
  EXPECT_EQ(GetPrivateProfileString("Source Code", "Disk File Encoding", "none", ini), "none");
  {
    // For Windows: CR LF, and the choice kept.
    formSource form(p.link);
    // Neither the destination nor the file name is set here. The run reaches the same listing only
    // because the first form stored both when it closed.
    form.WindowsText()->click();
    form.cmdCommands_Click(0);
    form.close();
  }
  const std::string windows = ReadBytes(listing);
  // Equal counts alone would also accept CR and LF in the wrong places, so the next check looks
  // for the real pair after a file name.
  EXPECT_EQ(std::count(windows.begin(), windows.end(), '\n'),
            std::count(windows.begin(), windows.end(), '\r'));
  EXPECT_NE(windows.find("GLOBAL.BAS\r\n"), std::string::npos);
  EXPECT_EQ(GetPrivateProfileString("Source Code", "Disk File Encoding", "", ini), "Windows-1252");
  EXPECT_EQ(GetPrivateProfileString("Source Code", "Report Destination", "", ini), "Disk");
  EXPECT_EQ(GetPrivateProfileString("Source Code", "Disk Report File Name", "", ini),
            listing.string());
  EXPECT_EQ(GetPrivateProfileString("Source Code", "Previous Report Parameters", "", ini), "11100");
  // A key with a blank in its name is a different key from one without, so both spellings are
  // checked.
  EXPECT_EQ(GetPrivateProfileString("Source Code", "FileTypes", "", ini), "0");
  EXPECT_EQ(GetPrivateProfileString("Source Code", "File Types", "", ini), "0");

  // Opened again: the stored choices come back; a vanished disk file is forgotten.
  formSource again(p.link);
  EXPECT_TRUE(again.Destination(1)->isChecked());
  EXPECT_TRUE(again.ControlBreak(1)->isChecked());
  EXPECT_FALSE(again.LineNumbers()->isChecked());
  // The listing still exists at this point, so its name is kept. The form made after the removal
  // below finds the same stored name but no file, and starts with an empty one.
  EXPECT_EQ(again.Settings().diskFile, listing.string());
  fs::remove(listing);
  formSource third(p.link);
  EXPECT_TRUE(third.Settings().diskFile.empty());
}

TEST(SourcePrinter, ScreenViewRebuiltOnlyWhenTheChoicesChange) {
  test::ToolsProject p;
  formSource form(p.link);
  form.show();
  form.Destination(0)->click();
  form.cmdCommands_Click(0);
  ASSERT_TRUE(form.ScreenViewShown());
  EXPECT_EQ(form.ScreenRebuilds(), 1);
  EXPECT_TRUE(form.Menu()->isVisible());
  ScreenViewGrid* grid = form.Grid();
  EXPECT_TRUE(grid->isVisible());
  // The width is asked of the grid because it depends on the font and the window; the rule in row
  // 0 must fill exactly that many characters.
  const int width = grid->CharactersPerLine();
  EXPECT_GT(width, 40);
  EXPECT_EQ(grid->RowText(0), QString(width, '='));
  EXPECT_TRUE(grid->RowText(2).trimmed() == "GLOBAL.BAS");
  EXPECT_EQ(grid->RowText(5).left(6), "10000 ");
  // The screen file takes 256 bytes for each grid row, whatever the visible width: 100 rows would
  // make 25,600 bytes. A change to the record length must be made here too.
  EXPECT_EQ(fs::file_size(p.link.session_.configDirectory / "SCREEN.TXT"),
            static_cast<uintmax_t>(grid->RowCount()) * 256u);

  // The program's own close leaves the view; the window stays.
  form.close();
  EXPECT_FALSE(form.ScreenViewShown());
  EXPECT_TRUE(form.isVisible());
  form.cmdCommands_Click(0);  // nothing changed: the file is shown again as it is
  EXPECT_EQ(form.ScreenRebuilds(), 1);
  // The menu command leaves the view just as closing did. The view has to be left before each new
  // run below.
  form.mnuSource_Click(0);
  EXPECT_FALSE(form.ScreenViewShown());

  // Row 0 is GLOBAL.BAS, the first file listed. Without it the heading in row 2 must name the next
  // one, MAIN.FRM, which proves that the content was rebuilt and not just the counter raised.
  form.FileList()->item(0)->setSelected(false);  // a changed selection rebuilds it
  form.cmdCommands_Click(0);
  EXPECT_EQ(form.ScreenRebuilds(), 2);
  EXPECT_TRUE(form.Grid()->RowText(2).trimmed() == "MAIN.FRM");
  form.mnuSource_Click(0);
  form.LineNumbers()->setChecked(false);  // so do changed options
  form.cmdCommands_Click(0);
  EXPECT_EQ(form.ScreenRebuilds(), 3);
  form.mnuSource_Click(0);
  // While the view is shown, close() only leaves the view, so the menu command comes first and
  // this call is meant for the window itself.
  form.close();
}

TEST(SourcePrinter, PrintedPagesReadBackFromThePdf) {
  test::ToolsProject p;
  const fs::path pdf = p.temp / "listing.pdf";
  // The variable sends the print job to a PDF file instead of a real printer, so it must be set
  // before the print command runs.
  setenv("LUMETRA_PRINTER", ("pdf:" + pdf.string()).c_str(), 1);
  {
    formSource form(p.link);
    form.Destination(2)->click();
    form.ProcedureBreak(1)->click();
    form.cmdCommands_Click(0);
    ASSERT_EQ(p.link.Texts().size(), 1u);
    EXPECT_EQ(p.link.Texts()[0].rfind("Source Code Printed: ", 0), 0u);
    // " Pages." has 7 characters, so finding it at size minus 7 means the message ends with it.
    // "Source Code Printed: 5 Pages." has 29 characters and the match is at 22.
    EXPECT_EQ(p.link.Texts()[0].find(" Pages."), p.link.Texts()[0].size() - 7);
    form.close();
  }
  // The environment belongs to the whole process; left set, the variable would still be there for
  // tests that run later.
  unsetenv("LUMETRA_PRINTER");
  ASSERT_TRUE(fs::exists(pdf));
  const fs::path text = p.temp / "listing.txt";
  const std::string command =
      "pdftotext -layout '" + pdf.string() + "' '" + text.string() + "' 2>/dev/null";
  // A missing pdftotext makes the shell return a non-zero status, which skips only the checks on
  // the page text. The message and the existence of the PDF have been checked by then.
  if (std::system(command.c_str()) != 0) GTEST_SKIP() << "pdftotext is not installed";
  const std::string pages = ReadBytes(text);
  EXPECT_NE(pages.find("Page 1"), std::string::npos);
  EXPECT_NE(pages.find("GLOBAL.BAS"), std::string::npos);
  EXPECT_NE(pages.find("10000"), std::string::npos);
  // pdftotext ends each page with a form feed, so the count is the number of pages. Four files are
  // chosen, and procedure breaks may add more pages, hence a lower bound.
  EXPECT_GE(std::count(pages.begin(), pages.end(), '\f'), 4);  // a page per file at least
}

TEST(SourcePrinter, AFontThePrinterRefusesIsReportedAndNotKept) {
  test::ToolsProject p;
  formSource form(p.link);
  form.SetAppearanceFont(3, TextFont{"No Such Font At All", 10, false, false});
  EXPECT_EQ(p.link.Texts(), std::vector<std::string>{"Font Name Not Allowable."});
  // The refused font must leave the earlier one in place, not an empty or half-changed entry.
  EXPECT_EQ(Items(form.Appearance(3))[0], "Courier New");
  form.SetAppearanceFont(3, TextFont{"Courier New", 12, false, true});
  EXPECT_EQ(Items(form.Appearance(3)),
            (std::vector<std::string>{"Courier New", "12.00", "Italic"}));
}

TEST(FormatManager, FilesKeywordsDuplicatesAndTheRun) {
  test::ToolsProject p;
  // The permissions are changed before the form is made because the list is filled at opening. The
  // read-only UTIL.BAS is then missing from the three names expected below.
  fs::permissions(p.dir / "UTIL.BAS", fs::perms::owner_read | fs::perms::group_read);
  {
    formReformat form(p.link);
    EXPECT_EQ(form.windowTitle(), "Lumetra 96 - Source Code Format Manager");
    EXPECT_EQ(Items(form.Files()),
              (std::vector<std::string>{"CUSTOMER.FRM", "GLOBAL.BAS", "MAIN.FRM"}));
    EXPECT_EQ(form.Spacing(0)->text(), "0");
    EXPECT_EQ(form.Spacing(1)->text(), "3");
    QTableWidget* dedent = form.Grid(1);
    EXPECT_EQ(dedent->item(5, 0)->text(), "End Select");
    EXPECT_EQ(dedent->item(5, 0)->foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(dedent->item(4, 0)->foreground().color(), QColor(0, 0, 0));

    // Setting the text makes the table report a changed item, so the duplicate check runs at once.
    // It ignores case: "end select" meets "End Select" in row 5, the message uses the stored
    // spelling, and the cell is emptied.
    dedent->item(12, 0)->setText("end select");
    EXPECT_EQ(p.link.Texts().back(), "KeyWord 'End Select' Already In List.");
    EXPECT_EQ(dedent->item(12, 0)->text(), "");
    dedent->item(12, 0)->setText("End With");
    // Grid 1 edits keyword list 1, and the row number is the slot in that list.
    EXPECT_EQ(form.Keywords().lists[1][12], "End With");
    form.Grid(0)->item(3, 0)->setText("");
    form.cmdReformat_Click(1);  // "&Defaults": slots 0..9 again
    // Slot 3 lies within the range that is reset, so the emptied entry returns; slot 12 lies
    // beyond it and keeps the user's keyword.
    EXPECT_EQ(form.Keywords().lists[0][3], "ElseIf");
    EXPECT_EQ(form.Keywords().lists[1][12], "End With");

    form.cmdReformat_Click(4);
    EXPECT_EQ(Items(form.Files(), true).size(), 3u);
    form.cmdReformat_Click(5);
    EXPECT_TRUE(Items(form.Files(), true).empty());
    form.Files()->findItems("GLOBAL.BAS", Qt::MatchExactly)[0]->setSelected(true);
    form.Spacing(1)->setText("2");
    // Kept from before the run, so that the comparison below shows that a file left unselected is
    // not touched.
    const std::string main = ReadBytes(p.dir / "MAIN.FRM");
    form.cmdReformat_Click(0);
    EXPECT_FALSE(form.StatusBar()->isVisible());
    EXPECT_EQ(p.link.Texts().back(), "Reformatting Done: 1 File Formatted, 1 Changed.");
    EXPECT_EQ(ReadBytes(p.dir / "MAIN.FRM"), main);  // not chosen
    form.close();
  }
  EXPECT_GE(p.link.ide_.kills, 2);  // at opening and before the run
  // Formatted with a step of 2: formatting again with 2 changes nothing.
  std::vector<std::string> before, after;
  // The margin 0 and step 2 are the values the form ran with. Had the run left the file
  // unformatted or used the old step of 3, the two line vectors could differ.
  ASSERT_TRUE(
      FormatFileInMemory(p.dir / "GLOBAL.BAS", ReformatKeywords::Defaults(), 0, 2, before, after));
  EXPECT_EQ(before, after);

  formReformat again(p.link);
  // Both the chosen file and the added keyword come from what the first form stored when it
  // closed.
  EXPECT_EQ(Items(again.Files(), true), std::vector<std::string>{"GLOBAL.BAS"});
  EXPECT_EQ(again.Keywords().lists[1][12], "End With");
  // The window must be visible first, or the check after Esc would pass without the key doing
  // anything.
  again.show();
  QTest::keyClick(&again, Qt::Key_Escape);
  EXPECT_FALSE(again.isVisible());
}

TEST(FormatManager, NegativeStepIsRefused) {
  test::ToolsProject p;
  formReformat form(p.link);
  // All files are chosen, so the refusal can only come from the step and not from an empty
  // selection.
  form.cmdReformat_Click(4);
  form.Spacing(1)->setText("-2");
  const std::string global = ReadBytes(p.dir / "GLOBAL.BAS");
  form.cmdReformat_Click(0);
  EXPECT_EQ(p.link.Texts().back().rfind("The Minimum Margin And Spaces Per Tab", 0), 0u);
  // The margins are checked before any file is written, so the refused run leaves the source byte
  // for byte as it was.
  EXPECT_EQ(ReadBytes(p.dir / "GLOBAL.BAS"), global);
}

}  // namespace
}  // namespace lumetra
