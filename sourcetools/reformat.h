// The source code formatter: re-indents the project's forms and modules in place.
// Each line loses its old indentation and is written again at the indentation the
// keyword lists give; line numbers stay in front, trailing comments keep their gap,
// continuation lines keep their place relative to their statement's first line.
// Nothing but blanks and tabs at a line's start and end (and between a line number
// and its statement) ever changes: no text is joined, split or dropped.
#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "model/source_header.h"
#include "model/vb_dialect.h"

namespace lumetra {

class EngineHost;
struct LoadedProject;
struct Session;

// The two keyword lists: 0 "&Tab Next Line After" (the lines after a line that
// starts with the keyword move one step right), 1 "Shift Tab &Line Containing" (a
// line that starts with the keyword moves one step left). A list ends at its first
// empty slot.
struct ReformatKeywords {
  static constexpr int kSlots = 20;
  std::array<std::array<std::string, kSlots>, 2> lists;

  // Slots 0..9 of both lists get the defaults; later slots are left alone.
  void LoadDefaults();
  static ReformatKeywords Defaults();
};

// "If", "ElseIf", "Select Case", "For" in list 0 and "ElseIf", "End Select" in list
// 1 follow fixed rules; the grids show them in light red.
bool IsBuiltInKeyword(int list, std::string_view keyword);

// The comparison form of a typed keyword: first character upper case, the rest
// lower case, every character after a blank upper case ("end select" -> "End Select").
std::string KeywordComparisonForm(std::string_view text);
// The slot (other than row) of list whose entry equals text's comparison form, -1
// when none; empty slots are passed over.
int FindDuplicateKeyword(const ReformatKeywords& keywords, int list, int row,
                         std::string_view text);
// "KeyWord '" + comparison form + "' Already In List."
std::string DuplicateKeywordMessage(std::string_view text);

// Section "Source Code Format" of the project's LUMTR96.INI.
struct ReformatSettings {
  ReformatKeywords keywords;
  std::vector<std::string> selectedForms;  // names as the file list shows them
};
ReformatSettings ReadReformatSettings(const std::filesystem::path& projectIni);
void WriteReformatSettings(const std::filesystem::path& projectIni,
                           const ReformatSettings& settings);

// The files the formatter offers, in project-file order: the project's forms and
// modules (entries ending ".BAS" or ".FRM") that are not read-only, without the
// trace module LUMTR96.BAS and the error-code module LUMERR96.BAS.
std::vector<std::string> ReformatFileNames(const std::filesystem::path& projectFile);
std::vector<std::string> ReformatFileNames(const LoadedProject& project);

// The margin and step boxes: Val of the text, rounded; text that does not start with
// a number counts as 0. False (and a message text) for a value below 0 or above
// kMaxSpacing.
constexpr int kMaxSpacing = 80;
bool SpacingValue(std::string_view text, int& value, std::string& message);

// The line-by-line formatting of one file. The indentation starts one step in
// (margin + step) at every file's start and at every procedure start. What a
// procedure header and a procedure end are is the project's procedure syntax
// (VB3/VB4: Sub and Function; VB5/6 also Property Get/Let/Set, Friend and any
// order of the modifiers, and End Property). In a VB5/6 project a line that
// begins with "Attribute " (a procedure's attributes, directly under its header)
// is kept as it stands, as the file's header is, and the keyword lists are read
// after a declaration's scope ("Private Type" indents as "Type" does, so that
// "End Type" finds its step).
class LineFormatter {
 public:
  LineFormatter(const ReformatKeywords& keywords, int margin, int step,
                ProcedureSyntax syntax = {});
  // The formatted text of the next line of the file (its line end is the caller's).
  std::string Format(std::string_view line);
  // The same into out (replacing its contents), for loops that reuse one buffer.
  void FormatInto(std::string_view line, std::string& out);
  void StartFile();

 private:
  void FormatStatementLine(std::string_view line, std::string& out);
  void FormatContinuationLine(std::string_view line, std::string& out);
  void Dedent(std::string_view statement);
  void Indent(std::string_view statement);
  void Step(int steps);
  bool IsProcedureEnd(std::string_view statement) const;
  std::string_view KeywordText(std::string_view statement) const;

  ProcedureSyntax syntax_;
  std::vector<std::string> indentWords_;  // list 0 up to its first empty slot, built-ins out
  std::vector<std::string> dedentWords_;
  size_t margin_;
  size_t step_;
  size_t indent_ = 0;  // the current indentation, in blanks
  // The header Visual Basic writes and reads back itself: a form's description
  // ("VERSION" up to the "End" of its top-level "Begin"; a class writes "BEGIN" and
  // "END" alone on their lines) and the "Attribute" lines after it. Re-indenting it
  // would move "VERSION" off the first column.
  SourceFileHeader header_;
  // A statement continued on the next lines: the gathered statement text (for the
  // indent rules at its end) and how far its first line moved.
  bool continued_ = false;
  std::string statement_;
  long shift_ = 0;
};

// What a run did: files formatted (rewritten), of them those whose bytes changed,
// chosen files left alone (forms not saved as text, read-only files).
struct ReformatResult {
  bool completed = false;
  int filesFormatted = 0;
  int filesChanged = 0;
  int filesSkipped = 0;
};

struct ReformatRequest {
  ReformatKeywords keywords;
  int margin = 0;
  int step = 3;
  std::vector<std::string> files;  // names as the project file lists them
};

// ReformatSourceCode: refuses (through the host) when a chosen source is missing
// or another operation holds the project's directories, which it then locks for
// the run; ends a run of the traced program, formats every requested file (in
// project-file order) through the model's rewrite (a finished work file of its own
// renamed over the source, the file's identity kept), then has the environment
// reload the project. Progress
// against the scan's line counts of the chosen files. Errors are reported through
// the host and end the run (files already done stay formatted).
ReformatResult ReformatSourceCode(Session& session, EngineHost& host,
                                  const ReformatRequest& request);

// One file formatted in memory, for checks and diffs: its lines before and after
// (without line ends; the formatter never changes their number), by the procedure
// syntax of the file's project (SyntaxFor(DetectProjectKind(projectFile)), as
// ReformatSourceCode formats it). False for a form not saved as text. Throws VBError.
// lineEnds, when given, gets each line's own line end ("\r\n", "\n", or "" for a
// last line without one), which formatting keeps.
bool FormatFileInMemory(const std::filesystem::path& file, const ReformatKeywords& keywords,
                        int margin, int step, std::vector<std::string>& before,
                        std::vector<std::string>& after, ProcedureSyntax syntax = {},
                        std::vector<std::string>* lineEnds = nullptr);

// A line with its indentation blanks removed, for checks that a formatting changed
// nothing else: blanks and tabs at both ends and, on a statement's first line,
// between a leading line number and the statement.
std::string WithoutIndentation(std::string_view line, bool continuation);

}  // namespace lumetra
