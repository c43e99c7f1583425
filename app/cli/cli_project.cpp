#include "app/cli/cli_project.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "app/cli/cli_host.h"
#include "model/engine_host.h"
#include "model/output_target.h"
#include "model/program_directory.h"
#include "model/project_scan.h"
#include "model/session.h"
#include "model/settings.h"
#include "model/project_file.h"
#include "platform/file_system.h"
#include "platform/vb_error.h"
#include "platform/vb_format.h"

namespace fs = std::filesystem;

namespace lumetra::cli {

bool OpenProjectForCli(const std::string& projectPath, Session& session, EngineHost& host,
                       bool scan) {
  // With --ide the host reloads this session's project in the environment.
  if (auto* cliHost = dynamic_cast<CliHost*>(&host)) cliHost->AttachSession(session);
  FindProgramDirectories(session);
  LoadPreferences(session, 0, 0);

  const fs::path named = FindNamedPath(projectPath);
  if (projectPath.empty() || !FileExists(named)) {
    host.Message("Cannot Find " + projectPath + ".", MsgButtons::OK, MsgIcon::Exclamation,
                 SoundType::Warning);
    session.SetProject({});
    return false;
  }
  try {
    std::error_code ec;
    fs::path real = fs::canonical(named, ec);
    session.SetProject(ec ? fs::absolute(named) : real);
    // A project not configured yet gets the defaults and a new sync code.
    if (!FileExists(session.ProjectIni())) session.SyncCode = DateTimeText(DateTime::Now());
    LoadProjectSettings(session);
    session.IsVB4Project = ProjectIsVB4(session.ProjectFile);
    if (scan && !ScanProject(session, host)) return false;
    session.lastLoadedProject = session.ProjectFile;
    return true;
  } catch (const VBError& e) {
    host.Message(e.what(), MsgButtons::OK, MsgIcon::Exclamation, SoundType::Warning);
    return false;
  }
}

void SaveCliSettings(Session& session) { SaveSettings(session); }

bool OutputAllowed(const Session& session, const std::string& output) {
  if (output.empty()) return true;
  const std::string refusal = ProjectOutputRefusal(session, output);
  if (refusal.empty()) return true;
  std::fprintf(stderr, "%s\n", refusal.c_str());
  return false;
}

}  // namespace lumetra::cli
