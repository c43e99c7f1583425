#include "idelink/host_ide.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <system_error>
#include <thread>

#include "idelink/vb56_titles.h"
#include "idelink/wine_command.h"
#include "model/session.h"
#include "platform/desktop/launch.h"
#include "platform/desktop/null_desktop.h"
#include "platform/desktop/send_keys.h"
#include "platform/dos_path.h"
#include "platform/vb_error.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace lumetra {

namespace {

char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

bool EndsWith(std::string_view text, std::string_view tail, bool ignoreCase) {
  if (text.size() < tail.size()) return false;
  const std::string_view end = text.substr(text.size() - tail.size());
  return ignoreCase ? EqualNoCase(end, tail) : end == tail;
}

}  // namespace

bool IsEnvironmentTitle(std::string_view title) {
  constexpr std::string_view kName = "microsoft visual basic";
  if (title.size() < kName.size()) return false;
  for (size_t at = 0; at + kName.size() <= title.size(); ++at)
    if (EqualNoCase(title.substr(at, kName.size()), kName)) return true;
  return false;
}

bool EndsInRunOrBreak(std::string_view title, bool ignoreCase) {
  return EndsWith(title, "[run]", ignoreCase) || EndsWith(title, "[break]", ignoreCase);
}

IdeState StateOfTitle(std::string_view title) {
  if (!IsEnvironmentTitle(title)) return IdeState::None;
  if (EndsWith(title, "[run]", true)) return IdeState::Run;
  if (EndsWith(title, "[break]", true)) return IdeState::Break;
  return IdeState::Design;
}

HostIde::HostIde(Session& session, std::unique_ptr<Desktop> desktop, IdeTiming timing)
    : session_(session), desktop_(std::move(desktop)), timing_(timing) {}

bool HostIde::IsVB56RunOrBreak(std::string_view title, bool ignoreCase) const {
  if (!session_.projectKind.IsVB56()) return false;
  const IdeState state = StateOfVB56Title(title, ignoreCase);
  return state == IdeState::Run || state == IdeState::Break;
}

TopLevelWindow HostIde::FindEnvironment(bool runningOnly) {
  for (TopLevelWindow& w : desktop_->Windows()) {
    if (letEventsRun_) letEventsRun_();
    if (!IsEnvironmentTitle(w.title)) continue;
    if (!runningOnly || EndsInRunOrBreak(w.title, true) || IsVB56RunOrBreak(w.title, true))
      return std::move(w);
  }
  return {};
}

bool HostIde::WaitFor(std::chrono::milliseconds limit, const std::function<bool()>& done) {
  const auto deadline = Clock::now() + limit;
  for (;;) {
    if (done()) return true;
    if (Clock::now() >= deadline) return false;
    if (letEventsRun_) letEventsRun_();
    std::this_thread::sleep_for(timing_.poll);
  }
}

bool HostIde::WaitFor(const char* awaited, std::chrono::milliseconds limit,
                      const std::function<bool()>& done) {
  if (done()) return true;
  if (status_) status_(awaited);
  const bool arrived =
      WaitFor(limit, [&] { return done() || (cancelled_ && cancelled_()); }) && done();
  if (status_) status_(std::string());
  return arrived;
}

bool HostIde::Activate(WindowId window) {
  if (letEventsRun_) letEventsRun_();
  // In slices, with events between: our window stays alive while the focus travels.
  constexpr std::chrono::milliseconds kSlice{100};
  const auto deadline = Clock::now() + timing_.focus;
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (desktop_->Activate(window, std::max(std::chrono::milliseconds(1), std::min(kSlice, left))))
      return true;
    if (Clock::now() >= deadline) return false;
    if (letEventsRun_) letEventsRun_();
  }
}

bool HostIde::Send(WindowId target, std::string_view keys) {
  if (session_.environmentSwitch) return false;  // we run inside the environment
  std::vector<KeyStroke> strokes;
  try {
    strokes = ParseSendKeys(keys);
  } catch (const VBError&) {
    return false;
  }
  const bool sent = desktop_->SendKeys(target, strokes);
  // SendKeys waited until each key was processed; here the environment gets a
  // moment to act on the sequence (open its menu, its dialog) before the next.
  WaitFor(timing_.settle, [] { return false; });
  return sent;
}

bool HostIde::EndRun(const TopLevelWindow& environment) {
  const auto ended = [&] { return desktop_->FindWindow(environment.title) == 0; };
  if (!Send(environment.id, "%{R}") || !Send(environment.id, "{E}")) return ended();
  // The title changes to design mode once the run has ended. An environment that
  // never ends it (a modal message box of the traced program) must not hang us:
  // after the bound the caller hears that the run goes on, and writes nothing.
  return WaitFor("Waiting For Visual Basic To End The Run ...", timing_.runEnd, ended);
}

bool HostIde::WaitUntilTitleGone(const std::string& title, std::chrono::milliseconds limit) {
  return WaitFor(limit, [&] { return desktop_->FindWindow(title) == 0; });
}

void HostIde::BackToOwnWindow() {
  if (ownWindow_) Activate(ownWindow_);
}

bool HostIde::KillVBApplication() {
  if (session_.environmentSwitch) return true;
  const TopLevelWindow environment = FindEnvironment(true);
  if (!environment.id) return true;
  const bool ended = Activate(environment.id) && EndRun(environment);
  BackToOwnWindow();
  // Whatever went wrong on the way, only the title says whether the run goes on.
  return ended || !FindEnvironment(true).id;
}

bool HostIde::ReloadCurrentProject() {
  if (!session_.prefs.AutoReload || session_.environmentSwitch || !session_.HasProject())
    return true;
  const std::string wanted =
      (session_.projectKind.vb4Entries ? session_.vb4TitlePrefix : std::string()) + kDesignTitle;
  const bool vb56 = session_.projectKind.IsVB56();
  const std::string projectName = vb56 ? VB56ProjectName(session_.ProjectFile) : std::string();
  // The environment is activated by its title as Windows compares titles: whole,
  // without regard to case.
  TopLevelWindow environment;
  for (TopLevelWindow& w : desktop_->Windows())
    if (vb56 ? IsVB56DesignTitleOf(w.title, projectName) : EqualNoCase(w.title, wanted)) {
      environment = std::move(w);
      break;
    }
  // No environment at design time: there is nothing to reopen the project in.
  if (!environment.id) return true;
  const bool reopened = OpenThroughFileMenu(environment.id, ToDosPath(session_.ProjectFile));
  BackToOwnWindow();
  return reopened;
}

bool HostIde::OpenThroughFileMenu(WindowId window, const std::string& dosPath) {
  // The program's windows before the menu command (the environment has several:
  // toolbox, project, properties, code windows): the dialog is a window not among them.
  std::set<WindowId> before;
  for (const TopLevelWindow& w : desktop_->Windows()) before.insert(w.id);
  if (!Activate(window)) return false;
  if (!Send(window, "%F") || !Send(window, "O")) return false;
  // Typed before the dialog has the focus, the path would land in the code window.
  const bool dialogOpen =
      WaitFor("Waiting For Visual Basic's Open Project Dialog ...", timing_.dialog, [&] {
        const WindowId focused = desktop_->FocusedWindow();
        if (focused && focused != window && desktop_->BelongsTo(focused, window)) return true;
        // Without a window manager nothing gives a new window the focus: Wine maps its
        // dialog and leaves the X focus on the main window. Give it to the dialog.
        for (const TopLevelWindow& w : desktop_->Windows())
          if (!before.count(w.id) && desktop_->BelongsTo(w.id, window)) {
            desktop_->Activate(w.id, timing_.focus);
            break;
          }
        return false;
      });
  if (!dialogOpen) return false;
  // Escaped, so "+", "%", "^", "~", parentheses and braces in the path arrive as
  // written instead of being taken as Shift, Alt, Ctrl, Enter and groups.
  return Send(window, EscapeSendKeys(dosPath) + "{ENTER}");
}

IdeState HostIde::State(std::string* title) {
  const TopLevelWindow environment = FindEnvironment(false);
  if (title) *title = environment.title;
  if (!environment.id) return IdeState::None;
  if (session_.projectKind.IsVB56()) {
    const IdeState state = StateOfVB56Title(environment.title);
    if (state != IdeState::None) return state;
  }
  return StateOfTitle(environment.title);
}

bool HostIde::RunProject(std::string& failureMessage) {
  failureMessage.clear();
  if (ownWindow_) {
    // Minimised and kept on top, our icon shows the resource monitor over the
    // environment while the traced program runs.
    desktop_->Minimise(ownWindow_);
    desktop_->KeepAbove(ownWindow_, true);
  }
  const TopLevelWindow environment = FindEnvironment(false);
  if (environment.id) {
    // Here the state is read in the title's exact case, unlike when ending a run
    // before files change.
    if (Activate(environment.id) && !session_.environmentSwitch &&
        (EndsInRunOrBreak(environment.title, false) || IsVB56RunOrBreak(environment.title, false)))
      (void)EndRun(environment);  // a run that goes on is the user's to see there
    return true;
  }
  if (!desktop_->Available()) {
    failureMessage = "No X display: the Visual Basic environment cannot be reached.";
    return false;
  }
  return StartEnvironment(failureMessage);
}

namespace {

// The environment's programs that open a project of this kind, in the order
// looked for: VB.EXE for VB3; for VB4 VB.EXE as the 16-bit install names it and
// VB32.EXE as the 32-bit one does (a 16-bit project opens in either, a 32-bit one
// only in the latter); for VB5/6, which the kind does not tell apart, VB6.EXE,
// else VB5.EXE.
std::vector<std::string> EnvironmentPrograms(const ProjectKind& kind) {
  switch (kind.version) {
    case VBVersion::VB3:
      return {"VB.EXE"};
    case VBVersion::VB4:
      if (kind.is32Bit) return {"VB32.EXE"};
      return {"VB.EXE", "VB32.EXE"};
    case VBVersion::VB56:
      return {"VB6.EXE", "VB5.EXE"};
  }
  return {"VB.EXE"};
}

}  // namespace

bool HostIde::StartEnvironment(std::string& failureMessage) {
  std::string vbDirectory = session_.vbPath;
  if (!vbDirectory.empty() && vbDirectory.back() != '\\' && vbDirectory.back() != '/')
    vbDirectory += '\\';
  const std::vector<std::string> programs = EnvironmentPrograms(session_.projectKind);
  std::error_code ec;
  fs::path vbExe;
  for (const std::string& program : programs) {
    if (vbDirectory.empty()) break;
    const fs::path candidate = ResolveDosPath(vbDirectory + program, fs::current_path(ec));
    if (fs::is_regular_file(candidate, ec)) {
      vbExe = candidate;
      break;
    }
  }
  int error = ENOENT;
  if (!vbExe.empty()) {
    // An argument vector, never a shell command line: the project path is one
    // argument whatever characters it holds.
    std::vector<std::string> argv{WineCommand(), vbExe.string()};
    if (session_.HasProject()) argv.push_back(ToDosPath(session_.ProjectFile));
    error = LaunchDetached(argv);
  }
  if (error == 0) return true;

  std::string windowsDirectory = session_.windowsDirectory.string();
  if (!windowsDirectory.empty() && windowsDirectory.back() != '/') windowsDirectory += '/';
  failureMessage =
      "Invalid 'VBPath=" + session_.vbPath + "' Statement In " + windowsDirectory + "VB.INI";
  // What was looked for, when nothing was found there.
  if (vbExe.empty() && !vbDirectory.empty()) {
    std::string names;
    for (size_t i = 0; i < programs.size(); ++i) names += (i == 0 ? "" : " Or ") + programs[i];
    failureMessage += ": No " + names + " In " + vbDirectory;
  }
  return false;
}

std::unique_ptr<IdeLink> MakeIdeLink(Session& session) {
  std::unique_ptr<Desktop> desktop;
  const char* display = std::getenv("DISPLAY");
  if (display && *display) desktop = OpenX11Desktop(display);
  if (!desktop) desktop = std::make_unique<NullDesktop>();
  return std::make_unique<HostIde>(session, std::move(desktop));
}

}  // namespace lumetra
