// The modal tool windows the main window's commands open. Each runs to its close
// and leaves its results in the session (AddTraceNow, HeadingsChanged, ...).
#pragma once

namespace lumetra {

class MainWindowLink;

// formAddCode for session().CurrentOperation TraceCode, LineNumbers or ErrorCode.
void ShowCodeManager(MainWindowLink& link);
void ShowWatchVariables(MainWindowLink& link);  // formColumns
void ShowExceptions(MainWindowLink& link);      // formExceptions
void ShowHeadings(MainWindowLink& link);        // formHeadings
// formBackup for CurrentOperation Backup or Restore.
void ShowBackup(MainWindowLink& link);
void ShowExportTrace(MainWindowLink& link);  // formExportTrace
void ShowDuplicates(MainWindowLink& link);   // formDuplicates
// formSearch: leaves SearchText, MatchCase and MatchWholeWord for the search.
void ShowProcedureSearch(MainWindowLink& link);
void ShowProceduresByTime(MainWindowLink& link);  // formProceduresByTime
// formReports, the Reports Manager.
void ShowReports(MainWindowLink& link);
void ShowSourcePrinter(MainWindowLink& link);  // formSource
void ShowReformat(MainWindowLink& link);       // formReformat

}  // namespace lumetra
