#include "profile/export_file.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <ostream>
#include <streambuf>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/safe_rewrite.h"
#include "platform/vb_error.h"

namespace lumetra {

namespace {

// A stream over the work file whose writing runs on a thread of its own, so the
// export is being formatted while the last pieces go to the disk: an export can
// be half the size of the trace, and its writing then costs as much as the reading.
class BackgroundWriter : public std::streambuf {
 public:
  explicit BackgroundWriter(SafeRewriter& rewriter)
      : rewriter_(rewriter), thread_([this] { Run(); }) {}
  ~BackgroundWriter() override { Finish(); }

  // Everything written is in the work file (or its error is kept for Commit).
  void Finish() {
    if (!thread_.joinable()) return;
    Queue();
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }

 protected:
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    pending_.append(s, static_cast<size_t>(n));
    if (pending_.size() >= kPiece) Queue();
    return n;
  }
  int_type overflow(int_type c) override {
    if (c != traits_type::eof()) pending_.push_back(traits_type::to_char_type(c));
    return traits_type::not_eof(c);
  }

 private:
  static constexpr size_t kPiece = 1 << 18;
  static constexpr size_t kQueued = 8;  // pieces waiting at most: memory stays small

  void Queue() {
    if (pending_.empty()) return;
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return queue_.size() < kQueued; });
    queue_.push_back(std::move(pending_));
    pending_.clear();
    if (!spare_.empty()) {
      pending_ = std::move(spare_.back());
      spare_.pop_back();
    }
    changed_.notify_all();
  }

  void Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      changed_.wait(lock, [this] { return done_ || !queue_.empty(); });
      if (queue_.empty()) return;
      std::string piece = std::move(queue_.front());
      queue_.pop_front();
      changed_.notify_all();
      lock.unlock();
      rewriter_.Write(piece, {});
      piece.clear();
      lock.lock();
      if (spare_.size() < kQueued) spare_.push_back(std::move(piece));
    }
  }

  SafeRewriter& rewriter_;
  std::string pending_;
  std::deque<std::string> queue_;
  std::vector<std::string> spare_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool done_ = false;
  std::thread thread_;  // last: started once the rest is built
};

std::string CannotWrite(const std::filesystem::path& target, const std::string& why) {
  return "Cannot write " + target.string() + ": " + why + ".";
}

}  // namespace

CallWalk ExportTraceToFile(const std::filesystem::path& traceFile, ExportFormat format,
                           const std::string& processName, const std::filesystem::path& target,
                           EngineHost* host, OutputEncoding encoding) {
  std::error_code ec;
  if (std::filesystem::equivalent(traceFile, target, ec))
    throw TraceAnalysisError("The export cannot replace the trace file " + traceFile.string() +
                             " itself: choose another file.");
  if (std::filesystem::is_directory(target, ec))
    throw TraceAnalysisError(CannotWrite(target, "it is a directory"));
  try {
    const std::filesystem::path absolute =
        IsStandardOutputName(target) ? target : std::filesystem::absolute(target);
    SafeRewriter work(absolute);
    BackgroundWriter writer(work);
    EncodingStreamBuf encoded(writer, encoding);
    std::ostream out(format == ExportFormat::Folded ? static_cast<std::streambuf*>(&encoded)
                                                    : &writer);
    const CallWalk walk = ExportTrace(traceFile, format, processName, out, host);
    out.flush();
    if (!encoded.Finish()) throw VBError(vberr::kDeviceUnavailable);
    writer.Finish();
    work.Commit();
    return walk;
  } catch (const VBError& e) {
    throw TraceAnalysisError(CannotWrite(target, e.what()));
  }
}

}  // namespace lumetra
