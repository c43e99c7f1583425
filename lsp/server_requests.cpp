// The requests on the project's code: symbols, navigation from the cross
// reference, formatting through the formatter, diagnostics.
#include <algorithm>

#include "lsp/server.h"
#include "lsp/source_words.h"
#include "model/project_scan.h"
#include "model/source_lines.h"
#include "platform/cp1252.h"
#include "platform/line_file.h"
#include "platform/vb_value.h"

namespace lumetra::lsp {

namespace {

// LSP symbol kinds.
constexpr int kMethod = 6, kProperty = 7, kFunction = 12, kVariable = 13, kConstant = 14,
              kEvent = 24;
// Diagnostic severities and tags.
constexpr int kError = 1, kWarning = 2, kHint = 4, kUnnecessary = 1;
// Lengths are taken from the Windows-1252 bytes, so an accented letter counts once. A line of 1023
// characters passes and one of 1024 is reported.
constexpr size_t kMaxLineLength = 1023;
// Counts the lines continued onto, so a statement may take 25 lines in all.
constexpr int kMaxContinuations = 24;
// Bounds the answer, since an empty query matches every name.
constexpr size_t kMaxWorkspaceSymbols = 500;

// A Sub of a form, class, control, page or document whose name holds "_" is an
// event handler ("Form_Load", "Command1_Click", "Class_Initialize").
bool IsEventHandler(const SourceProcedure& p, const std::string& fileName) {
  // The name is put in upper case first, so "Module1.bas" and "MODULE1.BAS" are treated alike. A
  // standard module has no object to raise events: a Sub called "Copy_All" stays a plain Sub
  // there, but counts as a handler in a form.
  return p.kind == ProcedureKind::Sub && p.name.find('_') != std::string::npos &&
         !EndsWith(UCase(fileName), ".BAS");
}

int SymbolKind(const SourceProcedure& p, const std::string& fileName) {
  // Tested before the kind, because a handler is itself a Sub and would otherwise be given as a
  // method.
  if (IsEventHandler(p, fileName)) return kEvent;
  switch (p.kind) {
    case ProcedureKind::Sub:
      return kMethod;
    case ProcedureKind::Function:
      return kFunction;
    default:
      return kProperty;
  }
}

std::string ProcedureDetail(const SourceProcedure& p, const std::string& fileName) {
  return IsEventHandler(p, fileName) ? "Sub (event handler)" : ProcedureKindText(p.kind);
}

std::string LowerText(std::string_view text) {
  std::string out(text);
  // Folds A to Z only and leaves accented bytes as they are. ItemAt looks names up in the index by
  // this text, so the folding must agree with that of the index's keys.
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// The enclosing procedure of a line, nullptr outside every procedure.
const SourceProcedure* ProcedureAt(const std::vector<SourceProcedure>& procedures, int line) {
  // The header and end lines both belong to the procedure, so a parameter on the header line is
  // looked up within it.
  for (const SourceProcedure& p : procedures)
    if (p.headerLine <= line && line <= p.endLine) return &p;
  return nullptr;
}

bool At(XrefPlace place, uint32_t file, int line) {
  return place.file == file && place.line == line;
}

}  // namespace

Json Server::Position(std::string_view utf8Line, int line, size_t chars) const {
  Json p;
  p.Set("line", line);
  // chars counts characters, which is also the byte offset in the line's Windows-1252 form. The
  // client may count in other units, so the column is worked out from the UTF-8 text of the same
  // line.
  p.Set("character", ClientColumn(utf8Line, chars, encoding_));
  return p;
}

Json Server::Range(std::string_view utf8Line, int line, size_t from, size_t to) const {
  Json r;
  r.Set("start", Position(utf8Line, line, from));
  r.Set("end", Position(utf8Line, line, to));
  return r;
}

Json Server::Location(const ProjectIndex& project, uint32_t file, Json range) const {
  Json l;
  const Document* open = OpenDocument(project, file);
  // An open file goes by the URI held for its document, since one built from the path could be
  // spelled differently. The file index must be within the project's files; callers check it
  // first.
  l.Set("uri", open ? open->uri : UriOfPath(project.files()[file].path));
  l.Set("range", std::move(range));
  return l;
}

const Document* Server::OpenDocument(const ProjectIndex& project, uint32_t file) const {
  for (const auto& [uri, doc] : documents_)
    if (doc.project == &project && doc.file == static_cast<int>(file)) return &doc;
  return nullptr;
}

Server::LineText Server::LineAt(const ProjectIndex& project, uint32_t file, int line) {
  LineText text;
  // A place outside the project's files, or a negative line, gives empty text, in which NameSpans
  // then finds nothing.
  if (line < 0 || file >= project.files().size()) return text;
  if (const Document* open = OpenDocument(project, file)) {
    // The client's text decides even when it has become shorter than the saved file: the line is
    // then empty, and the disk is not asked.
    if (static_cast<size_t>(line) < open->bytes.size()) {
      text.bytes = open->bytes[line];
      text.utf8 = open->utf8[line];
    }
    return text;
  }
  // The entry is made before the file is read, so a file that cannot be opened leaves an empty
  // entry and is not tried again while the cache lasts. The project is part of the key because
  // file indexes count within one project.
  auto [it, added] = diskLines_.try_emplace({&project, file});
  if (added) {
    try {
      LineReader reader(project.files()[file].path);
      std::string next;
      while (reader.Next(next)) it->second.push_back(next);
    } catch (const std::exception&) {
      // A file that went away since the index was built: no text to point into.
    }
  }
  if (static_cast<size_t>(line) < it->second.size()) {
    text.bytes = it->second[line];
    text.utf8 = Cp1252ToUtf8(text.bytes);
  }
  return text;
}

std::vector<Json> Server::PlaceRanges(const ProjectIndex& project, XrefPlace place,
                                      const std::string& key) {
  std::vector<Json> ranges;
  const LineText text = LineAt(project, place.file, place.line);
  // A name standing twice on the line gives two ranges. Callers must expect none at all, as the
  // text may have been edited since the index was built.
  for (const Span& span : NameSpans(text.bytes, key))
    ranges.push_back(Range(text.utf8, place.line, span.first, span.second));
  return ranges;
}

const XrefItem* Server::ItemAt(const Document& doc, int line, size_t column) const {
  if (!doc.project || doc.file < 0 || line < 0 || static_cast<size_t>(line) >= doc.bytes.size())
    return nullptr;
  const std::string& text = doc.bytes[line];
  const Span span = NameAt(text, column);
  // A real name ends at 1 or later, so an end of 0 means there is no name at the column.
  if (span.second == 0) return nullptr;
  const std::string key =
      LowerText(std::string_view(text).substr(span.first, span.second - span.first));
  const std::vector<uint32_t>* named = doc.project->ItemsNamed(key);
  if (!named) return nullptr;
  const auto& items = doc.project->items();
  const uint32_t file = static_cast<uint32_t>(doc.file);
  // The item the cross reference found on this very line.
  for (uint32_t i : *named) {
    const XrefItem& item = items[i];
    // A declaration or reference on this line settles the matter at once, whatever the item's
    // scope.
    if (At(item.declared, file, line)) return &item;
    for (const XrefPlace& r : item.references)
      if (At(r, file, line)) return &item;
  }
  // Else by scope, as Visual Basic looks a name up: the procedure's own, the
  // file's, the project's.
  const SourceProcedure* in = ProcedureAt(doc.procedures, line);
  // The candidates are gathered in one pass and ranked after it, so their order in the list does
  // not matter between scopes. Only a match in the enclosing procedure returns early, as nothing
  // can hide it. If "total" is declared locally, at module level and globally, a line inside that
  // procedure gets the local one, other lines of the file the module's, and other files the global
  // one.
  const XrefItem* moduleLevel = nullptr;
  const XrefItem* global = nullptr;
  const XrefItem* procedure = nullptr;
  for (uint32_t i : *named) {
    const XrefItem& item = items[i];
    const bool sameFile = item.declared.file == file;
    if (item.scope == XrefItem::Scope::Procedure) {
      if (sameFile && in && ItemKey(item.procedure) == LowerText(in->name)) return &item;
    } else if (item.kind == XrefItem::Kind::Procedure) {
      // A procedure of this file replaces one found earlier in another file; otherwise the first
      // one found is kept.
      if (!procedure || (sameFile && procedure->declared.file != file)) procedure = &item;
    } else if (item.scope == XrefItem::Scope::Module) {
      if (sameFile && !moduleLevel) moduleLevel = &item;
    } else if (!global) {
      global = &item;
    }
  }
  if (moduleLevel) return moduleLevel;
  if (global) return global;
  return procedure;
}

Json Server::DocumentSymbols(const Document& doc) {
  Json symbols = Json::Array();
  const std::string fileName = doc.project && doc.file >= 0 ? doc.project->files()[doc.file].name
                                                            : doc.path.filename().string();
  for (const SourceProcedure& p : doc.procedures) {
    Json s;
    s.Set("name", Cp1252ToUtf8(p.name));
    s.Set("detail", ProcedureDetail(p, fileName));
    s.Set("kind", SymbolKind(p, fileName));
    const std::string& header = doc.utf8[p.headerLine];
    // An end line beyond the text falls back to the header line, so that the range and the lookups
    // below stay within the document.
    const size_t end = static_cast<size_t>(p.endLine) < doc.utf8.size() ? p.endLine : p.headerLine;
    Json range;
    range.Set("start", Position(header, p.headerLine, 0));
    range.Set("end", Position(doc.utf8[end], static_cast<int>(end), doc.bytes[end].size()));
    s.Set("range", std::move(range));
    // The protocol requires this range to lie inside the one above, which covers the whole header
    // line.
    s.Set("selectionRange",
          Range(header, p.headerLine, p.nameColumn, p.nameColumn + p.name.size()));
    symbols.Push(std::move(s));
  }
  if (!doc.project || doc.file < 0) return symbols;
  // The file's own declarations outside its procedures, where the index saw them.
  for (uint32_t i : doc.project->ItemsDeclaredIn(static_cast<uint32_t>(doc.file))) {
    const XrefItem& item = doc.project->items()[i];
    // Procedures were listed above from the current text, and names local to a procedure are left
    // out of the outline.
    if (item.kind == XrefItem::Kind::Procedure || item.scope == XrefItem::Scope::Procedure)
      continue;
    const int line = item.declared.line;
    if (line < 0 || static_cast<size_t>(line) >= doc.bytes.size()) continue;
    const std::vector<Span> spans = NameSpans(doc.bytes[line], item.key);
    if (spans.empty()) continue;  // the saved file's line, changed in the text since
    const Span span = spans.front();
    Json s;
    // The name is cut from the line itself, so it appears in the case typed there and not in the
    // key's lower case.
    s.Set("name",
          Cp1252ToUtf8(
              std::string_view(doc.bytes[line]).substr(span.first, span.second - span.first)));
    s.Set("detail", item.scope == XrefItem::Scope::Global ? "global" : "module level");
    s.Set("kind", item.kind == XrefItem::Kind::Constant ? kConstant : kVariable);
    s.Set("range", Range(doc.utf8[line], line, 0, doc.bytes[line].size()));
    s.Set("selectionRange", Range(doc.utf8[line], line, span.first, span.second));
    symbols.Push(std::move(s));
  }
  // Procedures were pushed first and declarations after them. Sorting by start line merges the two
  // groups, and a stable sort keeps the pushed order for entries on the same line.
  std::stable_sort(symbols.items.begin(), symbols.items.end(), [](const Json& a, const Json& b) {
    return a["range"]["start"]["line"].Int() < b["range"]["start"]["line"].Int();
  });
  return symbols;
}

Json Server::WorkspaceSymbols(const std::string& query) {
  const std::string wanted = LowerText(Utf8ToCp1252Lossy(query));
  Json symbols = Json::Array();
  const auto add = [&](const ProjectIndex& project, uint32_t file, const std::string& name,
                       int kind, int line, size_t column) {
    if (symbols.items.size() >= kMaxWorkspaceSymbols) return;
    // A match anywhere in the name will do, without regard to the case of A to Z: "load" finds
    // "Form_Load".
    if (LowerText(name).find(wanted) == std::string::npos) return;
    // The real line is fetched when it is already in memory, or when the client counts in UTF-8
    // and the characters before the name affect its column. Otherwise a line of blanks of the
    // right length serves, which spares a disk read: column 4 and a name of 5 characters need 9
    // blanks.
    const LineText text = encoding_ == PositionEncoding::Utf8 || OpenDocument(project, file)
                              ? LineAt(project, file, line)
                              : LineText{};
    // Disk text is Windows-1252: a UTF-16 column is its byte offset.
    const std::string utf8 = text.utf8.empty() ? std::string(column + name.size(), ' ') : text.utf8;
    Json s;
    s.Set("name", Cp1252ToUtf8(name));
    s.Set("kind", kind);
    s.Set("containerName", Cp1252ToUtf8(project.files()[file].name));
    s.Set("location", Location(project, file, Range(utf8, line, column, column + name.size())));
    symbols.Push(std::move(s));
  };
  for (const auto& project : projects_) {
    const auto& files = project->files();
    for (uint32_t f = 0; f < files.size(); ++f)
      for (const SourceProcedure& p : files[f].procedures)
        add(*project, f, p.name, SymbolKind(p, files[f].name), p.headerLine, p.nameColumn);
    for (const XrefItem& item : project->items()) {
      if (item.kind == XrefItem::Kind::Procedure || item.scope == XrefItem::Scope::Procedure ||
          item.declared.file >= files.size())
        continue;
      // The column comes from finding the name in its line, so the line is needed here whatever
      // the encoding. An item whose line no longer holds the name is left out.
      const LineText text = LineAt(*project, item.declared.file, item.declared.line);
      const std::vector<Span> spans = NameSpans(text.bytes, item.key);
      if (spans.empty()) continue;
      add(*project, item.declared.file,
          text.bytes.substr(spans[0].first, spans[0].second - spans[0].first),
          item.kind == XrefItem::Kind::Constant ? kConstant : kVariable, item.declared.line,
          spans[0].first);
    }
  }
  return symbols;
}

Json Server::Definition(const Document& doc, const Params& position) {
  const int line = static_cast<int>(position["line"].Int());
  if (line < 0 || static_cast<size_t>(line) >= doc.utf8.size()) return Json();
  const size_t column =
      CharIndex(doc.utf8[line], static_cast<int>(position["character"].Int()), encoding_);
  const XrefItem* item = ItemAt(doc, line, column);
  // ItemAt finds an item only for a document with a project, so doc.project can be used without a
  // check from here on.
  if (!item || item->declared.file >= doc.project->files().size()) return Json();
  std::vector<Json> ranges = PlaceRanges(*doc.project, item->declared, item->key);
  if (ranges.empty()) return Json();
  return Location(*doc.project, item->declared.file, std::move(ranges.front()));
}

Json Server::References(const Document& doc, const Params& params) {
  const Json& position = params["position"];
  const int line = static_cast<int>(position["line"].Int());
  Json locations = Json::Array();
  if (line < 0 || static_cast<size_t>(line) >= doc.utf8.size()) return locations;
  const size_t column =
      CharIndex(doc.utf8[line], static_cast<int>(position["character"].Int()), encoding_);
  const XrefItem* item = ItemAt(doc, line, column);
  if (!item) return locations;
  std::vector<XrefPlace> places;
  // The declaration is put first, so it heads the answer, and a reference on the same line is then
  // dropped as already done.
  if (params.Get("context").Get("includeDeclaration").boolean) places.push_back(item->declared);
  places.insert(places.end(), item->references.begin(), item->references.end());
  // One line referring twice is found twice by the cross reference: each line's
  // names are given once.
  std::vector<std::pair<uint32_t, int32_t>> done;
  // Suppose the index holds the line "x = x + 1" twice. PlaceRanges finds both names each time, so
  // without the check on done the client would get four locations instead of two.
  for (const XrefPlace& place : places) {
    if (place.file >= doc.project->files().size()) continue;
    if (std::find(done.begin(), done.end(), std::make_pair(place.file, place.line)) != done.end())
      continue;
    done.emplace_back(place.file, place.line);
    for (Json& range : PlaceRanges(*doc.project, place, item->key))
      locations.Push(Location(*doc.project, place.file, std::move(range)));
  }
  return locations;
}

Json Server::Highlights(const Document& doc, const Params& position) {
  const int line = static_cast<int>(position["line"].Int());
  Json highlights = Json::Array();
  if (line < 0 || static_cast<size_t>(line) >= doc.utf8.size()) return highlights;
  const size_t column =
      CharIndex(doc.utf8[line], static_cast<int>(position["character"].Int()), encoding_);
  const XrefItem* item = ItemAt(doc, line, column);
  if (!item) return highlights;
  const uint32_t file = static_cast<uint32_t>(doc.file);
  std::vector<int32_t> lines;
  if (item->declared.file == file) lines.push_back(item->declared.line);
  for (const XrefPlace& r : item->references)
    if (r.file == file) lines.push_back(r.line);
  // unique drops only neighbouring duplicates, so the lines must be sorted first. A line left in
  // twice would have its names highlighted twice.
  std::sort(lines.begin(), lines.end());
  lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
  for (int32_t l : lines)
    for (Json& range : PlaceRanges(*doc.project, {file, l}, item->key)) {
      Json h;
      h.Set("range", std::move(range));
      // In the protocol 3 is a write and 2 a read. Only the declaring line is marked as a write; a
      // reference that assigns a value is still given as 2.
      h.Set("kind", item->declared.file == file && item->declared.line == l ? 3 : 2);
      highlights.Push(std::move(h));
    }
  return highlights;
}

Json Server::Formatting(const Document& doc, int firstLine, int lastLine) {
  Json edits = Json::Array();
  // A form not saved as text is never formatted.
  if (doc.bytes.empty() ||
      (!doc.bytes[0].empty() && static_cast<unsigned char>(doc.bytes[0][0]) > 127))
    return edits;
  const ReformatKeywords keywords =
      doc.project ? doc.project->keywords() : ReformatKeywords::Defaults();
  LineFormatter formatter(keywords, margin_, step_,
                          doc.project ? doc.project->syntax() : ProcedureSyntax{});
  formatter.StartFile();
  std::string after;
  for (size_t i = 0; i < doc.bytes.size(); ++i) {
    const std::string& before = doc.bytes[i];
    // The client's last line after a final line end is no line of the file.
    if (i + 1 == doc.bytes.size() && before.empty() && i > 0) break;
    // Every line passes through the formatter from the top, and those outside firstLine to
    // lastLine, both inclusive, are dropped only afterwards. A range thus gets the same text as it
    // would when the whole document is formatted.
    formatter.FormatInto(before, after);
    if (after == before || static_cast<int>(i) < firstLine || static_cast<int>(i) > lastLine)
      continue;
    // The formatter changes blanks only: the edit replaces the part that differs.
    size_t head = 0;
    while (head < before.size() && head < after.size() && before[head] == after[head]) ++head;
    // The tail may not run into the head, or the two would overlap. From "  x" (two blanks) to "
    // x" (three), head is 2 and tail 1, so the edit covers columns 2 to 2 and inserts one blank.
    size_t tail = 0;
    while (tail < before.size() - head && tail < after.size() - head &&
           before[before.size() - 1 - tail] == after[after.size() - 1 - tail])
      ++tail;
    Json edit;
    edit.Set("range", Range(doc.utf8[i], static_cast<int>(i), head, before.size() - tail));
    edit.Set("newText",
             Cp1252ToUtf8(std::string_view(after).substr(head, after.size() - tail - head)));
    edits.Push(std::move(edit));
  }
  return edits;
}

void Server::PublishDiagnostics(const Document& doc) {
  Json list = Json::Array();
  // Hands back the stored entry, so that the hint for an unused name can put its tag on it. The
  // line must exist in the document.
  const auto add = [&](int line, size_t from, size_t to, int severity, const std::string& text) {
    Json d;
    d.Set("range", Range(doc.utf8[line], line, from, to));
    d.Set("severity", severity);
    d.Set("source", "lumetra");
    d.Set("message", Cp1252ToUtf8(text));
    return &list.Push(std::move(d));
  };
  // A project that could not be loaded is reported on the first line, which an empty document does
  // not have.
  if (!doc.loadError.empty() && !doc.utf8.empty())
    add(0, 0, doc.bytes[0].size(), kError, doc.loadError);
  const bool text = doc.bytes.empty() || doc.bytes[0].empty() ||
                    static_cast<unsigned char>(doc.bytes[0][0]) <= 127;
  const ProcedureSyntax syntax = doc.project ? doc.project->syntax() : ProcedureSyntax{};
  bool seenOptionExplicit = false, seenProcedure = false, continued = false;
  int statement = 0, continuations = 0;
  for (size_t i = 0; text && i < doc.bytes.size(); ++i) {
    const std::string& line = doc.bytes[i];
    const int at = static_cast<int>(i);
    if (line.size() > kMaxLineLength)
      add(at, 0, line.size(), kError,
          "This line is " + IntText(static_cast<long long>(line.size())) +
              " characters long; Visual Basic takes at most 1023.");
    if (!continued) {
      statement = at;
      continuations = 0;
    } else if (++continuations == kMaxContinuations + 1) {
      add(statement, 0, doc.bytes[statement].size(), kError,
          "This statement is continued over more than 24 lines; Visual Basic takes at most 24 "
          "line continuations.");
    }
    const bool wasContinued = continued;
    // Must be updated before the loop moves on below, or the count of continuations would stop
    // once a procedure has been seen. A continued line cannot itself begin "Option Explicit" or a
    // procedure, hence the test of wasContinued.
    continued = IsContinued(line);
    if (wasContinued || seenProcedure || seenOptionExplicit) continue;
    const size_t code = line.find_first_not_of(" \t");
    int16_t nameStart = 0;
    if (code != std::string::npos &&
        LineBegins(std::string_view(line).substr(code), "Option Explicit"))
      seenOptionExplicit = true;
    else if (syntax.IsStart(TraceReductionView(line), nameStart))
      seenProcedure = true;
  }
  // A file without procedures gets no warning. A procedure seen also means there is at least one
  // line, so bytes[0] exists.
  if (text && seenProcedure && !seenOptionExplicit) {
    const std::string name = doc.project && doc.file >= 0 ? doc.project->files()[doc.file].name
                                                          : doc.path.filename().string();
    add(0, 0, doc.bytes[0].size(), kWarning, OptionExplicitWarning(name));
  }
  if (doc.project && doc.file >= 0) {
    for (uint32_t i : doc.project->ItemsDeclaredIn(static_cast<uint32_t>(doc.file))) {
      const XrefItem& item = doc.project->items()[i];
      const int line = item.declared.line;
      if (!item.unreferenced || line < 0 || static_cast<size_t>(line) >= doc.bytes.size()) continue;
      // The index is of the saved file: a line the text no longer has is passed over.
      const std::vector<Span> spans = NameSpans(doc.bytes[line], item.key);
      if (spans.empty()) continue;
      const Span span = spans.front();
      const char* what = item.kind == XrefItem::Kind::Procedure  ? "procedure"
                         : item.kind == XrefItem::Kind::Constant ? "constant"
                                                                 : "variable";
      Json* d = add(line, span.first, span.second, kHint,
                    std::string("The ") + what + " " +
                        doc.bytes[line].substr(span.first, span.second - span.first) +
                        " is never referenced.");
      // The tag lets an editor show the name faded instead of underlined.
      d->Set("tags", Json::Array()).Push(kUnnecessary);
    }
  }
  Json params;
  params.Set("uri", doc.uri);
  params.Set("diagnostics", std::move(list));
  // Sent even when the list is empty, because each publication replaces the one before it for this
  // URI: an empty list clears the problems that have been put right.
  SendNotification("textDocument/publishDiagnostics", std::move(params));
}

}  // namespace lumetra::lsp
