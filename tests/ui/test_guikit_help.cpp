// The help file parses, holds a topic for every context number the program asks
// for, and F1 opens a window's topic.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QTextBrowser>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "platform/gui/help_engine.h"
#include "platform/gui/help_topics.h"
#include "platform/gui/help_window.h"

namespace lumetra {
namespace {

// Built from the source directory given at compile time, so the tests find the file from whatever
// directory they are run in.
const std::filesystem::path kHelpFile =
    std::filesystem::path(LUMETRA_SOURCE_DIR) / "resources" / "LUMTR96.HLP";

// Uses EXPECT because ASSERT returns without a value and so cannot stand in a function that
// returns one. After a failed load the caller still runs, with the failure and its reason already
// recorded.
HelpEngine LoadedEngine() {
  HelpEngine engine;
  QString error;
  EXPECT_TRUE(engine.Load(kHelpFile, &error)) << error.toStdString();
  return engine;
}

TEST(GuikitHelpFile, HasATopicForEveryWindowAndCommand) {
  const HelpEngine engine = LoadedEngine();
  for (int number : help::kAllWindowTopics) {
    // ASSERT here, since the next check goes through the pointer and would crash on a missing
    // topic.
    const HelpTopic* topic = engine.Topic(number);
    ASSERT_NE(topic, nullptr) << "no topic " << number;
    EXPECT_FALSE(topic->paragraphs.isEmpty()) << number;
  }
  for (int command = 0; command < help::kCommandCount; ++command) {
    EXPECT_NE(engine.Topic(help::CommandTopic(command)), nullptr) << "command " << command;
  }
  ASSERT_NE(engine.HowToUseHelp(), nullptr);
  EXPECT_EQ(engine.Topic(1192)->title, QStringLiteral("Trace Code Manager"));
  // The contents topic has to come first in the list, not merely be in it.
  EXPECT_EQ(engine.Contents().front().number, help::kContents);
}

// Windows may name their topic by a number rather than a constant: every number
// handed to the help in the sources must be in the file too.
TEST(GuikitHelpFile, EveryTopicNumberInTheSourcesExists) {
  const HelpEngine engine = LoadedEngine();
  // Matches a literal number as the second argument of InstallHelpKey or the sole argument of
  // ShowTopic: InstallHelpKey(this, 1192) captures 1192. Named constants do not match and are
  // covered by the header check further down. A first argument containing a comma or parentheses
  // does not match either.
  const std::regex call(R"((?:InstallHelpKey\s*\([^,;()]+,|ShowTopic\s*\()\s*(\d{1,5})\s*\))");
  int calls = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(LUMETRA_SOURCE_DIR)) {
    const std::string path = entry.path().string();
    // The two directory names are looked for anywhere in the full path. Leaving out the tests
    // keeps numbers used only there from needing a topic.
    if (!entry.is_regular_file() || entry.path().extension() != ".cpp" ||
        path.find("/build") != std::string::npos || path.find("/tests/") != std::string::npos) {
      continue;
    }
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    const std::string source = text.str();
    // The iterator refers to the string and the regex without copying them, so both must be named
    // objects that outlive the loop.
    for (std::sregex_iterator it(source.begin(), source.end(), call), end; it != end; ++it) {
      ++calls;
      // Cannot overflow: the pattern captures five digits at most.
      const int number = std::stoi((*it)[1]);
      EXPECT_NE(engine.Topic(number), nullptr) << path << " asks for topic " << number;
    }
  }
  // Printed but not asserted, so sources that name every topic by a constant pass with a count of
  // 0.
  std::cout << "[ checked  ] " << calls << " help calls with a literal topic number\n";

  // And every context number named in help_topics.h.
  std::ifstream header(std::filesystem::path(LUMETRA_SOURCE_DIR) / "platform/gui/help_topics.h");
  std::stringstream text;
  text << header.rdbuf();
  const std::string names = text.str();
  // Reads the header as text, since constants cannot be listed at run time. It expects this exact
  // spacing and a plain decimal value; a constant written as an expression is passed over.
  const std::regex constant(R"(constexpr int (k\w+) = (\d+);)");
  int constants = 0;
  for (std::sregex_iterator it(names.begin(), names.end(), constant), end; it != end; ++it) {
    const std::string name = (*it)[1];
    // These two are not held to be topics; the count, for one, is the bound of the command loop in
    // the first test.
    if (name == "kCommandBase" || name == "kCommandCount") continue;
    ++constants;
    EXPECT_NE(engine.Topic(std::stoi((*it)[2])), nullptr) << name;
  }
  // Guards the check itself: if the header's layout changed and the pattern stopped matching, the
  // loop would pass without testing anything.
  EXPECT_GT(constants, 30);
}

// The queries differ in case from the titles and words they find, so matching has to ignore case.
// A blank query gives no topics, not all of them.
TEST(GuikitHelpFile, SearchFindsKeywordsFirstThenWords) {
  const HelpEngine engine = LoadedEngine();
  const auto byKeyword = engine.Search(QStringLiteral("trace code"));
  ASSERT_FALSE(byKeyword.empty());
  EXPECT_EQ(byKeyword.front()->number, help::kTraceCodeManager);

  const auto byWords = engine.Search(QStringLiteral("MOUSEMOVE handlers"));
  ASSERT_FALSE(byWords.empty());
  EXPECT_EQ(byWords.front()->number, help::kExceptions);

  EXPECT_TRUE(engine.Search(QStringLiteral("   ")).empty());
  EXPECT_TRUE(engine.Search(QStringLiteral("xyzzy-not-there")).empty());
  EXPECT_TRUE(engine.Keywords().contains(QStringLiteral("LUMTR96.DAT")));
}

TEST(GuikitHelpFile, ParsesParagraphsListsAndRejectsBrokenFiles) {
  HelpEngine engine;
  // One text covers the line rules: a semicolon starts a comment, neighbouring lines join with one
  // space and lose their indent, a blank line ends a paragraph, and list items and headings each
  // stand alone. The keywords "a; b ;" give just a and b, as spaces are trimmed and the empty last
  // part is dropped. A topic may refer to itself with @see.
  ASSERT_TRUE(
      engine.Parse(QStringLiteral("; note\r\n@topic 7 Seven\r\n@keywords a; b ;\r\n"
                                  "First line\r\n  continued.\r\n\r\n- item one\r\n"
                                  "- item two\r\n= Heading\r\nLast.\r\n@see 7\r\n")));
  const HelpTopic* topic = engine.Topic(7);
  ASSERT_NE(topic, nullptr);
  EXPECT_EQ(topic->keywords, QStringList({QStringLiteral("a"), QStringLiteral("b")}));
  EXPECT_EQ(topic->paragraphs,
            QStringList({QStringLiteral("First line continued."), QStringLiteral("- item one"),
                         QStringLiteral("- item two"), QStringLiteral("= Heading"),
                         QStringLiteral("Last.")}));

  // Each text breaks one rule and is paired with a fragment its error must contain, so a file
  // refused for the wrong reason fails as well.
  const std::pair<const char*, const char*> broken[] = {
      {"text first\n@topic 1 A\n", "Line 1"},
      {"@topic 1 A\nx\n@topic 1 B\n", "defined twice"},
      {"@topic x A\n", "Line 1"},
      {"@topic 1 A\n@see 2\n", "topic 2"},
      {"@topic 1 A\n@colour red\n", "unknown directive"},
      {"; only a comment\n", "no topics"}};
  for (const auto& [text, why] : broken) {
    QString error;
    EXPECT_FALSE(engine.Parse(QString::fromLatin1(text), &error)) << text;
    EXPECT_TRUE(error.contains(QLatin1String(why))) << error.toStdString();
    // The engine held topic 7 before this loop, so a failed parse must also drop what was loaded
    // earlier.
    EXPECT_FALSE(engine.IsLoaded());
  }
  QString error;
  EXPECT_FALSE(engine.Load("/nonexistent/LUMTR96.HLP", &error));
  EXPECT_FALSE(error.isEmpty());
}

TEST(GuikitHelpWindow, F1OpensTheWindowsTopicEvenFromAModalWindow) {
  HelpWindow::SetHelpFile(kHelpFile);
  QDialog dialog;
  InstallHelpKey(&dialog, help::kBarSetup);
  InstallHelpKey(&dialog, help::kAbout);  // a second call changes the topic
  dialog.setModal(true);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  // Key presses go to the active window, so the dialog is made active before F1 is sent.
  QApplication::setActiveWindow(&dialog);
  QTest::keyClick(&dialog, Qt::Key_F1);

  HelpWindow& help = HelpWindow::Instance();
  EXPECT_TRUE(help.isVisible());
  EXPECT_EQ(help.CurrentTopic(), help::kAbout);
  EXPECT_TRUE(help.Text()->toPlainText().contains(QStringLiteral("About Lumetra 96")));
  // Usable beside the modal window: it stands as that window's child meanwhile.
  EXPECT_EQ(help.parentWidget(), &dialog);
  // The help window has to leave the dialog when it closes: Qt deletes children with their parent,
  // and this dialog is destroyed at the end of the test.
  dialog.close();
  EXPECT_EQ(help.parentWidget(), nullptr);
  EXPECT_TRUE(help.isVisible());

  help.ShowSearch(QStringLiteral("backup"));
  ASSERT_GT(help.List()->count(), 0);
  help.ShowContents();
  // The search has just filled the same list, so a full count shows that its results were
  // replaced.
  EXPECT_EQ(help.List()->count(), static_cast<int>(help.Engine().Contents().size()));
  EXPECT_EQ(help.CurrentTopic(), help::kContents);
  HelpWindow::CloseHelp();
  // Closing hides the window but keeps the object, as the reference is still used here.
  EXPECT_FALSE(help.isVisible());
}

}  // namespace
}  // namespace lumetra
