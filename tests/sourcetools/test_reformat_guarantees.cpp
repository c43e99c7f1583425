// What the formatter promises, over every fixture project and over a generated
// project: it changes nothing but the blanks and tabs at the ends of lines (and
// between a line number and its statement), keeps every line end, formats to the
// same bytes a second time, and `lumetra-cli format --check` passes afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "model/project_file.h"
#include "model/project_scan.h"
#include "model/session.h"
#include "model/vb_dialect.h"
#include "platform/line_file.h"
#include "sourcetools/reformat.h"
#include "sourcetools/source_text.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace lumetra {
namespace {

using test::RecordingHost;
using test::Snapshot;
using test::TempDir;

struct Line {
  std::string text, eol;
};

std::vector<Line> ReadLines(const fs::path& file) {
  std::vector<Line> lines;
  LineReader reader(file);
  std::string text;
  while (reader.Next(text)) lines.push_back({text, std::string(reader.LastEol())});
  return lines;
}

bool IsBinary(const fs::path& file) { return LineReader(file).IsBinaryForm(); }

bool EndsStatementContinued(std::string_view line) {
  std::string_view code = line;
  const size_t comment = CommentStart(code);
  if (comment != std::string_view::npos) code = code.substr(0, comment);
  code = TrimBlanksAndTabs(code);
  return code.size() >= 2 && code.substr(code.size() - 2) == " _";
}

void ExpectOnlyIndentationChanged(const fs::path& before, const fs::path& after,
                                  const std::string& label) {
  const std::vector<Line> a = ReadLines(before), b = ReadLines(after);
  ASSERT_EQ(a.size(), b.size()) << label;
  bool continuation = false;
  for (size_t i = 0; i < a.size(); ++i) {
    ASSERT_EQ(a[i].eol, b[i].eol) << label << " line " << i + 1;
    ASSERT_EQ(WithoutIndentation(a[i].text, continuation),
              WithoutIndentation(b[i].text, continuation))
        << label << " line " << i + 1;
    const std::string& text = b[i].text;
    ASSERT_EQ(text.substr(0, text.find_first_not_of(" \t")).find('\t'), std::string::npos)
        << label << " line " << i + 1 << ": a tab in the indentation";
    continuation = EndsStatementContinued(a[i].text);
  }
}

// Formats every file the formatter offers, checks the promises against the copy
// kept in `original`, formats again and checks nothing moves; then the CLI's check.
void CheckProject(const fs::path& project, const fs::path& original, int margin, int step) {
  Session session;
  session.SetProject(project);
  RecordingHost scanHost;
  ScanProject(session, scanHost);
  ReformatRequest request;
  request.keywords = ReformatKeywords::Defaults();
  request.margin = margin;
  request.step = step;
  request.files = ReformatFileNames(project);

  RecordingHost host;
  ASSERT_TRUE(ReformatSourceCode(session, host, request).completed);
  EntryFilter filter;
  filter.skipErrorModule = true;
  int checked = 0;
  for (const SourceEntry& entry : ReadSourceEntries(project, filter)) {
    const fs::path before = original / fs::relative(entry.path, project.parent_path());
    if (!fs::exists(before) || IsBinary(before)) continue;
    ExpectOnlyIndentationChanged(before, entry.path, entry.name);
    ++checked;
  }
  const auto once = Snapshot(project.parent_path());
  RecordingHost again;
  ASSERT_TRUE(ReformatSourceCode(session, again, request).completed);
  EXPECT_EQ(Snapshot(project.parent_path()), once) << "formatting twice differs from once";

  const std::string command =
      std::string("LUMETRA_HOME='") + (original.parent_path() / "home").string() +
      "' '" LUMETRA_BIN_DIR "/lumetra-cli' format '" + project.string() + "' --margin " +
      std::to_string(margin) + " --step " + std::to_string(step) + " --check >/dev/null";
  fs::create_directories(original.parent_path() / "home");
  // A check of a project with nothing to format fails, saying so.
  EXPECT_EQ(std::system(command.c_str()), checked > 0 ? 0 : 256) << command;
}

std::vector<std::pair<std::string, std::string>> FixtureProjects() {
  std::vector<std::pair<std::string, std::string>> projects;
  for (const auto& dir : fs::directory_iterator(LUMETRA_FIXTURES)) {
    if (!dir.is_directory()) continue;
    for (const auto& file : fs::directory_iterator(dir.path())) {
      const std::string ext = file.path().extension().string();
      if (ext == ".MAK" || ext == ".VBP" || ext == ".mak" || ext == ".vbp")
        projects.emplace_back(dir.path().filename().string(), file.path().filename().string());
    }
  }
  std::sort(projects.begin(), projects.end());
  return projects;
}

TEST(FormatterGuarantees, EveryFixtureProject) {
  const auto projects = FixtureProjects();
  ASSERT_GE(projects.size(), 6u);
  // The VB5/6 project is formatted by its own procedure rules (Property, Friend,
  // a class's header): it must stay among the projects checked.
  ASSERT_NE(std::find(projects.begin(), projects.end(),
                      std::pair<std::string, std::string>("vb6", "Shop.vbp")),
            projects.end());
  ASSERT_TRUE(DetectProjectKind(test::FixturePath("vb6/Shop.vbp")).IsVB56());
  for (const auto& [dir, file] : projects) {
    for (const auto& [margin, step] : {std::pair{0, 3}, std::pair{4, 2}}) {
      SCOPED_TRACE(dir + " margin " + std::to_string(margin) + " step " + std::to_string(step));
      TempDir temp;
      const fs::path original = test::CopyFixture(dir, temp / "original");
      const fs::path work = test::CopyFixture(dir, temp.path());
      CheckProject(work / file, original, margin, step);
    }
  }
}

TEST(FormatterGuarantees, DemoProject) {
  TempDir temp;
  test::CopyTree(fs::path(LUMETRA_SOURCE_DIR) / "examples/demo", temp / "original");
  test::CopyTree(fs::path(LUMETRA_SOURCE_DIR) / "examples/demo", temp / "work");
  CheckProject(temp / "work/DEMO.MAK", temp / "original", 0, 3);
}

// The benchmark's generator at a tenth of its size: every kind of line it makes.
TEST(FormatterGuarantees, GeneratedProject) {
  TempDir temp;
  const std::string gen = std::string("'" LUMETRA_BIN_DIR "/lumetra-bench-gen' project '") +
                          (temp / "original").string() + "' 100 1100 >/dev/null";
  ASSERT_EQ(std::system(gen.c_str()), 0) << gen;
  test::CopyTree(temp / "original", temp / "work");
  CheckProject(temp / "work/BENCH.MAK", temp / "original", 0, 3);
}

}  // namespace
}  // namespace lumetra
