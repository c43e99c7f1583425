// lumetra-cli backup|restore PROJECT DIR [--project] [--directory]: the backup
// window's action from a shell. Without either option the choices saved in the
// project's LUMTR96.INI are used, as the window opens with them.
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/cli/cli_host.h"
#include "app/cli/cli_project.h"
#include "app/cli/command_registry.h"
#include "model/session.h"
#include "sourcetools/backup.h"

namespace lumetra::cli {

namespace {

int Run(BackupMode mode, const CliCommand& command, const CliArgs& args) {
  const ParsedArgs parsed = ParseArgs(command, args);
  const std::vector<std::string>& positional = parsed.operands;
  const bool project = parsed.Has("--project");
  const bool directory = parsed.Has("--directory");
  if (positional.size() != 2) {
    return UsageError();
  }
  CliHost host;
  Session session;
  if (!OpenProjectForCli(positional[0], session, host, false)) return 1;
  // What a backup leaves out; a restore takes the same entries of the backup's copy.
  TellLeftOutEntries([&] { return BackupLeftOutNote(session.ProjectFile); });

  BackupRequest request;
  request.mode = mode;
  request.choices = ReadBackupChoices(session.ProjectIni());
  if (project || directory) {
    request.choices.project = project ? 1 : 0;
    request.choices.directory = directory ? 1 : 0;
  }
  // A relative DIR means the shell's directory, not the project's.
  request.directoryText = std::filesystem::absolute(positional[1]).string();
  return RunBackupOrRestore(session, host, request) == BackupOutcome::Done ? 0 : 1;
}

extern const CliCommand kBackup;
extern const CliCommand kRestore;

int RunBackup(const CliArgs& args) { return Run(BackupMode::Backup, kBackup, args); }
int RunRestore(const CliArgs& args) { return Run(BackupMode::Restore, kRestore, args); }

const CliCommand kBackup{
    "backup",
    "PROJECT DIR",
    {{"--project", nullptr, nullptr, nullptr, "the project's own files"},
     {"--directory", nullptr, nullptr, nullptr, "every file of the project's directory"}},
    "copy the project's files (and/or its directory) into DIR",
    RunBackup};
const CliCommand kRestore{"restore",
                          "PROJECT DIR",
                          {{"--project", nullptr, nullptr, nullptr, "the project's own files"},
                           {"--directory", nullptr, nullptr, nullptr, "every file of DIR"}},
                          "copy the project's files (and/or DIR's files) back from DIR",
                          RunRestore};

}  // namespace

}  // namespace lumetra::cli
