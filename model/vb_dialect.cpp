/*
 * Decides which Visual Basic version and width a project has, and how procedure headers, ends and
 * exits are recognised in its code. Detection looks at the project file's keys first and then at
 * the first lines of the listed sources, whose verdicts are cached for the whole process;
 * WithProjectIni then lays the settings of LUMTR96.INI over the result. The ProjectKind that comes
 * out selects the test for source entries, the trace module's name and, through SyntaxFor, the
 * ProcedureSyntax applied to code lines. Name positions passed between the procedure functions
 * count from 1.
 */
#include "model/vb_dialect.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <mutex>
#include <string>
#include <unordered_map>

#include "model/project_file.h"
#include "model/source_lines.h"
#include "platform/dos_path.h"
#include "platform/line_file.h"
#include "platform/profile.h"
#include "platform/vb_error.h"
#include "platform/vb_value.h"

namespace lumetra {

namespace {

namespace fs = std::filesystem;

// Keys of a .VBP that only VB5 and later write.
// ("Type=Exe" and the like always; "Startup" is left out, VB4 may write it too.)
constexpr std::array<std::string_view, 13> kVB5OnlyKeys = {"Type",
                                                           "UserControl",
                                                           "PropertyPage",
                                                           "UserDocument",
                                                           "Designer",
                                                           "CompatibleMode",
                                                           "ThreadingModel",
                                                           "Retained",
                                                           "CompilationType",
                                                           "OptimizationType",
                                                           "MaxNumberOfThreads",
                                                           "ThreadPerObject",
                                                           "DebugStartupOption"};

// A project-file key together with the extension its file must have; IsVB56SourceEntry asks for
// both.
struct SourceKey {
  std::string_view key;
  std::string_view extension;
};
constexpr std::array<SourceKey, 6> kVB56SourceKeys = {{{"Form", ".frm"},
                                                       {"Module", ".bas"},
                                                       {"Class", ".cls"},
                                                       {"UserControl", ".ctl"},
                                                       {"PropertyPage", ".pag"},
                                                       {"UserDocument", ".dob"}}};

// The text before the first "=", without outer blanks, or empty when there is no "=". The result
// is a view into the line, so the line must outlive it.
std::string_view KeyOf(std::string_view line) {
  const size_t equals = line.find('=');
  if (equals == std::string_view::npos) return {};
  return TrimView(line.substr(0, equals));
}

// What a source's first line says: VB5/6, VB4, or nothing decisive; or that the
// file is a form not saved as text (its first byte above 127), which says nothing
// of the version either. A class says less than a form: VB4 wrote
// "VERSION 1.0 CLASS" as well.
enum class FirstLineSays { Nothing, VB4, VB56, Class, NotText };

FirstLineSays JudgeFirstLine(std::string_view line) {
  line = TrimView(line);
  // The blank after the word is part of the test, so a line holding just "VERSION" decides
  // nothing. A match also proves that there are eight characters to skip below.
  if (!StartsWith(UCase(line.substr(0, 8)), "VERSION ")) return FirstLineSays::Nothing;
  const std::string_view rest = TrimView(line.substr(8));
  // Must come before the number is read: "VERSION 1.0 CLASS" would otherwise count as version 1
  // and decide nothing.
  if (FindNoCase(rest, "CLASS") != std::string_view::npos) return FirstLineSays::Class;
  const double version = Val(rest);
  if (version >= 5.0) return FirstLineSays::VB56;
  if (version >= 4.0) return FirstLineSays::VB4;
  return FirstLineSays::Nothing;
}

// Only the first line is wanted: the reader is told the file is short, so it reads
// a first block of 4 KB, and more only while no line end has come.
constexpr long long kFirstLineBlock = 4095;

FirstLineSays ReadAndJudgeSource(const fs::path& file) {
  try {
    LineReader reader(file, kFirstLineBlock);
    std::string line;
    // Asked before a line is read, because a binary form has no text line to judge.
    if (reader.IsBinaryForm()) return FirstLineSays::NotText;
    if (!reader.Next(line)) return FirstLineSays::Nothing;
    return JudgeFirstLine(line);
  } catch (const VBError&) {
    return FirstLineSays::Nothing;  // a missing source is reported by the scan
  }
}

// One operation asks for the project's kind many times, and each asking judged
// every form again. A source whose status is what it was when judged (the same
// inode, size and change times: a rewrite through a work file makes a new inode)
// keeps its verdict, so a repeated judging costs a status call, not a read.
FirstLineSays JudgeSource(const fs::path& file) {
  // The file status at the time of judging, with the verdict it led to. Times are compared to the
  // nanosecond, and the change time also catches a rewrite that keeps size and modification time.
  struct Judged {
    dev_t device;
    ino_t inode;
    off_t size;
    struct timespec modified, changed;
    FirstLineSays says;
  };
  // Guards the map alone. The file is read outside the lock, so two threads may judge the same
  // source at once; each stores its own verdict and the later one stays.
  static std::mutex mutex;
  static std::unordered_map<std::string, Judged> judged;
  struct stat st;
  // Without a status there is nothing to compare later, so this verdict is not stored.
  if (::stat(file.c_str(), &st) != 0) return ReadAndJudgeSource(file);
  const auto same = [&](const Judged& j) {
    return j.device == st.st_dev && j.inode == st.st_ino && j.size == st.st_size &&
           j.modified.tv_sec == st.st_mtim.tv_sec && j.modified.tv_nsec == st.st_mtim.tv_nsec &&
           j.changed.tv_sec == st.st_ctim.tv_sec && j.changed.tv_nsec == st.st_ctim.tv_nsec;
  };
  {
    std::lock_guard<std::mutex> lock(mutex);
    const auto found = judged.find(file.string());
    if (found != judged.end() && same(found->second)) return found->second.says;
  }
  // The status was taken before this read. If the file changes in between, the entry keeps the
  // older status, and the next call sees a difference and judges again.
  const FirstLineSays says = ReadAndJudgeSource(file);
  std::lock_guard<std::mutex> lock(mutex);
  judged[file.string()] = {st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim, says};
  return says;
}

// What in a VB4 project-file line says the project is for 32-bit Windows: the keys
// only the 32-bit environment writes, or a control or library of 32-bit Windows
// ("COMDLG32.OCX", "OLEPRO32.DLL", a file under SYSTEM32). Empty when nothing does.
std::string ThirtyTwoBitSign(std::string_view line, std::string_view key) {
  // The returned text is worded to serve as ProjectKind's reason. The caller passes the key of
  // this same line, so an "=" is known to be present where the value is cut off.
  if (EqualsNoCase(key, "ExeName32") || EqualsNoCase(key, "Path32"))
    return "has " + std::string(key) + "=";
  if (!EqualsNoCase(key, "Object") && !EqualsNoCase(key, "Reference")) return {};
  const std::string_view value = line.substr(line.find('=') + 1);
  // The file names of the line lie between its separators.
  size_t from = 0;
  // A value ending in a separator still gets its empty last part looked at. After the last part,
  // from is one past the size, which ends the loop.
  while (from <= value.size()) {
    size_t to = value.find_first_of("#;", from);
    if (to == std::string_view::npos) to = value.size();
    const std::string_view part = TrimView(value.substr(from, to - from));
    from = to + 1;
    // Under SYSTEM32 the directory is proof enough, whatever the file's name or extension.
    if (FindNoCase(part, "\\SYSTEM32\\") != std::string_view::npos) {
      const size_t slash = part.find_last_of('\\');
      return "lists " + std::string(part.substr(slash + 1));
    }
    // Without a slash find_last_of gives npos, and npos + 1 is 0, so the whole part is the name.
    const std::string_view name = part.substr(part.find_last_of("\\/") + 1);
    const size_t dot = name.rfind('.');
    // At least two characters must stand before the dot, or dot - 2 below would wrap around.
    if (dot == std::string_view::npos || dot < 2) continue;
    const std::string extension = UCase(name.substr(dot));
    if (extension != ".OCX" && extension != ".DLL" && extension != ".TLB" && extension != ".OLB")
      continue;
    // In "COMDLG32.OCX" the dot is at 8, and the two characters from 6 are "32".
    if (name.substr(dot - 2, 2) == "32") return "lists " + std::string(name);
  }
  return {};
}

// Matches a word followed by a blank, so "Subtotal" does not begin with the word "Sub". On success
// after is the offset past the word and its blanks: 5 for "Sub  Main" with two blanks. On failure
// after keeps its old value.
bool BeginsWord(std::string_view text, std::string_view word, size_t& after) {
  if (!LineBegins(text, word) || text.size() == word.size() || text[word.size()] != ' ')
    return false;
  after = word.size();
  while (after < text.size() && text[after] == ' ') ++after;
  return true;
}

}  // namespace

// A source that cannot be read gives false, since JudgeSource then reports Nothing rather than
// NotText.
bool IsSourceNotSavedAsText(const fs::path& file) {
  return JudgeSource(file) == FirstLineSays::NotText;
}

std::string ProjectKindText(const ProjectKind& kind) {
  std::string text = "Visual Basic ";
  switch (kind.version) {
    case VBVersion::VB3:
      text += "3";
      break;
    case VBVersion::VB4:
      text += "4";
      break;
    case VBVersion::VB56:
      text += "5/6";
      break;
  }
  text += kind.is32Bit ? ", 32-bit" : ", 16-bit";
  if (kind.overridden) text += " (set in LUMTR96.INI)";
  return text;
}

std::string ProjectKindExplained(const ProjectKind& kind) {
  std::string text = ProjectKindText(kind);
  // The reason tells what the files showed, so it is left out when the INI has set the kind to
  // something else.
  if (!kind.overridden && !kind.reason.empty()) text += ": " + kind.reason;
  return text;
}

ProjectKind DetectProjectKindFromFiles(const fs::path& projectFile) {
  std::vector<std::string> lines;
  try {
    lines = ReadProjectFileLines(projectFile);
  } catch (const VBError&) {
    // An unreadable project file is judged as one without lines, which leaves the extension to
    // decide: VB4 for .VBP, VB3 for others.
    return DetectProjectKindFromFiles(projectFile, {});
  }
  return DetectProjectKindFromFiles(projectFile, lines);
}

// For a .VBP, a key of VB5 or later settles it at once; otherwise the first form with a decisive
// version does, then the presence of classes, and VB4 is what remains. A file with another
// extension is VB3 unless a line in VB4's form or a form's version says VB4. Sources are opened
// only after the keys have left the question open.
ProjectKind DetectProjectKindFromFiles(const fs::path& projectFile,
                                       const std::vector<std::string>& projectLines) {
  ProjectKind kind;
  const bool isMak = !EqualsNoCase(projectFile.extension().string(), ".VBP");
  if (!isMak) kind.version = VBVersion::VB4;

  // The project file's keys first: they need no other file.
  std::vector<std::string> sources;
  std::string vb4Line;  // a .MAK line in VB4's form
  std::string bits32;   // why a VB4 project is 32-bit
  for (const std::string& line : projectLines) {
    const std::string_view key = KeyOf(line);
    if (key.empty()) {
      // A VB3 entry is the file name itself.
      if (isMak && EndsWith(line, ".FRM")) sources.push_back(Trim(line));
      continue;
    }
    if (!isMak) {
      for (std::string_view only : kVB5OnlyKeys) {
        if (EqualsNoCase(key, only)) {
          kind.version = VBVersion::VB56;
          kind.is32Bit = true;
          kind.reason = "has " + std::string(key) + "=";
          return kind;
        }
      }
    }
    // Keeps the first sign found. It has no effect unless the project turns out to be VB4, where
    // the vb4 lambda below applies it.
    if (bits32.empty()) bits32 = ThirtyTwoBitSign(line, key);
    const bool form = EqualsNoCase(key, "Form");
    if (isMak && vb4Line.empty() &&
        (form || (EqualsNoCase(key, "Module") && line.find(';') != std::string::npos)))
      vb4Line = Trim(line);
    // Classes are collected for a .VBP alone, because their first line matters just in the loop
    // that handles that kind.
    if (form || (!isMak && EqualsNoCase(key, "Class"))) {
      std::string rest = line;
      bool isVB4 = false;
      sources.push_back(StripVB4Stuff(rest, isVB4));
    }
  }
  // Ends detection as VB4. A 32-bit sign replaces the reason passed in, so a project recognised by
  // its form can end up explained as "has ExeName32=".
  const auto vb4 = [&](std::string reason) {
    kind.version = VBVersion::VB4;
    kind.reason = std::move(reason);
    if (!bits32.empty()) {
      kind.is32Bit = true;
      kind.reason = bits32;
    }
    return kind;
  };
  if (isMak) {
    if (!vb4Line.empty()) return vb4("lists " + vb4Line);
    for (const std::string& name : sources)
      if (JudgeSource(ResolveDosPath(name, projectFile.parent_path())) == FirstLineSays::VB4)
        return vb4(name + " says VERSION 4.00");
    return kind;  // VB3
  }
  bool sawClass = false;
  for (const std::string& name : sources) {
    // The first form with a decisive version ends the search, so the order of the project's lines
    // matters if forms disagree.
    switch (JudgeSource(ResolveDosPath(name, projectFile.parent_path()))) {
      case FirstLineSays::VB56:
        kind.version = VBVersion::VB56;
        kind.is32Bit = true;
        kind.reason = name + " says VERSION 5.00 or later";
        return kind;
      case FirstLineSays::VB4:
        return vb4(name + " says VERSION 4.00");
      case FirstLineSays::Class:
        // The search goes on after a class, since a later form may still say VB4 and that
        // outweighs the class.
        sawClass = true;
        break;
      case FirstLineSays::Nothing:
      case FirstLineSays::NotText:
        break;
    }
  }
  // Classes and no form of VB4's.
  if (sawClass) {
    kind.version = VBVersion::VB56;
    kind.is32Bit = true;
    kind.reason = "classes and no VB4 form";
    return kind;
  }
  // No source was decisive, as when all are missing or binary. The reason stays empty unless a
  // 32-bit sign supplies one.
  return vb4("");
}

ProjectKind DetectProjectKind(const fs::path& projectFile) {
  return WithProjectIni(projectFile, DetectProjectKindFromFiles(projectFile));
}

ProjectKind DetectProjectKind(const fs::path& projectFile,
                              const std::vector<std::string>& projectLines) {
  return WithProjectIni(projectFile, DetectProjectKindFromFiles(projectFile, projectLines));
}

// Lays the project's own settings over a detected kind. The INI is looked for beside the project
// file, and values outside the accepted numbers are ignored, leaving what was detected.
ProjectKind WithProjectIni(const fs::path& projectFile, ProjectKind kind) {
  const ProfileFile ini(projectFile.parent_path() / "LUMTR96.INI");
  if (const auto version = ini.Get(kProjectKindSection, "Version")) {
    const int number = ValInt(*version);
    if (number == 3 || number == 4 || number == 5 || number == 6) {
      const VBVersion wanted = number == 3   ? VBVersion::VB3
                               : number == 4 ? VBVersion::VB4
                                             : VBVersion::VB56;
      // A setting that agrees with the detected version does not count as an override, and a flag
      // that is already set is kept.
      kind.overridden = kind.overridden || wanted != kind.version;
      kind.version = wanted;
      kind.is32Bit = wanted == VBVersion::VB56;
    }
  }
  // Tested after Version has been applied, because Bits matters for VB4 alone: with Version=4 and
  // Bits=32 the project becomes 32-bit, while with Version=3 or Version=6 Bits is not read.
  if (kind.version == VBVersion::VB4) {
    if (const auto bits = ini.Get(kProjectKindSection, "Bits")) {
      const int number = ValInt(*bits);
      if (number == 16 || number == 32) {
        kind.overridden = kind.overridden || (number == 32) != kind.is32Bit;
        kind.is32Bit = number == 32;
      }
    }
  }
  return kind;
}

// The first matching key decides the answer. The file name must be longer than the extension, so
// ".frm" alone is refused, and a Form line naming a .bas file is no source entry.
bool IsVB56SourceEntry(std::string_view projectLine) {
  const std::string_view key = KeyOf(projectLine);
  if (key.empty()) return false;
  for (const SourceKey& source : kVB56SourceKeys) {
    if (!EqualsNoCase(key, source.key)) continue;
    std::string rest(projectLine);
    bool isVB4 = false;
    const std::string name = StripVB4Stuff(rest, isVB4);
    return name.size() > source.extension.size() &&
           EqualsNoCase(std::string_view(name).substr(name.size() - source.extension.size()),
                        source.extension);
  }
  return false;
}

// The first Type line wins, with blanks around its value removed; without such a line the result
// is empty.
std::string ProjectTypeOf(const std::vector<std::string>& projectLines) {
  for (const std::string& line : projectLines) {
    if (!EqualsNoCase(KeyOf(line), "Type")) continue;
    return std::string(TrimView(std::string_view(line).substr(line.find('=') + 1)));
  }
  return {};
}

bool IsComponentType(std::string_view type) {
  return EqualsNoCase(type, "OleDll") || EqualsNoCase(type, "Control");
}

// Accepts what IsSourceEntry accepts, and beyond that a line ending in .BAS or .FRM in either
// case. The key test keeps this second way to bare file names and to Form and Module lines, so
// another key whose value ends in .FRM does not pass by it.
bool IsVB4SourceEntry(std::string_view projectLine) {
  if (IsSourceEntry(projectLine)) return true;
  const std::string_view line = RTrimView(projectLine);
  if (line.size() < 4) return false;
  const std::string extension = UCase(line.substr(line.size() - 4));
  if (extension != ".BAS" && extension != ".FRM") return false;
  const std::string_view key = KeyOf(line);
  return key.empty() || EqualsNoCase(key, "Form") || EqualsNoCase(key, "Module");
}

bool IsProjectSourceEntry(const ProjectKind& kind, std::string_view projectLine) {
  switch (kind.version) {
    case VBVersion::VB3:
      return IsSourceEntry(projectLine);
    case VBVersion::VB4:
      return IsVB4SourceEntry(projectLine);
    case VBVersion::VB56:
      return IsVB56SourceEntry(projectLine);
  }
  return false;
}

// Parses modifiers, then the procedure keyword, then the start of the name. In "Private Static Sub
// Main()" the modifiers take 8 and 7 characters and "Sub " takes 4, so nameStart is 20, counted
// from 1. When the result is false, nameStart is 0 and type is left untouched.
bool IsVB56ProcedureStart(std::string_view codeLine, int16_t& nameStart, ProcedureType* type) {
  nameStart = 0;
  // A cheap first test, as the modifiers and keywords accepted below begin with one of these
  // letters. It also means that the line must come without leading blanks.
  if (codeLine.empty() || (codeLine[0] != 'S' && codeLine[0] != 'P' && codeLine[0] != 'F'))
    return false;
  size_t at = 0;
  size_t after = 0;
  // The modifiers, each at most once, in any order.
  unsigned seen = 0;
  // Each pass takes one modifier and the loop ends when none fits. A repeated one is not taken
  // again, so "Public Public Sub" fails at the keyword test.
  for (bool more = true; more;) {
    more = false;
    constexpr std::array<std::string_view, 4> kModifiers = {"Public", "Private", "Friend",
                                                            "Static"};
    for (unsigned m = 0; m < kModifiers.size(); ++m) {
      if ((seen & (1u << m)) == 0 && BeginsWord(codeLine.substr(at), kModifiers[m], after)) {
        seen |= 1u << m;
        at += after;
        more = true;
        break;
      }
    }
  }
  const std::string_view rest = codeLine.substr(at);
  ProcedureType found;
  if (BeginsWord(rest, "Sub", after)) {
    found = ProcedureType::Sub;
  } else if (BeginsWord(rest, "Function", after)) {
    found = ProcedureType::Function;
  } else if (BeginsWord(rest, "Property", after)) {
    const std::string_view accessor = rest.substr(after);
    size_t afterAccessor = 0;
    if (!BeginsWord(accessor, "Get", afterAccessor) &&
        !BeginsWord(accessor, "Let", afterAccessor) && !BeginsWord(accessor, "Set", afterAccessor))
      return false;
    // Adds the accessor to the keyword's length: for "Property Get Value" 9 + 4 = 13, which makes
    // nameStart 14.
    after += afterAccessor;
    found = ProcedureType::Property;
  } else {
    return false;
  }
  // BeginsWord also accepts a keyword followed by nothing but blanks, so "Sub " gets this far and
  // is turned away here.
  if (at + after >= codeLine.size()) return false;  // no name
  nameStart = static_cast<int16_t>(at + after + 1);
  if (type) *type = found;
  return true;
}

bool ProcedureSyntax::IsStart(std::string_view codeLine, int16_t& nameStart) const {
  return vb56 ? IsVB56ProcedureStart(codeLine, nameStart) : IsProcedureStart(codeLine, nameStart);
}

// For VB5/6 the header is parsed again and nameStart is not needed. It serves the fallback, which
// is also taken when that parse fails, and there anything without "Sub " counts as a Function.
ProcedureType ProcedureSyntax::TypeOf(std::string_view header, int16_t nameStart) const {
  ProcedureType type = ProcedureType::Function;
  int16_t start = 0;
  if (vb56 && IsVB56ProcedureStart(header, start, &type)) return type;
  // The sixteen prefixes: Sub when the text before the name holds "Sub ".
  const std::string_view before = header.substr(0, nameStart > 0 ? nameStart - 1 : 0);
  return before.find("Sub ") != std::string_view::npos ? ProcedureType::Sub
                                                       : ProcedureType::Function;
}

// A plain prefix test, looser than IsEnd: "End Subx" passes here. The size and first letter rule
// out most lines before any comparison; 7 is the length of "End Sub".
bool ProcedureSyntax::BeginsEnd(std::string_view reduced) const {
  if (reduced.size() < 7 || reduced[0] != 'E') return false;
  return LineBegins(reduced, "End Sub") || LineBegins(reduced, "End Function") ||
         (vb56 && LineBegins(reduced, "End Property"));
}

bool ProcedureSyntax::BeginsExit(std::string_view reduced) const {
  if (reduced.size() < 8 || reduced[0] != 'E') return false;
  return LineBegins(reduced, "Exit Sub") || LineBegins(reduced, "Exit Function") ||
         (vb56 && LineBegins(reduced, "Exit Property"));
}

namespace {

// Tells whether a keyword stops here: at the end of the line, a blank or tab, a statement colon, a
// comment's quote or a carriage return.
bool EndsKeyword(std::string_view rest) {
  return rest.empty() || rest[0] == ' ' || rest[0] == '\t' || rest[0] == ':' || rest[0] == '\'' ||
         rest[0] == '\r';
}

bool BeginsStatement(std::string_view reduced, std::string_view keyword) {
  return LineBegins(reduced, keyword) && EndsKeyword(reduced.substr(keyword.size()));
}

}  // namespace

// Unlike BeginsEnd, the keyword must be complete: "End Sub: X" and "End Sub'note" pass, "End Subx"
// does not.
bool ProcedureSyntax::IsEnd(std::string_view reduced) const {
  if (reduced.size() < 7 || reduced[0] != 'E') return false;
  return BeginsStatement(reduced, "End Sub") || BeginsStatement(reduced, "End Function") ||
         (vb56 && BeginsStatement(reduced, "End Property"));
}

// The strict counterpart of BeginsExit, with the same rule for what may follow the keyword as in
// IsEnd.
bool ProcedureSyntax::IsExit(std::string_view reduced) const {
  if (reduced.size() < 8 || reduced[0] != 'E') return false;
  return BeginsStatement(reduced, "Exit Sub") || BeginsStatement(reduced, "Exit Function") ||
         (vb56 && BeginsStatement(reduced, "Exit Property"));
}

// Tries each capital E as a possible start until one fits, so an end behind other statements is
// found, as in "X = 1: End Sub". What follows the keyword is not checked.
bool ProcedureSyntax::ContainsEnd(std::string_view line) const {
  for (size_t at = line.find('E'); at != std::string_view::npos; at = line.find('E', at + 1)) {
    const std::string_view rest = line.substr(at);
    if (LineBegins(rest, "End Sub") || LineBegins(rest, "End Function") ||
        (vb56 && LineBegins(rest, "End Property")))
      return true;
  }
  return false;
}

bool ProcedureSyntax::IsAttributeLine(std::string_view line) const {
  // Leading blanks are allowed here, unlike in the tests for procedure starts and ends.
  return vb56 && LineBegins(LTrimView(line), "Attribute ");
}

// Builds the name shown for a procedure; a property gets its accessor added, since its Get, Let
// and Set procedures share one name. "Property Get Value(I)" with nameStart 14 gives "Value[Get]".
std::string VB56LabelName(std::string_view header, int16_t nameStart) {
  // A nameStart below 1 is taken as 1, and one past the end gives an empty rest, so substr cannot
  // throw.
  const std::string_view rest =
      header.substr(std::min<size_t>(std::max<int>(nameStart, 1) - 1, header.size()));
  std::string name = Trim(rest.substr(0, rest.find('(')));
  int16_t start = 0;
  ProcedureType type = ProcedureType::Sub;
  if (IsVB56ProcedureStart(header, start, &type) && type == ProcedureType::Property) {
    // "Property Get " ends just before the name: its accessor is the word before.
    const std::string_view before = TrimView(header.substr(0, static_cast<size_t>(start) - 1));
    // Get, Let and Set are three letters each, so the last three characters are the accessor.
    name += "[" + std::string(before.substr(before.size() - 3)) + "]";
  }
  return name;
}

ProcedureSyntax SyntaxFor(const ProjectKind& kind) { return ProcedureSyntax{kind.IsVB56()}; }

const char* TraceModuleMasterName(const ProjectKind& kind) {
  // Chosen by width and not by version, so a 32-bit VB4 project gets the same module as VB5/6.
  return kind.is32Bit ? "LUMTR32.BAS" : "LUMTR96.BAS";
}

const char* ExitKeyword(ProcedureType type) {
  switch (type) {
    case ProcedureType::Sub:
      return "Exit Sub";
    case ProcedureType::Function:
      return "Exit Function";
    case ProcedureType::Property:
      return "Exit Property";
  }
  // Reached only for a value outside the enumeration.
  return "Exit Sub";
}

}  // namespace lumetra
