/*
 * Reads the source entries of a project file and adds or removes the line of an instrumentation
 * module. Both edits copy the file line by line through a rewriter and commit at the end, finding
 * module lines by the file name they contain. The project's format is told from its entries, with
 * the file extension as the fallback.
 */
#include "instrument/project_file.h"

#include "instrument/source_lines.h"
#include "platform/dos_path.h"
#include "platform/file_system.h"
#include "platform/line_file.h"
#include "platform/vb_error.h"
#include "platform/vb_value.h"

namespace lumetra {

namespace {

bool Contains(std::string_view line, std::string_view what, bool matchCase) {
  return matchCase ? line.find(what) != std::string_view::npos
                   : FindNoCase(line, what) != std::string_view::npos;
}

void RequireProjectFile(const std::filesystem::path& projectFile) {
  if (!FileExists(projectFile)) throw VBError(vberr::kFileNotFound);
}

}  // namespace

std::vector<SourceEntry> ReadSourceEntries(const std::filesystem::path& projectFile,
                                           EntryFilter filter) {
  RequireProjectFile(projectFile);
  const std::filesystem::path baseDir = projectFile.parent_path();
  std::vector<SourceEntry> entries;
  LineReader reader(projectFile);
  std::string line;
  while (reader.Next(line)) {
    // The name is looked for anywhere in the line and in any case, so both the plain and the
    // "Module=" form are left out.
    if (filter.skipTraceModule && Contains(line, "LUMTR96.BAS", false)) continue;
    if (filter.skipErrorModule && Contains(line, "LUMERR96.BAS", false)) continue;
    if (!IsSourceEntry(line)) continue;
    SourceEntry entry;
    entry.line = line;
    // StripVB4Stuff works on a copy, so entry.line keeps the line as it was read.
    std::string rest = line;
    entry.name = StripVB4Stuff(rest, entry.isVB4);
    entry.path = ResolveDosPath(entry.name, baseDir);
    entries.push_back(std::move(entry));
  }
  return entries;
}

std::string TraceModuleEntry(bool isVB4) {
  // Both forms contain the file name, which lets a search for that name find the entry in either
  // format.
  return isVB4 ? "Module=LUMETRA; LUMTR96.BAS" : "LUMTR96.BAS";
}

std::string ErrorModuleEntry(bool isVB4) {
  return isVB4 ? "Module=LUMERR96; LUMERR96.BAS" : "LUMERR96.BAS";
}

void AddModuleEntry(const std::filesystem::path& projectFile, const std::string& entryLine,
                    const std::string& moduleFileName) {
  RequireProjectFile(projectFile);
  LineReader reader(projectFile);
  LineRewriter writer(projectFile, reader.Style());
  std::string line;
  // The first line is kept without being tested for the module name. In an empty file the new
  // entry becomes the only line.
  if (reader.Next(line)) {
    // A one-line file without a line end still needs one before the new entry.
    std::string_view eol = reader.LastEol();
    writer.Write(line, eol.empty() ? reader.Style() : eol);
  }
  // Always the second line; an older entry of the same module is dropped below.
  writer.WriteLine(entryLine);
  while (reader.Next(line)) {
    // Dropping the older entry here means that adding a module twice still leaves one entry after
    // the first line.
    if (Contains(line, moduleFileName, false)) continue;
    // Each line keeps its own line end, so a file with mixed ends is not evened out.
    writer.Write(line, reader.LastEol());
  }
  // An exception while copying leaves the function before this call.
  writer.Commit();
}

void RemoveModuleEntry(const std::filesystem::path& projectFile,
                       const std::string& moduleFileName, bool matchCase) {
  RequireProjectFile(projectFile);
  LineReader reader(projectFile);
  LineRewriter writer(projectFile, reader.Style());
  std::string line;
  while (reader.Next(line)) {
    // Here the first line is tested too, and every line containing the name goes, not just the
    // first match.
    if (Contains(line, moduleFileName, matchCase)) continue;
    writer.Write(line, reader.LastEol());
  }
  writer.Commit();
}

bool ProjectIsVB4(const std::filesystem::path& projectFile) {
  std::vector<SourceEntry> entries = ReadSourceEntries(projectFile);
  // The last entry decides for the whole project, even if earlier ones differ.
  if (!entries.empty()) return entries.back().isVB4;
  // No source entry to tell by: a .VBP file is a VB4 project.
  return EqualsNoCase(projectFile.extension().string(), ".VBP");
}

}  // namespace lumetra
