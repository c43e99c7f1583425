// The bar setup window (changes at once, Cancel puts them back, the 1000-twip
// rule), the About window's readouts and the project-load panel.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTimer>

#include "mainwin/form_about.h"
#include "mainwin/form_bar_setup.h"
#include "mainwin/form_scan_panel.h"
#include "model/session.h"
#include "platform/gui/panel3d.h"
#include "platform/message_service.h"
#include "platform/profile.h"
#include "tests/fakes/scripted_messages.h"
#include "tests/support/test_support.h"

namespace lumetra {
namespace {

// The main window as the bar setup window sees it; heights in twips.
class FakeBarHost : public BarHost {
 public:
  BarPlacement Bars() const override { return bars; }
  // Counts each call as well as storing the placement, so a test can tell "nothing was applied"
  // from "the same bars were applied again".
  void ApplyBars(const BarPlacement& placement) override {
    bars = placement;
    ++applied;
  }
  int32_t InnerHeightTwips() const override { return inner; }
  // The button bar has no test of its own: a bar that is neither tool bar nor status bar gets 540.
  // The grid heights expected below are sums over these three numbers.
  int32_t BarHeightTwips(Bar bar) const override {
    return bar == Bar::ToolBar ? 375 : bar == Bar::StatusBar ? 330 : 540;
  }
  int32_t GridHeightTwips() const override { return grid; }
  void SetGridHeightTwips(int32_t height) override { grid = height; }
  void InitializeColumnProperties() override { ++columnsApplied; }

  // Order is tool bar, status bar, button bar, each as on, alignment, top. On is -1 and off is 0,
  // so the button bar starts off although it carries an alignment.
  BarPlacement bars{{-1, kBarAlignTop, 0}, {-1, kBarAlignBottom, 6000}, {0, kBarAlignTop, 0}};
  int32_t inner = 6000;
  // 5295: the inner height less the two bars that are on. It must agree with bars above, because
  // the Cancel test expects to come back to this number.
  int32_t grid = 6000 - 375 - 330;
  int applied = 0;
  int columnsApplied = 0;
};

// In each option array index 0 is Off, 1 is Top and 2 is Bottom, so the host's starting bars give
// 1, 2 and 0.
TEST(GuikitBarSetup, OpensOnTheBarsAsTheyAre) {
  FakeBarHost host;
  formBarSetup form(host);
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Lumetra 96  -  Function Bar Setup"));
  EXPECT_TRUE(form.optToolBar[1]->isChecked());
  EXPECT_TRUE(form.optStatusBar[2]->isChecked());
  EXPECT_TRUE(form.optButtonBar[0]->isChecked());
  EXPECT_EQ(host.applied, 0) << "opening changes nothing";
  // Each option stands 40 twips down and 60 right on its own sample panel.
  EXPECT_EQ(form.optStatusBar[2]->parentWidget(), form.panStatusBar[2]);
  // 60 / 15 is exactly 4, while 40 / 15 is 2.67 and has to round up to 3; truncation would give 2.
  EXPECT_EQ(form.optStatusBar[2]->pos(), QPoint(4, 3));  // 60 / 15, 40 / 15 at 96 DPI
}

TEST(GuikitBarSetup, ChoicesTakeEffectAtOnceAndCancelPutsThemBack) {
  FakeBarHost host;
  // A copy, taken before the window exists, since the host's own bars change with each click.
  const BarPlacement before = host.bars;
  formBarSetup form(host);
  form.show();

  form.optStatusBar[0]->click();  // Off: the grid takes the freed height
  EXPECT_EQ(host.bars.statusBar.on, 0);
  // 5625, which is the starting 5295 plus the status bar's 330.
  EXPECT_EQ(host.grid, 6000 - 375);

  form.optToolBar[2]->click();  // Bottom
  EXPECT_EQ(host.bars.toolBar.on, -1);
  EXPECT_EQ(host.bars.toolBar.alignment, kBarAlignBottom);
  // A bar sent to the bottom gets this constant as its top, not a position worked out from the
  // inner height.
  EXPECT_EQ(host.bars.toolBar.top, kBarBottomTopTwips);

  form.optButtonBar[1]->click();  // Top
  EXPECT_EQ(host.bars.buttonBar, (BarSetting{-1, kBarAlignTop, 0}));
  // 6000 - 375 - 540 = 5085. The tool bar takes its 375 at the bottom as it did at the top, so
  // only on or off matters to the sum.
  EXPECT_EQ(host.grid, 6000 - 375 - 540);

  form.cmdSetup[2]->click();  // Cancel
  EXPECT_EQ(host.bars, before);
  EXPECT_EQ(host.grid, 6000 - 375 - 330);
  // Cancel has the columns set up once after the bars are back; the three clicks before it added
  // nothing to this count.
  EXPECT_EQ(host.columnsApplied, 1);
  EXPECT_EQ(form.result(), QDialog::Rejected);
  EXPECT_FALSE(form.isVisible());
}

// The grid height is written only when enough room is left. The steps go through 555, 885 and 1260
// twips, so both sides of the 1000-twip limit are met.
TEST(GuikitBarSetup, OkKeepsTheChangesAndASmallWindowKeepsTheGridHeight) {
  FakeBarHost host;
  host.inner = 1800;  // 1800 - 375 - 540 = 885: too little for the grid
  host.grid = 1200;
  formBarSetup form(host);
  form.show();
  // All three bars are on now, leaving 1800 - 375 - 330 - 540 = 555, so the 1200 already set has
  // to survive.
  form.optButtonBar[2]->click();
  EXPECT_EQ(host.bars.buttonBar.on, -1);
  EXPECT_EQ(host.grid, 1200);
  form.optStatusBar[0]->click();  // 1800 - 375 - 540 = 885 still
  EXPECT_EQ(host.grid, 1200);
  form.optToolBar[0]->click();  // 1800 - 540 = 1260: enough again
  EXPECT_EQ(host.grid, 1260);

  form.cmdSetup[0]->click();
  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_EQ(host.bars.toolBar.on, 0);
  // Unlike Cancel, OK leaves the columns alone, because the changes are already in force.
  EXPECT_EQ(host.columnsApplied, 0);
}

TEST(GuikitAbout, ShowsMegabytesWithThreeDecimalsAndTheReadings) {
  // 1572864 / 1048576 is 1.5, padded to three decimals by the zeros in the format.
  EXPECT_EQ(formAbout::MegabytesFree(1572864, "##,##0.000"), "1.500 MB Free.");
  EXPECT_EQ(formAbout::MegabytesFree(0, "#,##0.000"), "0.000 MB Free.");
  // LL keeps the product in 64 bits: 12,944,670,720 bytes do not fit in a 32-bit int.
  EXPECT_EQ(formAbout::MegabytesFree(12345LL * 1024 * 1024, "#,##0.000"), "12,345.000 MB Free.");

  test::TempDir dir;
  setenv("LUMETRA_WINDOWS_DIR", (dir / "windows").c_str(), 1);
  setenv("LUMETRA_SYSTEM_DIR", (dir / "system").c_str(), 1);
  std::filesystem::create_directories(dir / "windows");
  std::filesystem::create_directories(dir / "system");
  test::WriteBytes(dir / "system" / "SETUPKIT.DLL", "MZ");
  Session session;
  session.configDirectory = dir.path();
  // Has to be written before Form_Load, as labAbout[4] is expected to show it afterwards.
  WritePrivateProfileString("User Preferences", "Company", "Orders Ltd", session.CurProjIni());
  ScriptedMessages messages;
  formAbout form(session, messages);
  ASSERT_TRUE(form.Form_Load()) << (messages.shown.empty() ? "" : messages.shown[0].text);
  EXPECT_EQ(form.windowTitle(), QStringLiteral("About Lumetra 96"));
  EXPECT_EQ(form.labAbout[4]->text(), QStringLiteral("Orders Ltd"));
  EXPECT_FALSE(form.labAbout[3]->text().isEmpty());
  EXPECT_TRUE(form.labAboutGlobalMemory->text().endsWith(QStringLiteral(" MB Free.")));
  EXPECT_TRUE(form.labAboutGDIMemory->text().endsWith(QStringLiteral("% Free.")));
  EXPECT_TRUE(form.labAboutUserMemory->text().endsWith(QStringLiteral("% Free.")));
  EXPECT_TRUE(form.labAboutDiskSpace->text().contains(
      QRegularExpression(QStringLiteral("^[0-9,]+\\.\\d{3} MB Free\\.$"))));
  // Only the length is compared, because the drive letter depends on the machine; a label with one
  // letter is 16 characters long.
  EXPECT_EQ(form.labAbout[9]->text().size(), QStringLiteral("Space On Drive X").size());
  EXPECT_TRUE(messages.shown.empty());
  // Environment variables belong to the whole process, so they are removed for the tests that run
  // later.
  unsetenv("LUMETRA_WINDOWS_DIR");
  unsetenv("LUMETRA_SYSTEM_DIR");
}

struct GuikitScanPanel : ::testing::Test {
  void SetUp() override {
    // Works on a copy, which lets a test delete a source file without touching the fixture itself.
    project = test::CopyFixture("vb3_basic", dir.path()) / "ORDERS.MAK";
    session.SetProject(project);
    session.prefs.WindowsSounds = -1;
    // A scan makes the project's directory the current one, so the old one is kept for TearDown.
    previous = std::filesystem::current_path();
  }
  void TearDown() override { std::filesystem::current_path(previous); }

  test::TempDir dir;
  std::filesystem::path project, previous;
  Session session;
  ScriptedMessages messages;
};

TEST_F(GuikitScanPanel, ScansTheProjectAndWarnsOncePerFile) {
  // The panel as it runs: caption, flood, and closing itself.
  formScanPanel panel(session, messages, nullptr);
  panel.SetPauseMs(0);
  EXPECT_EQ(panel.panProjectLoadStatus->Caption(),
            QStringLiteral("Scanning\r\n") + QString::fromStdString(project.string()));
  // Queued before exec(), which blocks until the panel closes. The zero timer fires inside that
  // event loop and calls the handler directly, so the scan does not depend on the window system
  // giving focus.
  QTimer::singleShot(0, &panel, [&panel] { panel.picFocus_GotFocus(); });
  panel.exec();
  EXPECT_TRUE(panel.Scanned());
  EXPECT_EQ(panel.panProjectLoadStatus->FloodPercent(), 100);
  EXPECT_EQ(panel.panProjectLoadStatus->TextColor(), QColor(Qt::white));
  EXPECT_EQ(std::filesystem::current_path(), project.parent_path());

  EXPECT_EQ(session.scan.MaxPassedVariables, 4);  // FormatLine has three commas
  EXPECT_EQ(session.scan.FileNames.size(), 4u);
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_NE(messages.shown[0].text.find("WARNING!. CUSTOMER.FRM Does Not Contain"),
            std::string::npos);
  ASSERT_EQ(messages.sounds.size(), 1u);  // the sound before the message
  EXPECT_EQ(messages.sounds[0], SoundType::Question);

  // A second load of the same project warns no more.
  messages.shown.clear();
  // Same session and same project copy as above, so the maximum has to come out as 4 again and not
  // build up.
  EXPECT_TRUE(RunProjectLoadScan(session, messages, nullptr, nullptr));
  EXPECT_TRUE(messages.shown.empty());
  EXPECT_EQ(session.scan.MaxPassedVariables, 4);  // FormatLine has three commas
}

TEST_F(GuikitScanPanel, AMissingSourceFileEndsTheScanWithItsName) {
  std::filesystem::remove(project.parent_path() / "UTIL.BAS");
  session.prefs.WindowsSounds = 0;
  EXPECT_FALSE(RunProjectLoadScan(session, messages, nullptr, nullptr));
  ASSERT_FALSE(messages.shown.empty());
  // The last message is the one checked, so warnings shown for files scanned earlier do not
  // matter.
  EXPECT_EQ(messages.shown.back().text, "Cannot Find Project File UTIL.BAS.");
  EXPECT_TRUE(messages.sounds.empty()) << "no sound with Windows sounds off";
}

}  // namespace
}  // namespace lumetra
