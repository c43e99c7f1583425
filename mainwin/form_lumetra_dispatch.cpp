// ButtonOperations: every command of the main window, whichever surface ran it,
// runs the routine its row in the command table names.
#include <QApplication>
#include <QCoreApplication>
#include <QFrame>
#include <QTimer>
#include <QToolButton>

#include "idelink/ide_link.h"
#include "instrument/operations.h"
#include "mainwin/form_lumetra.h"
#include "mainwin/main_commands.h"
#include "model/column_table.h"
#include "model/error_report.h"
#include "model/session.h"
#include "platform/file_system.h"
#include "platform/gui/virtual_grid.h"
#include "platform/vb_error.h"

namespace lumetra {

namespace {

// Runs the main window's commands by number. ButtonOperations finds the command's row, asks for a
// project if one is needed, clears the session's current operation and calls the row's routine,
// with one flag keeping a second command out. A routine does its work here or names an operation
// in the session and has services_ open a tool window. Headings and exceptions then read a changed
// flag from the session straight after OpenTool, so they depend on that call returning only when
// the window has finished.
constexpr const char* kModule = "LUMETRA.FRM";

constexpr const char* kMouseHelpText =
    "For Information On Items On The Toolbar And Status Bar, Select 'Balloon Help' From The "
    "Help Menu, Then Move The Cursor Over The Desired Item. For Help On Other Forms, Press F1 "
    "While The Form Is Visible, Then Click On Any Item On The Form To See Information On That "
    "Item.";

constexpr const char* kNoTraceFile =
    "No Trace File. Run The Selected Application To Create A Trace File.";

}  // namespace

void formLumetra::ButtonOperations(int index) {
  // Commands never nest: a click arriving while one runs is dropped.
  if (commandRunning_) return;
  if (picHelpMessage_ && picHelpMessage_->isVisible()) {
    HideBalloon();
    QCoreApplication::processEvents();
  } else if (mouseHelpTimer_) {
    // A tip still waiting for its timer would otherwise pop up over the window
    // the command opens.
    mouseHelpTimer_->stop();
  }
  const MainCommand* command = FindMainCommand(index);
  // An index without a command counts as needing a project. With a project open it passes this
  // test and then does nothing.
  if (!session_.HasProject() && (!command || command->needsProject)) {
    Say("No Project Selected.", MsgButtons::OK, MsgIcon::Exclamation, SoundType::Warning);
    if (index >= 0 && index < 20 && gpbToolButton_[index]) gpbToolButton_[index]->setDown(false);
    // The command is not run after the selection; the user has to choose it again.
    SelectAProject();
    return;
  }
  commandRunning_ = true;
  session_.CurrentOperation = ToolOperation::None;
  try {
    // Exceptions are caught here so that they do not travel into Qt's event loop and so that
    // commandRunning_ is cleared afterwards. Left set, it would block all later commands.
    if (command) (this->*command->run)();
  } catch (const VBError& e) {
    ReportError(messages_, e.Number(), kModule, "ButtonOperations (Index As Integer", e.what());
  } catch (const std::exception& e) {
    // A standard exception carries no error number, so it is reported under the illegal function
    // call number with its own text.
    ReportError(messages_, vberr::kIllegalFunctionCall, kModule,
                "ButtonOperations (Index As Integer", e.what());
  }
  commandRunning_ = false;
}

void formLumetra::ExitCommand() {
  session_.CurrentOperation = ToolOperation::Exit;
  // Closing is queued so the command finishes before the window goes.
  QTimer::singleShot(0, this, [this] { close(); });
}

void formLumetra::TraceCodeCommand() {
  OpenTool(ToolWindow::CodeManager, ToolOperation::TraceCode);
}

void formLumetra::SearchCommand() {
  // The grid's row count stands for the trace. It is 0 when the file is absent, empty or shorter
  // than one record.
  if (RowCount() == 0) {
    Say("Nothing To Search.", MsgButtons::OK, MsgIcon::None, SoundType::Warning);
    return;
  }
  ProcedureSearch();
}

void formLumetra::ReportsCommand() { OpenTool(ToolWindow::Reports, ToolOperation::Reports); }

void formLumetra::LineNumbersCommand() {
  OpenTool(ToolWindow::CodeManager, ToolOperation::LineNumbers);
}

void formLumetra::BackupCommand() { OpenTool(ToolWindow::Backup, ToolOperation::Backup); }

void formLumetra::OnlineHelpCommand() { HelpMenu(2); }

void formLumetra::ErrorCodeCommand() {
  OpenTool(ToolWindow::CodeManager, ToolOperation::ErrorCode);
}

void formLumetra::MouseHelpCommand() {
  Say(kMouseHelpText, MsgButtons::OK, MsgIcon::Information, SoundType::Default);
}

void formLumetra::PrintSourceCommand() { OpenTool(ToolWindow::SourcePrinter, ToolOperation::None); }

void formLumetra::FindDuplicatesCommand() { OpenTool(ToolWindow::Duplicates, ToolOperation::None); }

void formLumetra::ProceduresByTimeCommand() {
  if (RowCount() == 0) {
    Say(kNoTraceFile, MsgButtons::OK, MsgIcon::None, SoundType::Warning);
    return;
  }
  // Passes on the None that ButtonOperations has just set, so the window opens with no operation
  // named.
  OpenTool(ToolWindow::ProceduresByTime, session_.CurrentOperation);
}

void formLumetra::FormatCommand() { OpenTool(ToolWindow::Reformat, ToolOperation::None); }

void formLumetra::OpenTool(ToolWindow tool, ToolOperation operation) {
  // Stored before the window opens, so that the window finds its own operation and not the one
  // before.
  session_.CurrentOperation = operation;
  OpenTool(tool);
}

void formLumetra::OpenTool(ToolWindow tool) {
  // With no opener supplied nothing is shown, and callers go on with the session flags unchanged.
  if (services_.openTool) services_.openTool(tool, *this);
}

void formLumetra::ClearTheTrace() {
  if (RowCount() == 0) {
    Say("Nothing To Clear.", MsgButtons::OK, MsgIcon::None, SoundType::Warning);
    return;
  }
  if (Say("Confirm You Want To Clear The Lumetra Listing.", MsgButtons::YesNo, MsgIcon::Question,
          SoundType::Question) != MsgAnswer::Yes)
    return;
  // The grid is emptied before the file is deleted, so it holds no rows whose records are gone.
  ClearTraceIndicators();
  if (FileExists(session_.traceFile)) {
    // The caption falls back to the bare project file, because the date suffix came from the trace
    // being deleted.
    dateSuffix_.clear();
    grdTrace_->SetCaption(QString::fromStdString(session_.ProjectFile.string()));
    DeleteFile(session_.traceFile);
  }
}

void formLumetra::WatchVariables() {
  // The presence of this module in the project directory is taken as the sign that trace code has
  // been added.
  if (!FileExists(session_.projectDirectory / "LUMTR96.BAS")) {
    if (Say("Trace Code Must Be Added To The Project Before Adding Or Removing Watch "
            "Variables.  Do You Want To Add Trace Code Now?",
            MsgButtons::YesNo, MsgIcon::Question, SoundType::Warning) != MsgAnswer::Yes)
      return;
    session_.AddTraceNow = true;
    OpenTool(ToolWindow::CodeManager, ToolOperation::TraceCode);
  }
  // This call replaces TraceCode as the current operation when the trace-code window was opened
  // first.
  OpenTool(ToolWindow::WatchVariables, ToolOperation::WatchVariables);
}

void formLumetra::ShowHeadingsCommand() {
  OpenTool(ToolWindow::Headings, ToolOperation::ChangeHeading);
  if (!session_.HeadingsChanged) return;
  // The headings window changes the session's columns, and the grid shows them only after this
  // rebuild. The flag is cleared at the end so that the next visit without changes skips it.
  InitializeColumnProperties();
  grdTrace_->SetCurrentCell(grdTrace_->CurrentRow(), 0);  // the {HOME} key
  session_.HeadingsChanged = false;
}

void formLumetra::ResetAll() {
  session_.CurrentOperation = ToolOperation::ResetToDefaultHeading;
  if (Say("Confirm That You Want To Reset The Watch Variables And Headings Collection To The "
          "Default Configuration.  Any Headings And Watch Variables You Have Defined Will Be "
          "Lost.",
          MsgButtons::YesNo, MsgIcon::Question, SoundType::Question) != MsgAnswer::Yes)
    return;
  // The trace module is regenerated with the defaults: a run going on in the
  // environment keeps the configuration as it is, so the two stay in step.
  if (FileExists(session_.projectDirectory / "LUMTR96.BAS") && !host_.EndRunBeforeChanges()) return;
  // The session's tables are replaced first because the steps after them read from the session:
  // InitializeColumnProperties lays out the grid from the columns, and Update_LUMETRA_BAS is given
  // the whole session.
  session_.columns = DefaultColumnTable();
  session_.headings = DefaultHeadingsCollection();
  HideBalloon();
  InitializeColumnProperties();
  Update_LUMETRA_BAS(session_, host_);
  if (session_.prefs.AutoReload != 0 && FileExists(session_.projectDirectory / "LUMTR96.BAS"))
    host_.ReloadAfterChanges();
}

void formLumetra::ExceptionEventsCommand() {
  OpenTool(ToolWindow::Exceptions, ToolOperation::Exceptions);
  if (!session_.ExceptionsChanged) return;
  if (Say("Update Trace Code Configuration In Project?", MsgButtons::YesNo, MsgIcon::Question,
          SoundType::Warning) == MsgAnswer::Yes)
    OpenTool(ToolWindow::CodeManager, ToolOperation::TraceCode);
  // Cleared after either answer, so a refusal is not followed by the same question next time.
  session_.ExceptionsChanged = false;
}

void formLumetra::RunProject() {
  // Minimised first: the icon then shows the resource monitor above other windows.
  const Qt::WindowStates before = windowState() & ~Qt::WindowMinimized;
  showMinimized();
  // Lets the window go down before the run is started.
  QCoreApplication::processEvents();
  std::string failure;
  // On success the window stays minimised. On failure it is restored, and a message follows only
  // if the link gave a reason.
  if (ide_.RunProject(failure)) return;
  // Nothing runs to come back from: the window is restored and no longer kept
  // above the others (with no task bar a minimised window leaves the screen empty).
  ide_.KeepOwnWindowAbove(false);
  setWindowState(before);
  show();
  raise();
  activateWindow();
  if (!failure.empty()) Say(failure, MsgButtons::OK, MsgIcon::Exclamation, SoundType::Warning);
}

}  // namespace lumetra
