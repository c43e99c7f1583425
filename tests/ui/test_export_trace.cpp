// formExportTrace driven offscreen on a copy of the demo project, and the File
// menu command that opens it.
#include <gtest/gtest.h>

#include <QAction>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "model/settings.h"
#include "model/trace_record.h"
#include "platform/gui/help_engine.h"
#include "platform/gui/help_topics.h"
#include "platform/gui/panel3d.h"
#include "profile_ui/form_export_trace.h"
#include "tests/support/test_support.h"
#include "tests/support/trace_writer.h"
#include "tests/ui/fake_main_window_link.h"
#include "tests/ui/test_mainwin_fixture.h"

namespace fs = std::filesystem;

namespace lumetra {
namespace {

using test::ReadBytes;

// The demo project, loaded as the main window loads it.
struct DemoProject {
  // Members are built in the order declared and destroyed in reverse, so the directory exists
  // before dir points into it and outlasts the link whose session uses its paths.
  test::TempDir temp;
  fs::path dir;
  test::FakeMainWindowLink link;
  // Work is done on a copy because the tests write exports beside the project and replace or
  // delete its trace file. The settings are loaded last, since LoadProjectSettings gets nothing
  // but the session and so depends on the two values set just before.
  DemoProject() {
    dir = temp / "demo";
    test::CopyTree(fs::path(LUMETRA_SOURCE_DIR) / "examples/demo", dir);
    Session& s = link.session_;
    s.configDirectory = temp.path();
    s.SetProject(dir / "DEMO.MAK");
    LoadProjectSettings(s);
  }
};

TEST(ExportTraceWindow, ExportsTheDemoInEveryFormat) {
  DemoProject p;
  formExportTrace form(p.link);
  form.show();
  // The suggested name is the project's base name with the suffix of the first format, in the
  // project's own directory: DEMO.MAK gives DEMO.json.
  EXPECT_EQ(form.FileBox()->text().toStdString(), (p.dir / "DEMO.json").string());
  const char* suffixes[3] = {".json", ".speedscope.json", ".folded"};
  for (int i = 0; i < 3; ++i) {
    // The option index matches the suffix index, so i = 1 must give DEMO.speedscope.json. The box
    // is read only after the click, because the click is what rewrites the name.
    form.Option(i)->click();
    const std::string file = form.FileBox()->text().toStdString();
    EXPECT_EQ(file, (p.dir / (std::string("DEMO") + suffixes[i])).string());  // follows the format
    // The export runs inside click(), so the file, flood and status can be checked straight
    // afterwards without waiting.
    form.Button(0)->click();
    ASSERT_TRUE(fs::exists(file)) << file;
    EXPECT_EQ(form.ProgressPanel()->FloodPercent(), 100);
    EXPECT_TRUE(form.StatusLabel()->text().startsWith("Exported 346 records, 173 calls to "))
        << form.StatusLabel()->text().toStdString();
    const std::string bytes = ReadBytes(file);
    // The first two formats must parse as JSON. The third is plain text, a call name followed by a
    // number, and rfind with position 0 can match only at the very start, which makes it a prefix
    // test.
    if (i < 2) {
      QJsonParseError error;
      QJsonDocument::fromJson(QByteArray::fromStdString(bytes), &error);
      EXPECT_EQ(error.error, QJsonParseError::NoError) << suffixes[i];
    } else {
      EXPECT_EQ(bytes.rfind("Form_Load(INVMAIN.FRM) 219\n", 0), 0u);
    }
  }
  // Each format wrote to a new name, so no question about replacing a file came up.
  EXPECT_TRUE(p.link.Texts().empty());

  // A name the user typed stays when the format changes.
  form.FileBox()->setText(QString::fromStdString((p.dir / "mine.txt").string()));
  // The loop left the third option checked, so this click is a real change of format.
  form.Option(0)->click();
  EXPECT_EQ(form.FileBox()->text().toStdString(), (p.dir / "mine.txt").string());
}

TEST(ExportTraceWindow, AnExistingFileIsReplacedOnlyWhenTheUserSaysYes) {
  DemoProject p;
  const fs::path target = p.dir / "DEMO.json";
  // The old file bears the suggested name, so the export runs into it without the file box being
  // touched.
  test::WriteBytes(target, "keep me");
  formExportTrace form(p.link);
  form.show();
  // The answer is set before the click because the question is asked and answered while click() is
  // still running.
  p.link.messages_.Answer(MsgAnswer::No);
  form.Button(0)->click();
  EXPECT_EQ(ReadBytes(target), "keep me");
  ASSERT_EQ(p.link.Texts().size(), 1u);
  EXPECT_EQ(p.link.Texts()[0], "Replace The Existing File " + target.string() + "?");
  p.link.messages_.Answer(MsgAnswer::Yes);
  form.Button(0)->click();
  // Finding the JSON opening at offset 0 shows that the old text was replaced, not appended to.
  EXPECT_EQ(ReadBytes(target).rfind("{\"traceEvents\":[", 0), 0u);
}

TEST(ExportTraceWindow, CancelStopsTheExportAndKeepsTheEarlierFile) {
  DemoProject p;
  // A trace long enough for several blocks of reading.
  test::TraceRunModel model(DefaultColumnTable(), "3/14/1996 10:42:17 AM");
  std::vector<std::string> records;
  for (int i = 0; i < 4000; ++i) {
    // The last argument rises by one from record to record across the pair: i = 3 gives 6 and 7,
    // and the 8000 records end at 7999.
    records.push_back(model.Call(1, "Tick(MAIN.FRM)", i * 2));
    records.push_back(model.Call(2, "Tick(MAIN.FRM)", i * 2 + 1));
  }
  test::WriteTraceFile(p.link.session_.traceFile, records);
  const fs::path target = p.dir / "DEMO.json";
  test::WriteBytes(target, "earlier export");
  formExportTrace form(p.link);
  form.show();
  p.link.messages_.Answer(MsgAnswer::Yes);  // replace it
  // The first time the export lets events run, the user presses Cancel.
  QTimer::singleShot(0, &form, [&form] {
    // This runs while the click on Button(0) below has not yet returned. The same button reads
    // Cancel during an export and Close otherwise, so its caption is checked before it is pressed.
    EXPECT_TRUE(form.Exporting());
    EXPECT_EQ(form.Button(3)->text(), "&Cancel");
    form.Button(3)->click();
  });
  form.Button(0)->click();
  EXPECT_FALSE(form.Exporting());
  EXPECT_EQ(form.StatusLabel()->text(), "Export cancelled; no file was written.");
  // Yes had already been given, so the surviving bytes show that agreeing to replace a file does
  // not destroy it before the export completes.
  EXPECT_EQ(ReadBytes(target), "earlier export");
  EXPECT_EQ(form.Button(3)->text(), "&Close");
  EXPECT_TRUE(form.isVisible());
}

TEST(ExportTraceWindow, NoTraceOrAMissingFieldIsSaidAndWritesNothing) {
  DemoProject p;
  const fs::path target = p.dir / "DEMO.json";
  fs::remove(p.link.session_.traceFile);
  {
    // The inner scope ends this form before a new trace is written, so the second half starts with
    // a fresh window.
    formExportTrace form(p.link);
    form.show();
    form.Button(0)->click();
  }
  EXPECT_EQ(p.link.Texts(),
            std::vector<std::string>{
                "No Trace File. Run The Selected Application To Create A Trace File."});

  ColumnTable table = DefaultColumnTable();
  // Status 0 takes the column out of the table the model is built from, so the records it writes
  // lack that field.
  for (ColumnDefinition& column : table)
    if (column.ColumnNames == "ExitCount()") column.ColumnStatus = 0;
  test::TraceRunModel model(table, "3/14/1996 10:42:17 AM");
  test::WriteTraceFile(p.link.session_.traceFile,
                       {model.Call(1, "Main(MAIN.FRM)", 0), model.Call(2, "Main(MAIN.FRM)", 5)});
  formExportTrace form(p.link);
  form.show();
  form.Button(0)->click();
  // Both forms share one link and its texts add up, so the new message is the second one, at index
  // 1.
  ASSERT_EQ(p.link.Texts().size(), 2u);
  EXPECT_NE(p.link.Texts()[1].find("no ExitCount(I) field"), std::string::npos)
      << p.link.Texts()[1];
  EXPECT_FALSE(fs::exists(target));
}

TEST(ExportTraceWindow, HelpTopicExists) {
  HelpEngine engine;
  ASSERT_TRUE(engine.Load(fs::path(LUMETRA_SOURCE_DIR) / "resources/LUMTR96.HLP"));
  const HelpTopic* topic = engine.Topic(help::kExportTrace);
  ASSERT_NE(topic, nullptr);
  EXPECT_EQ(topic->title, QStringLiteral("Export Trace"));
  EXPECT_FALSE(engine.Search("speedscope").empty());
}

using ExportTraceMenu = test::MainWindowTest;

TEST_F(ExportTraceMenu, FileMenuOpensTheWindowJustAboveExit) {
  WritePreferences();
  formLumetra& w = Start();
  QAction* item = w.MenuItem("mnuFile", 4);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->text(), "&4 Export Trace...");
  const QList<QAction*> actions = w.menuBar()->findChild<QMenu*>("mnuFile")->actions();
  const qsizetype at = actions.indexOf(item);
  // indexOf gives -1 for an item that is not in the menu, and 0 would leave nothing above it, so
  // this guards the index at - 1.
  ASSERT_GT(at, 0);
  EXPECT_TRUE(actions[at - 1]->isSeparator());
  EXPECT_EQ(actions[at + 1], w.MenuItem("mnuFile", 5));  // Exit right below it
  item->trigger();
  // The fixture records the request for a tool window, so the test checks which one was asked for.
  ASSERT_EQ(tools.size(), 1u);
  EXPECT_EQ(tools[0].tool, ToolWindow::ExportTrace);
}

}  // namespace
}  // namespace lumetra
