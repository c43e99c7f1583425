// Each add and its remove read procedures the same way: over fixtures mutated with
// the lines that once made them disagree (an end line with more glued on, a NUL or a
// lone CR after the keyword, a line of only "_", an indented end, a header without
// an end, comments continued with " _"), every add writes only lines VB accepts,
// every add followed by its remove gives back every byte, and a module the remove
// deletes is called by no source any more.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "instrument/error_code.h"
#include "instrument/operations.h"
#include "platform/vb_value.h"
#include "tests/instrument/fixture_project.h"
#include "tests/instrument/vb_limits.h"

namespace lumetra {
namespace {

namespace fs = std::filesystem;

// A statement of 23 lines with an exit on its last: little room for more lines.
std::string LongStatementWithExit() {
  std::string text = "    If x = 1 Or _";
  for (int k = 2; k < 23; ++k) text += "\n       x = " + std::to_string(k) + " Or _";
  return text + "\n       x = 23 Then Exit Sub";
}

// Lines put into the fixtures' sources at random places.
const std::vector<std::string>& HostileLines() {
  static const std::vector<std::string> lines = {
      "End SubG",
      std::string("End Sub\0", 8),
      std::string("End Function\0x", 14),
      "End Sub\rSub Glued ()",
      "    x = 1\rEnd Sub",
      "End Sub\r",
      "_",
      "    _",
      "  End Sub",
      "\tEnd Function",
      "Sub Orphan ()",
      "Function Orphan2 (A As Integer) As Integer",
      "    ' commented out _",
      "    Exit Sub",
      "    If x Then Exit Sub",
      "' header comment _",
      "Sub Commented () ' note _",
      "    Debug.Print 1 ' tail _",
      "Exit SubX",
      "End Function:",
      "  Private Sub Indented ()",
      "#If Win32 Then",
      "#Else",
      "#End If",
      "    On Error GoTo 0",
      "    Call X(1, _",
      "End",
      // Exits inside statements continued with " _" ("\n" is a line end).
      "    If x Then _\n        Exit Sub",
      "    If x Then Exit Function Else _\n        x = 1",
      "    If x Then _\n        Exit Sub Else _\n        x = 1",
      LongStatementWithExit(),
  };
  return lines;
}

std::string Mutated(const std::string& text, std::mt19937& random) {
  // The file as lines with their ends, so that each mutation keeps the file's style.
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    end = end == std::string::npos ? text.size() : end + 1;
    lines.push_back(text.substr(at, end - at));
    at = end;
  }
  const std::string eol = text.find("\r\n") != std::string::npos ? "\r\n" : "\n";
  const int mutations = 1 + static_cast<int>(random() % 4);
  for (int i = 0; i < mutations; ++i) {
    const auto& hostile = HostileLines();
    std::string line;
    for (char c : hostile[random() % hostile.size()] + "\n")
      line += c == '\n' ? eol : std::string(1, c);
    // Never before a form's first line: a form not saved as text is left alone anyway.
    const size_t at = lines.empty() ? 0 : 1 + random() % lines.size();
    lines.insert(lines.begin() + static_cast<long>(std::min(at, lines.size())), line);
  }
  std::string out;
  for (const std::string& line : lines) out += line;
  return out;
}

struct Pair {
  const char* name;
  std::function<OperationResult(Session&, EngineHost&)> add, remove;
  const char* module;  // the module the pair adds and its remove deletes, if any
  const char* call;    // what a source calls it with
};

bool AnySourceHas(const fs::path& dir, const std::string& what) {
  for (const auto& file : fs::directory_iterator(dir)) {
    const std::string name = UCase(file.path().filename().string());
    if (name == "LUMTR96.BAS" || name == "LUMERR96.BAS" || !file.is_regular_file()) continue;
    if (FindNoCase(test::ReadBytes(file.path()), what) != std::string::npos) return true;
  }
  return false;
}

// The project's files but its settings, which an add may write.
std::vector<std::pair<std::string, std::string>> Sources(const fs::path& dir) {
  auto files = test::Snapshot(dir);
  std::erase_if(files, [](const auto& file) { return UCase(file.first) == "LUMTR96.INI"; });
  return files;
}

TEST(AddRemoveAgree, RoundTripOverMutatedFixtures) {
  const std::vector<Pair> pairs = {
      {"trace", AddtraceCode, RemoveTraceCode, "LUMTR96.BAS", "VBProcedureTrace "},
      {"errors", [](Session& s, EngineHost& h) { return AddErrorCodeSeeded(s, h, 1996); },
       ReMoveErrorCode, "LUMERR96.BAS", "LMTErrorHandler "},
      {"lines", AddLineNumbers, ReMoveLineNumbers, nullptr, nullptr},
  };
  const struct {
    const char* fixture;
    const char* project;
  } projects[] = {
      {"vb3_basic", "ORDERS.MAK"},  {"vb4_basic", "INVENT.VBP"},  {"vb6", "Shop.vbp"},
      {"end_lines", "ENDS.MAK"},    {"wide_headers", "Wide.vbp"}, {"wide_headers", "WIDE3.MAK"},
      {"wide_headers", "Many.vbp"},
  };
  constexpr unsigned kRounds = 12;
  for (const auto& project : projects) {
    for (unsigned round = 0; round < kRounds; ++round) {
      std::mt19937 random(round * 7919u + 17u);
      test::FixtureProject p(project.fixture, project.project, false);
      for (const auto& file : fs::directory_iterator(p.project)) {
        const std::string ext = UCase(file.path().extension().string());
        if (ext == ".BAS" || ext == ".FRM" || ext == ".CLS" || ext == ".CTL")
          test::WriteBytes(file.path(), Mutated(test::ReadBytes(file.path()), random));
      }
      for (const Pair& pair : pairs) {
        SCOPED_TRACE(std::string(project.fixture) + " round " + std::to_string(round) + " " +
                     pair.name);
        test::RecordingHost host;
        ASSERT_TRUE(ScanProject(p.session, host));
        const auto before = Sources(p.project);
        const OperationResult added = pair.add(p.session, host);
        ASSERT_TRUE(added.completed) << (host.messages.empty() ? "" : host.messages[0].text);
        test::ExpectLinesVBAccepts(p.project);
        const OperationResult removed = pair.remove(p.session, host);
        ASSERT_TRUE(removed.completed) << (host.messages.empty() ? "" : host.messages[0].text);
        if (pair.module && !fs::exists(p.File(pair.module))) {
          EXPECT_FALSE(AnySourceHas(p.project, pair.call)) << pair.module << " is gone";
        }
        EXPECT_EQ(Sources(p.project), before);
      }
    }
  }
}

}  // namespace
}  // namespace lumetra
