// An oracle for the unreferenced lists of the VB5/6 fixtures, written apart from
// the scanner: for every item the cross reference calls unreferenced, no other
// line of the project may name it (a whole word, any case, outside comments,
// string literals and the header blocks Visual Basic writes atop its files). A
// procedure-level item is looked for within its procedure; a procedure outside
// its own lines (its result, the other halves of a property). The names the oracle
// finds that rightly refer to something else are listed with the reason.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "reports/xref_rows.h"
#include "tests/reports/xref_test_support.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace lumetra {
namespace {

// Letters of names in Windows-1252, as the oracle reads them.
bool IsWordByte(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
         (c >= 0xC0 && c != 0xD7 && c != 0xF7) || c == 0x8A || c == 0x8C || c == 0x8E ||
         c == 0x9A || c == 0x9C || c == 0x9E || c == 0x9F;
}

unsigned char Fold(unsigned char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 32;
  return c;
}

std::string Folded(std::string_view text) {
  std::string out;
  for (unsigned char c : text) out += static_cast<char>(Fold(c));
  return out;
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

struct SourceLine {
  std::string file;
  int number = 0;
  std::string code;  // folded, comment cut, literals emptied
};

// The project's sources as the project file lists them ("Form=a.frm",
// "Module=Name; b.bas").
std::vector<SourceLine> ReadProject(const fs::path& project) {
  std::vector<SourceLine> lines;
  for (const std::string& entry : SplitLines(test::ReadBytes(project))) {
    const size_t equals = entry.find('=');
    if (equals == std::string::npos) continue;
    const std::string key = entry.substr(0, equals);
    if (key != "Form" && key != "Module" && key != "Class" && key != "UserControl") continue;
    std::string file = entry.substr(equals + 1);
    if (file.find("; ") != std::string::npos) file = file.substr(file.find("; ") + 2);
    int number = 0, depth = 0;
    bool header = true;
    for (const std::string& raw : SplitLines(test::ReadBytes(project.parent_path() / file))) {
      ++number;
      std::string_view text = raw;
      while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
      if (header) {
        // VERSION, Object lines, the Begin ... End block, Attribute lines.
        const bool begins = text.rfind("Begin", 0) == 0 || text.rfind("BEGIN", 0) == 0;
        const bool ends = text == "End" || text == "END";
        if (begins) ++depth;
        if (ends && depth > 0) --depth;
        if (depth > 0 || begins || ends || text.rfind("VERSION", 0) == 0 ||
            text.rfind("Object", 0) == 0 || text.rfind("Attribute ", 0) == 0)
          continue;
        header = false;
      }
      if (text.rfind("Attribute ", 0) == 0) continue;
      std::string code;
      bool literal = false;
      for (char c : text) {
        if (c == '"') literal = !literal;
        if (!literal && c == '\'') break;
        if (!literal || c == '"') code += c;
      }
      lines.push_back({file, number, Folded(code)});
    }
  }
  return lines;
}

bool Names(const std::string& code, const std::string& name) {
  for (size_t at = code.find(name); at != std::string::npos; at = code.find(name, at + 1)) {
    const bool before = at > 0 && IsWordByte(static_cast<unsigned char>(code[at - 1]));
    const size_t end = at + name.size();
    const bool after = end < code.size() && IsWordByte(static_cast<unsigned char>(code[end]));
    if (!before && !after) return true;
  }
  return false;
}

bool IsEnd(const std::string& code) {
  return code.rfind("end sub", 0) == 0 || code.rfind("end function", 0) == 0 ||
         code.rfind("end property", 0) == 0;
}

bool IsHeader(std::string_view code) {
  for (bool again = true; again;) {
    again = false;
    for (std::string_view word : {"public ", "private ", "friend ", "static "}) {
      if (code.substr(0, word.size()) == word) {
        code.remove_prefix(word.size());
        again = true;
      }
    }
  }
  for (std::string_view word : {"sub ", "function ", "property "})
    if (code.substr(0, word.size()) == word) return true;
  return false;
}

struct Exception {
  const char* project;
  const char* name;
  const char* why;
};

// Names the oracle finds on other lines while the item is rightly unreferenced.
const Exception kExceptions[] = {
    {"named_args/Named.vbp", "Timeout",
     "a named argument's name and Wait's own argument, neither the module's variable"},
    {"vb6/Shop.vbp", "Describe",
     "two procedures of that name (a class's and a module's), each named only in its own header"},
};

TEST(XrefOracle, NothingUnreferencedIsNamedElsewhere) {
  const char* projects[] = {"vb6/Shop.vbp",
                            "xref/vb6/Stock.vbp",
                            "xref/typed_const/Consts.vbp",
                            "xref/arrays/Arrays.vbp",
                            "xref/declaration_uses/Decl.vbp",
                            "xref/named_args/Named.vbp",
                            "xref/members/Members.vbp",
                            "xref/activex_dll/Api.vbp",
                            "xref/letters/Letters.vbp",
                            "xref/conditional/Cond.vbp",
                            "xref/reserved_names/Doc.vbp"};
  std::set<std::string> used;  // the exceptions that applied
  for (const std::string project : projects) {
    test::TempDir temp;
    const fs::path dir = test::CopyFixture(fs::path(project).parent_path().string(), temp.path());
    const fs::path file = dir / fs::path(project).filename();
    const XrefTables tables = test::RunXref(file);
    const std::vector<SourceLine> lines = ReadProject(file);
    XrefRowFilter filter;
    filter.unreferencedOnly = true;
    size_t checked = 0;
    ForEachXrefRow(tables, filter, [&](const XrefRow& row) {
      ++checked;
      std::string name(row.name);
      if (name.size() > 2 && name.substr(name.size() - 2) == "()") name.resize(name.size() - 2);
      if (name.find('.') != std::string::npos) name = name.substr(name.rfind('.') + 1);
      const std::string folded = Folded(name);
      const std::string declaring(row.file);
      // A procedure-level item: the lines of its procedure only.
      int from = 0, to = 1 << 30;
      if (row.scope == "procedure") {
        for (const SourceLine& l : lines) {
          if (l.file != declaring) continue;
          if (l.number < row.line && IsHeader(l.code)) from = l.number;
          if (l.number > row.line && IsEnd(l.code) && l.number < to) to = l.number;
        }
      }
      // A procedure: its own lines (its result, the other halves of a property)
      // do not count.
      std::vector<std::pair<int, int>> own;
      if (row.kind == "procedure") {
        int start = 0;
        for (const SourceLine& l : lines) {
          if (l.file != declaring) continue;
          if (start == 0 && IsHeader(l.code) && Names(l.code, folded)) start = l.number;
          if (start != 0 && IsEnd(l.code)) {
            own.emplace_back(start, l.number);
            start = 0;
          }
        }
      }
      auto inOwn = [&own](const SourceLine& l) {
        for (const auto& [a, b] : own)
          if (l.number >= a && l.number <= b) return true;
        return false;
      };
      std::vector<std::string> found;
      for (const SourceLine& l : lines) {
        if (l.file == declaring && (l.number == row.line || inOwn(l))) continue;
        if (row.scope == "procedure" && (l.file != declaring || l.number < from || l.number > to))
          continue;
        if (Names(l.code, folded))
          found.push_back(l.file + ":" + std::to_string(l.number) + " " + l.code);
      }
      if (found.empty()) return;
      for (const Exception& e : kExceptions) {
        if (project.find(e.project) != std::string::npos && name == e.name) {
          used.insert(std::string(e.project) + " " + e.name);
          return;
        }
      }
      ADD_FAILURE() << project << ": " << name << " is listed unreferenced, but named at "
                    << ::testing::PrintToString(found);
    });
    EXPECT_GT(checked, 0u) << project;  // every fixture lists something to check
  }
  // Every exception is still needed.
  for (const Exception& e : kExceptions)
    EXPECT_TRUE(used.count(std::string(e.project) + " " + e.name))
        << "no longer needed: " << e.name;
}

}  // namespace
}  // namespace lumetra
