#include "sourcetools/backup.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include "model/engine_host.h"
#include "model/project_file.h"
#include "model/project_guard.h"
#include "model/session.h"
#include "model/source_lines.h"
#include "model/vb_dialect.h"
#include "platform/cp1252.h"
#include "platform/dos_path.h"
#include "platform/file_system.h"
#include "platform/line_file.h"
#include "platform/parallel.h"
#include "platform/profile.h"
#include "platform/safe_rewrite.h"
#include "platform/vb_error.h"
#include "platform/vb_text.h"
#include "platform/vb_value.h"

namespace fs = std::filesystem;

namespace lumetra {

namespace {

constexpr const char* kSection = "User Preferences";
constexpr const char* kProjectKey = "Backup Project";
constexpr const char* kDirectoryKey = "Backup Directory";

void Warn(EngineHost& host, const std::string& text, MsgIcon icon = MsgIcon::Exclamation) {
  host.user.Message(text, MsgButtons::OK, icon, SoundType::Warning);
}

// A project-file line that names a form or a module: its last three characters
// are "FRM" or "BAS" in any case. Lines shorter than that name no file (the
// ".FRM.BAS" substring test would take an empty line for one).
bool NamesFormOrModule(const std::string& line) {
  if (line.size() < 3) return false;
  const std::string last = UCase(std::string_view(line).substr(line.size() - 3));
  return last == "FRM" || last == "BAS";
}

// A class module entry, "Class=Name; X.CLS" or a bare "X.CLS", extension in any case.
bool NamesClassModule(const std::string& line) {
  if (line.size() < 4 || UCase(std::string_view(line).substr(line.size() - 4)) != ".CLS")
    return false;
  const size_t equals = line.find('=');
  return equals == std::string::npos ||
         EqualsNoCase(TrimBlanksAndTabs(std::string_view(line).substr(0, equals)), "Class");
}

// The key of a "Key=value" project-file line, without blanks; empty without "=".
std::string_view KeyOfLine(std::string_view line) {
  const size_t equals = line.find('=');
  if (equals == std::string_view::npos) return {};
  return TrimBlanksAndTabs(line.substr(0, equals));
}

// A resource file entry ("ResFile32="Shop.res"", the 16-bit "ResFile=") or an
// ActiveX designer ("Designer=dsrReport.Dsr") of a VB4, VB5 or VB6 project. These
// entries are no sources, but the project does not build or load without them.
bool IsResourceOrDesignerKey(std::string_view key) {
  return EqualsNoCase(key, "ResFile32") || EqualsNoCase(key, "ResFile") ||
         EqualsNoCase(key, "Designer");
}

// The file a taken entry names: for a source behind its key and module name
// (StripVB4Stuff); for a resource file or a designer the whole value, without the
// quotes VB writes around a resource file's name.
std::string FileNameOf(const std::string& projectLine) {
  if (IsResourceOrDesignerKey(KeyOfLine(projectLine))) {
    std::string value = Trim(std::string_view(projectLine).substr(projectLine.find('=') + 1));
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
      value = Trim(std::string_view(value).substr(1, value.size() - 2));
    return value;
  }
  std::string rest = projectLine;
  bool isVB4 = false;
  return StripVB4Stuff(rest, isVB4);
}

bool NamesResourceOrDesigner(const std::string& line) {
  return IsResourceOrDesignerKey(KeyOfLine(line)) && !FileNameOf(line).empty();
}

// The files beside a source that hold what its text does not: a form's (X.FRX),
// user control's (.CTX), property page's (.PGX) or user document's (.DOX) binary
// properties, such as a form's pictures, and a designer's binary properties (.DSX)
// and cache (.DCA). A source restored without its binary file no longer loads.
// The names are the source's as listed, each extension in the case of the
// source's; none for other files.
std::vector<std::string> CompanionNames(const std::string& name) {
  struct Companions {
    std::string_view source;
    std::vector<std::string_view> companions;
  };
  static const Companions kCompanions[] = {{".FRM", {".FRX"}},
                                           {".CTL", {".CTX"}},
                                           {".PAG", {".PGX"}},
                                           {".DOB", {".DOX"}},
                                           {".DSR", {".DSX", ".DCA"}}};
  if (name.size() < 5) return {};
  const std::string_view extension = std::string_view(name).substr(name.size() - 4);
  for (const auto& [source, companions] : kCompanions) {
    if (!EqualsNoCase(extension, source)) continue;
    std::vector<std::string> names;
    for (const std::string_view companion : companions) {
      std::string result = name.substr(0, name.size() - 4);
      for (size_t i = 0; i < companion.size(); ++i)
        result +=
            extension[i] == AsciiLower(extension[i]) ? AsciiLower(companion[i]) : companion[i];
      names.push_back(std::move(result));
    }
    return names;
  }
  return {};
}

// The project file's sources, read once before any copy (on restore after the
// project file itself is back).
std::vector<std::string> ListedFiles(const fs::path& projectFile, const ProjectKind& kind) {
  std::vector<std::string> names;
  LineReader reader(projectFile);
  std::string line;
  while (reader.Next(line))
    if (BackupTakesEntry(kind, line)) names.push_back(FileNameOf(line));
  return names;
}

// The same for a project file no operation has loaded (a backup's copy).
std::vector<std::string> ListedFiles(const fs::path& projectFile) {
  return ListedFiles(projectFile, DetectProjectKind(projectFile));
}

// The ordinary files of a directory, without the work files a killed run left.
std::vector<std::string> OrdinaryFiles(const fs::path& dir) {
  std::vector<std::string> files;
  for (const std::string& name : ListDirectory(dir, "*.*"))
    if (!IsWorkFileName(name) && FileExists(dir / name)) files.push_back(name);
  return files;
}

// The directory text with its separator, as the messages show it.
std::string WithSeparator(std::string text) {
  if (text.empty() || text.back() != '/') text += '/';
  return text;
}

// One copy of a run. The whole run is planned, and every file it copies from looked
// at, before the first copy.
struct Copy {
  fs::path from, to;
  std::string name;                         // as the progress text and a failure name it
  enum Show { After, Before, Never } show;  // the progress text, around the copy
  bool projectFile;                         // the copy writes the project file
};

// The copy of a listed source's companion, when the file it would copy from is there.
// to(), which may look through a directory for the name, is asked only then: most
// forms have no companion.
template <class To>
void AddCompanion(std::vector<Copy>& copies, const std::string& name, const fs::path& from, To to) {
  if (!FileExists(from)) return;
  copies.push_back({from, to(), name, Copy::Before, false});
}

// The names a directory holds, read once: a companion that most sources lack is
// otherwise looked for through the whole directory, once for each source.
class DirectoryNames {
 public:
  explicit DirectoryNames(const fs::path& dir) {
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
      names_.push_back(it->path().filename().string());
    listed_ = !ec;
  }
  // False when the directory holds no file of that name (without a directory) in
  // any case or code page, as ResolveDosPath looks for one; true when it may.
  bool MayHold(const std::string& name) const {
    if (!listed_) return true;
    for (const std::string& entry : names_)
      if (EqualsNoCase(entry, name) || NamesEqualNoCase(entry, name)) return true;
    return false;
  }

 private:
  std::vector<std::string> names_;
  bool listed_ = false;
};

bool SameFile(const fs::path& a, const fs::path& b) {
  return fs::absolute(a).lexically_normal() == fs::absolute(b).lexically_normal();
}

// The first copy whose source is missing or not a regular file, or nullptr.
const Copy* FirstUnreadable(const std::vector<Copy>& copies) {
  for (const Copy& copy : copies)
    if (!FileExists(copy.from)) return &copy;
  return nullptr;
}

// The path a comparison sees: absolute, without "." and ".." parts.
fs::path Normal(const fs::path& path) { return fs::absolute(path).lexically_normal(); }

bool IsInside(const fs::path& file, const fs::path& dir) {
  const fs::path rel = Normal(file).lexically_relative(Normal(dir));
  return !rel.empty() && *rel.begin() != ".." && rel != ".";
}

// The first restore copy that would write outside the project directory, unless it
// writes the project file or a file the current project lists already, or nullptr.
// A backup's project file is outside input: its "..\..\X.BAS" or "C:\X.BAS" entry
// must not make a restore overwrite whatever file it names.
const Copy* FirstOutside(const std::vector<Copy>& copies, const fs::path& projectFile,
                         const fs::path& projectDir) {
  // Read only when a copy writes outside: a restore inside its directory is the rule.
  std::vector<fs::path> allowed;
  for (const Copy& copy : copies) {
    if (IsInside(copy.to, projectDir)) continue;
    if (allowed.empty()) {
      allowed.push_back(Normal(projectFile));
      if (FileExists(projectFile))
        for (const std::string& name : ListedFiles(projectFile)) {
          allowed.push_back(Normal(ResolveDosPath(name, projectDir)));
          for (const std::string& companion : CompanionNames(name))
            allowed.push_back(Normal(ResolveDosPath(companion, projectDir)));
        }
    }
    if (std::find(allowed.begin(), allowed.end(), Normal(copy.to)) == allowed.end()) return &copy;
  }
  return nullptr;
}

bool SameSource(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  return fs::equivalent(a, b, ec) || SameFile(a, b);
}

// Two copies of a backup that would write one file name from different files: the
// backup is flat, so one of them would be lost (and a restore would put the other
// over both). The names are compared without regard to case, as a restore finds them.
std::pair<const Copy*, const Copy*> FirstClash(const std::vector<Copy>& copies) {
  std::map<std::string, const Copy*> byName;
  for (const Copy& copy : copies) {
    const auto [it, added] = byName.emplace(UCase(copy.to.filename().string()), &copy);
    if (!added && !SameSource(it->second->from, copy.from)) return {it->second, &copy};
  }
  return {nullptr, nullptr};
}

// Two listed files of a backup's project file that a restore would fill from one
// file of the backup, which can hold only one of them.
std::pair<const Copy*, const Copy*> FirstSharedSource(const std::vector<Copy>& copies) {
  std::map<std::string, const Copy*> byName;
  for (const Copy& copy : copies) {
    if (copy.show != Copy::Before) continue;  // the listed files
    const auto [it, added] = byName.emplace(UCase(copy.from.filename().string()), &copy);
    if (!added && !SameFile(it->second->to, copy.to)) return {it->second, &copy};
  }
  return {nullptr, nullptr};
}

std::string ClashText(const Copy& a, const Copy& b, const char* nothing) {
  return a.name + " And " + b.name + " Have One File Name; Nothing Was " + nothing + ".";
}

// The listed names of a project file in capitals, for comparing two versions of it.
std::vector<std::string> ListedUpper(const fs::path& projectFile) {
  std::vector<std::string> names;
  if (!FileExists(projectFile)) return names;
  for (const std::string& name : ListedFiles(projectFile)) names.push_back(UCase(name));
  std::sort(names.begin(), names.end());
  return names;
}

// The order of a restore, so that a run stopped at any point leaves a project whose
// file lists every module its sources call: the project file is written last, after
// the sources, which may stop calling modules the restored one no longer lists. When
// the backup's project file only lists more (modules its sources call, such as
// LUMTR96.BAS), those files come first, then the project file, then the rest.
void OrderRestore(std::vector<Copy>& copies, const fs::path& projectFile,
                  const fs::path& backupProjectFile) {
  const std::vector<std::string> now = ListedUpper(projectFile);
  const std::vector<std::string> then = ListedUpper(backupProjectFile);
  std::vector<std::string> gained, lost;
  std::set_difference(then.begin(), then.end(), now.begin(), now.end(), std::back_inserter(gained));
  std::set_difference(now.begin(), now.end(), then.begin(), then.end(), std::back_inserter(lost));
  auto rank = [&](const Copy& copy) {
    if (!gained.empty() && lost.empty()) {
      if (std::binary_search(gained.begin(), gained.end(), UCase(copy.name))) return 0;
      return copy.projectFile ? 1 : 2;
    }
    return copy.projectFile ? 1 : 0;
  };
  std::stable_sort(copies.begin(), copies.end(),
                   [&](const Copy& a, const Copy& b) { return rank(a) < rank(b); });
}

// A copy made on a worker thread ahead of its turn: complete, or what stopped it.
struct MadeCopy {
  std::unique_ptr<SafeRewriter> writer;
  std::exception_ptr error;
};

// Runs the copies in order; false, with the failure shown, at the first that fails.
// Several copies are made on worker threads a bounded number ahead and committed
// here in order, each told as it is committed; those after a failure never are.
bool RunCopies(EngineHost& host, const std::vector<Copy>& copies, const char* showing,
               const std::function<void(const Copy&, const VBError&)>& failed, int& count) {
  // The copies reach the disk in one flush, after the last. Declared before the
  // pipeline: copies made ahead but never committed are gone before the batch puts
  // the committed ones in place.
  DurableBatch batch;
  std::optional<OrderedRuns<MadeCopy>> ahead;
  if (copies.size() > 1) {
    batch.Reserve(copies.size());
    ahead.emplace(
        [&](size_t i, MadeCopy& made) {
          made.writer.reset();
          made.error = nullptr;
          try {
            made.writer = SafeCopyToCommit(copies[i].from, copies[i].to);
          } catch (...) {
            made.error = std::current_exception();
          }
        },
        copies.size());
  }
  for (const Copy& copy : copies) {
    MadeCopy* made = ahead ? ahead->Next() : nullptr;
    try {
      if (copy.show == Copy::Before) host.run.Status(showing + copy.name);
      if (made == nullptr) {
        SafeCopyFile(copy.from, copy.to);
      } else {
        if (made->error) std::rethrow_exception(made->error);
        made->writer->Commit();
        made->writer.reset();
      }
      if (copy.show == Copy::After) host.run.Status(showing + copy.name);
    } catch (const VBError& e) {
      failed(copy, e);
      return false;
    }
    ++count;
    host.run.LetEventsRun();
  }
  try {
    batch.Finish();
  } catch (const VBError& e) {
    failed(copies.back(), e);
    return false;
  }
  return true;
}

BackupOutcome Backup(const Session& session, const LoadedProject& project, EngineHost& host,
                     const BackupRequest& request, const fs::path& target,
                     const std::string& targetText) {
  const fs::path& projectDir = session.projectDirectory;
  std::vector<Copy> copies;
  try {
    if (request.choices.directory != 0) {
      for (const std::string& name : OrdinaryFiles(projectDir))
        copies.push_back({projectDir / name, target / name, name, Copy::After, false});
    }
    if (request.choices.project != 0) {
      const fs::path& projectFile = session.ProjectFile;
      copies.push_back({projectFile, target / projectFile.filename(),
                        projectFile.filename().string(), Copy::Never, true});
      for (const std::string& name : ListedFiles(projectFile, project.kind)) {
        copies.push_back({ResolveDosPath(name, projectDir), target / StripDirectory(name), name,
                          Copy::Before, false});
        // A companion is not listed: the backup keeps the name of the file found
        // (VB writes "X.Dsr" beside "X.dsx"), which a restore looks up without
        // regard to case, so that a backup of the directory too has it once.
        for (const std::string& companion : CompanionNames(name)) {
          const fs::path from = ResolveDosPath(companion, projectDir);
          AddCompanion(copies, companion, from, [&] { return target / from.filename(); });
        }
      }
    }
  } catch (const VBError& e) {
    Warn(host, e.what());
    return BackupOutcome::Rejected;
  }
  // A listed file that is not there is found before anything is copied.
  if (const Copy* missing = FirstUnreadable(copies)) {
    Warn(host, FileLength(missing->from) < 0
                   ? "Cannot Find Project File " + missing->name + "."
                   : "Project File " + missing->name + " Is Not A Regular File.");
    return BackupOutcome::Rejected;
  }
  if (const auto [a, b] = FirstClash(copies); a != nullptr) {
    Warn(host, ClashText(*a, *b, "Backed Up"));
    return BackupOutcome::Rejected;
  }
  int count = 0;
  const auto failed = [&](const Copy&, const VBError& e) { Warn(host, e.what()); };
  for (const Copy& copy : copies) {
    // The project's own files are shown as "Backuping Up": the progress text users
    // and the window tests know.
    if (!RunCopies(host, {copy}, copy.show == Copy::Before ? "Backuping Up " : "Backing Up ",
                   failed, count))
      return BackupOutcome::Failed;
  }
  Warn(host,
       "Backed Up " + IntText(count) + " Files " + "From " + projectDir.string() + " To " +
           targetText + ".",
       MsgIcon::Information);
  return BackupOutcome::Done;
}

BackupOutcome Restore(const Session& session, EngineHost& host, ProjectOperation& guard,
                      const BackupRequest& request, const fs::path& source,
                      const std::string& sourceText) {
  const fs::path& projectDir = session.projectDirectory;
  const fs::path& projectFile = session.ProjectFile;
  const fs::path backupProject = ResolveDosPath(projectFile.filename().string(), source);
  std::vector<Copy> copies;
  try {
    if (request.choices.directory != 0) {
      for (const std::string& name : OrdinaryFiles(source)) {
        const fs::path to = projectDir / name;
        copies.push_back({source / name, to, name, Copy::After, SameFile(to, projectFile)});
      }
    }
    if (request.choices.project != 0) {
      copies.push_back(
          {backupProject, projectFile, projectFile.filename().string(), Copy::Never, true});
      // The files the restored project file will list, read from the backup's copy.
      if (FileExists(backupProject)) {
        const DirectoryNames backupHolds(source);
        for (const std::string& name : ListedFiles(backupProject)) {
          copies.push_back({ResolveDosPath(StripDirectory(name), source),
                            ResolveDosPath(name, projectDir), name, Copy::Before, false});
          // A backup made without the companion leaves the project's own in place.
          for (const std::string& companion : CompanionNames(name))
            if (backupHolds.MayHold(StripDirectory(companion)))
              AddCompanion(copies, companion, ResolveDosPath(StripDirectory(companion), source),
                           [&] { return ResolveDosPath(companion, projectDir); });
        }
      }
    }
  } catch (const VBError& e) {
    Warn(host, e.what());
    return BackupOutcome::Rejected;
  }
  if (const Copy* outside = FirstOutside(copies, projectFile, projectDir)) {
    Warn(host, outside->name + " Is Outside The Project Directory; Nothing Was Restored.");
    return BackupOutcome::Rejected;
  }
  if (const Copy* missing = FirstUnreadable(copies)) {
    Warn(host, "Cannot Find " + sourceText + missing->from.filename().string() + ".");
    return BackupOutcome::Rejected;
  }
  if (const auto [a, b] = FirstSharedSource(copies); a != nullptr) {
    Warn(host, ClashText(*a, *b, "Restored"));
    return BackupOutcome::Rejected;
  }
  // The files the restore writes outside the directories locked already.
  for (const Copy& copy : copies)
    if (!guard.AlsoLock(RealTarget(copy.to).parent_path())) return BackupOutcome::Rejected;
  if (request.choices.project != 0) OrderRestore(copies, projectFile, backupProject);

  int count = 0;
  const auto failed = [&](const Copy&, const VBError& e) { Warn(host, e.what()); };
  if (!RunCopies(host, copies, "Restoring ", failed, count)) return BackupOutcome::Failed;
  Warn(host,
       "Restored " + IntText(count) + " Files " + "From " + sourceText + "*.* To " +
           projectDir.string() + ".",
       MsgIcon::Information);
  return BackupOutcome::Done;
}

}  // namespace

bool BackupTakesEntry(const ProjectKind& kind, std::string_view projectLine) {
  const std::string line(projectLine);
  if (IsProjectSourceEntry(kind, line) || NamesFormOrModule(line)) return true;
  // VB3 has no class modules, resource files or designers; every later version has.
  return kind.version != VBVersion::VB3 &&
         (NamesClassModule(line) || NamesResourceOrDesigner(line));
}

UntakenEntries BackupLeavesOut(const fs::path& projectFile, const ProjectKind& kind) {
  UntakenEntries untaken;
  LineReader reader(projectFile);
  std::string line;
  while (reader.Next(line)) {
    if (line.size() < 4 || BackupTakesEntry(kind, line)) continue;
    const std::string extension = UCase(std::string_view(line).substr(line.size() - 4));
    if (extension == ".BAS" || extension == ".FRM") ++untaken.lowerCase;
    if (extension == ".CLS") ++untaken.classModules;
  }
  return untaken;
}

std::string BackupLeftOutNote(const fs::path& projectFile) {
  if (!FileExists(projectFile)) throw VBError(vberr::kFileNotFound);
  return LeftOutEntriesNote(BackupLeavesOut(projectFile, DetectProjectKind(projectFile)));
}

BackupMode BackupModeFromOperation(ToolOperation currentOperation) {
  return currentOperation == ToolOperation::Restore ? BackupMode::Restore : BackupMode::Backup;
}

ToolOperation OperationOfBackupMode(BackupMode mode) {
  return mode == BackupMode::Restore ? ToolOperation::Restore : ToolOperation::Backup;
}

const char* BackupModeName(BackupMode mode) {
  return mode == BackupMode::Restore ? "Restore" : "Backup";
}

BackupChoices ReadBackupChoices(const fs::path& projectIni) {
  BackupChoices choices;
  choices.project =
      ValInt(GetPrivateProfileString(kSection, kProjectKey, IntText(choices.project), projectIni));
  choices.directory = ValInt(
      GetPrivateProfileString(kSection, kDirectoryKey, IntText(choices.directory), projectIni));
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

  // The project's files stay as they are while they are copied, and a restore is
  // the only operation on them.
  ProjectNeeds needs;
  needs.checkSources = false;  // the backup checks the files it copies itself
  ProjectOperation guard(session, host, needs);
  if (guard.Refused()) return BackupOutcome::Rejected;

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
    if (host.user.Message("Directory " + request.directoryText + " Does Not Exist. Create It?",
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
  if (!guard.AlsoLock(dir)) return BackupOutcome::Rejected;
  if (backup) return Backup(session, guard.Project(), host, request, dir, dirText);
  // A restore rewrites the sources like any other operation: the run ends first,
  // and the environment is given the restored code afterwards.
  if (!host.vb.EndRunBeforeChanges()) return BackupOutcome::Rejected;
  const BackupOutcome outcome = Restore(session, host, guard, request, dir, dirText);
  host.vb.ReloadAfterChanges();
  return outcome;
}

}  // namespace lumetra
