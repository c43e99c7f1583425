// The project-load panel names which Visual Basic the project is for.
#include <gtest/gtest.h>

#include <QLabel>
#include <QTimer>
#include <filesystem>

#include "mainwin/form_scan_panel.h"
#include "model/session.h"
#include "platform/message_service.h"
#include "tests/fakes/scripted_messages.h"
#include "tests/support/test_support.h"

namespace lumetra {
namespace {

// Runs the project-load panel on copied fixture projects and checks that the kind of Visual Basic
// it names is right before the scan, after it, and in the session's own project kind.
TEST(MainwinScanPanel, ShowsTheDetectedKindOfProject) {
  const struct {
    const char* fixture;
    const char* project;
    const char* ini;
    const char* shown;
  } cases[] = {
      {"vb3_basic", "ORDERS.MAK", "", "Visual Basic 3, 16-bit"},
      {"vb4_basic", "INVENT.VBP", "", "Visual Basic 4, 16-bit"},
      {"vb4_basic", "INVENT.VBP", "[Visual Basic Project]\r\nBits=32\r\n",
       "Visual Basic 4, 32-bit (set in LUMTR96.INI)"},
      {"vb6", "Shop.vbp", "", "Visual Basic 5/6, 32-bit"},
  };
  // The working directory belongs to the whole process, so it is kept here and put back after the
  // loop for whatever test runs next.
  const std::filesystem::path previous = std::filesystem::current_path();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.project);
    test::TempDir dir;
    const std::filesystem::path project = test::CopyFixture(c.fixture, dir.path()) / c.project;
    // INVENT.VBP comes twice: with no INI it reads as 16-bit, and Bits=32 beside it turns the same
    // project into 32-bit.
    if (*c.ini) test::WriteBytes(project.parent_path() / "LUMTR96.INI", c.ini);
    Session session;
    session.SetProject(project);
    ScriptedMessages messages;
    formScanPanel panel(session, messages, nullptr);
    panel.SetPauseMs(0);
    // Shown while the scan runs, from the moment the panel opens.
    EXPECT_EQ(panel.labProjectKind->text(), QString::fromLatin1(c.shown));
    // exec() blocks until the panel closes, so the scan is queued first and starts once the
    // panel's event loop runs.
    QTimer::singleShot(0, &panel, [&panel] { panel.picFocus_GotFocus(); });
    panel.exec();
    EXPECT_TRUE(panel.Scanned());
    EXPECT_EQ(panel.labProjectKind->text(), QString::fromLatin1(c.shown));
    EXPECT_EQ(ProjectKindText(session.projectKind), c.shown);
  }
  std::filesystem::current_path(previous);
}

}  // namespace
}  // namespace lumetra
