// The progress of the code-manager operations: steps counted on a worker thread and
// shown later show as the same steps made one by one.
#include <gtest/gtest.h>

#include <vector>

#include "instrument/operation_support.h"
#include "tests/support/test_support.h"

namespace lumetra {
namespace {

// Progress and event passes in one list (-1 for an event pass).
class ProgressLog : public test::RecordingHost {
 public:
  void Progress(int percent) override { log.push_back(percent); }
  void LetEventsRun() override { log.push_back(-1); }
  std::vector<int> log;
};

TEST(OperationSteps, AdvanceShowsWhatStepByStepShows) {
  struct Case {
    long long total;
    bool countDown;
    int upperLimit;
    std::vector<long long> files;  // steps per file
  } cases[] = {
      {1000, false, 100, {1, 7, 250, 0, 742}},
      {1000, false, 95, {400, 400, 200}},
      {37, false, 100, {5, 5, 5, 22}},
      {37, false, 100, {50}},  // more lines than the total counted
      {1000, true, 100, {3, 300, 697}},
      {10, true, 100, {4, 4, 4, 4}},  // below zero, where every count is looked at
      {0, false, 100, {10, 20}},      // no total: nothing shown
      {3, false, 100, {1, 1, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    ProgressLog stepByStep, advanced;
    OperationSteps one(stepByStep, c.total, c.countDown, c.upperLimit);
    OperationSteps all(advanced, c.total, c.countDown, c.upperLimit);
    for (long long steps : c.files) {
      for (long long i = 0; i < steps; ++i) one.Step();
      all.Advance(steps);
      EXPECT_EQ(all.Count(), one.Count()) << c.total;
    }
    EXPECT_EQ(advanced.log, stepByStep.log) << "total " << c.total << (c.countDown ? " down" : "");
  }
}

}  // namespace
}  // namespace lumetra
