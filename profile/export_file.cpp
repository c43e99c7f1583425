#include "profile/export_file.h"

#include <ostream>
#include <streambuf>
#include <system_error>

#include "platform/parallel.h"
#include "platform/safe_rewrite.h"
#include "platform/vb_error.h"

namespace lumetra {

namespace {

// A stream over the work file whose writing runs on a thread of its own, so the
// export is being formatted while the last pieces go to the disk: an export can
// be half the size of the trace, and its writing then costs as much as the reading.
// The work file keeps a failed write's error for Commit.
class BackgroundWriter : public std::streambuf {
 public:
  explicit BackgroundWriter(SafeRewriter& rewriter)
      : queue_(
            [&rewriter](std::string& piece) {
              rewriter.Write(piece, {});
              piece.clear();
            },
            kQueued) {}
  ~BackgroundWriter() override {
    try {
      Finish();
    } catch (...) {  // left by an export that failed already
    }
  }

  // Everything written is in the work file (or its error is kept for Commit).
  void Finish() {
    Queue();
    queue_.Drain();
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
    queue_.Push(pending_);  // gives back an emptied piece whose buffer serves again
  }

  std::string pending_;
  SerialQueue<std::string> queue_;
};

std::string CannotWrite(const std::filesystem::path& target, const std::string& why) {
  return "Cannot write " + target.string() + ": " + why + ".";
}

}  // namespace

CallWalk ExportTraceToFile(const std::filesystem::path& traceFile, ExportFormat format,
                           const std::string& processName, const std::filesystem::path& target,
                           OperationProgress* progress, OutputEncoding encoding) {
  std::error_code ec;
  if (std::filesystem::equivalent(traceFile, target, ec))
    throw TraceAnalysisError("The export cannot replace the trace file " + traceFile.string() +
                             " itself: choose another file.");
  if (std::filesystem::is_directory(target, ec))
    throw TraceAnalysisError(CannotWrite(target, "it is a directory"));
  const std::filesystem::path absolute =
      IsStandardOutputName(target) ? target : std::filesystem::absolute(target, ec);
  try {
    SafeRewriter work(absolute);
    BackgroundWriter writer(work);
    EncodingStreamBuf encoded(writer, encoding);
    std::ostream out(format == ExportFormat::Folded ? static_cast<std::streambuf*>(&encoded)
                                                    : &writer);
    const CallWalk walk = ExportTrace(traceFile, format, processName, out, progress);
    out.flush();
    if (!encoded.Finish()) throw VBError(vberr::kDeviceUnavailable);
    writer.Finish();
    work.Commit();
    return walk;
  } catch (const VBError& e) {
    // The writer names the file; this message names it first, once.
    throw TraceAnalysisError(CannotWrite(target, WithoutFileNamed(e.what(), absolute.string())));
  }
}

}  // namespace lumetra
