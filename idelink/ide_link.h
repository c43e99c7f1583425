// The link to the Visual Basic environment: window titles and keystrokes only.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace lumetra {

struct Session;

enum class IdeState { None, Design, Run, Break };

class IdeLink {
 public:
  virtual ~IdeLink() = default;
  // Ends a run or break of the traced program ("%{R}" then "{E}") and waits, bounded,
  // until the run title is gone; then activates our own window again. false when
  // the environment still runs the project after the wait (the traced program
  // shows a modal box, say): source files must not change under it then.
  virtual bool KillVBApplication() = 0;
  // With "Auto Reload" on and no "ENVIRONMENT" switch: activates the design-time
  // window and reopens the project (the path typed escaped, in DOS form). false
  // when the environment is there but the project could not be reopened (its Open
  // dialog never took the focus); true when it was reopened or there was nothing
  // to reopen in.
  virtual bool ReloadCurrentProject() = 0;
  // Run Project: activates the environment (ending a run first) or starts it with
  // wine + VB.EXE + the project. false with the message to show on failure.
  virtual bool RunProject(std::string& failureMessage) = 0;
  virtual IdeState State(std::string* title = nullptr) = 0;
  // Our own top-level window (X11 id), to activate again, minimise, keep on top.
  virtual void SetOwnWindow(unsigned long windowId) = 0;
  // Keeps our own window above all others (Run Project) or lets it go back into
  // the stack (the user came back), so that it never hides the environment.
  virtual void KeepOwnWindowAbove(bool above) = 0;
  // DoEvents while the link waits (for the focus, for the end of a run).
  virtual void SetEventPump(std::function<void()> letEventsRun) = 0;
  // What the link waits for, while it waits ("Waiting For Visual Basic To End The
  // Run ..."), and an empty text when the wait is over.
  virtual void SetStatusSink(std::function<void(const std::string&)> status) = 0;
  // Asked while the link waits with a status: true ends the wait early, as if its
  // bound had passed (the run then counts as going on).
  virtual void SetWaitCancel(std::function<bool()> cancelled) = 0;
};

inline constexpr const char* kStillRunningText =
    "Visual Basic Is Still Running The Current Project. End The Run There, Then Select Retry.";
inline constexpr const char* kNotReopenedText =
    "The Project Could Not Be Reopened In Visual Basic. Reopen It There Before Saving.";

// X11 when a display is reachable, a link that does nothing otherwise. With the
// session's environmentSwitch set no keystroke is ever sent.
std::unique_ptr<IdeLink> MakeIdeLink(Session& session);

}  // namespace lumetra
