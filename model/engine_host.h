// How an engine talks to whoever runs it: the desktop windows, the CLI or a test.
// Engines never show anything themselves; progress, messages, the Visual Basic
// environment and the main window's follow-ups each leave through a role of its
// own, and the runner hands the engine the four together.
//
// A host that plays every role itself derives from the roles and from EngineHost,
// listed last so that the roles exist when EngineHost's references are bound:
//   class MyHost : public OperationProgress, public UserMessages, public NoVbEnvironment,
//                  public NoMainWindow, public EngineHost {
//     MyHost() : EngineHost(*this, *this, *this, *this) {}
//   };
#pragma once

#include "model/main_window_follow_ups.h"
#include "model/operation_progress.h"
#include "model/user_messages.h"
#include "model/vb_environment.h"

namespace lumetra {

class EngineHost {
 public:
  EngineHost(OperationProgress& run, UserMessages& user, VbEnvironment& vb,
             MainWindowFollowUps& mainWindow)
      : run(run), user(user), vb(vb), mainWindow(mainWindow) {}
  // A copy of a host that plays its own roles would still point at the original.
  EngineHost(const EngineHost&) = delete;
  EngineHost& operator=(const EngineHost&) = delete;

  OperationProgress& run;
  UserMessages& user;
  VbEnvironment& vb;
  MainWindowFollowUps& mainWindow;
};

}  // namespace lumetra
