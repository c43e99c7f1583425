// A Visual Basic project file (.MAK or .VBP) and the source files it lists.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace lumetra {

struct SourceEntry {
  std::string line;            // the project-file line as it stands
  std::string name;            // file name as listed (StripVB4Stuff), DOS form
  std::filesystem::path path;  // the native file (ResolveDosPath from the project dir)
  bool isVB4 = false;          // the line had the VB4 form
};

// Which entries an operation takes.
struct EntryFilter {
  bool skipTraceModule = true;   // lines containing "LUMTR96.BAS", any case
  bool skipErrorModule = false;  // lines containing "LUMERR96.BAS", any case
};

struct ProjectKind;

// Whether an operation with this filter takes the entry with this project-file line.
bool EntryFilterTakes(EntryFilter filter, std::string_view projectLine);

// The source entries of the project file in order (lines that are not source
// entries are left out), by the rules of the project's kind (DetectProjectKind when
// not given). Throws VBError 53 when the project file is missing. An operation reads
// them once, through LoadProject (model/loaded_project.h).
std::vector<SourceEntry> ReadSourceEntries(const std::filesystem::path& projectFile,
                                           EntryFilter filter = {});
std::vector<SourceEntry> ReadSourceEntries(const std::filesystem::path& projectFile,
                                           const ProjectKind& kind, EntryFilter filter = {});
// The same from the project file's lines as ReadProjectFileLines gave them.
std::vector<SourceEntry> ReadSourceEntries(const std::filesystem::path& projectFile,
                                           const ProjectKind& kind,
                                           const std::vector<std::string>& projectLines,
                                           EntryFilter filter = {});
// The project file's lines without their line ends, for the readers above to share
// one read. Throws VBError as LineReader does.
std::vector<std::string> ReadProjectFileLines(const std::filesystem::path& projectFile);

// The module entry lines Lumetra writes.
std::string TraceModuleEntry(bool isVB4);  // "LUMTR96.BAS" / "Module=LUMETRA; LUMTR96.BAS"
std::string ErrorModuleEntry(bool isVB4);  // "LUMERR96.BAS" / "Module=LUMERR96; LUMERR96.BAS"

// Adds entryLine as the project file's second line, dropping every other line that
// contains moduleFileName (without regard to case). Atomic rewrite.
void AddModuleEntry(const std::filesystem::path& projectFile, const std::string& entryLine,
                    const std::string& moduleFileName);
// Drops every line containing moduleFileName (exact case or not). Atomic rewrite.
void RemoveModuleEntry(const std::filesystem::path& projectFile, const std::string& moduleFileName,
                       bool matchCase);

// Entries of the project file that no operation takes, so that a project with no
// other can say why nothing changed: a form or module whose extension is not in
// capitals (".bas", ".Frm"), a class module (".CLS" in any case), and a listed form
// not saved as text. The trace and error modules are not counted. The operations'
// results and the notes of the commands and windows count with this one function.
struct UntakenEntries {
  int lowerCase = 0;
  int classModules = 0;
  int binaryForms = 0;
  int Total() const { return lowerCase + classModules + binaryForms; }
};
UntakenEntries CountUntakenEntries(const std::filesystem::path& projectFile);
UntakenEntries CountUntakenEntries(const std::filesystem::path& projectFile,
                                   const ProjectKind& kind);

// Whether file is there and a form not saved as text (its first byte above 127).
bool IsFormNotSavedAsText(const std::filesystem::path& file);

// What the project file lists that no operation takes, how many and why, and how to
// have them taken; empty when nothing is left out:
// "2 Project Entries Left Out: 1 With A Lower-Case Extension (A Visual Basic 3
// Project Takes .BAS And .FRM In Capitals: Write It So To Include It), 1 Class Module
// (Taken In A Visual Basic 5/6 Project: Set Version=5 In The [Visual Basic Project]
// Section Of LUMTR96.INI To Read The Project So)." A form not saved as text adds
// "1 Form Not Saved As Text (Save It As Text In Visual Basic To Include It)".
std::string LeftOutEntriesNote(const std::filesystem::path& projectFile);
// The same text for counts an operation made itself (a backup takes more entries).
std::string LeftOutEntriesNote(const UntakenEntries& untaken);

// The refusal for listed sources that are not there, naming every one:
// "Cannot Find Project File A.FRM." for one, "Cannot Find 3 Project Files: A.FRM,
// B.FRM, C.BAS." for more.
std::string MissingFilesMessage(const std::vector<std::string>& names);

// True when the project file is in VB4 form (the last source entry had "=").
bool ProjectIsVB4(const std::filesystem::path& projectFile);
// The same from the project's entries as the default filter takes them.
bool ProjectIsVB4(const std::filesystem::path& projectFile,
                  const std::vector<SourceEntry>& entries);

}  // namespace lumetra
