/*
 * Turns the path a user typed into a loaded project in the session, and holds the checks commands
 * make before they work on it. Opening goes from directories and preferences through the path
 * checks to settings, project file and optional scan, and a refusal on the way is told through the
 * host and gives back nothing. The other checks print their own refusal and return false, so a
 * caller only has to stop. Notes on passed-over entries go to stderr and do not stop a command.
 */
#include "app/cli/cli_project.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "app/cli/cli_host.h"
#include "model/engine_host.h"
#include "model/output_target.h"
#include "model/program_directory.h"
#include "model/project_file.h"
#include "model/project_guard.h"
#include "model/project_reading.h"
#include "model/project_scan.h"
#include "model/session.h"
#include "model/settings.h"
#include "platform/cp1252.h"
#include "platform/file_system.h"
#include "platform/vb_error.h"
#include "platform/vb_format.h"

namespace fs = std::filesystem;

namespace lumetra::cli {

namespace {

// What a directory given as PROJECT is told: the project files in it, by name.
std::string DirectoryNotProject(const fs::path& directory) {
  std::vector<std::string> projects;
  for (const char* pattern : {"*.MAK", "*.VBP"})
    for (const std::string& name : ListDirectory(directory, pattern)) projects.push_back(name);
  // The two patterns are listed one after the other; sorting merges them, so B.MAK and A.VBP come
  // out as A.VBP, B.MAK.
  std::sort(projects.begin(), projects.end());
  const std::string start = directory.string() + ": Is A Directory, Not A Project File.";
  if (projects.empty()) return start + " It Holds No Project File (.MAK Or .VBP).";
  std::string names;
  for (const std::string& name : projects)
    names += (names.empty() ? "" : ", ") + (directory / name).string();
  return start +
         (projects.size() == 1 ? " The Project File In It: " : " The Project Files In It: ") +
         names + ".";
}

}  // namespace

// Refusals made before the settings load also clear the session's project. After a failed scan or
// a VBError this function leaves it set, so callers must go by the empty result and not by the
// session.
std::optional<LoadedProject> OpenProjectForCli(const std::string& projectPath, Session& session,
                                               CliHost& host, bool scan, ScanDepth depth) {
  // With --ide the host reloads this session's project in the environment.
  host.AttachSession(session);
  FindProgramDirectories(session);
  LoadPreferences(session, 0, 0);

  // With ec the test does not throw: a path that cannot be examined counts as no directory and
  // goes on to the file check.
  std::error_code ec;
  if (!projectPath.empty() && fs::is_directory(projectPath, ec)) {
    host.user.Message(DirectoryNotProject(projectPath), MsgButtons::OK, MsgIcon::Exclamation,
                      SoundType::Warning);
    session.SetProject({});
    return std::nullopt;
  }
  const fs::path named = FindNamedPath(projectPath);
  if (projectPath.empty() || !FileExists(named)) {
    host.user.Message("Cannot Find " + projectPath + ".", MsgButtons::OK, MsgIcon::Exclamation,
                      SoundType::Warning);
    session.SetProject({});
    return std::nullopt;
  }
  try {
    fs::path real = fs::canonical(named, ec);
    // When the real path cannot be resolved, the absolute form of the found path stands in.
    session.SetProject(ec ? fs::absolute(named) : real);
    // A form or module given in place of the project is refused here, before a
    // reader writes its work files or settings beside it.
    if (const std::string refusal = ProjectFileRefusal(session); !refusal.empty()) {
      host.user.Message(refusal, MsgButtons::OK, MsgIcon::Exclamation, SoundType::Warning);
      session.SetProject({});
      return std::nullopt;
    }
    // A project not configured yet gets the defaults and a new sync code.
    if (!FileExists(session.ProjectIni())) session.SyncCode = DateTimeText(DateTime::Now());
    LoadProjectSettings(session);
    LoadedProject project = LoadProject(session.ProjectFile);
    session.projectKind.vb4Entries = project.kind.vb4Entries;
    if (scan && !ScanProject(session, host, project, depth)) return std::nullopt;
    // Set only after loading and any scan succeeded, so a refused project is not recorded as the
    // last one loaded.
    session.lastLoadedProject = session.ProjectFile;
    return project;
  } catch (const VBError& e) {
    host.user.Message(e.what(), MsgButtons::OK, MsgIcon::Exclamation, SoundType::Warning);
    return std::nullopt;
  }
}

void TellLeftOutEntries(const Session& session) {
  // The note is passed as a function, not as text, so that a VBError while making it is thrown
  // inside the try of the shared overload.
  TellLeftOutEntries([&] { return LeftOutEntriesNote(session.ProjectFile); });
}

void TellLeftOutEntries(const LoadedProject& project) {
  TellLeftOutEntries(
      [&] { return LeftOutEntriesNote(CountUntakenEntries(project.file, project.kind)); });
}

void TellLeftOutEntries(const std::function<std::string()>& note) {
  try {
    const std::string text = note();
    if (!text.empty()) std::fprintf(stderr, "%s\n", DisplayText(text).c_str());
  } catch (const VBError&) {
    // The command itself reports a project file it cannot read.
  }
}

void SaveCliSettings(Session& session) { SaveSettings(session); }

bool OutputAllowed(const Session& session, const std::string& output) {
  if (output.empty()) return true;
  const std::string refusal = ProjectOutputRefusal(session, output);
  if (refusal.empty()) return true;
  PrintError(refusal);
  return false;
}

// The locks go into the caller's object, which has to outlive the reading they protect.
bool LockProjectToRead(const LoadedProject& project, DirectoryLocks& locks) {
  if (LockProjectForReading(project, locks)) return true;
  PrintError(kAnotherOperationRunning);
  return false;
}

bool TraceFileThere(const Session& session) {
  if (FileExists(session.traceFile)) return true;
  PrintError(session.traceFile.string() +
             ": No Trace File. Run The Selected Application To Create A Trace File.");
  return false;
}

}  // namespace lumetra::cli
