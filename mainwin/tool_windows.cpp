// The main window's tool windows, each opened modally and released when it closes.
#include "mainwin/tool_windows.h"

#include "duplicates_ui/form_duplicates.h"
#include "instrument_ui/form_add_code.h"
#include "instrument_ui/form_columns.h"
#include "instrument_ui/form_exceptions.h"
#include "instrument_ui/form_headings.h"
#include "model/session.h"
#include "profile/coverage.h"
#include "profile_ui/form_export_trace.h"
#include "reports_ui/form_procedures_by_time.h"
#include "reports_ui/form_reports.h"
#include "reports_ui/form_search.h"
#include "sourcetools_ui/form_backup.h"
#include "sourcetools_ui/form_reformat.h"
#include "sourcetools_ui/form_source.h"

namespace lumetra {

// The form lives on the stack and exec blocks until it closes, so link must stay valid for that
// whole time. The result of exec is dropped: the caller learns nothing here about how the form was
// closed.
void ShowCodeManager(MainWindowLink& link) {
  formAddCode form(link);
  form.exec();
}

void ShowWatchVariables(MainWindowLink& link) {
  formColumns form(link);
  form.exec();
}

void ShowExceptions(MainWindowLink& link) {
  formExceptions form(link);
  form.exec();
}

void ShowHeadings(MainWindowLink& link) {
  formHeadings form(link);
  form.exec();
}

void ShowBackup(MainWindowLink& link) {
  formBackup form(link);
  form.exec();
}

void ShowExportTrace(MainWindowLink& link) {
  formExportTrace form(link);
  form.exec();
}

void ShowDuplicates(MainWindowLink& link) {
  formDuplicates form(link);
  form.exec();
}

void ShowProcedureSearch(MainWindowLink& link) {
  formSearch form(link);
  form.exec();
}

void ShowProceduresByTime(MainWindowLink& link) {
  formProceduresByTime form(link);
  form.exec();
}

void ShowReports(MainWindowLink& link) {
  // The lambda captures nothing and measures coverage from the session it is handed, at the moment
  // it is called. Opening the window does not by itself fix the figures at this point.
  formReports form(link, formReports::DefaultDialogs(), [](const Session& session) {
    return CoverageTextLines(MeasureCoverage(session));
  });
  form.exec();
}

void ShowSourcePrinter(MainWindowLink& link) {
  formSource form(link);
  form.exec();
}

// A new form is built on each call, so what the form object itself holds is gone once this returns
// and does not carry over to the next opening.
void ShowReformat(MainWindowLink& link) {
  formReformat form(link);
  form.exec();
}

}  // namespace lumetra
