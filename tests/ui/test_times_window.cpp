// formProceduresByTime driven offscreen: the list read on activation, column-click
// sorting with its double-click rule, and printing into a PDF file.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <cstdio>

#include "model/column_table.h"
#include "model/session.h"
#include "platform/gui/panel3d.h"
#include "platform/gui/virtual_grid.h"
#include "reports_ui/form_procedures_by_time.h"
#include "tests/support/trace_writer.h"
#include "tests/ui/fake_main_window_link.h"

namespace lumetra::test {
namespace {

// Runs the command through the shell and collects its standard output, reading until fread returns
// 0. If the pipe can't be opened the result is an empty string, so the checks that search the text
// fail and print that empty text.
std::string CommandOutput(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buf[4096];
    // Appends exactly n bytes rather than treating the buffer as a C string, since fread puts no
    // terminator after them.
    for (size_t n; (n = fread(buf, 1, sizeof buf, pipe)) > 0;) out.append(buf, n);
    pclose(pipe);
  }
  return out;
}

class TimesWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Session& s = link.session_;
    s.SetProject(temp.path() / "ORDERS.MAK");
    s.prefs.GridFontName = "Courier New";
    s.prefs.GridFontSize = 9;
    // Times: Pick 75 ms in 2 calls, Form_Load 40 ms in 1, about 5 ms in 3.
    TraceRunModel run(DefaultColumnTable(), "12/22/2026 9:05:00 AM");
    std::vector<std::string> records;
    // Each call becomes two records, kind 1 on entry and kind 2 on exit, so its duration is out
    // minus in. Pick gives 50 + 25 = 75 and about gives 1 + 2 + 2 = 5, the sums the tests expect
    // as ".075" and ".005".
    auto call = [&](const char* label, long long in, long long out) {
      records.push_back(run.Call(1, label, in));
      records.push_back(run.Call(2, label, out));
    };
    call("Form_Load(MAIN.FRM)", 0, 40);
    call("Pick(UTIL.BAS)", 100, 150);
    call("about(ABOUT.FRM)", 200, 201);
    call("Pick(UTIL.BAS)", 300, 325);
    call("about(ABOUT.FRM)", 400, 402);
    call("about(ABOUT.FRM)", 500, 502);
    WriteTraceFile(s.traceFile, records);
  }

  // Shows the window and waits until the activation has read the trace.
  void Open(formProceduresByTime& form) {
    form.show();
    form.activateWindow();
    // The macro keeps processing events while it waits, which the window needs to become active
    // and read the trace. The first test later waits for the same counter to reach 2.
    QTRY_VERIFY_WITH_TIMEOUT(form.PicturesTaken() >= 1, 5000);
  }

  // Returns the first column from top to bottom as displayed, so comparing it with a list of names
  // checks the sort order as well as the contents.
  std::vector<std::string> Column0(formProceduresByTime& form) {
    std::vector<std::string> names;
    for (long long r = 0; r < form.Grid()->RowCount(); ++r)
      names.push_back(form.Grid()->CellText(r, 0).trimmed().toStdString());
    return names;
  }

  // A table view gets its mouse events through its viewport, so presses go there, in viewport
  // coordinates. The header has a viewport of its own.
  QWidget* Viewport(formProceduresByTime& form) { return form.Grid()->View()->viewport(); }

  // Declared before link and therefore destroyed after it, so the directory outlives the session
  // whose project path lies in it.
  TempDir temp;
  FakeMainWindowLink link;
};

}  // namespace

TEST_F(TimesWindowTest, ReadsTheTraceWhenActivatedSortedByTime) {
  formProceduresByTime form(link);
  EXPECT_EQ(form.windowTitle().toStdString(), "Lumetra 96  -  Procedures By Time Required");
  EXPECT_EQ(form.Grid()->Caption().toStdString(), "CLICK ON COLUMN TO SORT");
  EXPECT_EQ(form.Button(0)->text(), "&Print");
  EXPECT_EQ(form.Button(1)->text(), "&Help");
  EXPECT_EQ(form.Button(2)->text(), "&Close");
  Open(form);
  EXPECT_FALSE(form.LoadStatus(0)->isVisible());
  // Has to hold before the cells are read by row below, hence an assertion that ends the test.
  ASSERT_EQ(form.Grid()->RowCount(), 3);
  EXPECT_EQ(Column0(form), (std::vector<std::string>{"Pick(UTIL.BAS)", "Form_Load(MAIN.FRM)",
                                                     "about(ABOUT.FRM)"}));
  EXPECT_EQ(form.Grid()->CellText(0, 1).toStdString(), ".075");
  EXPECT_EQ(form.Grid()->CellText(0, 2).toStdString(), "2");
  EXPECT_EQ(form.Grid()->CellText(2, 1).toStdString(), ".005");
  EXPECT_EQ(form.Grid()->CellText(2, 2).toStdString(), "3");
  EXPECT_EQ(form.Grid()->ColumnCaption(1).toStdString(), "Time");
  // Columns of 76, 10 and 10 per cent of the grid.
  EXPECT_NEAR(form.Grid()->ColumnWidth(0), form.Grid()->width() * 0.76, 2);

  // Coming back to the window reads the trace again.
  Session& s = link.session_;
  TraceRunModel run(DefaultColumnTable(), "12/22/2026 9:05:00 AM");
  // A single entry record with no exit record is enough to give the procedure its row.
  WriteTraceFile(s.traceFile, {run.Call(1, "Other(UTIL.BAS)", 0)});
  // Sent straight to the form, so a second activation is simulated without another window having
  // to take the focus first.
  QEvent activate(QEvent::WindowActivate);
  QApplication::sendEvent(&form, &activate);
  QTRY_COMPARE_WITH_TIMEOUT(form.PicturesTaken(), 2, 5000);
  EXPECT_EQ(Column0(form), (std::vector<std::string>{"Other(UTIL.BAS)"}));
}

TEST_F(TimesWindowTest, ColumnClickSortsButADoubleClickNever) {
  formProceduresByTime form(link);
  Open(form);
  const int nameX = 10;
  // Five pixels into the third column. The columns take 76 + 10 + 10 = 96 per cent of the grid, so
  // adding that column's width gives a point in the free strip at the right.
  const int callsX = form.Grid()->ColumnWidth(0) + form.Grid()->ColumnWidth(1) + 5;
  const int beyondX = callsX + form.Grid()->ColumnWidth(2);

  // A single press sorts once the double-click time has passed.
  QTest::mousePress(Viewport(form), Qt::LeftButton, {}, QPoint(nameX, 5));
  QTest::mouseRelease(Viewport(form), Qt::LeftButton, {}, QPoint(nameX, 5));
  // Case is ignored here: a plain byte comparison would put "about" last, after the capitals.
  EXPECT_EQ(Column0(form), (std::vector<std::string>{"about(ABOUT.FRM)", "Form_Load(MAIN.FRM)",
                                                     "Pick(UTIL.BAS)"}));
  // On the header too.
  QWidget* header = form.Grid()->View()->horizontalHeader()->viewport();
  QTest::mousePress(header, Qt::LeftButton, {}, QPoint(callsX, 3));
  QTest::mouseRelease(header, Qt::LeftButton, {}, QPoint(callsX, 3));
  // Most calls come first: 3, 2, 1. "about" also leads the order by name, so the second row is
  // what tells the two apart: Pick by calls, Form_Load by name. The checks below rely on this.
  EXPECT_EQ(Column0(form).front(), "about(ABOUT.FRM)");
  EXPECT_EQ(Column0(form)[1], "Pick(UTIL.BAS)");

  // The second press of a double click arrives during the wait: no sort.
  QTimer::singleShot(20, &form, [&] {
    QMouseEvent second(QEvent::MouseButtonDblClick, QPointF(nameX, 5), QPointF(nameX, 5),
                       Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Viewport(form), &second);
  });
  QTest::mousePress(Viewport(form), Qt::LeftButton, {}, QPoint(nameX, 5));
  EXPECT_EQ(Column0(form)[1], "Pick(UTIL.BAS)");

  // Right of the last column: nothing.
  EXPECT_EQ(form.ColumnUnder(beyondX), -1);
  // Calls the handler directly with the x that maps to -1, which must leave the order by calls in
  // place.
  form.grdProceduresByTime_MouseDown(Qt::LeftButton, beyondX);
  EXPECT_EQ(Column0(form)[1], "Pick(UTIL.BAS)");
}

TEST_F(TimesWindowTest, PrintsTheListIntoAPdfFile) {
  const std::string pdf = (temp.path() / "times.pdf").string();
  // The variable belongs to the whole process, so it is set before printing and removed afterwards
  // to keep later tests from printing to this file.
  setenv("LUMETRA_PRINTER", ("pdf:" + pdf).c_str(), 1);
  {
    formProceduresByTime form(link);
    Open(form);
    // Qt reports a focus widget only while one of the application's windows is active, so the
    // focus check below depends on this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    form.Button(0)->setFocus();  // as a click on it leaves it
    form.cmdProceduresByTime_Click(0);
    EXPECT_FALSE(form.LoadStatus(0)->isVisible());
    // The focus is back where the arrow keys move through the list.
    EXPECT_EQ(QApplication::focusWidget(), form.Grid()->View());
    ASSERT_EQ(link.messages_.shown.size(), 1u);
    EXPECT_EQ(link.messages_.shown[0].text, "Procedures By Time Printed.");
  }
  unsetenv("LUMETRA_PRINTER");
  // The -layout option keeps a table row on one text line, which lets the time be looked up on the
  // line of its procedure.
  const std::string text = CommandOutput("pdftotext -layout " + pdf + " -");
  EXPECT_NE(text.find("Lumetra 96 Procedures By Time Report"), std::string::npos) << text;
  EXPECT_NE(text.find("PROCEDURE NAME"), std::string::npos) << text;
  EXPECT_NE(text.find("Page 1"), std::string::npos) << text;
  EXPECT_NE(text.find((temp.path() / "ORDERS.MAK").string()), std::string::npos) << text;
  const size_t pick = text.find("Pick(UTIL.BAS)");
  ASSERT_NE(pick, std::string::npos) << text;
  // Cuts from the name to the end of its line. Without a newline the length becomes huge and
  // substr stops at the end of the text.
  const std::string line = text.substr(pick, text.find('\n', pick) - pick);
  EXPECT_NE(line.find(".075"), std::string::npos) << line;
}

TEST_F(TimesWindowTest, EscAndCloseEndTheWindow) {
  formProceduresByTime form(link);
  Open(form);
  QTest::keyClick(&form, Qt::Key_Escape);
  EXPECT_FALSE(form.isVisible());
  formProceduresByTime again(link);
  Open(again);
  // Button 2 is "&Close". A second window is opened on the same link because Esc has already
  // closed the first.
  again.cmdProceduresByTime_Click(2);
  EXPECT_FALSE(again.isVisible());
}

}  // namespace lumetra::test
