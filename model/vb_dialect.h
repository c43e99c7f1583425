// Which Visual Basic a project is written for, and the rules of its source files
// that differ between the 16-bit environments (VB3, VB4) and VB5/VB6: which
// project-file lines are sources, what begins and ends a procedure.
//
// Detection, in this order:
//   - a .MAK project file is VB3, unless its lines have VB4's form ("Form=F.FRM",
//     "Module=Name; M.BAS") or one of its forms says "VERSION 4.00": then VB4;
//   - a .VBP whose lines hold a key only VB5 and later write ("Type=",
//     "UserControl=", "CompatibleMode=", ...) is VB5/6;
//   - else the first line of its form and class sources decides: a form's
//     "VERSION 5.00" (or later) means VB5/6, "VERSION 4.00" VB4; classes
//     ("VERSION 1.0 CLASS") mean VB5/6 when no form said VB4;
//   - else VB4.
// VB3 is 16-bit, VB5/6 32-bit; VB4 is 32-bit when its project file says so (the keys
// "ExeName32" or "Path32", or a control or library of 32-bit Windows listed:
// "COMDLG32.OCX", "OLEPRO32.DLL", anything under SYSTEM32), else 16-bit.
// The project's LUMTR96.INI overrides the detection:
//   [Visual Basic Project]
//   Version=3|4|5|6
//   Bits=16|32        (taken for VB4 only; the others have one kind)
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace lumetra {

enum class VBVersion { VB3, VB4, VB56 };

struct ProjectKind {
  VBVersion version = VBVersion::VB3;
  bool is32Bit = false;
  bool overridden = false;  // LUMTR96.INI said so
  std::string reason;       // what the detection went by ("lists COMDLG32.OCX"), may be empty
  // The project file lists its sources in VB4's form ("Form=F.FRM"; its last source
  // entry has "="), as VB4 and later write it: the modules Lumetra lists are written
  // so too. Known where the entries are read (LoadProject, the load scan); the
  // detection leaves it false.
  bool vb4Entries = false;

  bool IsVB56() const { return version == VBVersion::VB56; }
  // The kind itself; the reason is only told, the entries' form is the project file's.
  bool operator==(const ProjectKind& other) const {
    return version == other.version && is32Bit == other.is32Bit && overridden == other.overridden;
  }
};

inline constexpr const char* kProjectKindSection = "Visual Basic Project";

// "Visual Basic 3, 16-bit", "Visual Basic 4, 32-bit", "Visual Basic 5/6, 32-bit",
// with " (set in LUMTR96.INI)" when overridden.
std::string ProjectKindText(const ProjectKind& kind);
// The text and, when the detection has one, ": " and its reason
// ("Visual Basic 4, 32-bit: lists COMDLG32.OCX").
std::string ProjectKindExplained(const ProjectKind& kind);

// From the project and its sources alone. Given the project file's lines
// (ReadProjectFileLines), it reads the project file no more.
ProjectKind DetectProjectKindFromFiles(const std::filesystem::path& projectFile);
ProjectKind DetectProjectKindFromFiles(const std::filesystem::path& projectFile,
                                       const std::vector<std::string>& projectLines);
// With the project's LUMTR96.INI (beside the project file) taken into account.
ProjectKind DetectProjectKind(const std::filesystem::path& projectFile);
ProjectKind DetectProjectKind(const std::filesystem::path& projectFile,
                              const std::vector<std::string>& projectLines);
// What the project's LUMTR96.INI makes of a kind detected from its files.
ProjectKind WithProjectIni(const std::filesystem::path& projectFile, ProjectKind kind);

// What the project file's first line with the key Type says ("Type=OleDll": VB5/6
// write Exe, OleExe, OleDll or Control), trimmed; empty when it has none.
std::string ProjectTypeOf(const std::vector<std::string>& projectLines);
// An ActiveX DLL or control: the type OleDll or Control (any case). VB does not
// allow End in such a component.
bool IsComponentType(std::string_view type);

// A VB5/6 project-file line that lists a text source: the key Form, Module, Class,
// UserControl, PropertyPage or UserDocument (any case) and a file with that key's
// extension in any case (.frm, .bas, .cls, .ctl, .pag, .dob). Designers, resource
// files and references are not sources.
bool IsVB56SourceEntry(std::string_view projectLine);

// Whether a source's first byte has a code above 127 (a form not saved as text),
// judged once per state of the file with the version its first line gives: the
// kind detection has read it already. False for a file that is missing or cannot
// be read.
bool IsSourceNotSavedAsText(const std::filesystem::path& file);

// A VB4 project-file line that lists a form or module: ".BAS" or ".FRM" in any case
// (VB4 writes "Form=a_circl.Frm", "Module=Util; UTIL.Bas"); a line with a key has
// the key Form or Module unless its extension is in capitals.
bool IsVB4SourceEntry(std::string_view projectLine);

// Whether a project-file line lists a source the operations take, by the rules of
// the project's kind: VB3 capital ".BAS"/".FRM" only (IsSourceEntry), VB4
// IsVB4SourceEntry, VB5/6 IsVB56SourceEntry.
bool IsProjectSourceEntry(const ProjectKind& kind, std::string_view projectLine);

// What a procedure is, for its exits and ends.
enum class ProcedureType { Sub, Function, Property };

// VB5/6 procedure headers: any order of Public, Private, Friend and Static, then
// Sub, Function or Property Get/Let/Set, exact case, words apart by blanks.
// Declare, Event, Enum, Type and Implements lines are not procedures. nameStart is
// the 1-based position of the name.
bool IsVB56ProcedureStart(std::string_view codeLine, int16_t& nameStart,
                          ProcedureType* type = nullptr);

// The name a VB5/6 procedure's trace label carries: its name, and for a property
// procedure its kind in brackets ("Name[Let]"), so that Get and Let are traced
// apart. The trace label is this name, "(", the file name and ")".
std::string VB56LabelName(std::string_view header, int16_t nameStart);

// The procedure rules of one project: VB3/VB4 (the sixteen
// prefixes, Sub and Function only), or VB5/6.
struct ProcedureSyntax {
  bool vb56 = false;

  bool IsStart(std::string_view codeLine, int16_t& nameStart) const;
  // The type of a header that IsStart accepted.
  ProcedureType TypeOf(std::string_view header, int16_t nameStart) const;
  // The reduction begins with "End Sub", "End Function" (or "End Property").
  bool BeginsEnd(std::string_view reduced) const;
  // The reduction begins with "Exit Sub", "Exit Function" (or "Exit Property").
  bool BeginsExit(std::string_view reduced) const;
  // The statement that ends a procedure, and one that leaves it: "End Sub", "End
  // Function" (or "End Property"), "Exit Sub", ... as whole words at the start of a
  // reduced line: the line ends there or goes on with a blank, a tab, a colon, an
  // apostrophe or a CR ("End SubG" and "End Sub" + NUL are not). Every operation
  // that finds a procedure's end asks this one, so that an add and its remove, and
  // the scan, read the same procedures.
  bool IsEnd(std::string_view reduced) const;
  bool IsExit(std::string_view reduced) const;
  // "End Sub", "End Function" (or "End Property") anywhere in the line.
  bool ContainsEnd(std::string_view line) const;
  // In VB5/6 a procedure's "Attribute" lines follow its header directly and must
  // stay there: nothing is put between them and the header.
  bool IsAttributeLine(std::string_view line) const;
};

ProcedureSyntax SyntaxFor(const ProjectKind& kind);

// The master in the program directory the project's LUMTR96.BAS is made from:
// "LUMTR32.BAS" for a 32-bit project, else "LUMTR96.BAS".
const char* TraceModuleMasterName(const ProjectKind& kind);

const char* ExitKeyword(ProcedureType type);  // "Exit Sub", "Exit Function", "Exit Property"

}  // namespace lumetra
