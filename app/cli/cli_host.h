// The CLI's engine host: messages to stdout (information) or stderr (warnings and
// errors), questions answered by --yes or --no (without either a question is
// refused, naming the flags), no events to run. The IDE link is used only with
// --ide: then source changes end a run of the traced program first and reload the
// project afterwards, like the desktop program, and what the link waits for is
// said on stderr; a run that does not end refuses the change; a file held open
// (error 75) ends the run once and is tried again, else it is reported and the
// operation stops.
#pragma once

#include <cstdio>
#include <memory>
#include <set>
#include <string>

#include "model/engine_host.h"
#include "model/session.h"
#include "platform/cp1252.h"  // DisplayText for names printed to the terminal

namespace lumetra {
class IdeLink;
}

namespace lumetra::cli {

class CliHost : public OperationProgress,
                public UserMessages,
                public VbEnvironment,
                public NoMainWindow,
                public EngineHost {
 public:
  CliHost();
  ~CliHost() override;
  // On a terminal, after about a second: one updating line on stderr.
  void Progress(int percent) override;
  // Nothing else of the progress reaches the terminal, and no events run.
  void Status(const std::string&) override {}
  void LetEventsRun() override {}
  bool CancelRequested() override { return false; }
  void Busy(bool) override {}

  MsgAnswer Message(const std::string& text, MsgButtons buttons, MsgIcon icon,
                    SoundType sound) override;
  void FileConcerned(const std::string& path) override { fileConcerned_ = path; }

  void EndRun() override;
  bool EndRunBeforeChanges() override;
  void ReloadAfterChanges() override;
  bool UnloadApplicationAndProceed(const std::string& fileName) override;

  // The session whose project the environment reloads (OpenProjectForCli attaches it).
  void AttachSession(Session& session);

 private:
  IdeLink* Ide();  // nullptr without --ide

  Session ownSession_;  // until a project's session is attached: ending runs needs none
  Session* session_ = &ownSession_;
  std::unique_ptr<IdeLink> ide_;
  std::set<std::string> unloadTried_;
  std::string fileConcerned_;
  int retries_ = 0;
};

// Prints text with its line breaks (CR, LF, CR LF, LF CR) as newlines and a final one.
void PrintText(std::FILE* to, const std::string& text);
// Prints text on stderr as PrintText does, after "lumetra-cli: COMMAND: ", the
// start of every line the CLI writes there.
void PrintError(const std::string& text);
// PrintError, then the exit status of a failed command (1).
int Fail(const std::string& text);

}  // namespace lumetra::cli
