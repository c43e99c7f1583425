// Adding and removing line numbers on small projects written by the tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "instrument/line_numbers.h"
#include "instrument/operation_support.h"
#include "instrument/operations.h"
#include "model/session.h"
#include "tests/support/test_support.h"

namespace lumetra {
namespace {

using test::ReadBytes;
using test::WriteBytes;

using test::Lines;

// A VB3 project listing the given files in order.
struct TinyProject {
  // Files are written and listed in the order given, and that order matters: numbering runs
  // through the project in the sequence of the .MAK entries, so the tests that compare exact
  // numbers depend on it. SetProject comes last, once the .MAK and the files it names are on disk.
  explicit TinyProject(std::vector<std::pair<std::string, std::string>> files) {
    std::string mak;
    for (const auto& [name, text] : files) {
      WriteBytes(dir / name, text);
      mak += name + "\r\n";
    }
    WriteBytes(dir / "TEST.MAK", mak);
    session.SetProject(dir / "TEST.MAK");
  }
  std::string Read(const std::string& name) const { return ReadBytes(dir / name); }

  // Declared before session and host, so it is constructed first and destroyed last; the
  // constructor body can already write into it.
  test::TempDir dir;
  Session session;
  test::RecordingHost host;
};

// Mixes lines that get a number with lines that must stay bare. Three qualify: the assignment to
// I, the If after the label, and the assignment to Twice. Left alone are declarations, the line
// already numbered 120, the comment, the line holding one space, the whole Select Case block, the
// label, and the Exit Function directly before End Function. The string containing "call Sub X
// here" must not be taken for a procedure heading.
const std::string kMain = Lines({
    "Option Explicit",
    "Dim Shared As Integer",
    "Sub Main ()",
    "    Dim I As Integer",
    "    I = 1",
    "120 MsgBox \"kept\"",
    "    ' a comment",
    " ",
    "    Select Case I",
    "        Case 1",
    "            Debug.Print \"call Sub X here\"",
    "        Case Else",
    "    End Select",
    "Retry:",
    "    If I = 0 Then Exit Sub",
    "End Sub",
    "",
    "Function Twice (N As Integer) As Integer",
    "\tTwice = N * 2",
    "    Exit Function",
    "End Function",
});

// Beep in FIRST.BAS takes 30001 and the three lines of MAIN.BAS continue with 30002 to 30004,
// which shows that the count carries over from one file to the next.
TEST(LinesNumbering, NumbersExecutableLinesInProjectOrderAndRemovesThemAgain) {
  TinyProject p(
      {{"FIRST.BAS", Lines({"Sub First ()", "    Beep", "End Sub"})}, {"MAIN.BAS", kMain}});

  OperationResult added = AddLineNumbers(p.session, p.host);
  ASSERT_TRUE(added.completed);
  EXPECT_EQ(added.message, "Added Line Numbers To 4 Lines.");
  EXPECT_EQ(p.Read("FIRST.BAS"), Lines({"Sub First ()", "30001     Beep", "End Sub"}));
  // The number and one space go in front of the untouched line, so the original indentation, even
  // the tab before Twice, follows the separator. That is what lets removal restore the exact text.
  EXPECT_EQ(p.Read("MAIN.BAS"), Lines({
                                    "Option Explicit",
                                    "Dim Shared As Integer",
                                    "Sub Main ()",
                                    "    Dim I As Integer",
                                    "30002     I = 1",
                                    "120 MsgBox \"kept\"",
                                    "    ' a comment",
                                    " ",
                                    "    Select Case I",
                                    "        Case 1",
                                    "            Debug.Print \"call Sub X here\"",
                                    "        Case Else",
                                    "    End Select",
                                    "Retry:",
                                    "30003     If I = 0 Then Exit Sub",
                                    "End Sub",
                                    "",
                                    "Function Twice (N As Integer) As Integer",
                                    "30004 \tTwice = N * 2",
                                    "    Exit Function",
                                    "End Function",
                                }));
  // One kill and one reload for the whole operation, although two files were rewritten.
  EXPECT_EQ(p.host.kills, 1);
  EXPECT_EQ(p.host.reloads, 1);

  OperationResult removed = ReMoveLineNumbers(p.session, p.host);
  ASSERT_TRUE(removed.completed);
  EXPECT_EQ(removed.message, "Removed Line Numbers From 4 Lines.");
  // The programmer's own 120 is still there, since kMain contains it; only the added numbers are
  // gone.
  EXPECT_EQ(p.Read("MAIN.BAS"), kMain);
  EXPECT_EQ(p.host.kills, 2);
  EXPECT_EQ(p.host.reloads, 2);
}

TEST(LinesNumbering, AddingAgainRenumbersFromTheStart) {
  TinyProject p({{"MAIN.BAS", kMain}});
  ASSERT_TRUE(AddLineNumbers(p.session, p.host).completed);
  const std::string once = p.Read("MAIN.BAS");

  // Nothing is left to number, so the text keeps its numbers and no further reload is asked for.
  // The reload counted below is the one from the first call.
  OperationResult again = AddLineNumbers(p.session, p.host);
  EXPECT_EQ(again.message, "All Lines Already Numbered");
  EXPECT_EQ(p.Read("MAIN.BAS"), once);
  EXPECT_EQ(p.host.reloads, 1) << "nothing changed, nothing to reload";

  // A line written since then takes its place in the sequence; the rest move up.
  std::string edited = once;
  // A replaced length of 0 makes this a pure insertion. With MAIN.BAS alone in the project, 30002
  // is the If line, so Beep lands between the label and that line.
  edited.replace(edited.find("30002"), 0, "    Beep\r\n");
  WriteBytes(p.dir / "MAIN.BAS", edited);
  OperationResult renumbered = AddLineNumbers(p.session, p.host);
  // The message counts lines that had no number before. Beep gets 30002, while the If line moves
  // from 30002 to 30003 and Twice from 30003 to 30004 without being counted.
  EXPECT_EQ(renumbered.message, "Added Line Numbers To 1 Line.");
  const std::string text = p.Read("MAIN.BAS");
  EXPECT_NE(text.find("30002     Beep\r\n30003     If I = 0"), std::string::npos) << text;
  EXPECT_NE(text.find("30004 \tTwice"), std::string::npos) << text;
}

TEST(LinesNumbering, OnlyLumetraNumbersAreTakenAway) {
  // Numbers up to 30000 belong to the programmer, on Add and on Remove; a number
  // not followed by the separator is not one Lumetra wrote.
  const std::string body = Lines({
      "Sub Numbered ()",
      "30000 A = 1",
      "29999 B = 2",
      "30001 C = 3",
      "  30002 D = 4",
      "40000\tE = 5",
      "End Sub",
  });
  // The extra first line stands outside any procedure. Removal works there as well, which gives
  // two lines in the message: this one and 30001. The indented 30002 stays because the number must
  // begin the line, and 40000 stays because a tab follows it instead of a space.
  TinyProject p({{"NUM.BAS", "30005 Outside\r\n" + body}});

  OperationResult removed = ReMoveLineNumbers(p.session, p.host);
  EXPECT_EQ(removed.message, "Removed Line Numbers From 2 Lines.");
  EXPECT_EQ(p.Read("NUM.BAS"), Lines({
                                   "Outside",
                                   "Sub Numbered ()",
                                   "30000 A = 1",
                                   "29999 B = 2",
                                   "C = 3",
                                   "  30002 D = 4",
                                   "40000\tE = 5",
                                   "End Sub",
                               }));

  OperationResult added = AddLineNumbers(p.session, p.host);
  EXPECT_EQ(added.message, "Added Line Numbers To 1 Line.");
  // Only C = 3 is numbered again. Outside belongs to no procedure and stays bare, and the lines
  // that kept a number of their own are not given a second one, so 30001 is followed by an
  // untouched 30002.
  EXPECT_EQ(p.Read("NUM.BAS"), Lines({
                                   "Outside",
                                   "Sub Numbered ()",
                                   "30000 A = 1",
                                   "29999 B = 2",
                                   "30001 C = 3",
                                   "  30002 D = 4",
                                   "40000\tE = 5",
                                   "End Sub",
                               }));
}

TEST(LinesNumbering, MessagesOfRemoval) {
  TinyProject none({{"A.BAS", Lines({"Sub A ()", "    X = 1", "End Sub"})}});
  // With nothing removed there is no reload, just as when adding finds nothing to do.
  EXPECT_EQ(ReMoveLineNumbers(none.session, none.host).message, "No Line Numbers Found.");
  EXPECT_EQ(none.host.reloads, 0);

  TinyProject one({{"A.BAS", Lines({"Sub A ()", "30001     X = 1", "End Sub"})}});
  EXPECT_EQ(ReMoveLineNumbers(one.session, one.host).message, "Removed A Line Number From 1 Line.");
  EXPECT_EQ(one.host.reloads, 1);
}

// A number in front of a continuation line would split the statement. The heading that runs over
// two lines must also be recognised as one heading, so its second line is not mistaken for the
// first line of the body.
TEST(LinesNumbering, ContinuedStatementsAreNumberedOnTheirFirstLineOnly) {
  const std::string text = Lines({
      "Private Function Joined (A As Integer, _",
      "        B As Integer) As Integer",
      "    Joined = A + _",
      "        B",
      "    Debug.Print \"x\"",
      "End Function",
  });
  TinyProject p({{"JOIN.BAS", text}});
  EXPECT_EQ(AddLineNumbers(p.session, p.host).message, "Added Line Numbers To 2 Lines.");
  EXPECT_EQ(p.Read("JOIN.BAS"), Lines({
                                    "Private Function Joined (A As Integer, _",
                                    "        B As Integer) As Integer",
                                    "30001     Joined = A + _",
                                    "        B",
                                    "30002     Debug.Print \"x\"",
                                    "End Function",
                                }));
  ReMoveLineNumbers(p.session, p.host);
  EXPECT_EQ(p.Read("JOIN.BAS"), text);
}

// Every body line can take a number and the heading and End Sub cannot, so the number of lines
// numbered equals bodyLines unless the range runs out.
std::string LongProcedure(int bodyLines) {
  std::string text = "Sub Long ()\r\n";
  for (int i = 0; i < bodyLines; ++i) text += "    X = X + 1\r\n";
  return text + "End Sub\r\n";
}

// Collects the numbers in file order; a result of 0 from LumetraLineNumber means the line has none
// and is skipped. Without a final line feed, find returns npos, min cuts it to the text size, and
// the next start lies past the end, which stops the loop.
std::vector<long> NumbersIn(const std::string& text) {
  std::vector<long> numbers;
  for (size_t at = 0; at < text.size();) {
    size_t end = std::min(text.find('\n', at), text.size());
    if (long n = LumetraLineNumber(std::string_view(text).substr(at, end - at)))
      numbers.push_back(n);
    at = end + 1;
  }
  return numbers;
}

TEST(LinesNumbering, NumbersStayWithinWhatVisualBasicAccepts) {
  // 35500 numbers take the count to 65500; the next file would pass 65529 and
  // starts again from 30001. A single file longer than the range keeps its last
  // lines unnumbered.
  TinyProject p({{"BIG.BAS", LongProcedure(35500)},
                 {"NEXT.BAS", LongProcedure(40)},
                 {"HUGE.BAS", LongProcedure(36000)}});
  const auto before = test::Snapshot(p.dir.path());
  ASSERT_TRUE(AddLineNumbers(p.session, p.host).completed);

  std::vector<long> big = NumbersIn(p.Read("BIG.BAS"));
  ASSERT_EQ(big.size(), 35500u);
  EXPECT_EQ(big.front(), 30001);
  EXPECT_EQ(big.back(), 65500);
  std::vector<long> next = NumbersIn(p.Read("NEXT.BAS"));
  ASSERT_EQ(next.size(), 40u);
  EXPECT_EQ(next.front(), 30001);
  std::vector<long> huge = NumbersIn(p.Read("HUGE.BAS"));
  ASSERT_EQ(huge.size(), 35529u);
  EXPECT_EQ(huge.front(), 30001);
  EXPECT_EQ(huge.back(), kHighestLineNumber);

  ASSERT_TRUE(ReMoveLineNumbers(p.session, p.host).completed);
  EXPECT_EQ(test::Snapshot(p.dir.path()), before);

  // Without a file longer than the range the files are numbered side by side;
  // the starts are still those of one file after another.
  TinyProject q({{"BIG.BAS", LongProcedure(35500)},
                 {"NEXT.BAS", LongProcedure(40)},
                 {"THIRD.BAS", LongProcedure(10)}});
  ASSERT_TRUE(AddLineNumbers(q.session, q.host).completed);
  EXPECT_EQ(NumbersIn(q.Read("BIG.BAS")).back(), 65500);
  EXPECT_EQ(NumbersIn(q.Read("NEXT.BAS")).front(), 30001);
  // NEXT.BAS restarted and used 30001 to 30040, so this start is right only if that restart is
  // known before THIRD.BAS is numbered.
  EXPECT_EQ(NumbersIn(q.Read("THIRD.BAS")).front(), 30041);
}

TEST(LinesNumbering, ProgressCountsUpWhenAddingAndDownWhenRemoving) {
  TinyProject p({{"MAIN.BAS", kMain}});
  // The totals are set by hand and match the 21 lines of kMain: 2 before Sub Main, and 19 from
  // there to the last End Function, the blank line between the procedures included.
  p.session.scan.TotalProcedureLines = 19;
  p.session.scan.TotalLeadingLines = 2;
  AddLineNumbers(p.session, p.host);
  ASSERT_FALSE(p.host.progress.empty());
  EXPECT_TRUE(std::is_sorted(p.host.progress.begin(), p.host.progress.end()));
  EXPECT_EQ(p.host.progress.back(), 100);

  // Without clearing, the rising values of the first operation would stay in front of the falling
  // ones and spoil the order check, which reads the list backwards.
  p.host.progress.clear();
  ReMoveLineNumbers(p.session, p.host);
  ASSERT_FALSE(p.host.progress.empty());
  EXPECT_TRUE(std::is_sorted(p.host.progress.rbegin(), p.host.progress.rend()));
  EXPECT_EQ(p.host.progress.back(), 0);
}

// The wrapper host has to see the retry between two BeginFile calls for the same file; that is
// what tells PerFileState to put back the value held at the first call, here 1 in place of 7.
TEST(LinesNumbering, StateOfARetriedFileGoesBackToItsStart) {
  test::RecordingHost runner;
  runner.unloadAnswer = true;
  RetryWatchingHost host(runner);
  int state = 1;
  PerFileState<int> perFile(host, state);

  perFile.BeginFile("A.BAS");
  state = 7;  // counted during the first attempt
  ASSERT_TRUE(host.UnloadApplicationAndProceed("A.BAS"));
  perFile.BeginFile("A.BAS");
  EXPECT_EQ(state, 1);

  state = 4;
  // Locked when opened: the transformation of B.BAS never started, so what A.BAS
  // counted stays.
  ASSERT_TRUE(host.UnloadApplicationAndProceed("B.BAS"));
  perFile.BeginFile("B.BAS");
  // B.BAS had no earlier BeginFile, so there is no saved start to return to, and 4 is carried into
  // it.
  EXPECT_EQ(state, 4);
  EXPECT_FALSE(host.Declined());
}

}  // namespace
}  // namespace lumetra
