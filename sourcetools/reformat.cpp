#include "sourcetools/reformat.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <unordered_set>
#include <vector>

#include "model/engine_host.h"
#include "model/error_report.h"
#include "model/project_file.h"
#include "model/project_guard.h"
#include "model/project_rewrite.h"
#include "model/session.h"
#include "model/source_lines.h"
#include "platform/file_system.h"
#include "platform/line_file.h"
#include "platform/profile.h"
#include "platform/vb_error.h"
#include "platform/vb_value.h"
#include "sourcetools/source_text.h"

namespace lumetra {

namespace {

constexpr const char* kSection = "Source Code Format";
constexpr const char* kModule = "REFORMAT.FRM";

constexpr const char* kDefaultIndent[10] = {"Case", "Do",   "Else",        "ElseIf", "For",
                                            "If",   "Open", "Select Case", "Type",   "While"};
constexpr const char* kDefaultDedent[10] = {"Case",       "Close",    "Else", "ElseIf", "End If",
                                            "End Select", "End Type", "Loop", "Next",   "Wend"};

// Most statements differ from a keyword in their first character, which is
// compared before anything else (these tests run for every line).
bool StartsWithWord(std::string_view statement, std::string_view word) {
  if (statement.size() < word.size() || statement[0] != word[0]) return false;
  return (statement.size() == word.size() || statement[word.size()] == ' ') &&
         statement.compare(0, word.size(), word) == 0;
}

// The words of a list that the generic scan consults: up to the first empty slot,
// the built-in keywords passed over.
std::vector<std::string> ScanWords(const ReformatKeywords& keywords, int list) {
  std::vector<std::string> words;
  for (const std::string& slot : keywords.lists[list]) {
    if (slot.empty()) break;
    if (!IsBuiltInKeyword(list, slot)) words.push_back(slot);
  }
  return words;
}

bool IsContinuedStatement(std::string_view code) {
  return code.size() >= 2 && code.substr(code.size() - 2) == " _";
}

}  // namespace

void ReformatKeywords::LoadDefaults() {
  for (int slot = 0; slot < 10; ++slot) {
    lists[0][slot] = kDefaultIndent[slot];
    lists[1][slot] = kDefaultDedent[slot];
  }
}

ReformatKeywords ReformatKeywords::Defaults() {
  ReformatKeywords keywords;
  keywords.LoadDefaults();
  return keywords;
}

bool IsBuiltInKeyword(int list, std::string_view keyword) {
  if (list == 0)
    return keyword == "If" || keyword == "ElseIf" || keyword == "Select Case" || keyword == "For";
  return keyword == "ElseIf" || keyword == "End Select";
}

std::string KeywordComparisonForm(std::string_view text) {
  std::string form = LCase(text);
  for (size_t i = 0; i < form.size(); ++i) {
    if (i == 0 || form[i - 1] == ' ') form[i] = UCase(form.substr(i, 1))[0];
  }
  return form;
}

int FindDuplicateKeyword(const ReformatKeywords& keywords, int list, int row,
                         std::string_view text) {
  if (text.empty()) return -1;
  const std::string form = KeywordComparisonForm(text);
  for (int slot = 0; slot < ReformatKeywords::kSlots; ++slot) {
    const std::string& entry = keywords.lists[list][slot];
    if (slot != row && !entry.empty() && entry == form) return slot;
  }
  return -1;
}

std::string DuplicateKeywordMessage(std::string_view text) {
  return "KeyWord '" + KeywordComparisonForm(text) + "' Already In List.";
}

ReformatSettings ReadReformatSettings(const std::filesystem::path& projectIni) {
  const ProfileFile ini(projectIni);
  ReformatSettings settings;
  if (ini.Get(kSection, "First Time").value_or("").empty()) {
    settings.keywords.LoadDefaults();
  } else {
    const char* keys[2] = {"Indented KeyWords", "Dedented KeyWords"};
    for (int list = 0; list < 2; ++list)
      for (int slot = 0; slot < ReformatKeywords::kSlots; ++slot)
        settings.keywords.lists[list][slot] =
            Trim(ini.Get(kSection, keys[list] + IntText(slot)).value_or(""));
  }
  for (int n = 0;; ++n) {
    const std::string name = Trim(ini.Get(kSection, "Selected Forms" + IntText(n)).value_or(""));
    // "&0" marks a key cleared at an earlier closing: the list ends there.
    if (name.empty() || name == "&0") break;
    settings.selectedForms.push_back(name);
  }
  return settings;
}

void WriteReformatSettings(const std::filesystem::path& projectIni,
                           const ReformatSettings& settings) {
  ProfileFile ini(projectIni);
  ini.Set(kSection, "First Time", "No");
  const char* keys[2] = {"Indented KeyWords", "Dedented KeyWords"};
  for (int list = 0; list < 2; ++list)
    for (int slot = 0; slot < ReformatKeywords::kSlots; ++slot)
      ini.Set(kSection, keys[list] + IntText(slot), settings.keywords.lists[list][slot]);
  // The old selection is cleared first: each existing key is overwritten with "&0",
  // so a shorter new selection leaves no stale names behind.
  for (int n = 0; ini.Get(kSection, "Selected Forms" + IntText(n)).has_value(); ++n)
    ini.Set(kSection, "Selected Forms" + IntText(n), "&0");
  for (size_t n = 0; n < settings.selectedForms.size(); ++n)
    ini.Set(kSection, "Selected Forms" + IntText(static_cast<long long>(n)),
            settings.selectedForms[n]);
  if (!ini.Save()) throw VBErrorOn(vberr::kPathFileAccessError, projectIni.string());
}

std::vector<std::string> ReformatFileNames(const std::filesystem::path& projectFile) {
  return ReformatFileNames(LoadProject(projectFile));
}

std::vector<std::string> ReformatFileNames(const LoadedProject& project) {
  std::vector<std::string> names;
  EntryFilter filter;
  filter.skipTraceModule = true;
  filter.skipErrorModule = true;
  for (const SourceEntry& entry : project.Taken(filter)) {
    std::error_code ec;
    const auto status = std::filesystem::status(entry.path, ec);
    constexpr auto kWrite = std::filesystem::perms::owner_write |
                            std::filesystem::perms::group_write |
                            std::filesystem::perms::others_write;
    const bool readOnly = !ec && std::filesystem::exists(status) &&
                          ((status.permissions() & kWrite) == std::filesystem::perms::none ||
                           ::access(entry.path.c_str(), W_OK) != 0);
    if (!readOnly) names.push_back(entry.name);
  }
  return names;
}

bool SpacingValue(std::string_view text, int& value, std::string& message) {
  const double number = std::round(Val(text));
  if (number < 0 || number > kMaxSpacing) {
    message = "The Minimum Margin And Spaces Per Tab Must Be Whole Numbers From 0 To " +
              IntText(kMaxSpacing) + ".";
    return false;
  }
  value = static_cast<int>(number);
  return true;
}

// ---------------------------------------------------------------------------
// One line.

LineFormatter::LineFormatter(const ReformatKeywords& keywords, int margin, int step,
                             ProcedureSyntax syntax)
    : syntax_(syntax),
      indentWords_(ScanWords(keywords, 0)),
      dedentWords_(ScanWords(keywords, 1)),
      margin_(static_cast<size_t>(margin)),
      step_(static_cast<size_t>(step)) {
  StartFile();
}

void LineFormatter::StartFile() {
  header_ = SourceFileHeader();
  indent_ = margin_ + step_;
  continued_ = false;
  statement_.clear();
  shift_ = 0;
}

void LineFormatter::Step(int steps) {
  if (steps > 0) {
    indent_ += step_ * static_cast<size_t>(steps);
    return;
  }
  const size_t loss = step_ * static_cast<size_t>(-steps);
  indent_ = indent_ > loss ? indent_ - loss : 0;
}

std::string LineFormatter::Format(std::string_view line) {
  std::string out;
  FormatInto(line, out);
  return out;
}

void LineFormatter::FormatInto(std::string_view line, std::string& out) {
  out.clear();
  if (!header_.Over() && !continued_ && header_.Takes(line)) {
    out.assign(line);
    return;
  }
  // A procedure's Attribute lines are Visual Basic's as well.
  if (!continued_ && syntax_.IsAttributeLine(line)) {
    out.assign(line);
    return;
  }
  if (continued_)
    FormatContinuationLine(line, out);
  else
    FormatStatementLine(line, out);
}

void LineFormatter::FormatStatementLine(std::string_view line, std::string& out) {
  // Line number: digits after any leading blanks (a margin may stand before a
  // numbered comment), followed by a blank, a tab or the line's end.
  size_t pos = line.find_first_not_of(" \t");
  if (pos == std::string_view::npos) pos = line.size();
  std::string_view number;
  size_t digits = pos;
  while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9') ++digits;
  if (digits > pos && (digits == line.size() || IsBlankOrTab(line[digits]))) {
    number = line.substr(pos, digits - pos);
    pos = digits;
  }
  // The statement: the rest without blanks and tabs at either end, in any mix.
  while (pos < line.size() && IsBlankOrTab(line[pos])) ++pos;
  const size_t statementColumn = pos;
  std::string_view statement = TrimBlanksAndTabs(line.substr(pos));
  // The comment: from the first apostrophe outside a string; the gap before it
  // goes with it. A line that starts with an apostrophe is a whole-line comment.
  std::string_view comment;
  const size_t apostrophe = CommentStart(statement);
  if (apostrophe != std::string_view::npos && apostrophe > 0) {
    size_t codeEnd = apostrophe;
    while (codeEnd > 0 && IsBlankOrTab(statement[codeEnd - 1])) --codeEnd;
    comment = statement.substr(codeEnd);
    statement = statement.substr(0, codeEnd);
  }

  if (!number.empty()) {
    out.append(number);
    out.push_back(' ');
  }
  int16_t nameStart = 0;
  const bool wholeLineComment = !statement.empty() && statement[0] == '\'';
  if (syntax_.IsStart(statement, nameStart)) {
    out.append(margin_, ' ');
    indent_ = margin_ + step_;
  } else if (IsProcedureEnd(statement)) {
    out.append(margin_, ' ');
  } else if (wholeLineComment) {
    out.insert(0, margin_, ' ');
  } else {
    Dedent(statement);
    out.append(indent_, ' ');
  }
  const long newColumn = static_cast<long>(out.size());
  out.append(statement);
  out.append(comment);

  if (!wholeLineComment && IsContinuedStatement(statement)) {
    continued_ = true;
    statement_.assign(statement.substr(0, statement.size() - 1));
    shift_ = newColumn - static_cast<long>(statementColumn);
  } else {
    Indent(statement);
  }
}

// A continuation line keeps its distance from its statement's first line: it
// moves by as much as that line moved. Its text is never read for a line number.
void LineFormatter::FormatContinuationLine(std::string_view line, std::string& out) {
  size_t lead = 0;
  while (lead < line.size() && IsBlankOrTab(line[lead])) ++lead;
  const std::string_view text = TrimBlanksAndTabs(line.substr(lead));
  if (!text.empty()) {
    const long column = std::max(0L, static_cast<long>(lead) + shift_);
    out.append(static_cast<size_t>(column), ' ');
    out.append(text);
  }
  std::string_view code = text;
  const size_t apostrophe = CommentStart(code);
  if (apostrophe != std::string_view::npos) code = TrimBlanksAndTabs(code.substr(0, apostrophe));
  if (IsContinuedStatement(code)) {
    statement_.append(code.substr(0, code.size() - 1));
    return;
  }
  statement_.append(code);
  continued_ = false;
  Indent(statement_);
  statement_.clear();
}

// The whole statement is an end keyword ("End Sub", not "End Sub: x = 1").
bool LineFormatter::IsProcedureEnd(std::string_view statement) const {
  return !statement.empty() && AcceptedPrefixLength(statement, [this](std::string_view s) {
                                 return syntax_.BeginsEnd(s);
                               }) == statement.size();
}

// A VB5/6 declaration's scope ("Public Type", "Private Enum") is not read by
// the keyword lists; VB3 and VB4 statements are read as they stand.
std::string_view LineFormatter::KeywordText(std::string_view statement) const {
  if (!syntax_.vb56) return statement;
  for (std::string_view scope : {std::string_view("Public "), std::string_view("Private ")})
    if (LineBegins(statement, scope)) return TrimBlanksAndTabs(statement.substr(scope.size()));
  return statement;
}

void LineFormatter::Dedent(std::string_view statement) {
  if (LineBegins(statement, "Dim ") || LineBegins(statement, "Global ") ||
      LineBegins(statement, "Option "))
    return;
  // An ElseIf continued on the next lines ends in Then there.
  if (LineBegins(statement, "ElseIf ") &&
      (statement.ends_with(" Then") || IsContinuedStatement(statement))) {
    Step(-1);
    return;
  }
  if (statement == "End Select") {
    Step(-2);
    return;
  }
  const std::string_view words = KeywordText(statement);
  for (const std::string& word : dedentWords_) {
    if (StartsWithWord(words, word)) {
      Step(-1);
      return;
    }
  }
}

void LineFormatter::Indent(std::string_view statement) {
  if ((LineBegins(statement, "If ") || LineBegins(statement, "ElseIf ")) &&
      statement.ends_with(" Then")) {
    Step(1);
  } else if (LineBegins(statement, "Select Case ")) {
    Step(2);
  } else if (LineBegins(statement, "For ")) {
    if (!ContainsWord(statement, "Next")) Step(1);
  } else {
    const std::string_view words = KeywordText(statement);
    for (const std::string& word : indentWords_) {
      if (StartsWithWord(words, word)) {
        Step(1);
        return;
      }
    }
  }
}

std::string WithoutIndentation(std::string_view line, bool continuation) {
  std::string_view text = TrimBlanksAndTabs(line);
  if (continuation) return std::string(text);
  size_t digits = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
  if (digits == 0 || digits == text.size() || !IsBlankOrTab(text[digits])) return std::string(text);
  std::string out(text.substr(0, digits));
  out.push_back(' ');
  out.append(TrimBlanksAndTabs(text.substr(digits)));
  return out;
}

// ---------------------------------------------------------------------------
// The run.

namespace {

long long ExpectedTotal(const Session& session, const std::vector<std::string>& files) {
  long long total = 0;
  const ScanResults& scan = session.scan;
  for (const std::string& name : files)
    for (size_t i = 0; i < scan.FileNames.size(); ++i)
      if (EqualsNoCase(scan.FileNames[i], name)) {
        total += scan.ProcedureLines[i] + scan.LeadingLines[i];
        break;
      }
  return total;
}

// The sizes of the project's files that filter takes and chosen accepts.
template <typename Chosen>
long long ChosenBytes(const LoadedProject& project, EntryFilter filter, const Chosen& chosen) {
  long long total = 0;
  for (const SourceEntry& entry : project.Taken(filter))
    if (chosen(entry)) total += std::max(0LL, FileLength(entry.path));
  return total;
}

// The chosen names in upper case, for a test per project entry.
std::unordered_set<std::string> RequestedNames(const ReformatRequest& request) {
  std::unordered_set<std::string> names;
  for (const std::string& name : request.files) names.insert(UCase(name));
  return names;
}

}  // namespace

namespace {

// The longest line Visual Basic loads. A file whose open blocks would indent a
// line past it (thousands of unclosed Ifs) is refused, not written: its
// indentation would grow without bound, the output quadratic in the input.
constexpr size_t kLongestVBLine = 1023;

void CheckIndentedLength(const std::string& formatted, std::string_view line, long long number,
                         const std::string& name) {
  if (formatted.size() <= kLongestVBLine || formatted.size() <= line.size()) return;
  throw VBError(vberr::kIllegalFunctionCall,
                name + ": Line " + std::to_string(number) + " Would Be Indented Past " +
                    std::to_string(kLongestVBLine) +
                    " Characters, More Than A Visual Basic Line Holds; The File Is Left As It Is.");
}

// One file formatted on a worker thread, with a formatter of its own; the lines
// (or bytes) it read are shown through the run's progress when its turn comes.
class FormatFile : public FileRewrite {
 public:
  FormatFile(const LineFormatter& formatter, LineProgress& progress, bool byBytes,
             std::set<std::string>& changedFiles)
      : formatter_(formatter),
        progress_(progress),
        byBytes_(byBytes),
        changedFiles_(changedFiles) {}

  void Run(const SourceEntry& entry, LineReader& reader, SafeRewriter& writer) override {
    formatter_.StartFile();
    std::string_view line;
    std::string formatted;
    while (reader.NextView(line)) {
      formatter_.FormatInto(line, formatted);
      CheckIndentedLength(formatted, line, ++lines_, entry.name);
      if (!changed_ && formatted != line) changed_ = true;
      writer.Write(formatted, reader.LastEol());
      if (byBytes_) lineBytes_.push_back(line.size() + reader.LastEol().size());
    }
  }
  void ShowProgress() override {
    if (byBytes_) {
      for (const size_t bytes : lineBytes_) progress_.Add(static_cast<long long>(bytes));
    } else {
      for (long long i = 0; i < lines_; ++i) progress_.Count();
    }
  }
  void Done(const SourceEntry& entry) override {
    if (changed_)
      changedFiles_.insert(entry.name);
    else
      changedFiles_.erase(entry.name);
  }

 private:
  LineFormatter formatter_;
  LineProgress& progress_;
  const bool byBytes_;
  std::set<std::string>& changedFiles_;
  long long lines_ = 0;
  std::vector<size_t> lineBytes_;
  bool changed_ = false;
};

}  // namespace

ReformatResult ReformatSourceCode(Session& session, EngineHost& host,
                                  const ReformatRequest& request) {
  ReformatResult result;
  EntryFilter filter;
  filter.skipTraceModule = true;
  filter.skipErrorModule = true;
  const std::unordered_set<std::string> requested = RequestedNames(request);
  const auto isRequested = [&](const SourceEntry& entry) {
    return requested.count(UCase(entry.name)) != 0;
  };
  // Refused before anything is written: a missing or irregular source, or another
  // operation on one of the project's directories (which this run then locks).
  ProjectNeeds needs(filter);
  needs.skip = [&](const SourceEntry& entry) { return !isRequested(entry); };
  ProjectOperation guard(session, host, needs);
  if (guard.Refused()) return result;
  const LoadedProject& project = guard.Project();
  LineFormatter formatter(request.keywords, request.margin, request.step, project.syntax);
  try {
    // A run of the traced program is ended first; while the environment still runs
    // the project (its next Save would undo the formatting) nothing is written.
    if (!host.vb.EndRunBeforeChanges()) return result;
    // Without the load scan's line counts (the command line scans nothing) the run
    // counts the bytes it reads against the chosen files' sizes.
    long long total = ExpectedTotal(session, request.files);
    const bool byBytes = total == 0;
    if (byBytes) total = ChosenBytes(project, filter, isRequested);
    LineProgress progress(host.run, total);
    std::set<std::string> changedFiles;
    const RewriteCounts counts = ForEachSourceFileInParallel(
        project, host, filter,
        [&](size_t) {
          return std::make_unique<FormatFile>(formatter, progress, byBytes, changedFiles);
        },
        [&](const SourceEntry& entry) { return !isRequested(entry); });
    result.filesFormatted = counts.filesRewritten;
    result.filesChanged = static_cast<int>(changedFiles.size());
    // Files passed over because they were not chosen are not "skipped".
    result.filesSkipped = 0;
    for (const SourceEntry& entry : project.Taken(filter))
      if (isRequested(entry)) ++result.filesSkipped;
    result.filesSkipped -= result.filesFormatted;
    if (result.filesChanged > 0) host.vb.ReloadAfterChanges();
    result.completed = true;
  } catch (const VBError& e) {
    ReportError(host.user, e.Number(), kModule, "ReformatSourceCode (", e.what());
  } catch (const std::filesystem::filesystem_error& e) {
    ReportError(host.user, vberr::kPathFileAccessError, kModule, "ReformatSourceCode (", e.what());
  }
  return result;
}

bool FormatFileInMemory(const std::filesystem::path& file, const ReformatKeywords& keywords,
                        int margin, int step, std::vector<std::string>& before,
                        std::vector<std::string>& after, ProcedureSyntax syntax,
                        std::vector<std::string>* lineEnds) {
  before.clear();
  after.clear();
  if (lineEnds) lineEnds->clear();
  LineReader reader(file);
  if (reader.IsBinaryForm()) return false;
  LineFormatter formatter(keywords, margin, step, syntax);
  std::string_view line;
  long long number = 0;
  while (reader.NextView(line)) {
    before.emplace_back(line);
    after.push_back(formatter.Format(line));
    CheckIndentedLength(after.back(), line, ++number, file.filename().string());
    if (lineEnds) lineEnds->emplace_back(reader.LastEol());
  }
  return true;
}

}  // namespace lumetra
