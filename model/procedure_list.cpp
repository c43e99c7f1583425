/*
 * Turns a source file's lines into a list of its procedures and tests file and procedure names
 * against the exception list. The two reading functions feed lines in order to a ProcedureReader,
 * which carries its state from line to line: whether it is inside a procedure, whether the last
 * line was continued, and the line count. The open procedure is the last in the list, and its
 * endLine holds a negative mark until its end line or Finish replaces it.
 */
#include "model/procedure_list.h"

#include <algorithm>

#include "model/source_lines.h"
#include "platform/line_file.h"
#include "platform/vb_value.h"

namespace lumetra {

namespace {

bool IsCommentLine(std::string_view line) {
  const std::string_view code = TraceReductionView(line);
  return !code.empty() && code.front() == '\'';
}

// Bytes from 0x80 up count as letters, so an accented name is not cut short. A type character such
// as "$" ends the name.
bool IsNameChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
         static_cast<unsigned char>(c) >= 0x80;
}

ProcedureKind KindOf(std::string_view reduction, int16_t nameStart, ProcedureSyntax syntax) {
  switch (syntax.TypeOf(reduction, nameStart)) {
    case ProcedureType::Sub:
      return ProcedureKind::Sub;
    case ProcedureType::Function:
      return ProcedureKind::Function;
    case ProcedureType::Property:
      break;
  }
  // Only the text ahead of the name is searched, so nothing in the parameter list can decide the
  // kind. "Property Let Size(" leaves "Property Let "; with neither word found it is a Get.
  const std::string_view before = reduction.substr(0, std::max(nameStart - 1, 0));
  if (before.find("Let ") != std::string_view::npos) return ProcedureKind::PropertyLet;
  if (before.find("Set ") != std::string_view::npos) return ProcedureKind::PropertySet;
  return ProcedureKind::PropertyGet;
}

}  // namespace

const char* ProcedureKindText(ProcedureKind kind) {
  switch (kind) {
    case ProcedureKind::Sub:
      return "Sub";
    case ProcedureKind::Function:
      return "Function";
    case ProcedureKind::PropertyGet:
      return "Property Get";
    case ProcedureKind::PropertyLet:
      return "Property Let";
    case ProcedureKind::PropertySet:
      return "Property Set";
  }
  return "Sub";
}

void ProcedureReader::Line(std::string_view line) {
  // Counted before any return, because skipped lines still take up a line number.
  const int32_t at = line_++;
  const bool isContinuation = continued_;
  continued_ = IsContinued(line);
  if (!fileHeader_.Over() && fileHeader_.Takes(line)) return;
  if (IsCommentLine(line)) return;
  if (isContinuation) {
    // A header continued onto this line: its text belongs to the joined header.
    if (inside_ && procedures_.back().endLine == -1) {
      std::string& joined = procedures_.back().fromName;
      // The continuation mark goes before the next part is added: "Load(a, _" and "b)" join to
      // "Load(a, b)".
      if (!joined.empty() && joined.back() == '_') joined.pop_back();
      joined += TraceReductionView(line);
      if (!continued_) procedures_.back().endLine = -2;
    }
    return;
  }
  const std::string_view reduction = TraceReductionView(line);
  if (inside_) {
    // While a procedure is open only its end is looked for, so a header met before that end starts
    // no new entry.
    if (syntax_.BeginsEnd(reduction)) {
      procedures_.back().endLine = at;
      inside_ = false;
    }
    return;
  }
  int16_t nameStart = 0;
  if (!syntax_.IsStart(reduction, nameStart)) return;
  SourceProcedure p;
  const size_t offset = static_cast<size_t>(reduction.data() - line.data());
  // nameStart counts from 1 within the reduction, nameAt from 0: a nameStart of 5 gives 4. If the
  // reduction begins 4 bytes into the line, nameColumn becomes 8.
  const size_t nameAt =
      std::min(reduction.size(), static_cast<size_t>(std::max<int>(nameStart, 1) - 1));
  size_t nameEnd = nameAt;
  while (nameEnd < reduction.size() && IsNameChar(reduction[nameEnd])) ++nameEnd;
  p.name.assign(reduction.substr(nameAt, nameEnd - nameAt));
  p.nameColumn = static_cast<int32_t>(offset + nameAt);
  p.kind = KindOf(reduction, nameStart, syntax_);
  // Outside VB5/6 the label is everything up to the parenthesis, so "Title$(x)" has the name
  // "Title" but the label "Title$".
  p.labelName = syntax_.vb56 ? VB56LabelName(reduction, nameStart)
                             : std::string(TrimView(reduction.substr(nameAt).substr(
                                   0, reduction.substr(nameAt).find('('))));
  p.fromName.assign(reduction.substr(nameAt));
  p.headerLine = at;
  // -1: the header still continues; -2: inside the body, no end found yet.
  p.endLine = continued_ ? -1 : -2;
  procedures_.push_back(std::move(p));
  inside_ = true;
}

std::vector<SourceProcedure> ProcedureReader::Finish() {
  // Both marks, -1 and -2, mean that no end was found. A reader serves one file: the list is moved
  // out below, while the line count is not reset.
  for (SourceProcedure& p : procedures_)
    if (p.endLine < 0) p.endLine = std::max(line_ - 1, p.headerLine);
  inside_ = false;
  return std::move(procedures_);
}

std::vector<SourceProcedure> ReadProcedures(const std::vector<std::string>& lines,
                                            ProcedureSyntax syntax) {
  ProcedureReader reader(syntax);
  for (const std::string& line : lines) reader.Line(line);
  return reader.Finish();
}

std::vector<SourceProcedure> ReadFileProcedures(const std::filesystem::path& file,
                                                ProcedureSyntax syntax, bool* binaryForm) {
  LineReader lines(file);
  if (binaryForm) *binaryForm = lines.IsBinaryForm();
  if (lines.IsBinaryForm()) return {};
  ProcedureReader reader(syntax);
  std::string_view line;
  while (lines.NextView(line)) reader.Line(line);
  return reader.Finish();
}

bool IsExceptedFile(const std::vector<std::string>& exceptions, const std::string& fileName,
                    bool vb56) {
  for (const std::string& exception : exceptions) {
    const std::string tail =
        UCase(exception.size() >= 4 ? exception.substr(exception.size() - 4) : exception);
    const bool vb56File =
        vb56 && (tail == ".CLS" || tail == ".CTL" || tail == ".PAG" || tail == ".DOB");
    // The first entry without a source extension ends the search, so file entries must stand ahead
    // of the procedure entries. Without vb56, a ".CLS" entry ends it too.
    if (tail != ".BAS" && tail != ".FRM" && !vb56File) return false;
    if (EqualsNoCase(exception, fileName)) return true;
  }
  return false;
}

bool IsExceptedProcedure(const std::vector<std::string>& exceptions, std::string_view fileName,
                         std::string_view fromName) {
  if (exceptions.empty()) return false;
  std::string key(fileName);
  key.append(" ").append(fromName);
  for (const std::string& exception : exceptions)
    if (exception.size() <= key.size() &&
        EqualsNoCase(std::string_view(key).substr(0, exception.size()), exception))
      return true;
  return false;
}

}  // namespace lumetra
