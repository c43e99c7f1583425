// What every window shares: Enter presses the focused button, no two controls of
// one window answer the same Alt key, and the window fits its screen (at any
// scale factor: the suite runs once more at 2). Walks every tool window in the
// states where its captions change.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QTest>
#include <functional>
#include <map>

#include "duplicates_ui/form_duplicates.h"
#include "duplicates_ui/form_print_duplicates.h"
#include "duplicates_ui/form_rename.h"
#include "duplicates_ui/form_zip_move.h"
#include "instrument/operations.h"
#include "instrument_ui/form_add_code.h"
#include "instrument_ui/form_columns.h"
#include "instrument_ui/form_exceptions.h"
#include "instrument_ui/form_headings.h"
#include "platform/gui/center_form.h"
#include "platform/gui/help_topics.h"
#include "platform/gui/help_window.h"
#include "profile_ui/form_export_trace.h"
#include "reports_ui/form_procedures_by_time.h"
#include "reports_ui/form_reports.h"
#include "reports_ui/form_search.h"
#include "sourcetools_ui/form_backup.h"
#include "sourcetools_ui/form_backup_directory.h"
#include "sourcetools_ui/form_reformat.h"
#include "sourcetools_ui/form_source.h"
#include "tests/support/test_support.h"
#include "tests/support/trace_writer.h"
#include "tests/ui/fake_main_window_link.h"

namespace lumetra {
namespace {

// The caption that gives a control its access key: buttons, frames and labels
// that lead to a control.
QString AccessCaption(const QWidget* w) {
  if (auto* button = qobject_cast<const QAbstractButton*>(w)) return button->text();
  if (auto* frame = qobject_cast<const QGroupBox*>(w)) return frame->title();
  if (auto* label = qobject_cast<const QLabel*>(w); label && label->buddy()) return label->text();
  return {};
}

// Each Alt key that two or more shown controls of the window answer, with their
// captions.
std::vector<std::string> AccessKeyClashes(QWidget* window) {
  std::map<QString, QStringList> owners;
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (!w->isVisibleTo(window)) continue;
    const QString caption = AccessCaption(w);
    const QKeySequence key = QKeySequence::mnemonic(caption);
    if (!key.isEmpty()) owners[key.toString()].append(caption);
  }
  std::vector<std::string> clashes;
  for (const auto& [key, captions] : owners)
    if (captions.size() > 1) clashes.push_back((key + ": " + captions.join(" | ")).toStdString());
  return clashes;
}

// Enter and the keypad's Enter on a focused button of the window.
int EnterClicks(QPushButton* button) {
  int clicks = 0;
  const auto connection = QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
  button->setFocus();
  QTest::keyClick(button, Qt::Key_Return);
  QTest::keyClick(button, Qt::Key_Enter, Qt::KeypadModifier);
  QObject::disconnect(connection);
  return clicks;
}

using WindowCheck = std::function<void(QWidget* window, const std::string& name)>;

void ExpectWindowKeys(QWidget* window, const std::string& name) {
  window->show();
  EXPECT_EQ(AccessKeyClashes(window), std::vector<std::string>{}) << name;
  // The windows' buttons are no default buttons (Enter in a text box presses
  // none); a probe made like them stands for any, so their own work stays undone.
  auto* probe = new QPushButton("Probe", window);
  probe->setAutoDefault(false);
  probe->show();
  window->activateWindow();
  EXPECT_EQ(EnterClicks(probe), 2) << name;
  EXPECT_TRUE(window->isVisible()) << name << ": Enter pressed another button too";
  delete probe;
}

// Opens every tool window on a project with trace code and a trace, and runs the
// check on each.
void ForEveryToolWindow(const WindowCheck& check) {
  test::ToolsProject p;
  {
    test::RecordingHost host;
    ASSERT_TRUE(AddtraceCode(p.link.session_, host).completed);
  }
  Session& s = p.link.session_;
  test::WriteTraceFile(s.traceFile, test::DemoTraceRecords());

  const std::pair<ToolOperation, const char*> codeKinds[] = {
      {ToolOperation::TraceCode, "TraceCode"},
      {ToolOperation::LineNumbers, "LineNumbers"},
      {ToolOperation::ErrorCode, "ErrorCode"}};
  for (const auto& [operation, name] : codeKinds) {
    s.CurrentOperation = operation;
    formAddCode form(p.link);
    check(&form, std::string("code manager ") + name);
  }
  for (int button : {-1, 0, 1}) {
    formColumns form(p.link);
    form.cmdColumns_GotFocus(0);
    if (button >= 0) form.cmdColumns_Click(button);
    check(&form, "watch variables, button " + std::to_string(button));
  }
  {
    formExceptions form(p.link);
    check(&form, "exceptions");
  }
  {
    formHeadings form(p.link);
    check(&form, "headings");
  }
  const std::pair<ToolOperation, const char*> backupModes[] = {{ToolOperation::Backup, "Backup"},
                                                               {ToolOperation::Restore, "Restore"}};
  for (const auto& [operation, name] : backupModes) {
    s.CurrentOperation = operation;
    formBackup form(p.link);
    check(&form, name);
  }
  {
    QLineEdit path;
    formBackupDirectory form(path, p.dir, nullptr);
    check(&form, "backup directory");
  }
  {
    formExportTrace form(p.link);
    check(&form, "export trace");
  }
  {
    formSearch form(p.link);
    check(&form, "search");
  }
  {
    formProceduresByTime form(p.link);
    check(&form, "procedures by time");
  }
  {
    formReports form(p.link, formReports::Dialogs{});
    check(&form, "reports");
  }
  {
    formSource form(p.link);
    check(&form, "source printer");
  }
  {
    formReformat form(p.link);
    check(&form, "formatter");
  }
  {
    formDuplicates form(p.link);
    check(&form, "duplicates");
    {
      formZipMove move(form);
      check(&move, "move duplicates");
    }
    {
      formRename rename(form);
      check(&rename, "rename duplicates");
    }
    {
      formPrintDuplicates print(form);
      check(&print, "print duplicates");
    }
  }
}

TEST(WindowKeys, EveryToolWindowHasUniqueAccessKeysAndEnterPressesTheFocusedButton) {
  ForEveryToolWindow(ExpectWindowKeys);
  // One window's own button: Enter on "&Modify" starts a modify.
  test::ToolsProject p;
  test::RecordingHost host;
  ASSERT_TRUE(AddtraceCode(p.link.session_, host).completed);
  formColumns form(p.link);
  form.show();
  form.cmdColumns_GotFocus(0);
  EXPECT_EQ(EnterClicks(form.Button(1)), 2);  // the second Enter is on "Ca&ncel"
  EXPECT_EQ(form.Mode(), -1);
  form.Button(1)->setFocus();
  QTest::keyClick(form.Button(1), Qt::Key_Return);
  EXPECT_EQ(form.Mode(), 1);
}

// Each window, frame and title bar included, lies on its screen's free area; one
// too large for it scrolls, and can be resized up to its whole size.
TEST(WindowKeys, EveryToolWindowFitsItsScreen) {
  int scrolled = 0;
  ForEveryToolWindow([&](QWidget* window, const std::string& name) {
    window->show();
    const QRect area = window->screen()->availableGeometry();
    const QRect outer = window->geometry().marginsAdded(FrameMarginsOf(window));
    EXPECT_TRUE(area.contains(outer)) << name << ": " << outer.width() << "x" << outer.height()
                                      << " on " << area.width() << "x" << area.height();
    if (auto* scroll = window->findChild<QScrollArea*>("scrFitToScreen")) {
      ++scrolled;
      EXPECT_LT(window->minimumWidth(), window->maximumWidth()) << name;
      EXPECT_GE(window->maximumWidth(), scroll->widget()->width()) << name;
      EXPECT_GE(window->maximumHeight(), scroll->widget()->height()) << name;
    }
  });
  // The duplicates manager is wider than this test's screen of 800 by 600.
  EXPECT_GE(scrolled, 1);

  // The help window, resizable, is cut down to the screen.
  HelpWindow::SetHelpFile(std::filesystem::path(LUMETRA_SOURCE_DIR) / "resources" / "LUMTR96.HLP");
  HelpWindow& help = HelpWindow::Instance();
  help.ShowTopic(help::kContents);
  const QRect area = help.screen()->availableGeometry();
  EXPECT_TRUE(area.contains(help.geometry().marginsAdded(FrameMarginsOf(&help))))
      << help.width() << "x" << help.height();
  HelpWindow::CloseHelp();
}

// A place saved at one scale or screen is moved, and cut down, onto this one.
TEST(WindowPlace, ASavedPlaceIsKeptOnTheScreen) {
  const QRect area(0, 0, 640, 512);  // 1280 x 1024 at a scale factor of 2
  const QMargins frame(4, 28, 4, 4);
  struct Case {
    const char* name;
    QRect saved, kept;
  };
  const Case cases[] = {
      {"on the screen", {100, 100, 300, 200}, {100, 100, 300, 200}},
      {"title bar above the top", {0, 0, 300, 200}, {4, 28, 300, 200}},
      {"saved at scale 1, off to the right", {900, 700, 300, 200}, {336, 308, 300, 200}},
      {"larger than the screen", {0, 0, 1280, 1024}, {4, 28, 632, 480}},
      {"left of the screen", {-50, 300, 200, 100}, {4, 300, 200, 100}},
  };
  for (const Case& c : cases) EXPECT_EQ(KeepOnScreen(c.saved, area, frame), c.kept) << c.name;
}

}  // namespace
}  // namespace lumetra
