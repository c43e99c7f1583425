// What an operation needs of the Visual Basic environment that edits the project:
// no run of the traced program while the sources change, and the project reloaded
// after. The front ends carry it out over the environment link (idelink/), each
// with its own way of asking and telling.
#pragma once

#include <string>

namespace lumetra {

class VbEnvironment {
 public:
  virtual ~VbEnvironment() = default;
  // Ends a run of the traced program whatever comes of it (before a trace file is
  // deleted or the project is scanned).
  virtual void EndRun() = 0;
  // Ends a run before the first file changes. false: the environment still runs
  // the project (its next Save would undo the rewrite) and the user chose not to
  // wait; the operation then ends before it writes anything.
  virtual bool EndRunBeforeChanges() = 0;
  // Reloads the project after its files changed (when "Auto Reload" is on); a
  // project that could not be reopened is reported by the front end.
  virtual void ReloadAfterChanges() = 0;
  // A source file is held open (run-time error 75): ask the user to let the
  // environment unload the program; true = ended, retry the failed step.
  virtual bool UnloadApplicationAndProceed(const std::string& fileName) = 0;
};

// For a runner without an environment link: there is no run to end and no project
// to reload, and a file held open stays held.
class NoVbEnvironment : public VbEnvironment {
 public:
  void EndRun() override {}
  bool EndRunBeforeChanges() override { return true; }
  void ReloadAfterChanges() override {}
  bool UnloadApplicationAndProceed(const std::string&) override { return false; }
};

}  // namespace lumetra
