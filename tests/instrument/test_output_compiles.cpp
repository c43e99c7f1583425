// Output that Visual Basic still compiles, on code written by others: the
// programmer's line numbers stay, no number goes where VB rejects one, an end line
// with more on it ends its procedure, the trace module declares nothing a project
// may declare too, and the operations combine in any order.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "instrument/error_code.h"
#include "instrument/line_numbers.h"
#include "instrument/operations.h"
#include "model/source_lines.h"
#include "platform/vb_value.h"
#include "tests/instrument/fixture_project.h"

namespace lumetra {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const size_t cut = end > at && text[end - 1] == '\r' ? end - 1 : end;
    lines.push_back(text.substr(at, cut - at));
    at = end + 1;
  }
  return lines;
}

// The lines of a numbered file as (line without Lumetra's number, numbered?).
std::vector<std::pair<std::string, bool>> Numbered(const std::string& text) {
  std::vector<std::pair<std::string, bool>> lines;
  for (const std::string& line : SplitLines(text)) {
    if (LumetraLineNumber(line) != 0)
      lines.emplace_back(line.substr(LeadingLineNumber(line).size() + 1), true);
    else
      lines.emplace_back(line, false);
  }
  return lines;
}

std::vector<std::string> NumberedLines(const std::string& text) {
  std::vector<std::string> numbered;
  for (const auto& [line, has] : Numbered(text))
    if (has) numbered.push_back(line);
  return numbered;
}

TEST(OutputCompiles, TheProgrammersNumbersAboveLumetrasRangeStay) {
  test::FixtureProject p("programmer_numbers", "RETRY.MAK");
  const std::string original = p.Read("RETRY.BAS");
  test::RecordingHost host;
  // A bare Remove on a project Lumetra never numbered changes nothing.
  EXPECT_EQ(ReMoveLineNumbers(p.session, host).message, "No Line Numbers Found.");
  EXPECT_EQ(p.Read("RETRY.BAS"), original);

  ASSERT_TRUE(AddLineNumbers(p.session, host).completed);
  const std::string numbered = p.Read("RETRY.BAS");
  for (const char* kept : {"\r\n99990 :\r\n", "\r\n120 N = 0\r\n", "\r\n65530 Beep\r\n"})
    EXPECT_NE(numbered.find(kept), std::string::npos) << kept;
  EXPECT_EQ(NumberedLines(numbered),
            (std::vector<std::string>{"    On Error GoTo 99990", "    If N < 3 Then GoTo Again",
                                      "    Resume Again", "    Beep"}));
  ASSERT_TRUE(ReMoveLineNumbers(p.session, host).completed);
  EXPECT_EQ(p.Read("RETRY.BAS"), original);
}

TEST(OutputCompiles, NoNumberWhereVisualBasicRejectsOne) {
  test::FixtureProject p("vb4_property", "PROPS.VBP");
  test::RecordingHost host;
  ASSERT_TRUE(AddLineNumbers(p.session, host).completed);
  // Conditional compilation, a label with a statement after it, and the header and
  // end of each Property procedure stay unnumbered; the bodies are numbered.
  EXPECT_EQ(NumberedLines(p.Read("PROPS.BAS")),
            (std::vector<std::string>{"    Debug.Print \"Init\"", "    Beep", "    mValue = 0",
                                      "    If mValue < 2 Then GoTo Retry", "    Value = mValue",
                                      "    mValue = NewValue", "    Twice = 2 * mValue"}));
  // Property procedures stay outside trace and error code.
  ASSERT_TRUE(ReMoveLineNumbers(p.session, host).completed);
  ASSERT_TRUE(AddErrorCodeSeeded(p.session, host, 3).completed);
  const std::string trapped = p.Read("PROPS.BAS");
  EXPECT_NE(trapped.find("LMTErrorHandler \"PROPS.BAS\", \"Init ("), std::string::npos);
  EXPECT_NE(trapped.find("LMTErrorHandler \"PROPS.BAS\", \"Twice ("), std::string::npos);
  EXPECT_EQ(trapped.find("\"Value ("), std::string::npos);
}

// Each procedure of END.BAS gets its trap before its own end line, however that
// line goes on ("End Sub:", a tab, ": Rem", ":'").
TEST(OutputCompiles, EndLinesWithMoreOnThemEndTheirProcedure) {
  test::FixtureProject p("end_lines", "ENDS.MAK");
  const std::string original = p.Read("ENDS.BAS");
  test::RecordingHost host;
  const OperationResult added = AddErrorCodeSeeded(p.session, host, 5);
  ASSERT_TRUE(added.completed);
  EXPECT_EQ(added.message, "Added Error Code\r\nTo 5 Of 5 Procedures.");
  std::string procedure;
  int traps = 0, handlers = 0;
  for (const std::string& line : SplitLines(p.Read("ENDS.BAS"))) {
    int16_t nameStart = 0;
    if (IsProcedureStart(line, nameStart)) {
      procedure = line.substr(nameStart - 1, line.find(' ', nameStart - 1) - nameStart + 1);
      traps = handlers = 0;
    }
    if (line.find("On Error GoTo LMT_ErrorLabel") != std::string::npos) ++traps;
    if (line.find("LMTErrorHandler \"ENDS.BAS\", \"" + procedure + " (") != std::string::npos)
      ++handlers;
    if (line.rfind("End ", 0) == 0) {
      EXPECT_EQ(traps, 1) << procedure;
      EXPECT_EQ(handlers, 1) << procedure;
    }
  }
  ASSERT_TRUE(ReMoveErrorCode(p.session, host).completed);
  EXPECT_EQ(p.Read("ENDS.BAS"), original);
}

// VB3 Declares are global: a project that declares an API the trace module uses
// would not compile once the module is added. The module declares them under names
// of its own, with Alias to the DLL's entry.
TEST(OutputCompiles, TheTraceModuleDeclaresNothingAProjectMayDeclare) {
  test::FixtureProject p("vb3_basic", "ORDERS.MAK");
  test::RecordingHost host;
  ASSERT_TRUE(AddtraceCode(p.session, host).completed);
  const std::regex declare(R"re(^Declare (Function|Sub) (\w+) Lib "[^"]+" Alias "(\w+)")re");
  int declares = 0;
  for (std::string line : SplitLines(p.Read(kTraceModuleName))) {
    line = line.substr(0, line.find('\''));
    std::smatch m;
    if (line.rfind("Declare ", 0) == 0) {
      ASSERT_TRUE(std::regex_search(line, m, declare)) << line;
      EXPECT_EQ(m[2].str(), "LMT_" + m[3].str());
      ++declares;
      continue;
    }
    for (const char* api :
         {"timeGetTime", "GetFreeSystemResources", "GetFreeSpace", "DiskSpaceFree"})
      EXPECT_FALSE(std::regex_search(line, std::regex("(^|\\W)" + std::string(api) + "($|\\W)")))
          << line;
  }
  EXPECT_EQ(declares, 4);
}

// Every fixture project: its directory and its project file.
std::vector<std::pair<std::string, std::string>> FixtureProjects() {
  std::vector<std::pair<std::string, std::string>> projects;
  for (const auto& dir : fs::directory_iterator(LUMETRA_FIXTURES)) {
    if (!dir.is_directory()) continue;
    for (const auto& file : fs::directory_iterator(dir.path())) {
      const std::string ext = UCase(file.path().extension().string());
      if (ext == ".MAK" || ext == ".VBP")
        projects.emplace_back(dir.path().filename().string(), file.path().filename().string());
    }
  }
  std::sort(projects.begin(), projects.end());
  return projects;
}

struct Operation {
  const char* name;
  std::function<OperationResult(Session&, EngineHost&)> run;
};

// Trace code, line numbers and error code added in any order and removed in any
// order give back every byte of every fixture.
TEST(OutputCompiles, TheOperationsCombineInAnyOrder) {
  std::vector<Operation> adds = {
      {"trace add", AddtraceCode},
      {"lines add", AddLineNumbers},
      {"errors add", [](Session& s, EngineHost& h) { return AddErrorCodeSeeded(s, h, 11); }}};
  std::vector<Operation> removes = {{"trace remove", RemoveTraceCode},
                                    {"lines remove", ReMoveLineNumbers},
                                    {"errors remove", ReMoveErrorCode}};
  auto byName = [](const Operation& a, const Operation& b) { return std::string(a.name) < b.name; };
  std::sort(adds.begin(), adds.end(), byName);
  const auto projects = FixtureProjects();
  ASSERT_GE(projects.size(), 9u);
  for (const auto& [fixture, projectName] : projects) {
    do {
      // The adds run once per order; each order of removes starts again from the
      // files (and the session) they left.
      test::FixtureProject p(fixture, projectName);
      auto files = [&] {
        auto all = test::Snapshot(p.project);
        std::erase_if(all, [](const auto& f) { return f.first == "LUMTR96.INI"; });
        return all;
      };
      const auto original = files();
      test::RecordingHost host;
      std::string added;
      for (const auto& op : adds) {
        ASSERT_TRUE(op.run(p.session, host).completed) << fixture << ": " << op.name;
        added += std::string(op.name) + ", ";
      }
      const auto instrumented = files();
      const Session afterAdds = p.session;
      std::sort(removes.begin(), removes.end(), byName);
      do {
        std::string order = added;
        for (const auto& op : removes) order += std::string(op.name) + ", ";
        SCOPED_TRACE(fixture + ": " + order);
        for (const auto& f : files()) fs::remove(p.project / f.first);
        for (const auto& [name, bytes] : instrumented) test::WriteBytes(p.project / name, bytes);
        Session session = afterAdds;
        for (const auto& op : removes) ASSERT_TRUE(op.run(session, host).completed) << op.name;
        ASSERT_TRUE(files() == original);
      } while (std::next_permutation(removes.begin(), removes.end(), byName));
    } while (std::next_permutation(adds.begin(), adds.end(), byName));
  }
}

}  // namespace
}  // namespace lumetra
