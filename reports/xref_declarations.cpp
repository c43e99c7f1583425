#include "reports/xref_declarations.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "model/engine_host.h"
#include "model/project_file.h"
#include "model/source_header.h"
#include "model/source_lines.h"
#include "platform/line_file.h"
#include "platform/vb_text.h"
#include "platform/vb_value.h"
#include "reports/xref_lines.h"

namespace lumetra {

namespace {

// Whether a line takes part in the scan, by its first letter (asked of every
// line); opens and nameStart tell a procedure header.
bool TakesPartInScan(std::string_view line, const XrefRules& rules, int16_t& nameStart,
                     bool& opens) {
  opens = false;
  if (line.empty()) return false;
  switch (line[0]) {
    case 'G':
      return LineBegins(line, "Global ");
    case 'D':
      return LineBegins(line, "Dim ");
    case 'C':
      return LineBegins(line, "Const ");
    case 'E':
      return rules.syntax.BeginsEnd(line) || (rules.vb56 && LineBegins(line, "Enum "));
    case 'I':
      return rules.modern && LineBegins(line, "Implements ");
    case 'T':
      return rules.vb56 && LineBegins(line, "Type ");
    case 'S':
    case 'P':
    case 'F':
      // Every header begins with Sub, Function, Property, Static, Public, Private or
      // Friend.
      opens = rules.syntax.IsStart(line, nameStart);
      return opens || LineBegins(line, "Static ") ||
             (rules.modern && (LineBegins(line, "Public ") || LineBegins(line, "Private ")));
    default:
      return false;
  }
}

// A module-level statement after "Public " or "Private " that declares no
// variable or constant: an API declaration, an event, an enumeration or a type.
bool DeclaresNoItem(std::string_view rest) {
  return LineBegins(rest, "Declare ") || LineBegins(rest, "Event ") || LineBegins(rest, "Enum ") ||
         LineBegins(rest, "Type ");
}

bool IsStandardModule(std::string_view fileName) { return EndsWith(UCase(fileName), ".BAS"); }

// The procedure's name from the header (type characters removed): from the name's
// position up to the blank or "(" before its argument list.
std::string HeaderName(std::string_view header, int16_t nameStart) {
  if (nameStart < 1 || static_cast<size_t>(nameStart - 1) > header.size()) return std::string();
  std::string_view rest = header.substr(static_cast<size_t>(nameStart - 1));
  return std::string(rest.substr(0, rest.find_first_of(" (")));
}

// A header whose words before the name are neither Private nor Friend: a member
// the class shows to its clients.
bool IsPublicHeader(std::string_view header, int16_t nameStart) {
  const std::string before =
      " " + std::string(header.substr(0, std::max<size_t>(nameStart, 1) - 1));
  return before.find(" Private ") == std::string::npos &&
         before.find(" Friend ") == std::string::npos;
}

void AddDeclaration(XrefTables& tables, const std::string& fileName, int kind, uint32_t file,
                    const std::string& procedure, std::string_view item, int32_t line,
                    XrefUse use) {
  XrefEntry entry;
  entry.kind = kind;
  entry.file = file;
  entry.declaredLine = line;
  entry.use = use;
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

// What calls a file's procedures from outside the project's code: the interfaces
// it implements ("IFoo_" begins their procedures), its WithEvents objects ("mTimer_"
// begins their handlers) and, in a component, whether it is public.
struct OutsideCallers {
  struct Prefix {
    std::string lower;  // "ifoo_"
    XrefUse use;
    uint32_t name;  // in XrefTables::useNames
  };
  std::vector<Prefix> prefixes;
  bool exposed = false;  // "Attribute VB_Exposed = True"

  void Add(XrefTables& tables, std::string_view name, XrefUse use) {
    if (name.empty()) return;
    tables.useNames.emplace_back(name);
    prefixes.push_back(
        {LowerXref(name) + "_", use, static_cast<uint32_t>(tables.useNames.size() - 1)});
  }
  // The use of a procedure named procedure.
  XrefUse Of(std::string_view procedure, bool publicMember, const XrefRules& rules,
             uint32_t& name) const {
    const std::string lower = LowerXref(procedure);
    for (const Prefix& p : prefixes) {
      if (lower.size() > p.lower.size() && lower.compare(0, p.lower.size(), p.lower) == 0) {
        name = p.name;
        return p.use;
      }
    }
    name = 0;
    return rules.component && exposed && publicMember ? XrefUse::Interface : XrefUse::None;
  }
};

// The declarations of one name that the branches of an #If give: the first is the
// item, the others add nothing.
class Alternatives {
 public:
  void Line(std::string_view directive) {
    if (LineBegins(directive, "#If ")) {
      ++depth_;
    } else if (LineBegins(directive, "#End If") && depth_ > 0 && --depth_ == 0) {
      seen_.clear();
    }
  }
  // Whether a declaration of kind in scope (a procedure's name or empty) named by
  // item ("X = 1", "a()", "Name") is another branch's.
  bool Repeated(char kind, std::string_view scope, std::string_view item) {
    if (depth_ == 0) return false;
    const size_t end = item.find_first_of(" =(");
    std::string key(1, kind);
    key.append(LowerXref(scope)).append(1, '\x01').append(LowerXref(item.substr(0, end)));
    return !seen_.insert(std::move(key)).second;
  }

 private:
  int depth_ = 0;
  std::unordered_set<std::string> seen_;
};

}  // namespace

XrefRules XrefRulesFor(const LoadedProject& project) {
  XrefRules rules;
  const ProjectKind& kind = project.kind;
  rules.syntax = project.syntax;
  rules.modern = kind.version != VBVersion::VB3;
  rules.vb56 = kind.IsVB56();
  // An ActiveX EXE exposes its public members as a DLL or control does.
  rules.component = rules.vb56 && (project.IsComponent() || EqualsNoCase(project.type, "OleExe"));
  return rules;
}

std::string ProcedureKeyName(std::string_view header, int16_t nameStart,
                             const ProcedureSyntax& syntax, std::string name) {
  if (!syntax.vb56 || syntax.TypeOf(header, nameStart) != ProcedureType::Property) return name;
  const std::string label = VB56LabelName(header, nameStart);
  const size_t kind = label.rfind('[');
  return kind == std::string::npos ? name : name + label.substr(kind);
}

bool OpensTypeOrEnum(std::string_view line) {
  if (LineBegins(line, "Public "))
    line.remove_prefix(7);
  else if (LineBegins(line, "Private "))
    line.remove_prefix(8);
  if (!LineBegins(line, "Type ") && !LineBegins(line, "Enum ")) return false;
  // "Type Point", never a property line of a form's block ("Type = 1").
  const std::string_view name = TrimView(line.substr(5));
  if (name.empty()) return false;
  for (char c : name)
    if (!IsXrefNameCharacter(c)) return false;
  return true;
}

int64_t ScanFileDeclarations(const SourceEntry& source, uint32_t file, XrefTables& tables,
                             EngineHost* host, XrefLineProgress* progress, const XrefRules& rules) {
  const ProcedureSyntax& syntax = rules.syntax;
  int64_t lines = 0;
  LineReader reader(source.path);
  // procedure: the procedure's name, as the procedures table lists it; key: the
  // name its own declarations are filed under (ProcedureKeyName).
  std::string procedure, key;
  std::string_view raw;
  std::string line, piece;
  int32_t physical = 0;
  SourceFileHeader fileHeader;
  bool inHeader = syntax.vb56;
  // A VB4-6 module's Public declarations are the project's globals; those of a
  // form, class or control belong to it.
  const bool standardModule = IsStandardModule(source.name);
  const std::string fileName = XrefFileKeyName(source.name);
  std::vector<std::string> properties;  // the file's property names, lower-cased
  OutsideCallers callers;
  Alternatives alternatives;
  // A VB5/6 Type or Enum block: its name, and whether it is Private.
  enum class Block { None, Type, Enum } block = Block::None;
  std::string blockName;
  bool blockPrivate = false;
  // A statement continued with " _": joined before it is looked at.
  bool joining = false;
  int32_t joinedFrom = 0;
  while (reader.NextView(raw)) {
    ++physical;
    // A form saved in binary format contributes nothing from here on. In VB4 and
    // later a line may begin with a Windows-1252 letter ("Ärger = 1"): only the
    // file's first line tells.
    if (!raw.empty() && static_cast<unsigned char>(raw[0]) > 127 &&
        (!rules.modern || physical == 1))
      break;
    ++lines;
    if (progress) progress->Count();
    if (inHeader) {
      if (fileHeader.Takes(raw)) {
        if (LineBegins(TrimView(raw), "Attribute VB_Exposed = True")) callers.exposed = true;
        continue;
      }
      inHeader = false;
    }
    int16_t nameStart = 0;
    int32_t declared = physical;
    if (joining) {
      PrepareXrefLine(raw, piece, rules.modern);
      line.pop_back();  // the "_", its blank kept
      line += piece;
      if (IsContinued(line)) continue;
      joining = false;
      declared = joinedFrom;
    } else {
      // The prepared line is the line from its start up to the first quote,
      // apostrophe or colon, so it can begin with one of the keywords only when the
      // start does: most lines need no preparing.
      const std::string_view start = XrefLineStart(raw);
      if (rules.modern && !start.empty() && start[0] == '#') {
        alternatives.Line(start);
        continue;
      }
      bool opensAtStart = false;
      if (block == Block::None && !TakesPartInScan(start, rules, nameStart, opensAtStart)) continue;
      PrepareXrefLine(raw, line, rules.modern);
      if (rules.modern && IsContinued(line)) {
        joining = true;
        joinedFrom = physical;
        continue;
      }
    }
    if (block != Block::None) {
      if (LineBegins(line, "End Type") || LineBegins(line, "End Enum")) {
        block = Block::None;
        continue;
      }
      if (line.empty()) continue;
      // A member: an Enum's is a constant ("ikFood = 1"), a Type's a variable named
      // after its type ("ItemRecord.Name"), which only a name after a dot reaches.
      std::string work = CollapseParentheses(line);
      RemoveDataTypeCharacters(work);
      std::string item(TrimView(work));
      const int kind = block == Block::Enum && !blockPrivate ? 1 : 3;
      if (block == Block::Type) item = blockName + "." + item;
      const XrefUse use =
          rules.component && callers.exposed && !blockPrivate ? XrefUse::Interface : XrefUse::None;
      if (!alternatives.Repeated(static_cast<char>('0' + kind), "", item))
        AddDeclaration(tables, fileName, kind, file, "", item, declared, use);
      if (host) host->run.LetEventsRun();
      continue;
    }
    bool opens = false;
    if (!TakesPartInScan(line, rules, nameStart, opens)) continue;
    if (syntax.BeginsEnd(line)) {
      procedure.clear();
      key.clear();
      continue;
    }
    if (procedure.empty() && !opens) {
      if (rules.vb56 && OpensTypeOrEnum(line)) {
        const bool isPrivate = LineBegins(line, "Private ");
        std::string_view rest = line;
        if (isPrivate)
          rest.remove_prefix(8);
        else if (LineBegins(rest, "Public "))
          rest.remove_prefix(7);
        block = LineBegins(rest, "Type ") ? Block::Type : Block::Enum;
        rest = TrimView(rest.substr(5));
        blockName = std::string(rest.substr(0, rest.find(' ')));
        blockPrivate = isPrivate;
        continue;
      }
      if (rules.modern && LineBegins(line, "Implements ")) {
        callers.Add(tables, TrimView(std::string_view(line).substr(11)), XrefUse::Implements);
        continue;
      }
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
      bool isPublic = false;
      std::string_view rest;
      if (syntax.vb56 && opens && first) {
        // A header first: "Public Sub", "Private Function", "Static Sub" open one.
        kind = 5;
      } else if (rules.modern && procedure.empty() &&
                 (LineBegins(statement, "Public ") || LineBegins(statement, "Private "))) {
        isPublic = statement[1] == 'u';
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
        if (header && !procedure.empty() && !another &&
            !alternatives.Repeated('5', "", procedure)) {
          XrefEntry entry;
          entry.kind = 5;
          entry.file = file;
          entry.procedure = procedure;
          entry.declaredLine = declared;
          entry.text = fileName + " " + procedure;
          entry.use = callers.Of(procedure, IsPublicHeader(work, nameStart), rules, entry.useOf);
          tables.ProcedureTable.push_back(std::move(entry));
        }
        if (host) host->run.LetEventsRun();
        continue;
      }
      if (kind == 0) continue;
      const XrefUse use = kind == 3 && isPublic && rules.component && callers.exposed
                              ? XrefUse::Interface
                              : XrefUse::None;
      for (std::string_view item : SplitOutsideQuotes(rest, ',')) {
        // "Private WithEvents Timer As Clock": the variable is Timer, and its
        // events' handlers are Timer_....
        if (rules.modern && LineBegins(item, "WithEvents ")) {
          item = TrimView(item.substr(11));
          if (procedure.empty()) callers.Add(tables, item, XrefUse::Events);
        }
        if (!item.empty() && !alternatives.Repeated(static_cast<char>('0' + kind), key, item))
          AddDeclaration(tables, fileName, kind, file, key, item, declared, use);
        if (host) host->run.LetEventsRun();
      }
    }
  }
  return lines;
}

}  // namespace lumetra
