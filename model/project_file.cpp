/*
 * Reads the source entries out of a project file, adds and removes the entries of the program's
 * own modules, and words the notes about entries that are left out or files that are missing.
 * Reading goes from lines to kind to entries: the shorter ReadSourceEntries overloads supply what
 * the caller does not have yet and end in the one that takes lines. The two editing functions copy
 * the file line by line through a SafeRewriter and finish with Commit, keeping the line ends of
 * the lines they copy.
 */
#include "model/project_file.h"

#include "model/source_lines.h"
#include "model/vb_dialect.h"
#include "platform/dos_path.h"
#include "platform/file_system.h"
#include "platform/line_file.h"
#include "platform/safe_rewrite.h"
#include "platform/vb_error.h"
#include "platform/vb_value.h"

namespace lumetra {

namespace {

bool Contains(std::string_view line, std::string_view what, bool matchCase) {
  return matchCase ? line.find(what) != std::string_view::npos
                   : FindNoCase(line, what) != std::string_view::npos;
}

// Called before the project file is opened, so a missing project is reported as VB error 53 with
// its path instead of as whatever the reader would make of it.
void RequireProjectFile(const std::filesystem::path& projectFile) {
  if (!FileExists(projectFile)) throw VBErrorOn(vberr::kFileNotFound, projectFile.string());
}

}  // namespace

// The module name is looked for anywhere in the line and in any case, so the bare "LUMTR96.BAS"
// and "Module=LUMETRA; LUMTR96.BAS" are both skipped by one test.
bool EntryFilterTakes(EntryFilter filter, std::string_view projectLine) {
  if (filter.skipTraceModule && Contains(projectLine, "LUMTR96.BAS", false)) return false;
  if (filter.skipErrorModule && Contains(projectLine, "LUMERR96.BAS", false)) return false;
  return true;
}

std::vector<SourceEntry> ReadSourceEntries(const std::filesystem::path& projectFile,
                                           EntryFilter filter) {
  RequireProjectFile(projectFile);
  const std::vector<std::string> lines = ReadProjectFileLines(projectFile);
  return ReadSourceEntries(projectFile, DetectProjectKind(projectFile, lines), lines, filter);
}

std::vector<std::string> ReadProjectFileLines(const std::filesystem::path& projectFile) {
  std::vector<std::string> lines;
  LineReader reader(projectFile);
  std::string line;
  while (reader.Next(line)) lines.push_back(line);
  return lines;
}

std::vector<SourceEntry> ReadSourceEntries(const std::filesystem::path& projectFile,
                                           const ProjectKind& kind, EntryFilter filter) {
  RequireProjectFile(projectFile);
  return ReadSourceEntries(projectFile, kind, ReadProjectFileLines(projectFile), filter);
}

// The other overloads end here. This one does not read the project file: the lines come from the
// caller, and the path only gives the directory that entry names are resolved against.
std::vector<SourceEntry> ReadSourceEntries(const std::filesystem::path& projectFile,
                                           const ProjectKind& kind,
                                           const std::vector<std::string>& projectLines,
                                           EntryFilter filter) {
  const std::filesystem::path baseDir = projectFile.parent_path();
  // VB4, VB5 and VB6 write extensions in any case; VB3 writes capitals, and an entry
  // in lower case is one the programmer left out.
  std::vector<SourceEntry> entries;
  for (const std::string& line : projectLines) {
    if (!EntryFilterTakes(filter, line)) continue;
    if (!IsProjectSourceEntry(kind, line)) continue;
    SourceEntry entry;
    entry.line = line;
    // StripVB4Stuff gets a copy, so entry.line stays as the project file has it whatever is done
    // to the text.
    std::string rest = line;
    entry.name = StripVB4Stuff(rest, entry.isVB4);
    entry.path = ResolveDosPath(entry.name, baseDir);
    entries.push_back(std::move(entry));
  }
  return entries;
}

std::string TraceModuleEntry(bool isVB4) {
  return isVB4 ? "Module=LUMETRA; LUMTR96.BAS" : "LUMTR96.BAS";
}

std::string ErrorModuleEntry(bool isVB4) {
  return isVB4 ? "Module=LUMERR96; LUMERR96.BAS" : "LUMERR96.BAS";
}

// Puts entryLine in as the second line and leaves out later lines that name the module, so adding
// it again moves the entry rather than doubling it. In an empty project file the entry becomes the
// only line.
void AddModuleEntry(const std::filesystem::path& projectFile, const std::string& entryLine,
                    const std::string& moduleFileName) {
  RequireProjectFile(projectFile);
  LineReader reader(projectFile);
  SafeRewriter writer(projectFile, reader.Style());
  std::string line;
  bool oneLineWithoutEnd = false;
  if (reader.Next(line)) {
    // A one-line file without a line end still needs one before the new entry;
    // the entry then ends the file without one, so removing it gives the file back.
    std::string_view eol = reader.LastEol();
    oneLineWithoutEnd = eol.empty();
    writer.Write(line, oneLineWithoutEnd ? reader.Style() : eol);
  }
  // Always the second line; an older entry of the same module is dropped below.
  if (oneLineWithoutEnd) {
    writer.Write(entryLine, "");
  } else {
    writer.WriteLine(entryLine);
  }
  while (reader.Next(line)) {
    if (Contains(line, moduleFileName, false)) continue;
    writer.Write(line, reader.LastEol());
  }
  writer.Commit();
}

// Drops the lines that contain moduleFileName. For "A.FRM" with a line end followed by
// "LUMTR96.BAS" without one, A.FRM is held back, the dropped line clears its line end, and the
// file becomes "A.FRM" with none.
void RemoveModuleEntry(const std::filesystem::path& projectFile, const std::string& moduleFileName,
                       bool matchCase) {
  RequireProjectFile(projectFile);
  LineReader reader(projectFile);
  SafeRewriter writer(projectFile, reader.Style());
  // Each kept line is written one step late: when the dropped line was the last one
  // and had no line end, the line before it becomes the last and loses its own, so
  // the file keeps whether it ended in a line end.
  std::string line, pending, pendingEol;
  // Needed beside pending because a held line may itself be empty and must still be written.
  bool havePending = false;
  while (reader.Next(line)) {
    if (Contains(line, moduleFileName, matchCase)) {
      if (reader.LastEol().empty()) pendingEol.clear();
      continue;
    }
    if (havePending) writer.Write(pending, pendingEol);
    // The swap leaves the old text in line, which the next read replaces.
    pending.swap(line);
    pendingEol = reader.LastEol();
    havePending = true;
  }
  if (havePending) writer.Write(pending, pendingEol);
  writer.Commit();
}

UntakenEntries CountUntakenEntries(const std::filesystem::path& projectFile) {
  RequireProjectFile(projectFile);
  return CountUntakenEntries(projectFile, DetectProjectKind(projectFile));
}

// Counts what a run passes over in this project. An entry of a kind the project takes counts only
// when it is a form not saved as text; a refused line is sorted by its extension.
UntakenEntries CountUntakenEntries(const std::filesystem::path& projectFile,
                                   const ProjectKind& kind) {
  RequireProjectFile(projectFile);
  UntakenEntries untaken;
  const std::filesystem::path baseDir = projectFile.parent_path();
  LineReader reader(projectFile);
  std::string line;
  while (reader.Next(line)) {
    // Keeps the four-character extension below from starting before the line does.
    if (line.size() < 4) continue;
    if (Contains(line, "LUMTR96.BAS", false) || Contains(line, "LUMERR96.BAS", false)) continue;
    if (IsProjectSourceEntry(kind, line)) {
      std::string rest = line;
      bool isVB4 = false;
      const std::string name = StripVB4Stuff(rest, isVB4);
      if (IsFormNotSavedAsText(ResolveDosPath(name, baseDir))) ++untaken.binaryForms;
      continue;
    }
    // Only lines refused by IsProjectSourceEntry get here, so a .BAS or .FRM found after
    // capitalising is one the project's kind did not take as written, such as "main.frm" in a VB3
    // project.
    const std::string ext = UCase(std::string_view(line).substr(line.size() - 4));
    if (ext == ".BAS" || ext == ".FRM") ++untaken.lowerCase;
    if (ext == ".CLS") ++untaken.classModules;
  }
  return untaken;
}

bool IsFormNotSavedAsText(const std::filesystem::path& file) {
  // Unreadable: false, and what reads it says so.
  return FileExists(file) && IsSourceNotSavedAsText(file);
}

std::string LeftOutEntriesNote(const std::filesystem::path& projectFile) {
  return LeftOutEntriesNote(CountUntakenEntries(projectFile));
}

std::string LeftOutEntriesNote(const UntakenEntries& untaken) {
  const int total = untaken.Total();
  if (total == 0) return {};
  // Picks the wording by number: 1 gives "1 Project Entry", 3 gives "3 Project Entries".
  const auto counted = [](int n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
  };
  std::string note = counted(total, "Project Entry", "Project Entries") + " Left Out: ";
  if (untaken.lowerCase > 0)
    note +=
        counted(untaken.lowerCase, "With A Lower-Case Extension", "With Lower-Case Extensions") +
        " (A Visual Basic 3 Project Takes .BAS And .FRM In Capitals: Write " +
        (untaken.lowerCase == 1 ? "It" : "Them") + " So To Include " +
        (untaken.lowerCase == 1 ? "It" : "Them") + ")";
  // Each later group puts a comma in front only if an earlier one was written. Two lower-case
  // entries and one binary form read "2 With Lower-Case Extensions (...), 1 Form Not Saved As Text
  // (...)", with no gap for class modules.
  if (untaken.classModules > 0)
    note += std::string(untaken.lowerCase > 0 ? ", " : "") +
            counted(untaken.classModules, "Class Module", "Class Modules") +
            " (Taken In A Visual Basic 5/6 Project: Set Version=5 In The [Visual Basic "
            "Project] Section Of LUMTR96.INI To Read The Project So)";
  if (untaken.binaryForms > 0)
    note += std::string(untaken.lowerCase + untaken.classModules > 0 ? ", " : "") +
            counted(untaken.binaryForms, "Form Not Saved As Text", "Forms Not Saved As Text") +
            " (Save " + (untaken.binaryForms == 1 ? "It" : "Them") +
            " As Text In Visual Basic To Include " + (untaken.binaryForms == 1 ? "It" : "Them") +
            ")";
  return note + ".";
}

std::string MissingFilesMessage(const std::vector<std::string>& names) {
  if (names.size() == 1) return "Cannot Find Project File " + names[0] + ".";
  // A.BAS and B.FRM give "Cannot Find 2 Project Files: A.BAS, B.FRM."
  std::string message = "Cannot Find " + std::to_string(names.size()) + " Project Files: ";
  for (size_t i = 0; i < names.size(); ++i) message += (i ? ", " : "") + names[i];
  return message + ".";
}

bool ProjectIsVB4(const std::filesystem::path& projectFile) {
  return ProjectIsVB4(projectFile, ReadSourceEntries(projectFile));
}

bool ProjectIsVB4(const std::filesystem::path& projectFile,
                  const std::vector<SourceEntry>& entries) {
  // The last entry decides for the whole project, so the order of the entries matters to the
  // answer.
  if (!entries.empty()) return entries.back().isVB4;
  // No source entry to tell by: a .VBP file is a VB4 project.
  return EqualsNoCase(projectFile.extension().string(), ".VBP");
}

}  // namespace lumetra
