// The main window's procedure search (command 5) and procedures by time (command
// 18): F3 goes to the next hit, any other key ends the search, Esc during the scan
// pauses it. The search window is replaced by a script that sets its results.
#include <QCursor>
#include <QKeyEvent>
#include <QTest>
#include <QTimer>

#include "model/column_table.h"
#include "platform/gui/virtual_grid.h"
#include "tests/support/trace_writer.h"
#include "tests/ui/test_mainwin_fixture.h"

namespace lumetra::test {
namespace {

class SearchKeysTest : public MainWindowTest {
 protected:
  // Rows 0..5: Form_Load of two forms and Pick between them.
  void WriteSearchTrace() {
    TraceRunModel run(DefaultColumnTable(), "12/22/2026 9:05:00 AM");
    WriteTraceFile(project.parent_path() / "LUMTR96.DAT",
                   {run.Call(1, "Form_Load(MAIN.FRM)", 0), run.Call(1, "Pick(UTIL.BAS)", 5),
                    run.Call(2, "Pick(UTIL.BAS)", 9), run.Call(1, "Form_Load(CUSTOMER.FRM)", 20),
                    run.Call(1, "Pick(UTIL.BAS)", 30), run.Call(2, "Form_Load(MAIN.FRM)", 90)});
  }

  // Starts the main window with a search window that leaves text and options, and
  // posts the given keys before the scan begins.
  formLumetra& StartWith(const std::string& text, bool matchCase, bool wholeWord,
                         std::vector<int> earlyKeys = {}) {
    WritePreferences();
    WriteSearchTrace();
    session.programDirectory = program;
    session.configDirectory = config;
    MainWindowServices services = Services();
    services.openTool = [this, text, matchCase, wholeWord, earlyKeys](ToolWindow tool,
                                                                      MainWindowLink& link) {
      tools.push_back({tool, link.session().CurrentOperation});
      if (tool != ToolWindow::ProcedureSearch) return;
      link.session().SearchText = text;
      link.session().MatchCase = matchCase;
      link.session().MatchWholeWord = wholeWord;
      for (int key : earlyKeys)
        QCoreApplication::postEvent(window.get(),
                                    new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
    };
    window = std::make_unique<formLumetra>(session, messages, ide, services);
    EXPECT_TRUE(window->Form_Load({}));
    window->show();
    return *window;
  }

  // Runs the search; each time it waits for a key (the pointer is no hourglass
  // then), notes the current row and presses the next key of the script.
  std::vector<long long> Search(const std::vector<int>& keys) {
    std::vector<long long> waits;
    size_t next = 0;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
      const QCursor* pointer = QApplication::overrideCursor();
      if (!window->KeyPreview() || !pointer || pointer->shape() != Qt::ArrowCursor) return;
      waits.push_back(window->grdTrace()->CurrentRow());
      if (next < keys.size())
        QTest::keyClick(window.get(), static_cast<Qt::Key>(keys[next++]));
      else
        QTest::keyClick(window.get(), Qt::Key_Q);
    });
    driver.start(2);
    window->ButtonOperations(5);
    EXPECT_FALSE(window->KeyPreview());
    EXPECT_FALSE(window->CommandRunning());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    return waits;
  }
};

}  // namespace

TEST_F(SearchKeysTest, F3GoesToEachHitInTurn) {
  StartWith("LOAD", false, false);
  EXPECT_EQ(Search({Qt::Key_F3, Qt::Key_F3, Qt::Key_F3}), (std::vector<long long>{0, 3, 5}));
  ASSERT_EQ(tools.size(), 1u);
  EXPECT_EQ(tools[0].tool, ToolWindow::ProcedureSearch);
  EXPECT_EQ(tools[0].operation, ToolOperation::ProcedureSearch);
  // The hit's procedure column is the current cell.
  EXPECT_EQ(window->grdTrace()->CurrentRow(), 5);
  EXPECT_EQ(window->grdTrace()->CurrentColumn(), window->grdTrace()->ColumnCount() - 1);
}

TEST_F(SearchKeysTest, AnyOtherKeyEndsTheSearch) {
  StartWith("LOAD", false, false);
  EXPECT_EQ(Search({Qt::Key_F3, Qt::Key_Down}), (std::vector<long long>{0, 3}));
  EXPECT_EQ(window->grdTrace()->CurrentRow(), 3);  // the Down key went no further
}

TEST_F(SearchKeysTest, WholeWordAndCase) {
  StartWith("LOAD", false, true);
  EXPECT_TRUE(Search({}).empty());
  // A search through every row without a hit says so.
  EXPECT_EQ(Texts(), (std::vector<std::string>{"'LOAD' Not Found In The Trace."}));
  window.reset();
  StartWith("FORM_LOAD", false, true);
  EXPECT_EQ(Search({Qt::Key_F3, Qt::Key_F3, Qt::Key_F3}), (std::vector<long long>{0, 3, 5}));
  window.reset();
  // The label the search window makes of the list entry "CUSTOMER.FRM Form_Load".
  StartWith("Form_Load(CUSTOMER.FRM)", true, true);
  EXPECT_EQ(Search({Qt::Key_F3}), (std::vector<long long>{3}));
  window.reset();
  StartWith("form_load", true, false);
  EXPECT_TRUE(Search({}).empty());
}

TEST_F(SearchKeysTest, EscDuringTheScanPausesIt) {
  // Esc reaches the window while the rows before the first hit are gone through.
  StartWith("PICK", false, false, {Qt::Key_Escape});
  const std::vector<long long> waits = Search({Qt::Key_F3, Qt::Key_F3, Qt::Key_F3});
  ASSERT_EQ(waits.size(), 4u);
  EXPECT_EQ(std::vector<long long>(waits.begin() + 1, waits.end()),
            (std::vector<long long>{1, 2, 4}));
  window.reset();
  // At the pause any other key ends the search.
  StartWith("PICK", false, false, {Qt::Key_Escape});
  messages.shown.clear();
  EXPECT_EQ(Search({Qt::Key_Space}).size(), 1u);
  EXPECT_TRUE(Texts().empty());  // ended by the user: nothing to tell
}

TEST_F(SearchKeysTest, EmptySearchTextOrNoTraceSearchesNothing) {
  StartWith("", false, false);
  EXPECT_TRUE(Search({}).empty());
  messages.Answer(MsgAnswer::Yes);
  window->ButtonOperations(2);  // clear the listing
  messages.shown.clear();
  window->ButtonOperations(5);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"Nothing To Search."}));
}

TEST_F(SearchKeysTest, ProceduresByTimeOpensItsWindowWithATrace) {
  StartWith("", false, false);
  window->ButtonOperations(18);
  ASSERT_EQ(tools.size(), 1u);
  EXPECT_EQ(tools[0].tool, ToolWindow::ProceduresByTime);
  messages.Answer(MsgAnswer::Yes);
  window->ButtonOperations(2);
  messages.shown.clear();
  window->ButtonOperations(18);
  EXPECT_EQ(tools.size(), 1u);
  EXPECT_EQ(Texts(), (std::vector<std::string>{
                         "No Trace File. Run The Selected Application To Create A Trace File."}));
}

}  // namespace lumetra::test
