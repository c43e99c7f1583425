// The duplicate files manager and its move, rename and print windows, driven
// offscreen on temporary trees.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include "duplicates_ui/form_duplicates.h"
#include "duplicates_ui/form_print_duplicates.h"
#include "duplicates_ui/form_rename.h"
#include "duplicates_ui/form_zip_move.h"
#include "platform/gui/drive_directory_lists.h"
#include "platform/gui/panel3d.h"
#include "platform/profile.h"
#include "tests/duplicates/dups_tree.h"
#include "tests/fakes/scripted_messages.h"
#include "tests/ui/fake_main_window_link.h"
#include "tests/ui/test_mainwin_fixture.h"

namespace fs = std::filesystem;

namespace lumetra {
namespace {

using test::At;
using test::MakeFile;
using test::ReadBytes;

// Messages that also note how many preview lines the search window showed: the
// message comes before the window is reset, while the preview still holds them.
class PreviewWatch : public ScriptedMessages {
 public:
  MsgAnswer Show(const std::string& text, MsgButtons buttons, MsgIcon icon,
                 const std::string& title) override {
    // The count is taken before the base class handles the message. It is overwritten by each
    // message, so it belongs to the last one shown.
    if (form) previewLines = form->Preview()->document()->blockCount();
    return ScriptedMessages::Show(text, buttons, icon, title);
  }
  // Set by the test once the window exists, because the window's constructor already needs the
  // link that holds this object. While it is null, messages pass through uncounted.
  formDuplicates* form = nullptr;
  int previewLines = 0;
};

// The order of the members matters: the window is destroyed first, then the link it refers to, and
// the directory last.
struct DupsWindow {
  test::TempDir t;
  test::FakeMainWindowLink link;
  std::unique_ptr<formDuplicates> form;

  DupsWindow() {
    link.session_.configDirectory = t.path();
    link.session_.prefs.WindowsSounds = 0;
    // The searched tree is a subdirectory, so the settings file and the targets that tests put
    // beside it stay out of the search.
    fs::create_directory(t / "tree");
  }
  // Three copies of THREED.VBX (the newest in the afternoon, the middle one in the
  // morning) and two of GRID.VBX.
  void Prepare() {
    // The contents give the sizes the captions add up: 9, 7 and 5 bytes for THREED, 2 and 2 for
    // GRID, 1 for SINGLE. Sorted, the rows are 0 GRID in a, 1 GRID in c, 2 ThreeD in c, 3 threed
    // in b and 4 THREED in a; the tests use these numbers.
    MakeFile(t / "tree/a/THREED.VBX", "afternoon", At(13, 0));
    MakeFile(t / "tree/b/threed.vbx", "morning", At(11, 0));
    MakeFile(t / "tree/c/ThreeD.Vbx", "older", At(9, 0, 1));
    MakeFile(t / "tree/a/GRID.VBX", "g1", At(9, 0));
    MakeFile(t / "tree/c/GRID.VBX", "g2", At(10, 0));
    MakeFile(t / "tree/c/SINGLE.VBX", "s", At(10, 0));
  }
  formDuplicates& Open() {
    form = std::make_unique<formDuplicates>(link);
    // Shown even though nobody looks: a child widget reports isVisible only when its window is
    // shown, and the tests tell the two faces apart by that.
    form->show();
    form->Lists().OpenDirectory(t / "tree");
    return *form;
  }
  formDuplicates& Searched() {
    Prepare();
    // The search runs to its end inside this call, so the result can be checked on the next line.
    Open().cmdAction_Click(0);
    EXPECT_TRUE(form->ButtonFrame()->isVisible());
    return *form;
  }
  // Reads the marks from the list's own selection, in ascending row order, independently of the
  // count the result keeps.
  std::vector<int> Selected() const {
    std::vector<int> rows;
    for (int i = 0; i < form->Found()->count(); ++i)
      if (form->Found()->item(i)->isSelected()) rows.push_back(i);
    return rows;
  }
};

TEST(DuplicatesWindow, SearchShowsTheResultFaceAndMarksFollowTheRules) {
  DupsWindow w;
  formDuplicates& form = w.Open();
  EXPECT_EQ(form.windowTitle(), "Lumetra 96  -  Duplicate Files Manager");
  EXPECT_EQ(form.Extension()->count(), 5);
  EXPECT_EQ(form.Extension()->currentText(), "VBX");
  EXPECT_FALSE(form.ButtonFrame()->isVisible());
  EXPECT_EQ(form.FileFrame()->title(), "Files Found: 0");

  // The files are made after the directory was opened, so the search has to read the tree afresh
  // to find them.
  w.Prepare();
  form.cmdAction_Click(0);
  EXPECT_FALSE(form.SetUpFrame()->isVisible());
  EXPECT_TRUE(form.Found()->isVisible());
  EXPECT_FALSE(form.Preview()->isVisible());
  // Stops the test on a wrong count, since the rows read below would be null. SINGLE.VBX counts
  // among the 6 files but gets no row.
  ASSERT_EQ(form.Found()->count(), 5);
  EXPECT_EQ(form.FileFrame()->title(), "Files: 6 - Duplicates: 5 - Space: 25 - Marked: 0");
  // The morning copy sorts before the afternoon one of the same day.
  EXPECT_EQ(form.Found()->item(3)->text().left(30).toStdString(), "threed.vbx   03/05/2024 11:00a");
  // Sorted by the text shown, "01:00p" would come before "11:00a"; the order has to follow the
  // time itself.
  EXPECT_EQ(form.Found()->item(4)->text().left(30).toStdString(), "THREED.VBX   03/05/2024 01:00p");
  EXPECT_GT(form.FileFrame()->width(), form.SetUpFrame()->width() + 400);

  // Rows 1 and 4 are the newest of their names, and their 2 + 9 bytes make the 11 in the caption.
  form.cmdEdit_Click(0);  // Mark Latest
  EXPECT_EQ(w.Selected(), (std::vector<int>{1, 4}));
  EXPECT_FALSE(form.Edit(0)->isEnabled());
  EXPECT_EQ(form.FileFrame()->title(), "Files: 6 - Duplicates: 5 - Space: 25 - Marked: 11");
  // Marks the opposite rows and replaces the earlier marks instead of adding to them. Mark Latest
  // becomes available again.
  form.cmdEdit_Click(1);  // Mark Duplicates
  EXPECT_EQ(w.Selected(), (std::vector<int>{0, 2, 3}));
  EXPECT_TRUE(form.Edit(0)->isEnabled());
  form.cmdEdit_Click(6);  // Clear Marks
  EXPECT_TRUE(w.Selected().empty());
  EXPECT_EQ(form.FileFrame()->title(), "Files: 6 - Duplicates: 5 - Space: 25 - Marked: 0");

  form.cmdEdit_Click(8);  // Close: back to the set-up
  EXPECT_TRUE(form.SetUpFrame()->isVisible());
  EXPECT_EQ(form.Found()->count(), 0);
}

TEST(DuplicatesWindow, ClicksToggleMarksAndKeepTheScrollPosition) {
  DupsWindow w;
  // 60 names in two directories make 120 rows, enough for the list to scroll.
  for (int i = 0; i < 60; ++i) {
    const std::string name = "C" + std::to_string(100 + i) + ".VBX";
    MakeFile(w.t / "tree/a" / name, "a", At(9, 0));
    MakeFile(w.t / "tree/b" / name, "b", At(10, 0));
  }
  formDuplicates& form = w.Open();
  form.resize(form.size());
  form.cmdAction_Click(0);
  QListWidget* list = form.Found();
  ASSERT_EQ(list->count(), 120);
  list->verticalScrollBar()->setValue(60);
  const int scroll = list->verticalScrollBar()->value();
  ASSERT_GT(scroll, 0);
  // A row in the middle of the view is fully visible, so the click gives the list no reason of its
  // own to scroll.
  QListWidgetItem* item = list->itemAt(list->viewport()->rect().center());
  ASSERT_NE(item, nullptr);
  const int row = list->row(item);
  const QRect rect = list->visualItemRect(item);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
  EXPECT_EQ(w.Selected(), (std::vector<int>{row}));
  // The selection in the list and the count in the result are checked separately, as both must
  // follow the click.
  EXPECT_EQ(form.Result().MarkedCount(), 1u);
  EXPECT_EQ(list->verticalScrollBar()->value(), scroll);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
  EXPECT_TRUE(w.Selected().empty());
  EXPECT_EQ(form.Result().MarkedCount(), 0u);
  // Space marks the current item too; Ctrl+A cannot select what is not marked.
  QTest::keyClick(list, Qt::Key_Space);
  // The second click removed the mark but left the row current, so Space puts the mark back on the
  // same row.
  EXPECT_EQ(w.Selected(), (std::vector<int>{row}));
  list->selectAll();
  EXPECT_EQ(w.Selected(), (std::vector<int>{row}));
}

TEST(DuplicatesWindow, NoDuplicatesPreviewAndTheActionChecks) {
  DupsWindow w;
  MakeFile(w.t / "tree/a/ONE.VBX", "1", At(9, 0));
  MakeFile(w.t / "tree/b/TWO.VBX", "2", At(9, 0));
  formDuplicates& form = w.Open();
  form.cmdAction_Click(0);
  // Each name occurs once, so the search ends with this message and the window stays on its set-up
  // face.
  EXPECT_EQ(w.link.Texts().back(), "No Duplicate Files Found");
  EXPECT_TRUE(form.SetUpFrame()->isVisible());
  EXPECT_EQ(form.Action(1)->text(), "&Close");

  // With a result: the checks before moving, renaming and printing.
  DupsWindow v;
  formDuplicates& result = v.Searched();
  int opened = 0;
  // Counters take the place of the three windows, so opened tells how many clicks got past the
  // checks.
  result.openMove = result.openRename = result.openPrint = [&](formDuplicates&) { ++opened; };
  result.cmdEdit_Click(2);
  EXPECT_EQ(v.link.Texts().back(), "No Marked Files.");
  // The answer is queued before the click that asks the question; No keeps the window from
  // opening.
  v.link.messages_.Answer(MsgAnswer::No);
  result.cmdEdit_Click(3);
  EXPECT_EQ(v.link.Texts().back(), "All Files Are Unmarked. Proceed?");
  EXPECT_EQ(opened, 0);
  // Each call toggles one row, so all five are marked afterwards and button 5 has nothing unmarked
  // to work on.
  for (int i = 0; i < 5; ++i) result.lstFoundFiles_MouseDown(i);
  result.cmdEdit_Click(5);
  EXPECT_EQ(v.link.Texts().back(), "No Unmarked Files.");
  result.cmdEdit_Click(7);  // all marked: the marked ones can still be listed
  EXPECT_EQ(opened, 1);
}

TEST(DuplicatesWindow, CancelReturnsToTheSetUpWithNothingListed) {
  DupsWindow w;
  w.Prepare();
  formDuplicates& form = w.Open();
  QString caption;
  // Runs at the search's first look at pending events, as a click on Cancel would.
  QTimer::singleShot(0, &form, [&] {
    // Read before the cancel is sent, because the caption is "&Close" again once the search has
    // ended.
    caption = form.Action(1)->text();
    form.cmdAction_Click(1);
  });
  form.cmdAction_Click(0);
  EXPECT_EQ(caption, "&Cancel");
  // A cancelled search must not report that there are no duplicates.
  EXPECT_TRUE(w.link.Texts().empty());
  EXPECT_TRUE(form.SetUpFrame()->isVisible());
  EXPECT_FALSE(form.ButtonFrame()->isVisible());
  EXPECT_EQ(form.Found()->count(), 0);
  EXPECT_EQ(form.Action(1)->text(), "&Close");
  EXPECT_TRUE(form.Action(0)->isEnabled());
}

TEST(DuplicatesWindow, PreviewShowsTheFirstThirtyFiles) {
  test::TempDir t;
  for (int i = 0; i < 40; ++i)
    MakeFile(t / "tree" / ("d" + std::to_string(i)) / ("U" + std::to_string(i) + ".VBX"), "u",
             At(9, 0));
  // The window talks to watch instead of the inherited messages_, so the test reads watch.shown
  // and not Texts().
  struct Link : test::FakeMainWindowLink {
    MessageService& messages() override { return watch; }
    PreviewWatch watch;
  } link;
  link.session_.prefs.WindowsSounds = 0;
  formDuplicates form(link);
  link.watch.form = &form;
  form.Lists().OpenDirectory(t / "tree");
  form.cmdAction_Click(0);
  // The 40 names all differ, so the search ends in exactly one message, and the count was taken at
  // that moment.
  ASSERT_EQ(link.watch.shown.size(), 1u);
  EXPECT_EQ(link.watch.previewLines, 30);
  // After the message the preview is emptied, which is why the lines cannot be counted here.
  EXPECT_EQ(form.Preview()->document()->toPlainText().trimmed(), "");
}

TEST(DuplicatesWindow, MoveWindowNumbersNamesAndCreatesDirectories) {
  DupsWindow w;
  formDuplicates& form = w.Searched();
  // These files take the names THREED.VBX and THREED.VB1 in the target before the move. They are
  // made after the search, so they do not appear in its result.
  MakeFile(w.t / "target/THREED.VBX", "already there", At(8, 0, 1));
  MakeFile(w.t / "target/THREED.VB1", "and this", At(8, 0, 1));
  // Shows that the hook ran; otherwise its expectations could be skipped without a failure.
  bool checked = false;
  form.openMove = [&](formDuplicates& owner) {
    formZipMove move(owner);
    move.show();
    EXPECT_EQ(move.windowTitle(), "Lumetra 96  -  Move Duplicate Files");
    EXPECT_EQ(move.Button(0)->text(), "Move Marked");
    move.Lists().OpenDirectory(w.t.path());

    // A new directory: its name typed under the status panel.
    move.panMoveStatus_Click();
    // The click swaps the status panel for the name field, and the second button turns from Close
    // into Cancel.
    EXPECT_FALSE(move.Status()->isVisible());
    EXPECT_EQ(move.Button(1)->text(), "&Cancel");
    move.NewDirectory()->setText("target");
    // The focus handlers are called directly, so the test does not depend on real focus changes. A
    // name already in use is refused and the field emptied.
    move.txtNewDirectory_LostFocus();
    EXPECT_EQ(w.link.Texts().back(), "That Directory Already Exists!");
    EXPECT_TRUE(move.NewDirectory()->text().isEmpty());
    move.txtNewDirectory_GotFocus();
    move.NewDirectory()->setText("fresh");
    move.txtNewDirectory_LostFocus();
    EXPECT_TRUE(fs::is_directory(w.t / "fresh"));
    // The new directory also becomes the current one, so the target has to be opened again before
    // the move.
    EXPECT_EQ(move.Lists().DirPath(), w.t / "fresh");
    move.cmdMove_Click(1);  // Cancel: the panel again
    EXPECT_TRUE(move.Status()->isVisible());
    EXPECT_EQ(move.Button(1)->text(), "&Close");

    move.Lists().OpenDirectory(w.t / "target");
    move.cmdMove_Click(0);
    EXPECT_FALSE(move.isVisible());
    checked = true;
  };
  form.cmdEdit_Click(1);  // Mark Duplicates: GRID a, ThreeD c, threed b
  form.cmdEdit_Click(2);
  ASSERT_TRUE(checked);
  EXPECT_TRUE(form.Tag.isEmpty());
  EXPECT_EQ(ReadBytes(w.t / "target/THREED.VBX"), "already there");
  // THREED.VBX and THREED.VB1 are taken in any case of their letters.
  EXPECT_EQ(ReadBytes(w.t / "target/threed.vb2"), "morning");
  // The numbers show the order of the move, from the bottom row up: threed in row 3 gets the first
  // free number, 2, and ThreeD in row 2 gets 3. The extension keeps its letter case.
  EXPECT_EQ(ReadBytes(w.t / "target/ThreeD.Vb3"), "older");
  EXPECT_EQ(ReadBytes(w.t / "target/GRID.VBX"), "g1");
  EXPECT_EQ(ReadBytes(w.t / "tree/a/THREED.VBX"), "afternoon");
  // The list says where the files are now.
  const std::string target = (w.t / "target").string() + "/";
  EXPECT_TRUE(form.Found()->item(2)->text().toStdString().rfind("ThreeD.Vb3", 0) == 0);
  EXPECT_TRUE(form.Found()->item(2)->text().endsWith(QString::fromStdString(target)));
  // The moved files keep their rows and their marks, although their names and places have changed.
  EXPECT_EQ(w.Selected(), (std::vector<int>{0, 2, 3}));
}

TEST(DuplicatesWindow, RenameWindowChecksAndGivesUpTheResult) {
  DupsWindow w;
  formDuplicates& form = w.Searched();
  form.cmdEdit_Click(0);  // Mark Latest: c/GRID.VBX and a/THREED.VBX
  form.openRename = [&](formDuplicates& owner) {
    formRename rename(owner);
    rename.show();
    EXPECT_EQ(rename.windowTitle(), "Lumetra 96  -  Rename File Extensions");
    // Button 5 works on the unmarked files, here the three older copies in rows 0, 2 and 3.
    EXPECT_EQ(rename.Frame()->title(), "Rename UNMARKED Files");
    EXPECT_EQ(rename.Prompt()->text(), "Rename File Extensions From VBX To: ");
    // The field must begin to the right of the prompt, whose width depends on its text.
    EXPECT_GE(rename.NewExtension()->x(), rename.Prompt()->x() + rename.Prompt()->width());
    rename.cmdRenameExtension_Click(2);
    EXPECT_EQ(w.link.Texts().back(), "No New Extention Entered.");
    // The extensions are compared without case, so "vbx" counts as the same as VBX.
    rename.NewExtension()->setText("vbx");
    rename.cmdRenameExtension_Click(2);
    EXPECT_EQ(w.link.Texts().back(), "Source And Target File Extensions May Not Be The Same.");
    rename.NewExtension()->setText("VBK");
    rename.cmdRenameExtension_Click(2);
    EXPECT_EQ(w.link.Texts().back(), "Renamed 3 Files. ");
  };
  form.cmdEdit_Click(5);
  // These files also show that the hook ran. The new extension appears as typed, while the base
  // name keeps its case.
  EXPECT_TRUE(fs::exists(w.t / "tree/a/GRID.VBK"));
  EXPECT_TRUE(fs::exists(w.t / "tree/b/threed.VBK"));
  EXPECT_TRUE(fs::exists(w.t / "tree/c/ThreeD.VBK"));
  EXPECT_TRUE(fs::exists(w.t / "tree/a/THREED.VBX"));
  // The names listed are gone: back to the search set-up.
  EXPECT_TRUE(form.SetUpFrame()->isVisible());
  EXPECT_EQ(form.Found()->count(), 0);
}

TEST(DuplicatesWindow, PrintWindowDiskFileSettingsAndRefusedCharacters) {
  DupsWindow w;
  // The project's path is expected in the report's text further down.
  w.link.session_.SetProject(w.t / "PROJ.MAK");
  formDuplicates& form = w.Searched();
  form.cmdEdit_Click(0);
  formPrintDuplicates print(form);
  print.show();
  EXPECT_EQ(print.windowTitle(), "Lumetra 96  -  Print Duplicate Files List");
  EXPECT_TRUE(print.PrintType(0)->isChecked() && print.PrintType(1)->isChecked());
  EXPECT_TRUE(print.Destination(0)->isChecked());
  // This button is available for the printer only; choosing the disk file disables it.
  EXPECT_TRUE(print.Button(2)->isEnabled());

  print.Destination(1)->click();
  EXPECT_FALSE(print.Button(2)->isEnabled());
  print.PrintFiles();
  EXPECT_EQ(w.link.Texts().back(),
            "To Print The Report To A Disk File, You Must Enter A Disk File Name.");
  print.FileName()->setFocus();
  QTest::keyClicks(print.FileName(), "du\\p/s?*,.txt");
  // The backslash, slash, question mark, asterisk and comma are dropped as they are typed, while
  // the point stays.
  EXPECT_EQ(print.FileName()->text(), "dups.txt");

  print.Lists().OpenDirectory(w.t.path());
  print.PrintType(0)->setChecked(false);
  print.PrintType(1)->setChecked(false);
  print.PrintFiles();
  // With neither kind of file chosen, the report stops before a file is created.
  EXPECT_EQ(w.link.Texts().back(), "No Files To Print.");
  EXPECT_FALSE(fs::exists(w.t / "dups.txt"));

  print.PrintType(0)->setChecked(true);  // the two marked copies
  print.PrintFiles();
  EXPECT_EQ(w.link.Texts().back(), "Printed 7 Lines To " + (w.t / "dups.txt").string() + ".");
  const std::string text = ReadBytes(w.t / "dups.txt");
  EXPECT_NE(text.find((w.t / "PROJ.MAK").string()), std::string::npos);
  // Row 4 is one of the two marked copies, and its line must be printed just as the list shows it.
  EXPECT_NE(text.find(form.Found()->item(4)->text().toStdString() + "\n"), std::string::npos);
  EXPECT_EQ(text.find('\r'), std::string::npos);  // UTF-8 with LF

  // Closing writes the settings, so it has to come before the file is read.
  print.close();
  const fs::path ini = w.t / "LUMTR96.INI";
  EXPECT_EQ(GetPrivateProfileString("Print Duplicates", "Disk File Name", "", ini), "dups.txt");
  EXPECT_EQ(GetPrivateProfileString("Print Duplicates", "UnMarked Files", "", ini), "0");
  // The stored value is not the button's index: 0 goes with Destination(1), the disk file, as the
  // second window confirms.
  EXPECT_EQ(GetPrivateProfileString("Print Duplicates", "Report Destination", "", ini), "0");
  formPrintDuplicates again(form);
  EXPECT_TRUE(again.Destination(1)->isChecked());
  EXPECT_FALSE(again.PrintType(1)->isChecked());
}

TEST(DuplicatesWindow, PrintsToThePrinter) {
  DupsWindow w;
  const fs::path pdf = w.t / "dups.pdf";
  // Set before the window is made and removed after printing, so that other tests in the same
  // process do not print to this file.
  setenv("LUMETRA_PRINTER", ("pdf:" + pdf.string()).c_str(), 1);
  formDuplicates& form = w.Searched();
  {
    formPrintDuplicates print(form);
    print.Destination(0)->click();
    print.PrintFiles();
  }
  unsetenv("LUMETRA_PRINTER");
  ASSERT_TRUE(fs::exists(pdf));
  QProcess text;
  text.start("pdftotext", {"-layout", QString::fromStdString(pdf.string()), "-"});
  // The wait also fails when the program cannot be started. The test is then skipped, but the
  // existence of the PDF has already been checked.
  if (!text.waitForFinished(10000)) GTEST_SKIP() << "no pdftotext";
  const QString out = QString::fromUtf8(text.readAllStandardOutput());
  EXPECT_TRUE(out.contains("Duplicate Files Listing"));
  // Nothing is marked here, so this name comes from the list of unmarked files, which is on by
  // default.
  EXPECT_TRUE(out.contains("ThreeD.Vbx"));
}

TEST(DuplicatesWindow, DriveListHoldsTheRootAndTheWineDrives) {
  test::TempDir t;
  fs::create_directories(t / "prefix/drive_c/windows");
  fs::create_directories(t / "prefix/dosdevices");
  fs::create_directory_symlink("../drive_c", t / "prefix/dosdevices/c:");
  const char* old = getenv("WINEPREFIX");
  // Copied into a string because the pointer from getenv may no longer hold the old value after
  // setenv.
  const std::string saved = old ? old : "";
  setenv("WINEPREFIX", (t / "prefix").c_str(), 1);
  test::FakeMainWindowLink link;
  formDuplicates form(link);
  // The variable is restored as soon as the window is built, so the drive list has to be read in
  // the constructor. A variable that was unset is removed again, not left empty.
  if (old)
    setenv("WINEPREFIX", saved.c_str(), 1);
  else
    unsetenv("WINEPREFIX");
  QComboBox* drives = form.findChild<QComboBox*>();
  ASSERT_NE(drives, nullptr);
  QStringList items;
  for (int i = 0; i < drives->count(); ++i) items << drives->itemText(i);
  // For an empty list value(0) gives an empty string, so the test fails here without reading past
  // the end.
  EXPECT_EQ(items.value(0), "/");
  EXPECT_TRUE(items.filter("c: [").size() == 1) << items.join(", ").toStdString();
}

// The keyboard goes down the tree as a double click does: Enter opens the
// highlighted directory and goes no further (no button of the window is pressed).
TEST(DuplicatesWindow, EnterOpensTheHighlightedDirectory) {
  DupsWindow w;
  w.Prepare();
  formDuplicates& f = w.Open();
  QListWidget* list = f.findChild<QListWidget*>("dirList");
  ASSERT_NE(list, nullptr);
  const QList<QListWidgetItem*> b = list->findItems("b", Qt::MatchEndsWith);
  ASSERT_EQ(b.size(), 1);
  // Only highlights the directory; the Enter key that follows has to open it.
  list->setCurrentItem(b[0]);
  QTest::keyClick(list, Qt::Key_Return);
  EXPECT_EQ(f.Lists().DirPath(), w.t / "tree/b");
  EXPECT_FALSE(f.ButtonFrame()->isVisible());  // no search was started
  EXPECT_TRUE(f.isVisible());
}

class DuplicatesCommand : public test::MainWindowTest {};

TEST_F(DuplicatesCommand, FindDupsOpensTheManager) {
  WritePreferences();
  formLumetra& w = Start();
  // Drops anything recorded during the start, so the count below covers only what the button asks
  // for.
  tools.clear();
  w.ButtonOperations(17);
  ASSERT_EQ(tools.size(), 1u);
  EXPECT_EQ(tools[0].tool, ToolWindow::Duplicates);
}

}  // namespace
}  // namespace lumetra
