#include "reports/xref_scanner.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <exception>
#include <memory>
#include <thread>

#include "model/engine_host.h"
#include "model/project_file.h"
#include "model/source_lines.h"
#include "model/vb_dialect.h"
#include "platform/line_file.h"
#include "platform/vb_value.h"
#include "reports/report_gauges.h"
#include "reports/xref_lines.h"

namespace lumetra {

namespace {

bool TakesPartInScan(std::string_view line, bool opens, const ProcedureSyntax& syntax) {
  return opens || LineBegins(line, "Global Const ") || LineBegins(line, "Global ") ||
         LineBegins(line, "Dim ") || LineBegins(line, "Const ") || LineBegins(line, "Static ") ||
         syntax.BeginsEnd(line) ||
         (syntax.vb56 && (LineBegins(line, "Public ") || LineBegins(line, "Private ")));
}

bool SkippedByParser(std::string_view line, const ProcedureSyntax& syntax) {
  return line.empty() || IsBareStatement(line) || LineBegins(line, "Dim ") ||
         LineBegins(line, "Lumetra 1") || LineBegins(line, "Lumetra 2") ||
         LineBegins(line, "ReDim Preserve ") || LineBegins(line, "ReDim ") ||
         LineBegins(line, "Static ") || LineBegins(line, "Const ") ||
         syntax.IsAttributeLine(line);
}

// A VB5/6 module-level statement after "Public " or "Private " that declares no
// variable or constant: an API declaration, an event, an enumeration or a type.
bool DeclaresNoItem(std::string_view rest) {
  return LineBegins(rest, "Declare ") || LineBegins(rest, "Event ") ||
         LineBegins(rest, "Enum ") || LineBegins(rest, "Type ");
}

// The name a procedure's own declarations and its references are filed under: its
// name, and for a VB5/6 property procedure the name with its kind ("Name[Let]"), as
// its trace label names it, so that the Get and the Let of one property are told
// apart. header has its type characters removed.
std::string ProcedureKeyName(std::string_view header, int16_t nameStart,
                             const ProcedureSyntax& syntax, std::string name) {
  if (!syntax.vb56 || syntax.TypeOf(header, nameStart) != ProcedureType::Property) return name;
  const std::string label = VB56LabelName(header, nameStart);
  const size_t kind = label.rfind('[');
  return kind == std::string::npos ? name : name + label.substr(kind);
}

bool IsStandardModule(std::string_view fileName) { return EndsWith(UCase(fileName), ".BAS"); }

// The procedure's name from the header (type characters removed): from the name's
// position up to the blank or "(" before its argument list.
std::string HeaderName(std::string_view header, int16_t nameStart) {
  if (nameStart < 1 || static_cast<size_t>(nameStart - 1) > header.size()) return std::string();
  std::string_view rest = header.substr(static_cast<size_t>(nameStart - 1));
  return std::string(rest.substr(0, rest.find_first_of(" (")));
}

class LineProgress {
 public:
  LineProgress(ReportGauges* gauges, int gauge, int64_t denominator)
      : meter_(gauges, gauge, 98), denominator_(denominator) {}
  void Count() {
    if (denominator_ == 0) return;
    ++counter_;
    meter_.Show(counter_ * 100 / denominator_);
  }

 private:
  GaugeMeter meter_;
  int64_t denominator_;
  int64_t counter_ = 0;
};

void AddDeclaration(XrefTables& tables, const std::string& fileName, int kind, uint32_t file,
                    const std::string& procedure, std::string_view item, int32_t line) {
  XrefEntry entry;
  entry.kind = kind;
  entry.file = file;
  entry.declaredLine = line;
  // The text with room for the key terminator the search tables add.
  std::string& text = entry.text;
  text.reserve(2 + fileName.size() + 1 + procedure.size() + 1 + item.size() + 1);
  text += static_cast<char>('0' + kind);
  switch (kind) {
    case 1:
    case 2:
      text += item;
      tables.GlobalDeclarations.push_back(std::move(entry));
      break;
    case 3:
      text.append(fileName).append(" ").append(item);
      tables.ModuleDeclarations.push_back(std::move(entry));
      break;
    default:
      entry.procedure = procedure;
      text.append(fileName).append(" ").append(procedure).append(" ").append(item);
      tables.ProcedureDeclarations.push_back(std::move(entry));
      break;
  }
}

void AddProcedure(XrefTables& tables, const std::string& fileName, uint32_t file,
                  const std::string& procedure, int32_t line) {
  XrefEntry entry;
  entry.kind = 5;
  entry.file = file;
  entry.procedure = procedure;
  entry.declaredLine = line;
  entry.text = fileName + " " + procedure;
  tables.ProcedureTable.push_back(std::move(entry));
}

// Phase 1: one file's declarations and procedures into tables (a file's own
// part, appended to the whole in project order). host and progress are null in a
// worker thread.
int64_t ScanFile(const SourceEntry& source, uint32_t file, XrefTables& tables, EngineHost* host,
                 LineProgress* progress, const ProcedureSyntax& syntax) {
  int64_t lines = 0;
  LineReader reader(source.path);
  // procedure: the procedure's name, as the procedures table lists it; key: the
  // name its own declarations are filed under (ProcedureKeyName).
  std::string procedure, key;
  std::string_view raw;
  std::string line;
  int32_t physical = 0;
  SourceFileHeader fileHeader;
  bool inHeader = syntax.vb56;
  // A VB5/6 module's Public declarations are the project's globals; those of a
  // form, class or control belong to it.
  const bool standardModule = IsStandardModule(source.name);
  std::vector<std::string> properties;  // the file's property names, lower-cased
  while (reader.NextView(raw)) {
    ++physical;
    // A form saved in binary format contributes nothing from here on.
    if (!raw.empty() && static_cast<unsigned char>(raw[0]) > 127) break;
    ++lines;
    if (progress) progress->Count();
    if (inHeader) {
      if (fileHeader.Takes(raw)) continue;
      inHeader = false;
    }
    // The prepared line is the line from its start up to the first quote,
    // apostrophe or colon, so it can begin with one of the keywords only when the
    // start does: most lines need no preparing.
    int16_t nameStart = 0;
    const std::string_view start = XrefLineStart(raw);
    if (!TakesPartInScan(start, syntax.IsStart(start, nameStart), syntax)) continue;
    PrepareXrefLine(raw, line, syntax.vb56);
    const bool opens = syntax.IsStart(line, nameStart);
    if (!TakesPartInScan(line, opens, syntax)) continue;
    if (syntax.BeginsEnd(line)) {
      procedure.clear();
      key.clear();
      continue;
    }
    std::string work = CollapseParentheses(line);
    RemoveDataTypeCharacters(work);
    bool another = false;  // the Let or Set of a property already listed
    if (opens) {
      procedure = HeaderName(work, nameStart);
      key = ProcedureKeyName(work, nameStart, syntax, procedure);
      if (key != procedure) {  // a property procedure: one entry for its Get, Let and Set
        const std::string lower = LowerXref(procedure);
        another = std::find(properties.begin(), properties.end(), lower) != properties.end();
        if (!another) properties.push_back(lower);
      }
    }

    bool first = true;
    for (std::string_view statement : SplitOutsideQuotes(work, ':')) {
      int kind = 0;
      std::string_view rest;
      if (syntax.vb56 && opens && first) {
        // A header first: "Public Sub", "Private Function", "Static Sub" open one.
        kind = 5;
      } else if (syntax.vb56 && procedure.empty() &&
                 (LineBegins(statement, "Public ") || LineBegins(statement, "Private "))) {
        const bool isPublic = statement[1] == 'u';
        rest = statement.substr(isPublic ? 7 : 8);
        if (LineBegins(rest, "Const ")) {
          kind = isPublic && standardModule ? 1 : 3;
          rest = rest.substr(6);
        } else if (!DeclaresNoItem(rest)) {
          kind = isPublic && standardModule ? 2 : 3;
        }
      } else if (LineBegins(statement, "Global Const ")) {
        kind = 1;
        rest = statement.substr(13);
      } else if (LineBegins(statement, "Global ")) {
        kind = 2;
        rest = statement.substr(7);
      } else if (LineBegins(statement, "Dim ") || LineBegins(statement, "Const ")) {
        kind = procedure.empty() ? 3 : 4;
        rest = statement.substr(statement[0] == 'D' ? 4 : 6);
      } else if (LineBegins(statement, "Static ")) {
        kind = opens && first ? 5 : 4;
        rest = statement.substr(7);
      } else if (opens && first) {
        kind = 5;
      }
      // Only the header itself is a procedure: a statement after a declaration's
      // colon ("Dim m: m = 1") adds nothing.
      const bool header = first && opens;
      first = false;
      if (kind == 5) {
        if (header && !procedure.empty() && !another)
          AddProcedure(tables, source.name, file, procedure, physical);
        if (host) host->LetEventsRun();
        continue;
      }
      if (kind == 0) continue;
      for (std::string_view item : SplitOutsideQuotes(rest, ',')) {
        // "Private WithEvents Timer As Clock": the variable is Timer.
        if (syntax.vb56 && LineBegins(item, "WithEvents ")) item = TrimView(item.substr(11));
        if (!item.empty()) AddDeclaration(tables, source.name, kind, file, key, item, physical);
        if (host) host->LetEventsRun();
      }
    }
  }
  return lines;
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
  for (size_t f = 0; f < parts.size(); ++f) keys[f] = LowerXref(tables.files[f]) + " ";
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

// work(f) for files 0..count-1 on `workers` threads, taken in order; merge(f) on
// the calling thread in project order as soon as file f is done. A merge that
// returns false stops the run (false returned); an exception of work(f) is thrown
// by the caller when file f's turn comes.
template <class Work, class Merge>
bool ForEachFileInOrder(size_t count, size_t workers, Work work, Merge merge) {
  std::vector<std::exception_ptr> failures(count);
  std::vector<char> done(count, 0);
  std::mutex mutex;
  std::condition_variable finished;
  std::atomic<size_t> next{0};
  std::atomic<bool> stop{false};
  std::vector<std::thread> threads;
  for (size_t w = 0; w < workers; ++w) {
    threads.emplace_back([&] {
      for (size_t f = next++; f < count && !stop; f = next++) {
        try {
          work(f);
        } catch (...) {
          failures[f] = std::current_exception();
        }
        std::lock_guard<std::mutex> lock(mutex);
        done[f] = 1;
        finished.notify_all();
      }
    });
  }
  struct Joiner {
    std::vector<std::thread>& threads;
    std::atomic<bool>& stop;
    ~Joiner() {
      stop = true;
      for (std::thread& t : threads) t.join();
    }
  } joiner{threads, stop};
  for (size_t f = 0; f < count; ++f) {
    {
      std::unique_lock<std::mutex> lock(mutex);
      finished.wait(lock, [&] { return done[f] != 0; });
    }
    if (failures[f]) std::rethrow_exception(failures[f]);
    if (!merge(f)) return false;
  }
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
  std::vector<XrefReferrer> referrers;  // file set when merged
  std::vector<uint32_t> firstReference;  // by referrer
  uint32_t referrerBase = 0;  // where the referrers went in the tables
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
      case 0: return tables_.GlobalDeclarations;
      case 1: return tables_.ModuleDeclarations;
      case 2: return tables_.ProcedureDeclarations;
      default: return tables_.ProcedureTable;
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
      : out(found), chains(entries), lookup(lookups), file(index),
        fileName(LowerXref(all.files[index])) {}
  FileReferences& out;
  std::vector<FoundReference>* found = nullptr;  // the thread's scratch list
  const XrefChains& chains;
  XrefLookup& lookup;
  uint32_t file;
  std::string fileName;  // lower-cased
  std::string procedure;      // the header's text before its argument list
  std::string name;           // the procedure's own name, as its referrer (ProcedureKeyName)
  std::string lowerName;      // its name as the procedures table lists it, lower-cased
  std::string arguments;      // "\a\b\", lower-cased
  std::vector<std::string_view> argumentNames;  // its names ("a", "b"), views into it
  int32_t position = 0;
  int32_t fileLine = 0;
  int32_t headerLine = 0;
  int64_t referrer = -1;      // index in tables.referrers, -1 until the first reference
  XrefLookupKeys keys;
  std::string word, probe;
  std::vector<std::string_view> called;  // names before a "(" in the current line
};

void AddReference(ParseState& s, const XrefMatch& match) {
  if (s.referrer < 0) {
    s.referrer = static_cast<int64_t>(s.out.referrers.size());
    s.out.referrers.push_back({0, s.name, s.headerLine});
    s.out.firstReference.push_back(static_cast<uint32_t>(s.found->size()));
  }
  s.found->push_back({s.chains.Number(match), s.position});
}

void LowerInPlace(std::string& text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
}

// Phase 3, one line inside a procedure. false when the user cancelled.
bool ParseWords(ParseState& s, const std::string& line, EngineHost* host) {
  std::string_view rest = line;
  std::string_view word;
  NamesBeforeParentheses(line, s.called);
  XrefLookupKeys& k = s.keys;
  while (NextXrefWord(rest, word)) {
    if (word.empty() || IsReservedXrefWord(word)) continue;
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
    if (host) {
      if (host->CancelRequested()) return false;
      host->LetEventsRun();
    }
  }
  return true;
}

// The parser enters the procedure whose header (type characters removed, a VB5/6
// header's continued lines joined) is given.
void EnterProcedure(ParseState& s, const std::string& header, int16_t nameStart,
                    const ProcedureSyntax& syntax) {
  const size_t from = static_cast<size_t>(nameStart - 1);
  const size_t cut = header.find_first_of(" (", from);
  if (cut == std::string::npos) {
    s.procedure = header;
    s.arguments.clear();
  } else {
    s.procedure = header.substr(0, cut);
    s.arguments =
        CreateArgumentList(header.substr(header[cut] == ' ' ? cut + 1 : cut), syntax.vb56);
    LowerInPlace(s.arguments);
  }
  s.argumentNames.clear();
  for (size_t from = 1; from < s.arguments.size();) {
    const size_t end = s.arguments.find('\\', from);
    if (end == std::string::npos) break;
    s.argumentNames.emplace_back(s.arguments.data() + from, end - from);
    from = end + 1;
  }
  const size_t blank = s.procedure.rfind(' ');
  s.name = blank == std::string::npos ? s.procedure : s.procedure.substr(blank + 1);
  RemoveDataTypeCharacters(s.name);
  s.lowerName = LowerXref(s.name);
  s.name = ProcedureKeyName(header, nameStart, syntax, std::move(s.name));
  s.keys.filePrefix = s.fileName + " ";
  s.keys.procedurePrefix = s.fileName + " " + LowerXref(s.name) + " ";
  s.lookup.EnterProcedure(s.keys);
}

// host and progress are null in a worker thread: the main thread shows the
// progress and polls the cancel request between files.
void ParseFile(const SourceEntry& source, uint32_t file, const XrefTables& tables,
               const XrefChains& chains, XrefLookup& lookup, EngineHost* host,
               LineProgress* progress, FileReferences& out, const ProcedureSyntax& syntax) {
  ParseState s(out, chains, tables, lookup, file);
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
  std::string line;
  SourceFileHeader fileHeader;
  bool inHeader = syntax.vb56;
  // A VB5/6 header continued with " _": its lines so far, and its name's place.
  std::string header;
  int16_t headerNameStart = 0;
  bool joining = false;
  while (reader.NextView(raw)) {
    ++s.fileLine;
    ++out.lines;
    if (progress) progress->Count();
    if (inHeader) {
      if (fileHeader.Takes(raw)) continue;
      inHeader = false;
    }
    if (joining) {
      // The header's lines count as the procedure's lines, as every line after
      // its first does.
      ++s.position;
      PrepareXrefLine(raw, line, true);
      RemoveDataTypeCharacters(line);
      header.pop_back();  // the "_", its blank kept
      header += line;
      if (IsContinued(header)) continue;
      joining = false;
      EnterProcedure(s, header, headerNameStart, syntax);
      continue;
    }
    if (s.procedure.empty()) {
      // Between procedures only a header counts: a line that begins with S, P or
      // F once its type characters are gone.
      const std::string_view start = XrefLineStart(raw);
      if (start.empty() || std::string_view("SPF%#!@&$").find(start[0]) == std::string_view::npos)
        continue;
    }
    PrepareXrefLine(raw, line, syntax.vb56);
    if (syntax.BeginsEnd(line)) {
      s.procedure.clear();
      continue;
    }
    RemoveDataTypeCharacters(line);
    if (s.procedure.empty()) {
      int16_t nameStart = 0;
      if (!syntax.IsStart(line, nameStart)) continue;
      s.position = 0;
      s.headerLine = s.fileLine;
      s.referrer = -1;
      if (syntax.vb56 && IsContinued(line)) {
        header = line;
        headerNameStart = nameStart;
        joining = true;
        continue;
      }
      EnterProcedure(s, line, nameStart, syntax);
      continue;
    }
    ++s.position;
    if (SkippedByParser(line, syntax)) continue;
    if (!ParseWords(s, line, host)) {
      out.cancelled = true;
      return;
    }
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
  const std::vector<SourceEntry> sources = ReadSourceEntries(request.projectFile);
  const ProcedureSyntax syntax = SyntaxFor(DetectProjectKind(request.projectFile));
  for (const SourceEntry& source : sources) tables.files.push_back(source.name);

  const size_t workers = std::min<size_t>(std::max(request.threads, 1u), sources.size());

  // Phase 1.
  {
    LineProgress progress(gauges, 0, request.progressLines);
    if (workers <= 1) {
      for (uint32_t f = 0; f < sources.size(); ++f) {
        host.Status("Scanning " + CapitalisedFileName(sources[f].name));
        ScanFile(sources[f], f, tables, &host, &progress, syntax);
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
            part.lines = ScanFile(sources[f], static_cast<uint32_t>(f), part.tables, nullptr, nullptr,
                                  syntax);
            part.SortRuns();
          },
          [&](size_t f) {
            host.Status("Scanning " + CapitalisedFileName(sources[f].name));
            for (int64_t l = 0; l < parts[f].lines; ++l) progress.Count();
            Append(tables.GlobalDeclarations, parts[f].tables.GlobalDeclarations);
            host.LetEventsRun();
            return true;
          });
      std::thread globals([&] { SortXrefTable(tables.GlobalDeclarations); });
      JoinRuns(tables, parts);
      globals.join();
    }
    GaugeMeter(gauges, 0).Force(100);
  }

  // Phase 2: every declaration text ends with the key terminator.
  {
    host.Status("Building Search Tables");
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
        host.LetEventsRun();
        if (host.CancelRequested()) return false;
      }
    }
    GaugeMeter(gauges, 1).Force(100);
  }

  // Phase 3: the references.
  std::shared_ptr<const XrefHashIndex> index;
  if (!request.linearLookup) index = std::make_shared<const XrefHashIndex>(tables, workers);
  auto newLookup = [&]() -> std::unique_ptr<XrefLookup> {
    if (request.linearLookup) return std::make_unique<XrefLinearLookup>(tables);
    return std::make_unique<XrefHashLookup>(tables, index);
  };
  LineProgress progress(gauges, 2, request.progressLines);
  XrefChains chains(tables);
  std::vector<FileReferences> found(sources.size());
  // What was merged goes into the chains also when the user cancels; the search
  // indexes are let go first, as the chains take their room.
  struct Built {
    XrefChains& chains;
    std::shared_ptr<const XrefHashIndex>& index;
    ~Built() {
      index.reset();
      chains.Build();
    }
  } built{chains, index};
  if (workers <= 1) {
    std::unique_ptr<XrefLookup> lookup = newLookup();
    for (uint32_t f = 0; f < sources.size(); ++f) {
      host.Status("Parsing " + CapitalisedFileName(sources[f].name));
      host.LetEventsRun();
      ParseFile(sources[f], f, tables, chains, *lookup, &host, &progress, found[f], syntax);
      if (found[f].cancelled) return false;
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
                  found[f], syntax);
      },
      [&](size_t f) {
        host.Status("Parsing " + CapitalisedFileName(sources[f].name));
        for (int64_t l = 0; l < found[f].lines; ++l) progress.Count();
        chains.Merge(static_cast<uint32_t>(f), found[f]);
        host.LetEventsRun();
        return !host.CancelRequested();
      });
}

}  // namespace lumetra
