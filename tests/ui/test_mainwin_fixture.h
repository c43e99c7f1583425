// A main window on a prepared program directory, a fixture project and scripted
// messages, with every dialog and tool window replaced by a recorder.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <memory>
#include <string>
#include <vector>

#include "idelink/ide_link.h"
#include "mainwin/form_lumetra.h"
#include "model/session.h"
#include "model/trace_record.h"
#include "platform/message_service.h"
#include "tests/fakes/fake_ide_link.h"
#include "tests/fakes/scripted_messages.h"
#include "tests/support/test_support.h"

namespace lumetra::test {

using NullIde = FakeIdeLink;

// Runs a real main window on files in a temporary directory, with its surroundings replaced by
// recorders. SetUp lays out the directories and copies the fixture project; a test then writes
// preferences and a trace, calls Start, which loads the window, and reads what was recorded. The
// callbacks from Services write to the fixture's own members (tools, scans, fontOffered) and take
// their answers from others, so a test sets those answers before the action that asks.
class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    program = dir / "program";
    config = dir / "config";
    std::filesystem::create_directories(program);
    std::filesystem::create_directories(config);
    std::filesystem::create_directories(dir / "windows" / "system");
    for (const char* f : {"LUMTR96.BAS", "LUMTR96.HLP"})
      std::filesystem::copy_file(std::filesystem::path(LUMETRA_BIN_DIR) / f, program / f);
    // The environment belongs to the whole process, so TearDown takes both variables out again for
    // the tests that follow.
    setenv("LUMETRA_WINDOWS_DIR", (dir / "windows").c_str(), 1);
    setenv("LUMETRA_SYSTEM_DIR", (dir / "windows" / "system").c_str(), 1);
    project = CopyFixture("vb3_basic", dir.path()) / "ORDERS.MAK";
  }
  void TearDown() override {
    // The window goes first, while the variables are still set and the members its callbacks write
    // to, some declared after it, still exist.
    window.reset();
    unsetenv("LUMETRA_WINDOWS_DIR");
    unsetenv("LUMETRA_SYSTEM_DIR");
  }

  // CURPROJ.INI naming the project (and more preference lines).
  void WritePreferences(const std::string& extra = "") {
    // The extra text lands at the end of [User Preferences], so it has to be whole lines with
    // their own line ends, such as "ButtonBar=-1\r\n".
    WriteBytes(config / "CURPROJ.INI", "[Current Project]\r\nProject Name=" + project.string() +
                                           "\r\n[User Preferences]\r\nWindowsSounds=0\r\n" +
                                           "FormWidth=9600\r\nFormHeight=7200\r\n" + extra);
  }

  MainWindowServices Services() {
    MainWindowServices s;
    s.openTool = [this](ToolWindow tool, MainWindowLink& link) {
      // The operation is read at the moment of opening, since a later command can change it in the
      // session.
      tools.push_back({tool, link.session().CurrentOperation});
    };
    s.chooseProjectFile = [this](QWidget*, const QString&) {
      ++chooserCalls;
      return chooserAnswer;
    };
    s.chooseFont = [this](QWidget*, const QFont& current) {
      fontOffered = current;
      return fontAnswer;
    };
    // An empty optional stands for no colour chosen.
    s.chooseColour = [](QWidget*, const QColor&) { return std::optional<QColor>(); };
    s.projectLoadScan = [this](Session&, MessageService&, IdeLink&, QWidget*) {
      ++scans;
      return scanSucceeds;
    };
    return s;
  }

  formLumetra& Start(bool expectStarted = true, StartupOptions options = {}) {
    // Both directories must be in the session before Form_Load runs.
    session.programDirectory = program;
    session.configDirectory = config;
    window = std::make_unique<formLumetra>(session, messages, ide, Services());
    // The window is returned even if loading reports false, so a test that expects a refused start
    // passes false and can still examine it.
    started = window->Form_Load(options);
    EXPECT_EQ(started, expectStarted);
    return *window;
  }

  // A trace of n records in the default layout; record 1 carries the header.
  void WriteTrace(int n) {
    std::string bytes;
    for (int i = 0; i < n; ++i) {
      TraceRecordData data;
      if (i == 0) data.startDateTime = "12/22/2026 9:05:00 AM";
      data.fields = {{"LineNumber", std::to_string(i + 1)},
                     {"PreviousLine(I)", "0"},
                     {"ElapsedTime", "5"},
                     {"CumlativeTime", "5"},
                     {"Percent", "1"},
                     {"TotalTime", "5"},
                     {"EntryCount(I)", "1"},
                     {"ExitCount(I)", "0"},
                     {"ProcedureName", "Main(UTIL.BAS)"}};
      // Only the first record has the low reading of 15; the other resource values are the same in
      // each record.
      data.gdi = i == 0 ? 15 : 80;
      data.user = 35;
      data.heap = 4096 * 1024;
      data.diskFree = 5000000;
      data.forms = 2;
      data.procedurePart = "Main(UTIL.BAS)";
      bytes += BuildTraceRecord(data);
    }
    WriteBytes(project.parent_path() / "LUMTR96.DAT", bytes);
  }

  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const auto& s : messages.shown) texts.push_back(s.text);
    return texts;
  }

  TempDir dir;
  std::filesystem::path program, config, project;
  Session session;
  ScriptedMessages messages;
  NullIde ide;
  // Declared after session, messages and ide, which it is constructed with, so it is also
  // destroyed before them.
  std::unique_ptr<formLumetra> window;
  bool started = false;

  struct ToolCall {
    ToolWindow tool;
    ToolOperation operation;
  };
  std::vector<ToolCall> tools;
  int chooserCalls = 0, scans = 0;
  bool scanSucceeds = true;
  QString chooserAnswer;
  // Left empty, the font chooser returns no font.
  std::optional<QFont> fontAnswer;
  QFont fontOffered;
};

}  // namespace lumetra::test
