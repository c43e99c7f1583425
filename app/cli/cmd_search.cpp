// lumetra-cli search PROJECT TEXT [--match-case] [--whole-word]: the rows of the
// project's trace whose procedure matches TEXT, one per line as the trace grid
// shows them, with the search window's rules (a list entry "FORM1.FRM Form_Load"
// looks for that form's Form_Load; without --match-case case is ignored).
#include <cstdio>
#include <string>

#include "app/cli/cli_host.h"
#include "app/cli/cli_output.h"
#include "app/cli/cli_project.h"
#include "app/cli/command_registry.h"
#include "app/cli/grid_row_text.h"
#include "model/loaded_project.h"
#include "model/session.h"
#include "model/trace_record.h"
#include "model/trace_rows.h"
#include "model/vb_dialect.h"
#include "platform/cp1252.h"
#include "platform/file_system.h"
#include "platform/safe_rewrite.h"
#include "reports/procedure_search.h"

namespace lumetra::cli {

namespace {

extern const CliCommand kSearch;

int RunSearch(const CliArgs& args) {
  const ParsedArgs parsed = ParseArgs(kSearch, args);
  const std::vector<std::string>& positional = parsed.operands;
  const bool matchCase = parsed.Has("--match-case");
  const bool wholeWord = parsed.Has("--whole-word");
  if (positional.size() != 2) {
    return UsageError();
  }
  if (positional[1].empty()) {
    PrintError("The Search Text Is Empty.");
    return 1;
  }

  CliHost host;
  Session session;
  const std::optional<LoadedProject> opened =
      OpenProjectForCli(positional[0], session, host, /*scan=*/false);
  if (!opened) return 1;
  const LoadedProject& project = *opened;
  DirectoryLocks reading;
  if (!LockProjectToRead(project, reading)) return 1;
  TellLeftOutEntries(project);
  if (FileLength(session.traceFile) < static_cast<long long>(TraceRecordLength)) {
    PrintError(session.traceFile.string() + ": Nothing To Search.");
    return 1;
  }
  SearchOptions options;
  options.MatchCase = matchCase;
  options.MatchWholeWord = wholeWord;
  // The terminal gives UTF-8; the trace holds names in Windows-1252.
  const bool vb56 = project.kind.IsVB56();
  options.SearchText = SearchTextFor(positional[1], matchCase, vb56);
  if (const std::string other = InOtherCodePage(positional[1]); !other.empty())
    options.OtherSearchText = SearchTextFor(other, matchCase, vb56);
  const long long hits = SearchTraceRows(session.traceFile, session.columns, options, host, 0,
                                         [&](long long, const TraceRow& row) {
                                           Out(GridRowText(row.cells, session.columns) + "\n");
                                           return true;
                                         });
  if (std::ferror(stdout)) return 1;
  // As grep does: no row found is status 1, with stdout empty.
  if (hits == 0) {
    PrintError("No Matching Procedures Found.");
    return 1;
  }
  return 0;
}

const CliCommand kSearch{
    "search",
    "PROJECT TEXT",
    {{"--match-case", nullptr, nullptr, nullptr, "upper and lower case differ"},
     {"--whole-word", nullptr, nullptr, nullptr, "TEXT matches a whole name only"}},
    "the trace rows of the procedures that match TEXT (none: exit status 1)",
    RunSearch};

}  // namespace

}  // namespace lumetra::cli
