// The instrumentation operations as the code manager window and the CLI run them.
// Each ends a run of the traced program first and asks for the reload afterwards
// (through the host), and returns the result message to show.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace lumetra {

class EngineHost;
struct Session;

struct OperationResult {
  OperationResult() = default;
  OperationResult(bool done, std::string text) : completed(done), message(std::move(text)) {}

  bool completed = false;  // false: stopped by an error (already reported) or refused
  std::string message;     // the result message; empty when there is none to show
  // Files left as they were because they may not be written, as the project lists
  // them (the message counts them; the CLI names them).
  std::vector<std::string> readOnlySkipped;
};

OperationResult AddtraceCode(Session& session, EngineHost& host);
OperationResult RemoveTraceCode(Session& session, EngineHost& host);
OperationResult AddLineNumbers(Session& session, EngineHost& host);
OperationResult ReMoveLineNumbers(Session& session, EngineHost& host);
OperationResult AddErrorCode(Session& session, EngineHost& host);
OperationResult ReMoveErrorCode(Session& session, EngineHost& host);

// A trace-module regeneration ends a run of the traced program before it writes and
// again once the module is written; a change of watch variables (the column window)
// ends it only before.
enum class RunEnding { BeforeAndAfter, BeforeOnly };

// Regenerates the project's LUMTR96.BAS from the master and saves the settings;
// does nothing (and succeeds) when the project has no LUMTR96.BAS. False when the
// operation was refused or the regeneration failed; the host has been told why.
bool Update_LUMETRA_BAS(Session& session, EngineHost& host,
                        RunEnding ending = RunEnding::BeforeAndAfter);

}  // namespace lumetra
