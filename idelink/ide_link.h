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
  // until the run title is gone; then activates our own window again.
  virtual void KillVBApplication() = 0;
  // With "Auto Reload" on and no "ENVIRONMENT" switch: activates the design-time
  // window and reopens the project (the path typed escaped, in DOS form).
  virtual void ReloadCurrentProject() = 0;
  // Run Project: activates the environment (ending a run first) or starts it with
  // wine + VB.EXE + the project. false with the message to show on failure.
  virtual bool RunProject(std::string& failureMessage) = 0;
  virtual IdeState State(std::string* title = nullptr) = 0;
  // Our own top-level window (X11 id), to activate again, minimise, keep on top.
  virtual void SetOwnWindow(unsigned long windowId) = 0;
  // DoEvents while the link waits (for the focus, for the end of a run).
  virtual void SetEventPump(std::function<void()> letEventsRun) {}
};

// X11 when a display is reachable, a link that does nothing otherwise. With the
// session's environmentSwitch set no keystroke is ever sent.
std::unique_ptr<IdeLink> MakeIdeLink(Session& session);

}  // namespace lumetra
