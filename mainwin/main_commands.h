// The main window's commands as data: one row per command with its caption, its
// balloon text, its help topic and the routine that runs it. The tool bar, the
// button bar, the Operations menu and balloon help all read this table, so a
// command looks and acts the same whichever surface runs it.
#pragma once

#include <array>
#include <cstddef>

namespace lumetra {

class formLumetra;

// A command's number is its tool-bar button's index: the help file's command
// topics are 1100 + the number, and the tool-bar pictures are drawn by it.
enum class Command {
  Exit = 0,
  Open = 1,
  ClearGrid = 2,
  TraceCode = 3,
  WatchVariables = 4,
  Search = 5,
  Reports = 6,
  LineNumbers = 7,
  Headings = 8,
  ResetAll = 9,
  Backup = 10,
  OnlineHelp = 11,
  RunProject = 12,
  ErrorCode = 13,
  MouseHelp = 14,
  Exceptions = 15,
  PrintSource = 16,
  FindDuplicates = 17,
  ProceduresByTime = 18,
  Format = 19,
};

inline constexpr std::size_t kMainCommandCount = 20;

constexpr int CommandNumber(Command command) { return static_cast<int>(command); }

struct MainCommand {
  Command id;
  const char* caption;      // the button bar's text and the name of its help topic
  const char* menuCaption;  // its Operations menu item, nullptr when it has none
  const char* balloon;      // the tip balloon help shows over its tool-bar button
  int helpTopic;            // its topic in LUMTR96.HLP
  bool needsProject;        // refused with "No Project Selected." without one
  void (formLumetra::*run)();
};

// Every command, in the order of their numbers.
const std::array<MainCommand, kMainCommandCount>& MainCommands();
// The row of the command with this number; nullptr for a number no command has.
const MainCommand* FindMainCommand(int number);

}  // namespace lumetra
