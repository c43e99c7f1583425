// lumetra-cli ide status | ide run PROJECT: the Visual Basic environment as the
// desktop program sees it (its title and state), and the Run Project command.
#include <cstdio>
#include <string>

#include "app/cli/cli_host.h"
#include "app/cli/cli_output.h"
#include "app/cli/cli_project.h"
#include "app/cli/command_registry.h"
#include "idelink/host_ide.h"
#include "model/session.h"
#include "model/system_directories.h"

namespace lumetra::cli {

namespace {

const char* StateName(IdeState state) {
  switch (state) {
    case IdeState::Design:
      return "design";
    case IdeState::Run:
      return "run";
    case IdeState::Break:
      return "break";
    // None leaves the switch for the return below it, which also answers a value outside the four
    // states. Without a default label, a compiler that checks switches can report a state added
    // later.
    case IdeState::None:
      break;
  }
  return "none";
}

// Prints the reason itself when there is no desktop, so a caller that gets null only returns 1.
// The link takes over ownership of the desktop. Both callers declare their session before the
// link, so the session is destroyed after it.
std::unique_ptr<HostIde> OpenLink(Session& session) {
  std::string failure;
  std::unique_ptr<Desktop> desktop = OpenX11Desktop(nullptr, &failure);
  if (!desktop) {
    PrintError(failure.empty() ? "No X display: the Visual Basic environment cannot be reached."
                               : "The Visual Basic environment cannot be reached: " + failure);
    return nullptr;
  }
  return std::make_unique<HostIde>(session, std::move(desktop));
}

int Status() {
  Session session;
  std::unique_ptr<HostIde> link = OpenLink(session);
  if (!link) return 1;
  std::string title;
  const IdeState state = link->State(&title);
  // No environment is an answer, not a failure: the status stays 0 and the line is "none" alone,
  // without the tab and title that follow the other states.
  if (state == IdeState::None)
    Out("none\n");
  else
    Outf("%s\t%s\n", StateName(state), title.c_str());
  return 0;
}

int Run(const std::string& project) {
  CliHost host;
  Session session;
  if (!OpenProjectForCli(project, session, host, false)) return 1;
  // Only VB.INI's "VBPath" matters here; the setup-kit check is the desktop start-up's.
  GetSystemDirectories(session);
  std::unique_ptr<HostIde> link = OpenLink(session);
  if (!link) return 1;
  std::string failure;
  if (!link->RunProject(failure)) {
    PrintError(failure);
    return 1;
  }
  return 0;
}

int RunIde(const CliArgs& args) {
  // The argument counts must match exactly, so "ide run" without a project and "ide status X" both
  // end in the usage error.
  if (args.size() == 1 && args[0] == "status") return Status();
  if (args.size() == 2 && args[0] == "run") return Run(args[1]);
  return UsageError();
}

const CliCommand kIde{
    "ide", "status | run PROJECT", {}, "the Visual Basic environment's state; Run Project", RunIde};

}  // namespace

}  // namespace lumetra::cli
