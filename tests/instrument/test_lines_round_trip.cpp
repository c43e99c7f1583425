// Line numbers and error code on every fixture project: removal gives back every
// byte (the project file included), and adding twice is adding once.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "instrument/error_code.h"
#include "instrument/operations.h"
#include "model/session.h"
#include "tests/support/test_support.h"

namespace lumetra {
namespace {

namespace fs = std::filesystem;

// Every fixture directory that holds a project file, with that file's name.
std::vector<std::pair<std::string, std::string>> FixtureProjects() {
  // Looks one level deep and matches the extension in all upper or all lower case only. A
  // directory with two project files yields two entries. Directory iteration has no defined order,
  // so the list is sorted to keep runs comparable.
  std::vector<std::pair<std::string, std::string>> projects;
  for (const auto& dir : fs::directory_iterator(LUMETRA_FIXTURES)) {
    if (!dir.is_directory()) continue;
    for (const auto& file : fs::directory_iterator(dir.path())) {
      std::string ext = file.path().extension().string();
      if (ext == ".MAK" || ext == ".VBP" || ext == ".mak" || ext == ".vbp")
        projects.emplace_back(dir.path().filename().string(), file.path().filename().string());
    }
  }
  std::sort(projects.begin(), projects.end());
  return projects;
}

using Operation = std::function<OperationResult(Session&, EngineHost&)>;

// Binds the third argument to a fixed value so that the function has the two-parameter shape of
// Operation.
OperationResult AddErrors(Session& s, EngineHost& h) { return AddErrorCodeSeeded(s, h, 1996); }

struct Sequence {
  const char* name;
  std::vector<Operation> steps;
};

// The last two sequences differ in how they unwind: the first removes what was added last, the
// second takes the error code out from under line numbers that were added after it.
const std::vector<Sequence>& Sequences() {
  static const std::vector<Sequence> sequences = {
      {"lines", {AddLineNumbers, ReMoveLineNumbers}},
      {"errors", {AddErrors, ReMoveErrorCode}},
      {"lines twice", {AddLineNumbers, AddLineNumbers, ReMoveLineNumbers}},
      {"errors twice", {AddErrors, AddErrors, ReMoveErrorCode}},
      {"errors inside lines", {AddLineNumbers, AddErrors, ReMoveErrorCode, ReMoveLineNumbers}},
      {"lines over errors", {AddErrors, AddLineNumbers, ReMoveErrorCode, ReMoveLineNumbers}},
  };
  return sequences;
}

TEST(LinesRoundTrip, RemovalGivesBackEveryByteOfEveryFixture) {
  const auto projects = FixtureProjects();
  // An empty or misplaced fixture directory would otherwise let the loops below pass without
  // testing anything.
  ASSERT_GE(projects.size(), 4u);
  for (const auto& [fixture, projectName] : projects) {
    for (const Sequence& sequence : Sequences()) {
      SCOPED_TRACE(fixture + ": " + sequence.name);
      // Each sequence starts from a fresh copy, so whatever one leaves behind cannot affect the
      // next.
      test::TempDir dir;
      fs::path copy = test::CopyFixture(fixture, dir.path());
      const auto original = test::Snapshot(copy);
      Session session;
      session.SetProject(copy / projectName);
      test::RecordingHost host;
      // A step that does not complete ends the whole test, remaining fixtures included, whereas
      // the EXPECT checks below let the loop go on.
      for (const Operation& step : sequence.steps) ASSERT_TRUE(step(session, host).completed);
      EXPECT_EQ(test::Snapshot(copy), original);
      // The streamed part is evaluated only when the check fails, so front() is not called on an
      // empty list.
      EXPECT_TRUE(host.messages.empty()) << host.messages.front().text;
    }
  }
}

TEST(LinesRoundTrip, AddingTwiceIsAddingOnce) {
  for (const auto& [fixture, projectName] : FixtureProjects()) {
    for (const Operation& add : {Operation(AddLineNumbers), Operation(AddErrors)}) {
      SCOPED_TRACE(fixture);
      test::TempDir dir;
      fs::path copy = test::CopyFixture(fixture, dir.path());
      Session session;
      session.SetProject(copy / projectName);
      test::RecordingHost host;
      ASSERT_TRUE(add(session, host).completed);
      // Taken after the first call, so the comparison is with the instrumented state and not with
      // the fixture.
      const auto once = test::Snapshot(copy);
      OperationResult again = add(session, host);
      EXPECT_EQ(test::Snapshot(copy), once);
      // The second call must also say that it did nothing; rfind with position 0 tests for a
      // prefix, because the rest of that message varies.
      EXPECT_TRUE(again.message == "All Lines Already Numbered" ||
                  again.message == "All Procedures Already Contain Error Code." ||
                  again.message.rfind("No Files Changed: ", 0) == 0)
          << again.message;
    }
  }
}

}  // namespace
}  // namespace lumetra
