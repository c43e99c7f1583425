// The procedures of a source file as the project's procedure syntax reads them:
// name, kind, header and end lines, and the name the trace label gives each. The
// coverage report, the language server's symbols and lenses read them through here.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "model/source_header.h"
#include "model/vb_dialect.h"

namespace lumetra {

enum class ProcedureKind { Sub, Function, PropertyGet, PropertyLet, PropertySet };

// "Sub", "Function", "Property Get", "Property Let", "Property Set".
const char* ProcedureKindText(ProcedureKind kind);

struct SourceProcedure {
  std::string name;       // the name as written in the header
  std::string labelName;  // as the trace label names it: "Name[Let]" for a VB5/6 property
  ProcedureKind kind = ProcedureKind::Sub;
  int32_t headerLine = 0;  // 0-based physical line of the header
  int32_t nameColumn = 0;  // byte offset of the name in the header line
  int32_t endLine = 0;     // the "End ..." line (the file's last line when there is none)
  // The header from the name on, its continuation lines joined: what the
  // exception list's procedure entries are compared with.
  std::string fromName;
};

// Fed a file's lines in order (without their line ends). Comment lines, the
// header Visual Basic writes and the lines a header continues onto are no
// procedure starts.
class ProcedureReader {
 public:
  explicit ProcedureReader(ProcedureSyntax syntax) : syntax_(syntax) {}
  void Line(std::string_view line);
  // Closes a procedure without an end at the last line; gives the list.
  std::vector<SourceProcedure> Finish();

 private:
  ProcedureSyntax syntax_;
  SourceFileHeader fileHeader_;
  std::vector<SourceProcedure> procedures_;
  bool inside_ = false;
  bool continued_ = false;
  int32_t line_ = 0;
};

std::vector<SourceProcedure> ReadProcedures(const std::vector<std::string>& lines,
                                            ProcedureSyntax syntax);
// A source file's procedures; empty for a form not saved as text (binaryForm set).
// Throws VBError for a file that cannot be read.
std::vector<SourceProcedure> ReadFileProcedures(const std::filesystem::path& file,
                                                ProcedureSyntax syntax, bool* binaryForm = nullptr);

// The exception list (ExceptionEvents): its entries ending in a source extension
// name files left untraced; every other entry "FILE.FRM Name" leaves out each
// procedure of that file whose name starts with the entry's text after the file.
bool IsExceptedFile(const std::vector<std::string>& exceptions, const std::string& fileName,
                    bool vb56);
bool IsExceptedProcedure(const std::vector<std::string>& exceptions, std::string_view fileName,
                         std::string_view fromName);

}  // namespace lumetra
