// Helpers every engine test uses: temporary directories, fixture copies, byte
// comparisons, and a host that records what an engine showed.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "model/engine_host.h"

namespace lumetra::test {

// A fresh directory under the system temp dir, removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

std::filesystem::path FixturePath(const std::string& relative);  // tests/fixtures/...
// Copies tests/fixtures/<name> (a directory) into dir and returns dir / name.
std::filesystem::path CopyFixture(const std::string& name, const std::filesystem::path& dir);
void CopyTree(const std::filesystem::path& from, const std::filesystem::path& to);

std::string ReadBytes(const std::filesystem::path& file);
// The lines joined, each ended by CR LF: the text of a small VB source file.
std::string Lines(std::initializer_list<std::string> lines);
void WriteBytes(const std::filesystem::path& file, const std::string& bytes);
// Every regular file under dir (relative path -> bytes), for whole-tree comparisons.
std::vector<std::pair<std::string, std::string>> Snapshot(const std::filesystem::path& dir);

// Records messages, progress and IDE requests; answers questions from a queue
// (Yes by default).
class RecordingHost : public EngineHost {
 public:
  MsgAnswer Message(const std::string& text, MsgButtons buttons, MsgIcon icon,
                    SoundType sound) override;
  void Progress(int percent) override { progress.push_back(percent); }
  void Status(const std::string& text) override { statuses.push_back(text); }
  void KillVBApplication() override { ++kills; }
  void ReloadCurrentProject() override { ++reloads; }
  bool UnloadApplicationAndProceed(const std::string& fileName) override;
  void TraceFileCleared() override { ++traceCleared; }
  void ColumnsChanged() override { ++columnsChanged; }
  void FileConcerned(const std::string& path) override { filesConcerned.push_back(path); }

  struct Shown {
    std::string text;
    MsgButtons buttons;
    MsgIcon icon;
    SoundType sound;
  };
  std::vector<Shown> messages;
  std::vector<MsgAnswer> answers;  // used front to back; then Yes / OK
  std::vector<int> progress;
  std::vector<std::string> statuses;
  std::vector<std::string> unloadRequests;
  std::vector<std::string> filesConcerned;  // FileConcerned's arguments in turn
  bool unloadAnswer = false;
  int kills = 0, reloads = 0, traceCleared = 0, columnsChanged = 0;

 private:
  size_t nextAnswer_ = 0;
};

}  // namespace lumetra::test
