// A main window for tool-window tests: a session, scripted message boxes, an
// environment link that does nothing, and counters for the grid's follow-ups.
#pragma once

#include <QWidget>
#include <memory>

#include "idelink/ide_link.h"
#include "model/project_scan.h"
#include "model/session.h"
#include "model/settings.h"
#include "platform/message_service.h"
#include "tests/fakes/fake_ide_link.h"
#include "tests/fakes/scripted_messages.h"
#include "tests/support/test_support.h"
#include "ui_common/main_window_link.h"

namespace lumetra::test {

class FakeMainWindowLink : public MainWindowLink {
 public:
  Session& session() override { return session_; }
  MessageService& messages() override { return messages_; }
  IdeLink& ide() override { return ide_; }
  QWidget* window() override { return nullptr; }
  void ClearTraceIndicators() override { ++traceCleared; }
  void InitializeColumnProperties() override { ++columnRebuilds; }
  void RefreshTrace() override { ++refreshes; }
  void OpenTool(ToolWindow tool) override { opened.push_back(tool); }

  Session session_;
  ScriptedMessages messages_;
  FakeIdeLink ide_;
  int traceCleared = 0, columnRebuilds = 0, refreshes = 0;
  std::vector<ToolWindow> opened;  // tool windows asked for, in order

  // Texts shown so far, for compact checks.
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const auto& shown : messages_.shown) texts.push_back(shown.text);
    return texts;
  }
};

// A copy of the VB3 fixture loaded as the main window loads a project: settings,
// scan, and the master trace module from the source tree's resources.
struct ToolsProject {
  TempDir temp;
  std::filesystem::path dir;
  FakeMainWindowLink link;

  explicit ToolsProject(const std::string& fixture = "vb3_basic",
                        const std::string& projectFile = "ORDERS.MAK") {
    dir = CopyFixture(fixture, temp.path());
    Session& s = link.session_;
    s.programDirectory = std::filesystem::path(LUMETRA_BIN_DIR);
    s.configDirectory = temp.path();
    s.prefs.PromptForBackup = 0;
    s.SetProject(dir / projectFile);
    LoadProjectSettings(s);
    RecordingHost host;
    ScanProject(s, host);
  }
};

}  // namespace lumetra::test
