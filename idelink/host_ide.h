// The link to the Visual Basic environment over a Desktop: the environment's main
// window is found by its title ("Microsoft Visual Basic ... [run]"), activated and
// driven with SendKeys strings; keys go only to a window that has the focus and
// belongs to the environment, and every wait is bounded.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "idelink/ide_link.h"
#include "platform/desktop/desktop.h"

namespace lumetra {

// How long the link waits; tests shorten them.
struct IdeTiming {
  std::chrono::milliseconds focus{2000};   // activation until the focus has arrived
  std::chrono::milliseconds settle{250};   // after each key sequence, for the environment to act
  std::chrono::milliseconds runEnd{5000};  // "%{R}" "{E}" until the run title has gone
  std::chrono::milliseconds dialog{3000};  // "%F" "O" until the open dialog has the focus
  std::chrono::milliseconds poll{20};
};

// The design-time title of the Visual Basic 3 environment ("MicroSoft" as it writes it).
inline constexpr const char* kDesignTitle = "MicroSoft Visual Basic [design]";

// Contains "Microsoft Visual Basic" without regard to case.
bool IsEnvironmentTitle(std::string_view title);
// Ends in "[run]" or "[break]", with or without regard to case.
bool EndsInRunOrBreak(std::string_view title, bool ignoreCase);
// None for a title that is not the environment's; Run, Break or else Design.
IdeState StateOfTitle(std::string_view title);

class HostIde : public IdeLink {
 public:
  HostIde(Session& session, std::unique_ptr<Desktop> desktop, IdeTiming timing = {});

  bool KillVBApplication() override;
  bool ReloadCurrentProject() override;
  bool RunProject(std::string& failureMessage) override;
  IdeState State(std::string* title = nullptr) override;
  void SetOwnWindow(unsigned long windowId) override { ownWindow_ = windowId; }
  void KeepOwnWindowAbove(bool above) override {
    if (ownWindow_) desktop_->KeepAbove(ownWindow_, above);
  }
  void SetEventPump(std::function<void()> letEventsRun) override {
    letEventsRun_ = std::move(letEventsRun);
  }
  void SetWaitCancel(std::function<bool()> cancelled) override {
    cancelled_ = std::move(cancelled);
  }
  void SetStatusSink(std::function<void(const std::string&)> status) override {
    status_ = std::move(status);
  }

  Desktop& desktop() { return *desktop_; }

  // Activates the window, then its File menu's Open ("%F" "O"), the wait until its
  // open dialog has the focus, and the path typed there with Enter. false when a
  // step could not be done (keys refused, no dialog within the bound).
  bool OpenThroughFileMenu(WindowId window, const std::string& dosPath);
  // Waits at most limit until no window has this title (a run ended, a file
  // opened); true when it has gone.
  bool WaitUntilTitleGone(const std::string& title, std::chrono::milliseconds limit);

 private:
  // The first environment window, top-most first; with runningOnly, the first whose
  // title ends in "[run]" or "[break]" (any case). id 0 when none.
  TopLevelWindow FindEnvironment(bool runningOnly);
  // For a VB5/6 project: a title of the VB5/6 form in run or break mode, with a
  // maximised inner window's " - [...]" after the state or not.
  bool IsVB56RunOrBreak(std::string_view title, bool ignoreCase) const;
  bool Activate(WindowId window);
  // Parses and sends keys to target (or a dialog of it), then lets it act on them.
  bool Send(WindowId target, std::string_view keys);
  // "%{R}" "{E}" and the wait until no window has the run title any more; false
  // when the run title is still there.
  bool EndRun(const TopLevelWindow& environment);
  bool WaitFor(std::chrono::milliseconds limit, const std::function<bool()>& done);
  // The same, with what is awaited on the status line meanwhile.
  bool WaitFor(const char* awaited, std::chrono::milliseconds limit,
               const std::function<bool()>& done);
  void BackToOwnWindow();
  bool StartEnvironment(std::string& failureMessage);

  Session& session_;
  std::unique_ptr<Desktop> desktop_;
  IdeTiming timing_;
  WindowId ownWindow_ = 0;
  std::function<void()> letEventsRun_;
  std::function<void(const std::string&)> status_;
  std::function<bool()> cancelled_;
};

}  // namespace lumetra
