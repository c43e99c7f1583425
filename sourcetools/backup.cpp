#include "sourcetools/backup.h"

#include <system_error>
#include <vector>

#include "model/engine_host.h"
#include "model/session.h"
#include "model/source_lines.h"
#include "platform/dos_path.h"
#include "platform/file_system.h"
#include "platform/line_file.h"
#include "platform/profile.h"
#include "platform/vb_error.h"
#include "platform/vb_value.h"

namespace fs = std::filesystem;

namespace lumetra {

namespace {

constexpr const char* kSection = "User Preferences";
constexpr const char* kProjectKey = "Backup Project";
constexpr const char* kDirectoryKey = "Backup Directory";

void Warn(EngineHost& host, const std::string& text,
          MsgIcon icon = MsgIcon::Exclamation) {
  host.Message(text, MsgButtons::OK, icon, SoundType::Warning);
}

// A project-file line that names a form or a module: its last three characters
// are "FRM" or "BAS" in any case. Lines shorter than that name no file (the
// ".FRM.BAS" substring test would take an empty line for one).
bool NamesFormOrModule(const std::string& line) {
  if (line.size() < 3) return false;
  const std::string last = UCase(std::string_view(line).substr(line.size() - 3));
  return last == "FRM" || last == "BAS";
}

std::string FileNameOf(const std::string& projectLine) {
  std::string rest = projectLine;
  bool isVB4 = false;
  return StripVB4Stuff(rest, isVB4);
}

// The project file's form and module names, read once before any copy (on restore
// after the project file itself is back).
std::vector<std::string> ListedFiles(const fs::path& projectFile) {
  std::vector<std::string> names;
  LineReader reader(projectFile);
  std::string line;
  while (reader.Next(line))
    if (NamesFormOrModule(line)) names.push_back(FileNameOf(line));
  return names;
}

std::vector<std::string> OrdinaryFiles(const fs::path& dir) {
  std::vector<std::string> files;
  for (const std::string& name : ListDirectory(dir, "*.*"))
    if (FileExists(dir / name)) files.push_back(name);
  return files;
}

// The directory text with its separator, as the messages show it.
std::string WithSeparator(std::string text) {
  if (text.empty() || text.back() != '/') text += '/';
  return text;
}

BackupOutcome Backup(const Session& session, EngineHost& host, const BackupRequest& request,
                     const fs::path& target, const std::string& targetText) {
  const fs::path& projectDir = session.projectDirectory;
  int count = 0;
  try {
    if (request.choices.directory != 0) {
      // Each directory file is shown once it is copied; a failed one leaves the
      // last copied in the path box.
      for (const std::string& name : OrdinaryFiles(projectDir)) {
        CopyFileAtomically(projectDir / name, target / name);
        host.Status("Backing Up " + name);
        ++count;
        host.LetEventsRun();
      }
    }
    if (request.choices.project != 0) {
      const fs::path& projectFile = session.ProjectFile;
      CopyFileAtomically(projectFile, target / projectFile.filename());
      ++count;
      for (const std::string& name : ListedFiles(projectFile)) {
        host.Status("Backuping Up " + name);
        CopyFileAtomically(ResolveDosPath(name, projectDir), target / StripDirectory(name));
        ++count;
        host.LetEventsRun();
      }
    }
  } catch (const VBError& e) {
    Warn(host, e.what());
    return BackupOutcome::Failed;
  }
  Warn(host,
       "Backed Up " + IntText(count) + " Files " + "From " + projectDir.string() + " To " +
           targetText + ".",
       MsgIcon::Information);
  return BackupOutcome::Done;
}

BackupOutcome Restore(const Session& session, EngineHost& host, const BackupRequest& request,
                      const fs::path& source, const std::string& sourceText) {
  const fs::path& projectDir = session.projectDirectory;
  int count = 0;
  std::string bare;  // the backup file being copied, for "Cannot Find"
  try {
    if (request.choices.directory != 0) {
      for (const std::string& name : OrdinaryFiles(source)) {
        bare = name;
        CopyFileAtomically(source / name, projectDir / name);
        host.Status("Restoring " + name);
        ++count;
        host.LetEventsRun();
      }
    }
    if (request.choices.project != 0) {
      const fs::path& projectFile = session.ProjectFile;
      bare = projectFile.filename().string();
      CopyFileAtomically(ResolveDosPath(bare, source), projectFile);
      ++count;
      for (const std::string& name : ListedFiles(projectFile)) {
        bare = StripDirectory(name);
        host.Status("Restoring " + name);
        CopyFileAtomically(ResolveDosPath(bare, source), ResolveDosPath(name, projectDir));
        ++count;
        host.LetEventsRun();
      }
    }
  } catch (const VBError& e) {
    if (e.Number() == vberr::kFileNotFound)
      Warn(host, "Cannot Find " + sourceText + bare + ".");
    else
      Warn(host, e.what());
    return BackupOutcome::Failed;
  }
  Warn(host,
       "Restored " + IntText(count) + " Files " + "From " + sourceText + "*.* To " +
           projectDir.string() + ".",
       MsgIcon::Information);
  return BackupOutcome::Done;
}

}  // namespace

BackupMode BackupModeFromOperation(const std::string& currentOperation) {
  return currentOperation == "Restore" ? BackupMode::Restore : BackupMode::Backup;
}

const char* BackupModeName(BackupMode mode) {
  return mode == BackupMode::Restore ? "Restore" : "Backup";
}

BackupChoices ReadBackupChoices(const fs::path& projectIni) {
  BackupChoices choices;
  choices.project = ValInt(GetPrivateProfileString(kSection, kProjectKey,
                                                   IntText(choices.project), projectIni));
  choices.directory = ValInt(GetPrivateProfileString(kSection, kDirectoryKey,
                                                     IntText(choices.directory), projectIni));
  return choices;
}

void WriteBackupChoices(const fs::path& projectIni, const BackupChoices& choices) {
  ProfileFile ini(projectIni);
  ini.Set(kSection, kProjectKey, IntText(choices.project));
  ini.Set(kSection, kDirectoryKey, IntText(choices.directory));
  ini.Save();
}

std::string DefaultBackupPath(const fs::path& projectDirectory) {
  return (projectDirectory / "Backup").string();
}

std::string StripDirectory(const std::string& fileName) {
  const size_t cut = fileName.find_last_of("\\/");
  if (cut != std::string::npos) return fileName.substr(cut + 1);
  return DosFileNamePart(fileName);
}

BackupOutcome RunBackupOrRestore(const Session& session, EngineHost& host,
                                 const BackupRequest& request) {
  const bool backup = request.mode == BackupMode::Backup;
  std::string problem;
  if (request.choices.project == 0 && request.choices.directory == 0)
    problem = "Select Directory, Project, Or Both.";
  else if (request.directoryText.empty())
    problem = backup ? "Enter Directory Path To Which To Backup."
                     : "Enter Directory Path From Which To Restore.";
  if (!problem.empty()) {
    Warn(host, problem);
    return BackupOutcome::Rejected;
  }

  const std::string dirText = WithSeparator(request.directoryText);
  fs::path dir = fs::path(dirText);
  if (dir.is_relative()) dir = session.projectDirectory / dir;
  std::error_code ec;
  const bool exists = fs::exists(dir, ec);
  if (ec && ec != std::errc::no_such_file_or_directory) {
    Warn(host, VBErrorFromErrno(ec.value()).what());
    return BackupOutcome::Rejected;
  }
  if (!exists || !fs::is_directory(dir, ec)) {
    if (!backup) {
      Warn(host, "Cannot Find Directory " + request.directoryText + ".");
      return BackupOutcome::Rejected;
    }
    if (host.Message("Directory " + request.directoryText + " Does Not Exist. Create It?",
                     MsgButtons::YesNo, MsgIcon::Question,
                     SoundType::Warning) != MsgAnswer::Yes)
      return BackupOutcome::Rejected;
    try {
      MakeDirectory(dir);
    } catch (const VBError& e) {
      Warn(host, e.what());
      return BackupOutcome::Rejected;
    }
  }
  if (backup) return Backup(session, host, request, dir, dirText);
  // A restore rewrites the sources like any other operation: the run ends first,
  // and the environment is given the restored code afterwards.
  if (!host.EndRunBeforeChanges()) return BackupOutcome::Rejected;
  const BackupOutcome outcome = Restore(session, host, request, dir, dirText);
  host.ReloadCurrentProject();
  return outcome;
}

}  // namespace lumetra
