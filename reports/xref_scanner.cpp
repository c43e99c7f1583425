#include "reports/xref_scanner.h"

#include <algorithm>
#include <optional>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <exception>
#include <memory>

#include "model/engine_host.h"
#include "model/loaded_project.h"
#include "model/project_file.h"
#include "model/project_guard.h"
#include "model/source_lines.h"
#include "model/vb_dialect.h"
#include "platform/file_system.h"
#include "platform/line_file.h"
#include "platform/parallel.h"
#include "platform/vb_value.h"
#include "reports/report_gauges.h"
#include "reports/xref_declarations.h"
#include "reports/xref_lines.h"

namespace lumetra {

namespace {

bool SkippedByParser(std::string_view line, const ProcedureSyntax& syntax) {
  return line.empty() || IsBareStatement(line) || LineBegins(line, "Lumetra 1") ||
         LineBegins(line, "Lumetra 2") || syntax.IsAttributeLine(line);
}

// A file part's names of interfaces and WithEvents objects join the tables': its
// procedures' indexes into them move along.
void TakeUseNames(XrefTables& tables, XrefTables& part) {
  if (part.useNames.size() <= 1) return;
  const uint32_t base = static_cast<uint32_t>(tables.useNames.size()) - 1;
  for (XrefEntry& e : part.ProcedureTable)
    if (e.useOf != 0) e.useOf += base;
  tables.useNames.insert(tables.useNames.end(), std::make_move_iterator(part.useNames.begin() + 1),
                         std::make_move_iterator(part.useNames.end()));
  part.useNames.resize(1);
}

void Append(std::vector<XrefEntry>& to, std::vector<XrefEntry>& from) {
  to.insert(to.end(), std::make_move_iterator(from.begin()), std::make_move_iterator(from.end()));
  from.clear();
  from.shrink_to_fit();
}

// One file's part of the tables, its entries sorted where that can be done file by
// file. The three tables whose texts begin with the file name (after the kind
// digit) hold the entries of different files apart: "file " of one file is never
// equal to or a beginning of another's, so a whole table is the files' sorted runs
// one after the other, in the order of the files' names. Equal texts, which only
// the Shell sort puts in place, can only stand in one file's run.
struct FilePart {
  XrefTables tables;
  int64_t lines = 0;
  std::vector<uint32_t> order[3];  // the run's order (to undo), empty when not sorted
  bool equalTexts = false;

  std::vector<XrefEntry>& Run(size_t t) {
    return t == 0 ? tables.ModuleDeclarations
                  : (t == 1 ? tables.ProcedureDeclarations : tables.ProcedureTable);
  }
  void SortRuns() {
    for (size_t t = 0; t < 3; ++t) {
      if (!XrefSortOrder(Run(t), order[t])) {
        order[t].clear();
        equalTexts = true;
        continue;
      }
      ApplyXrefOrder(Run(t), order[t]);
    }
  }
  void Unsort() {
    for (size_t t = 0; t < 3; ++t) {
      if (order[t].empty()) continue;
      std::vector<XrefEntry>& run = Run(t);
      std::vector<XrefEntry> original(run.size());
      for (size_t i = 0; i < run.size(); ++i) original[order[t][i]] = std::move(run[i]);
      run.swap(original);
    }
  }
};

// The files' runs into the tables: one after another in the order of the file
// names, or, when the runs cannot tell the order (equal texts, a file name that is
// the beginning of another's), in project order and sorted as a whole.
void JoinRuns(XrefTables& tables, std::vector<FilePart>& parts) {
  std::vector<std::string> keys(parts.size());
  for (size_t f = 0; f < parts.size(); ++f)
    keys[f] = LowerXref(XrefFileKeyName(tables.files[f])) + " ";
  std::vector<size_t> order(parts.size());
  for (size_t f = 0; f < order.size(); ++f) order[f] = f;
  std::sort(order.begin(), order.end(), [&](size_t x, size_t y) { return keys[x] < keys[y]; });
  bool byRuns = true;
  for (size_t i = 0; byRuns && i < parts.size(); ++i) {
    if (parts[i].equalTexts) byRuns = false;
    if (i > 0 && keys[order[i]].compare(0, keys[order[i - 1]].size(), keys[order[i - 1]]) == 0)
      byRuns = false;
  }
  std::vector<XrefEntry>* joined[] = {&tables.ModuleDeclarations, &tables.ProcedureDeclarations,
                                      &tables.ProcedureTable};
  if (!byRuns) {
    for (size_t f = 0; f < parts.size(); ++f) {
      parts[f].Unsort();
      for (size_t t = 0; t < 3; ++t) Append(*joined[t], parts[f].Run(t));
    }
    for (std::vector<XrefEntry>* table : joined) SortXrefTable(*table);
    return;
  }
  for (size_t t = 0; t < 3; ++t) {
    size_t total = 0;
    for (FilePart& part : parts) total += part.Run(t).size();
    joined[t]->reserve(total);
  }
  for (size_t f : order)
    for (size_t t = 0; t < 3; ++t) Append(*joined[t], parts[f].Run(t));
}

// work(f) for files 0..count-1 on `workers` threads; merge(f) on the calling
// thread in project order as soon as file f is done. A merge that returns false
// stops the run (false returned); an exception of work(f) is thrown when file f's
// turn comes. The files' results stay with the caller, so the workers may run as
// far ahead of the merges as there are files: a large file being merged holds
// nobody up.
template <class Work, class Merge>
bool ForEachFileInOrder(size_t count, unsigned workers, Work work, Merge merge) {
  struct Done {};
  OrderedPipeline<Done> pipeline(
      [&](size_t f, Done&) {
        work(f);
        return true;
      },
      count, workers, count);
  for (size_t f = 0; pipeline.Next(); ++f)
    if (!merge(f)) return false;
  return true;
}

// The references one file gives, in the order found, with the procedures they come
// from; gathered into the tables file by file, in project order, so the chains are
// the same however many files are parsed at once.
struct FoundReference {
  uint32_t entry;  // an entry number of XrefChains
  int32_t line;    // within the procedure
};

struct FileReferences {
  // In the order found; the references of one referrer stand together, from its
  // first (firstReference) to the next one's first.
  std::vector<FoundReference> references;
  std::vector<XrefReferrer> referrers;   // file set when merged
  std::vector<uint32_t> firstReference;  // by referrer
  uint32_t referrerBase = 0;             // where the referrers went in the tables
  int64_t lines = 0;
  bool cancelled = false;
};

// The four tables' entries numbered one after the other, and the reference chains
// built from the files' references in two passes: each file's references counted
// as it is merged, then every chain given its stretch of the tables' one store.
class XrefChains {
 public:
  explicit XrefChains(XrefTables& tables) : tables_(tables) {
    uint32_t base = 0;
    for (size_t t = 0; t < 4; ++t) {
      base_[t] = base;
      base += static_cast<uint32_t>(Table(t).size());
    }
    counts_.assign(base + 1, 0);
  }
  uint32_t Number(const XrefMatch& m) const {
    for (size_t t = 0; t < 4; ++t)
      if (m.table == &Table(t)) return base_[t] + static_cast<uint32_t>(m.index);
    return 0;
  }
  // A file done, in project order: its referrers join the tables' and its
  // references are counted; the file keeps them until Build.
  void Merge(uint32_t file, FileReferences& found) {
    found.referrerBase = static_cast<uint32_t>(tables_.referrers.size());
    for (XrefReferrer& r : found.referrers) {
      r.file = file;
      tables_.referrers.push_back(std::move(r));
    }
    found.referrers = {};
    for (const FoundReference& f : found.references) ++counts_[f.entry];
    merged_.push_back(&found);
  }
  // Every merged file's references into the store, in the order merged; the files'
  // own lists are released as they are taken.
  void Build() {
    size_t total = 0;
    for (uint32_t& c : counts_) {
      const uint32_t n = c;
      c = static_cast<uint32_t>(total);  // the chain's first place
      total += n;
    }
    std::vector<uint32_t> next = counts_;
    tables_.referenceStore.assign(total, XrefReference{});
    for (FileReferences* found : merged_) {
      const std::vector<FoundReference>& refs = found->references;
      const std::vector<uint32_t>& first = found->firstReference;
      for (size_t r = 0; r < first.size(); ++r) {
        const uint32_t referrer = found->referrerBase + static_cast<uint32_t>(r);
        const size_t end = r + 1 < first.size() ? first[r + 1] : refs.size();
        for (size_t i = first[r]; i < end; ++i)
          tables_.referenceStore[next[refs[i].entry]++] = {referrer, refs[i].line};
      }
      found->references = {};
      found->firstReference = {};
    }
    merged_.clear();
    const XrefReference* store = tables_.referenceStore.data();
    for (size_t t = 0; t < 4; ++t) {
      std::vector<XrefEntry>& table = Table(t);
      for (size_t i = 0; i < table.size(); ++i) {
        const uint32_t n = base_[t] + static_cast<uint32_t>(i);
        table[i].references = XrefReferenceList(store + counts_[n], next[n] - counts_[n]);
      }
    }
  }

 private:
  std::vector<XrefEntry>& Table(size_t t) const {
    switch (t) {
      case 0:
        return tables_.GlobalDeclarations;
      case 1:
        return tables_.ModuleDeclarations;
      case 2:
        return tables_.ProcedureDeclarations;
      default:
        return tables_.ProcedureTable;
    }
  }
  XrefTables& tables_;
  uint32_t base_[4] = {};
  std::vector<uint32_t> counts_;
  std::vector<FileReferences*> merged_;
};

struct ParseState {
  ParseState(FileReferences& found, const XrefChains& entries, const XrefTables& all,
             XrefLookup& lookups, uint32_t index)
      : out(found),
        chains(entries),
        lookup(lookups),
        file(index),
        fileName(LowerXref(XrefFileKeyName(all.files[index]))) {}
  FileReferences& out;
  std::vector<FoundReference>* found = nullptr;  // the thread's scratch list
  const XrefChains& chains;
  XrefLookup& lookup;
  uint32_t file;
  std::string fileName;   // lower-cased
  bool members = false;   // names after a dot are members (VB4 and later)
  std::string procedure;  // the header's text before its argument list
  std::string name;       // the procedure's own name, as its referrer (ProcedureKeyName)
  std::string lowerName;  // its name as the procedures table lists it, lower-cased
  std::string arguments;  // "\a\b\", lower-cased
  std::vector<std::string_view> argumentNames;  // its names ("a", "b"), views into it
  // The module's declarations are being read: references from them are filed
  // under kDeclarations, with the physical line of the file as their position.
  bool declarations = false;
  int32_t position = 0;
  int32_t fileLine = 0;
  int32_t headerLine = 0;
  int64_t referrer = -1;  // index in tables.referrers, -1 until the first reference
  XrefLookupKeys keys;
  std::string word, probe;
  std::vector<std::string_view> called;  // names before a "(" in the current line
  std::vector<XrefMatch> matches;        // the members of a name after a dot
};

// The referrer of the references that module-level declarations give (array
// bounds, constant values, fixed string lengths).
constexpr const char* kDeclarations = "(Declarations)";

void AddReference(ParseState& s, const XrefMatch& match) {
  if (s.referrer < 0) {
    s.referrer = static_cast<int64_t>(s.out.referrers.size());
    s.out.referrers.push_back({0, s.name, s.headerLine});
    s.out.firstReference.push_back(static_cast<uint32_t>(s.found->size()));
  }
  s.found->push_back({s.chains.Number(match), s.position});
}

void LowerInPlace(std::string& text) {
  for (char& c : text) c = XrefLowerChar(c);
}

// Phase 3, the words of one line (or of the parts of a declaration that use other
// names). false when the user cancelled.
bool ParseWords(ParseState& s, const std::string& line, EngineHost* host) {
  std::string_view rest = line;
  XrefWord token;
  NamesBeforeParentheses(line, s.called);
  XrefLookupKeys& k = s.keys;
  while (NextXrefWord(rest, token, s.members)) {
    const std::string_view word = token.text;
    if (word.empty() || token.namedArgument) continue;
    if (token.member) {
      // "it.Name": every member of that name the project declares.
      k.bare.assign(word);
      LowerInPlace(k.bare);
      s.lookup.FindMembers(k.bare, s.matches);
      for (const XrefMatch& m : s.matches) AddReference(s, m);
    } else {
      // A reserved word is the project's own procedure when it declares one
      // ("Sub Load (FileName)" called "Load FName").
      if (IsReservedXrefWord(word) && !s.lookup.DeclaresReservedProcedure(word)) continue;
      // The word lower-cased, as every key is compared.
      k.bare.assign(word);
      LowerInPlace(k.bare);
      // An argument of the procedure ("\word\" in its list) refers to nothing else.
      bool argument = false;
      for (std::string_view name : s.argumentNames) {
        if (name == k.bare) {
          argument = true;
          break;
        }
      }
      if (argument) continue;
      k.word.assign(k.bare);
      // An array element or a call written with parentheses: "()" after the word; a
      // call is a call of the procedure all the same (the bare word).
      for (std::string_view name : s.called) {
        if (name == word) {
          k.word += "()";
          break;
        }
      }
      k.procedureAllowed = k.bare != s.lowerName;

      XrefMatch match = s.lookup.Find(k);
      if (match.table) AddReference(s, match);
    }
    if (host) {
      if (host->run.CancelRequested()) return false;
      host->run.LetEventsRun();
    }
  }
  return true;
}

// The words of text (type characters removed) as references at position.
bool ParseUses(ParseState& s, std::string text, int32_t position, EngineHost* host) {
  if (text.empty()) return true;
  RemoveDataTypeCharacters(text);
  const int32_t now = s.position;
  s.position = position;
  const bool more = ParseWords(s, text, host);
  s.position = now;
  return more;
}

// A line of declarations (as prepared, type clauses kept): what its items use, and
// the words of any other statement after a colon ("Dim m: m = 1").
bool ParseDeclarationLine(ParseState& s, const std::string& line, bool modern, int32_t position,
                          EngineHost* host, const ProcedureSyntax& syntax) {
  // Most declarations ("Dim i As Long, s As String") use nothing: no bounds, no
  // fixed length, no value, no second statement.
  bool uses = false;
  for (char c : line) uses = uses || c == '(' || c == '*' || c == '=' || c == ':';
  if (!uses) return true;
  for (std::string_view statement : SplitStatements(line)) {
    std::string_view items;
    std::string text;
    if (DeclarationItems(statement, modern, items)) {
      text = DeclarationUses(items);
    } else {
      text.assign(statement);
      if (SkippedByParser(text, syntax)) continue;
    }
    if (!ParseUses(s, std::move(text), position, host)) return false;
  }
  return true;
}

void IndexArguments(ParseState& s) {
  s.argumentNames.clear();
  for (size_t from = 1; from < s.arguments.size();) {
    const size_t end = s.arguments.find('\\', from);
    if (end == std::string::npos) break;
    s.argumentNames.emplace_back(s.arguments.data() + from, end - from);
    from = end + 1;
  }
}

// The parser enters the procedure whose header (type characters removed, a
// continued header's lines joined) is given. Returns the default values of its
// optional arguments, to be read as references from the header.
std::string EnterProcedure(ParseState& s, const std::string& header, int16_t nameStart,
                           const ProcedureSyntax& syntax) {
  const size_t from = static_cast<size_t>(nameStart - 1);
  const size_t cut = header.find_first_of(" (", from);
  std::string defaults;
  s.declarations = false;
  if (cut == std::string::npos) {
    s.procedure = header;
    s.arguments.clear();
  } else {
    s.procedure = header.substr(0, cut);
    const std::string list = header.substr(header[cut] == ' ' ? cut + 1 : cut);
    s.arguments = CreateArgumentList(list, syntax.vb56);
    LowerInPlace(s.arguments);
    defaults = ArgumentDefaults(list);
  }
  IndexArguments(s);
  const size_t blank = s.procedure.rfind(' ');
  s.name = blank == std::string::npos ? s.procedure : s.procedure.substr(blank + 1);
  RemoveDataTypeCharacters(s.name);
  s.lowerName = LowerXref(s.name);
  s.name = ProcedureKeyName(header, nameStart, syntax, std::move(s.name));
  s.keys.filePrefix = s.fileName + " ";
  s.keys.procedurePrefix = s.fileName + " " + LowerXref(s.name) + " ";
  s.lookup.EnterProcedure(s.keys);
  return defaults;
}

// Another header of the current procedure, in another branch of an #If: its
// arguments are the procedure's too. Returns its default values.
std::string AddAlternativeHeader(ParseState& s, const std::string& header, int16_t nameStart,
                                 const ProcedureSyntax& syntax) {
  const size_t cut = header.find_first_of(" (", static_cast<size_t>(nameStart - 1));
  if (cut == std::string::npos) return std::string();
  const std::string list = header.substr(header[cut] == ' ' ? cut + 1 : cut);
  std::string more = CreateArgumentList(list, syntax.vb56);
  LowerInPlace(more);
  if (!more.empty()) {
    if (s.arguments.empty()) s.arguments = "\\";
    s.arguments.append(more, 1, std::string::npos);
    IndexArguments(s);
  }
  return ArgumentDefaults(list);
}

// The parser reads the module's declarations.
void EnterDeclarations(ParseState& s) {
  if (s.declarations) return;
  s.declarations = true;
  s.procedure.clear();
  s.arguments.clear();
  s.argumentNames.clear();
  s.name = kDeclarations;
  s.lowerName = LowerXref(s.name);
  s.headerLine = 0;
  s.referrer = -1;
  s.keys.filePrefix = s.fileName + " ";
  s.keys.procedurePrefix = s.fileName + " " + s.lowerName + " ";
  s.lookup.EnterProcedure(s.keys);
}

// host and progress are null in a worker thread: the main thread shows the
// progress and polls the cancel request between files.
void ParseFile(const SourceEntry& source, uint32_t file, const XrefTables& tables,
               const XrefChains& chains, XrefLookup& lookup, EngineHost* host,
               XrefLineProgress* progress, FileReferences& out, const XrefRules& rules) {
  const ProcedureSyntax& syntax = rules.syntax;
  ParseState s(out, chains, tables, lookup, file);
  s.members = rules.modern;
  // The references gathered in a list each thread keeps for its files, then kept
  // in one of their own size.
  thread_local std::vector<FoundReference> scratch;
  scratch.clear();
  s.found = &scratch;
  struct Keep {
    FileReferences& out;
    ~Keep() { out.references.assign(scratch.begin(), scratch.end()); }
  } keep{out};
  LineReader reader(source.path);
  std::string_view raw;
  std::string line, piece;
  SourceFileHeader fileHeader;
  bool inHeader = syntax.vb56;
  // A statement continued with " _" (VB4 and later): a header or a declaration,
  // its lines so far, the header's name's place, and where the statement began.
  enum class Joining { No, Header, Alternative, Declaration } joining = Joining::No;
  std::string joined;
  int16_t headerNameStart = 0;
  int32_t joinedPosition = 0;
  bool inBlock = false;  // a Type or Enum block at module level
  auto cancelled = [&out] { out.cancelled = true; };
  while (reader.NextView(raw)) {
    ++s.fileLine;
    ++out.lines;
    if (progress) progress->Count();
    if (inHeader) {
      if (fileHeader.Takes(raw)) continue;
      inHeader = false;
    }
    if (joining != Joining::No) {
      // The lines of a procedure's statement count as its lines, as every line
      // after its header does.
      if (!s.procedure.empty() || joining == Joining::Header) ++s.position;
      PrepareXrefLine(raw, piece, rules.modern);
      joined.pop_back();  // the "_", its blank kept
      joined += piece;
      if (IsContinued(joined)) continue;
      const Joining what = joining;
      joining = Joining::No;
      if (what == Joining::Declaration) {
        if (!ParseDeclarationLine(s, joined, rules.modern, joinedPosition, host, syntax))
          return cancelled();
        continue;
      }
      RemoveDataTypeCharacters(joined);
      const std::string defaults = what == Joining::Header
                                       ? EnterProcedure(s, joined, headerNameStart, syntax)
                                       : AddAlternativeHeader(s, joined, headerNameStart, syntax);
      if (!ParseUses(s, defaults, what == Joining::Header ? 0 : joinedPosition, host))
        return cancelled();
      continue;
    }
    if (s.procedure.empty() && !inBlock) {
      // Between procedures only headers and declarations count: a line that begins
      // with one of their first letters once its type characters are gone.
      const std::string_view start = XrefLineStart(raw);
      if (start.empty() ||
          std::string_view("SPFDCGTE%#!@&$").find(start[0]) == std::string_view::npos)
        continue;
    }
    PrepareXrefLine(raw, line, rules.modern);
    if (syntax.BeginsEnd(line)) {
      s.procedure.clear();
      continue;
    }
    if (s.procedure.empty()) {
      // Module level: declarations' uses, Type and Enum members' bounds, lengths
      // and values, and the headers.
      if (inBlock) {
        if (LineBegins(line, "End Type") || LineBegins(line, "End Enum")) {
          inBlock = false;
          continue;
        }
        EnterDeclarations(s);
        if (!ParseUses(s, DeclarationUses(line), s.fileLine, host)) return cancelled();
        continue;
      }
      if (OpensTypeOrEnum(line)) {
        inBlock = true;
        continue;
      }
      std::string_view items;
      if (DeclarationItems(line, rules.modern, items)) {
        EnterDeclarations(s);
        if (rules.modern && IsContinued(line)) {
          joining = Joining::Declaration;
          joined = line;
          joinedPosition = s.fileLine;
          continue;
        }
        if (!ParseDeclarationLine(s, line, rules.modern, s.fileLine, host, syntax))
          return cancelled();
        continue;
      }
      RemoveDataTypeCharacters(line);
      int16_t nameStart = 0;
      if (!syntax.IsStart(line, nameStart)) continue;
      s.position = 0;
      s.headerLine = s.fileLine;
      s.referrer = -1;
      if (rules.modern && IsContinued(line)) {
        // Entered once the header is whole; until then it is no procedure yet.
        joined = line;
        headerNameStart = nameStart;
        joining = Joining::Header;
        continue;
      }
      if (!ParseUses(s, EnterProcedure(s, line, nameStart, syntax), 0, host)) return cancelled();
      continue;
    }
    ++s.position;
    std::string_view items;
    if (DeclarationItems(line, rules.modern, items)) {
      if (rules.modern && IsContinued(line)) {
        joining = Joining::Declaration;
        joined = line;
        joinedPosition = s.position;
        continue;
      }
      if (!ParseDeclarationLine(s, line, rules.modern, s.position, host, syntax))
        return cancelled();
      continue;
    }
    RemoveDataTypeCharacters(line);
    // Headers begin with S, P or F (Sub, Function, Public, Private, Friend, Static).
    if (rules.modern && !line.empty() && (line[0] == 'S' || line[0] == 'P' || line[0] == 'F')) {
      int16_t nameStart = 0;
      if (syntax.IsStart(line, nameStart)) {
        // Another header of this procedure, in another branch of an #If.
        if (IsContinued(line)) {
          joined = line;
          headerNameStart = nameStart;
          joinedPosition = s.position;
          joining = Joining::Alternative;
          continue;
        }
        if (!ParseUses(s, AddAlternativeHeader(s, line, nameStart, syntax), s.position, host))
          return cancelled();
        continue;
      }
    }
    if (SkippedByParser(line, syntax)) continue;
    if (!ParseWords(s, line, host)) return cancelled();
  }
}

}  // namespace

std::string CapitalisedFileName(std::string_view name) {
  std::string text = LCase(name);
  if (!text.empty()) text[0] = UCase(text.substr(0, 1))[0];
  return text;
}

bool ScanXref(const XrefScanRequest& request, EngineHost& host, ReportGauges* gauges,
              XrefTables& tables) {
  tables = XrefTables{};
  std::optional<LoadedProject> loaded;
  if (!request.project) loaded = LoadProject(request.projectFile);
  const LoadedProject& project = request.project ? *request.project : *loaded;
  const std::vector<SourceEntry> sources = project.Entries();
  if (const std::string refusal = NotRegularSourceRefusal(sources); !refusal.empty()) {
    host.user.Message(refusal, MsgButtons::OK, MsgIcon::Exclamation, SoundType::Warning);
    return false;
  }
  const XrefRules rules = XrefRulesFor(project);
  for (const SourceEntry& source : sources) tables.files.push_back(source.name);

  const unsigned workers =
      static_cast<unsigned>(std::min<size_t>(std::max(request.threads, 1u), sources.size()));
  // Without the load scan's line count the reading passes go by the files' sizes.
  std::vector<int64_t> sizes(sources.size(), 0);
  int64_t bytes = 0;
  if (gauges && request.progressLines == 0)
    for (size_t f = 0; f < sources.size(); ++f) {
      sizes[f] = std::max(0LL, FileLength(sources[f].path));
      bytes += sizes[f];
    }

  // Phase 1.
  {
    XrefLineProgress progress(gauges, 0, request.progressLines, bytes);
    if (workers <= 1) {
      for (uint32_t f = 0; f < sources.size(); ++f) {
        host.run.Status("Scanning " + CapitalisedFileName(sources[f].name));
        ScanFileDeclarations(sources[f], f, tables, &host, &progress, rules);
        progress.FileRead(sizes[f]);
      }
      for (std::vector<XrefEntry>* table : {&tables.ProcedureDeclarations, &tables.ProcedureTable,
                                            &tables.ModuleDeclarations, &tables.GlobalDeclarations})
        SortXrefTable(*table);
    } else {
      std::vector<FilePart> parts(sources.size());
      ForEachFileInOrder(
          sources.size(), workers,
          [&](size_t f) {
            FilePart& part = parts[f];
            part.lines = ScanFileDeclarations(sources[f], static_cast<uint32_t>(f), part.tables,
                                              nullptr, nullptr, rules);
            part.SortRuns();
          },
          [&](size_t f) {
            host.run.Status("Scanning " + CapitalisedFileName(sources[f].name));
            for (int64_t l = 0; l < parts[f].lines; ++l) progress.Count();
            progress.FileRead(sizes[f]);
            TakeUseNames(tables, parts[f].tables);
            Append(tables.GlobalDeclarations, parts[f].tables.GlobalDeclarations);
            host.run.LetEventsRun();
            return true;
          });
      ParallelFor(
          2,
          [&](size_t task) {
            if (task == 0)
              SortXrefTable(tables.GlobalDeclarations);
            else
              JoinRuns(tables, parts);
          },
          workers);
    }
    GaugeMeter(gauges, 0).Force(100);
  }

  // Phase 2: every declaration text ends with the key terminator.
  {
    host.run.Status("Building Search Tables");
    GaugeMeter meter(gauges, 1, 98);
    const int64_t total = static_cast<int64_t>(tables.DeclarationCount());
    int64_t counter = 0;
    for (std::vector<XrefEntry>* table :
         {&tables.GlobalDeclarations, &tables.ModuleDeclarations, &tables.ProcedureDeclarations}) {
      for (XrefEntry& entry : *table) {
        std::string& text = entry.text;  // trimmed in place (room for the ":" was kept)
        size_t end = text.size();
        while (end > 0 && text[end - 1] == ' ') --end;
        text.resize(end);
        size_t lead = 0;
        while (lead < text.size() && text[lead] == ' ') ++lead;
        text.erase(0, lead);
        text += ':';
        ++counter;
        if (total > 0) meter.Show(counter * 100 / total);
        host.run.LetEventsRun();
        if (host.run.CancelRequested()) return false;
      }
    }
    GaugeMeter(gauges, 1).Force(100);
  }

  // Phase 3: the references.
  std::shared_ptr<const XrefHashIndex> index;
  if (!request.linearLookup)
    index = std::make_shared<const XrefHashIndex>(tables, workers, rules.modern);
  auto newLookup = [&]() -> std::unique_ptr<XrefLookup> {
    if (request.linearLookup) return std::make_unique<XrefLinearLookup>(tables);
    return std::make_unique<XrefHashLookup>(tables, index);
  };
  XrefLineProgress progress(gauges, 2, request.progressLines, bytes);
  XrefChains chains(tables);
  std::vector<FileReferences> found(sources.size());
  // What was merged goes into the chains also when the user cancels; the search
  // indexes are let go first, as the chains take their room.
  struct Built {
    XrefChains& chains;
    std::shared_ptr<const XrefHashIndex>& index;
    ~Built() {
      index.reset();
#ifdef __GLIBC__
      // The index is many small blocks that malloc keeps for reuse, while the
      // chains' store is one block of its own: hand the freed pages back, so the
      // two are not held at once.
      malloc_trim(0);
#endif
      chains.Build();
    }
  } built{chains, index};
  if (workers <= 1) {
    std::unique_ptr<XrefLookup> lookup = newLookup();
    for (uint32_t f = 0; f < sources.size(); ++f) {
      host.run.Status("Parsing " + CapitalisedFileName(sources[f].name));
      host.run.LetEventsRun();
      ParseFile(sources[f], f, tables, chains, *lookup, &host, &progress, found[f], rules);
      if (found[f].cancelled) return false;
      progress.FileRead(sizes[f]);
      chains.Merge(f, found[f]);
    }
    return true;
  }

  // Files parsed side by side; each file's references are merged in project order.
  return ForEachFileInOrder(
      sources.size(), workers,
      [&](size_t f) {
        std::unique_ptr<XrefLookup> lookup = newLookup();
        ParseFile(sources[f], static_cast<uint32_t>(f), tables, chains, *lookup, nullptr, nullptr,
                  found[f], rules);
      },
      [&](size_t f) {
        host.run.Status("Parsing " + CapitalisedFileName(sources[f].name));
        for (int64_t l = 0; l < found[f].lines; ++l) progress.Count();
        progress.FileRead(sizes[f]);
        chains.Merge(static_cast<uint32_t>(f), found[f]);
        host.run.LetEventsRun();
        return !host.run.CancelRequested();
      });
}

}  // namespace lumetra
