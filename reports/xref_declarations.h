// The cross reference's first reading pass over one source file: its declarations
// and procedures, each with the line that declares it, into the file's tables; and
// the rules of the project's Visual Basic that both reading passes follow.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "model/loaded_project.h"
#include "model/vb_dialect.h"
#include "reports/report_gauges.h"
#include "reports/xref_tables.h"

namespace lumetra {

class EngineHost;
struct SourceEntry;

struct XrefRules {
  ProcedureSyntax syntax;
  // VB4 and later: Public and Private declarations, statements continued with " _",
  // #If alternatives, and names after a dot read as members.
  bool modern = false;
  // VB5/6: Enum members are constants and Type members variables.
  bool vb56 = false;
  // An ActiveX DLL, control or EXE project: the Public members of its public
  // classes and controls are used by its clients.
  bool component = false;
};

// The rules for a project: its kind, and whether its project file says it is a
// component ("Type=OleDll", "Type=Control", "Type=OleExe").
XrefRules XrefRulesFor(const LoadedProject& project);

// A reading pass's progress over the source lines of the whole project; without
// the load scan's line count (lines 0), over the bytes of the files read, which
// FileRead counts a whole file at a time against bytes, the files' sizes.
class XrefLineProgress {
 public:
  XrefLineProgress(ReportGauges* gauges, int gauge, int64_t lines, int64_t bytes = 0)
      : meter_(gauges, gauge, 98), lines_(lines), bytes_(lines > 0 ? 0 : bytes) {}
  void Count() {
    if (lines_ == 0) return;
    ++counter_;
    meter_.Show(counter_ * 100 / lines_);
  }
  void FileRead(int64_t size) {
    if (bytes_ == 0) return;
    counter_ += size;
    meter_.Show(counter_ * 100 / bytes_);
  }

 private:
  GaugeMeter meter_;
  int64_t lines_;
  int64_t bytes_;
  int64_t counter_ = 0;
};

// One file's declarations and procedures appended to tables (a file's own part,
// or the whole in project order); returns the lines read. host and progress are
// null in a worker thread.
int64_t ScanFileDeclarations(const SourceEntry& source, uint32_t file, XrefTables& tables,
                             EngineHost* host, XrefLineProgress* progress, const XrefRules& rules);

// The name a procedure's own declarations and its references are filed under: its
// name, and for a VB5/6 property procedure the name with its kind ("Name[Let]"), as
// its trace label names it, so that the Get and the Let of one property are told
// apart. header has its type characters removed.
std::string ProcedureKeyName(std::string_view header, int16_t nameStart,
                             const ProcedureSyntax& syntax, std::string name);

// A Type or Enum block's first line at module level: "Type X", "Private Enum Y"
// (the keyword and a name alone).
bool OpensTypeOrEnum(std::string_view line);

}  // namespace lumetra
