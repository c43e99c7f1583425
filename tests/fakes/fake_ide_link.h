// The environment link the tests (and the grid bench) give the windows: it records
// what was asked of it and answers as set, without an X display or Visual Basic.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "idelink/ide_link.h"

namespace lumetra::test {

class FakeIdeLink : public IdeLink {
 public:
  bool KillVBApplication() override {
    ++kills;
    return kills > stillRunningKills;
  }
  bool ReloadCurrentProject() override {
    ++reloads;
    return reopens;
  }
  void KeepOwnWindowAbove(bool above) override { keptAbove = above; }
  void SetStatusSink(std::function<void(const std::string&)> sink) override {
    status = std::move(sink);
  }
  void SetWaitCancel(std::function<bool()> cancelled) override { cancel = std::move(cancelled); }
  void SetEventPump(std::function<void()> letEventsRun) override {
    eventPump = std::move(letEventsRun);
  }
  bool RunProject(std::string& failureMessage) override {
    ++runs;
    failureMessage = runFailure;
    return runFailure.empty();
  }
  IdeState State(std::string*) override { return IdeState::None; }
  void SetOwnWindow(unsigned long) override {}

  std::function<void(const std::string&)> status;
  std::function<bool()> cancel;
  std::function<void()> eventPump;
  std::string runFailure;  // Run Project fails with this message when not empty
  int kills = 0, reloads = 0, runs = 0;
  // The run goes on through this many attempts to end it.
  int stillRunningKills = 0;
  bool reopens = true, keptAbove = false;
};

}  // namespace lumetra::test
