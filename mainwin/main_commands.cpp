/*
 * Builds the table behind the main window's commands and looks up its rows by number. Each row
 * ties a command to its texts, its help topic and a pointer to a formLumetra member function, so
 * running a command means calling that pointer on a form object. The table is built on the first
 * call of MainCommands and shared read-only after that. FindMainCommand uses the number directly
 * as an index, so lookups depend on the row order.
 */
#include "mainwin/main_commands.h"

#include "mainwin/form_lumetra.h"
#include "platform/gui/help_topics.h"

namespace lumetra {

namespace {

// A row names its command twice, as its id and here, and both must agree. For C::Search,
// CommandNumber gives 5, and 5 is what goes to help::CommandTopic.
constexpr int Topic(Command command) { return help::CommandTopic(CommandNumber(command)); }

}  // namespace

const std::array<MainCommand, kMainCommandCount>& MainCommands() {
  using C = Command;
  using F = formLumetra;
  // Row i must hold the command whose value is i, which the compiler does not check. A row too
  // many fails to compile, but a missing one would leave a last row of zeros and null pointers.
  // The digit in a menu caption is independent of this: Clear Grid is row 2, yet its menu item
  // carries 6.
  static const std::array<MainCommand, kMainCommandCount> commands = {{
      {C::Exit, "Exit", nullptr, "Exit Lumetra", Topic(C::Exit), false, &F::ExitCommand},
      {C::Open, "Open", nullptr, "Select A Visual Basic Project To Trace.", Topic(C::Open), false,
       &F::SelectAProject},
      {C::ClearGrid, "Clear Grid", "&6 Clear The Listing", "Clear The Lumetra Display.",
       Topic(C::ClearGrid), true, &F::ClearTheTrace},
      {C::TraceCode, "Trace Code", "&2 Trace Code Manager",
       "Add Or Remove Trace Code From The Current Project.", Topic(C::TraceCode), true,
       &F::TraceCodeCommand},
      {C::WatchVariables, "Watch Var", "&1 Watch Variables Manager",
       "Add To Or Modify The Watch Variables Collection.", Topic(C::WatchVariables), true,
       &F::WatchVariables},
      {C::Search, "Search", "&3 Procedure Search",
       "Search The Lumetra Listing For A Specified Procedure.", Topic(C::Search), true,
       &F::SearchCommand},
      {C::Reports, "Reports", "&4 Report Manager", "Print A Trace Or Cross Reference Listing.",
       Topic(C::Reports), true, &F::ReportsCommand},
      {C::LineNumbers, "Line No", "&8 Line Number Manager",
       "Add Or Remove Line Numbers From The Current Project.", Topic(C::LineNumbers), true,
       &F::LineNumbersCommand},
      {C::Headings, "Headings", "&5 Show Headings Collection", "Show The Headings Collection.",
       Topic(C::Headings), false, &F::ShowHeadingsCommand},
      {C::ResetAll, "Reset All", nullptr, "Reset Lumetra To The Default Configuration.",
       Topic(C::ResetAll), false, &F::ResetAll},
      {C::Backup, "Backup", nullptr, "Backup Or Restore The Current Project.", Topic(C::Backup),
       true, &F::BackupCommand},
      {C::OnlineHelp, "Online Help", nullptr, "Access On Line Help.", Topic(C::OnlineHelp), false,
       &F::OnlineHelpCommand},
      {C::RunProject, "Run Project", nullptr,
       "Minimize Lumetra And Start The Application Being Traced.", Topic(C::RunProject), true,
       &F::RunProject},
      {C::ErrorCode, "Error Code", "&9 Error Code Manager",
       "Add Or Remove Error Code From The Current Project.", Topic(C::ErrorCode), true,
       &F::ErrorCodeCommand},
      {C::MouseHelp, "Mouse Help", nullptr, "Press For MouseHelp Information.", Topic(C::MouseHelp),
       false, &F::MouseHelpCommand},
      {C::Exceptions, "Exceptions", "&7 Exemption Events",
       "Select Events NOT To Be Included In Lumetra Listing.", Topic(C::Exceptions), true,
       &F::ExceptionEventsCommand},
      {C::PrintSource, "Source", "&0 Print Source Code", "Print Project Source Code.",
       Topic(C::PrintSource), true, &F::PrintSourceCommand},
      {C::FindDuplicates, "Find Dups", nullptr, "Finds Duplicate Files.", Topic(C::FindDuplicates),
       true, &F::FindDuplicatesCommand},
      {C::ProceduresByTime, "Procedures By Time", nullptr,
       "Shows Procedures Sorted By Name, Total Time Used, Or Times Called. ",
       Topic(C::ProceduresByTime), true, &F::ProceduresByTimeCommand},
      {C::Format, "Format", nullptr, "Format Source Code.", Topic(C::Format), true,
       &F::FormatCommand},
  }};
  return commands;
}

const MainCommand* FindMainCommand(int number) {
  const auto& commands = MainCommands();
  // The negative test must come before the cast to size_t, which would turn -1 into a huge index.
  // With 20 rows, 19 finds Format and 20 gives nullptr.
  if (number < 0 || number >= static_cast<int>(commands.size())) return nullptr;
  // Points into the static table, so the caller must not delete it.
  return &commands[static_cast<std::size_t>(number)];
}

}  // namespace lumetra
