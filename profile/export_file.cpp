#include "profile/export_file.h"

#include <ostream>
#include <streambuf>
#include <system_error>

#include "platform/line_file.h"
#include "platform/vb_error.h"

namespace lumetra {

namespace {

// A stream over the work file.
class RewriterBuffer : public std::streambuf {
 public:
  explicit RewriterBuffer(LineRewriter& rewriter) : rewriter_(rewriter) {}

 protected:
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    rewriter_.Write(std::string_view(s, static_cast<size_t>(n)), {});
    return n;
  }
  int_type overflow(int_type c) override {
    if (c != traits_type::eof()) {
      const char ch = traits_type::to_char_type(c);
      rewriter_.Write(std::string_view(&ch, 1), {});
    }
    return traits_type::not_eof(c);
  }

 private:
  LineRewriter& rewriter_;
};

std::string CannotWrite(const std::filesystem::path& target, const std::string& why) {
  return "Cannot write " + target.string() + ": " + why + ".";
}

}  // namespace

CallWalk ExportTraceToFile(const std::filesystem::path& traceFile, ExportFormat format,
                           const std::string& processName, const std::filesystem::path& target,
                           EngineHost* host) {
  std::error_code ec;
  if (std::filesystem::equivalent(traceFile, target, ec))
    throw TraceAnalysisError("The export cannot replace the trace file " + traceFile.string() +
                             " itself: choose another file.");
  if (std::filesystem::is_directory(target, ec))
    throw TraceAnalysisError(CannotWrite(target, "it is a directory"));
  try {
    const std::filesystem::path absolute = std::filesystem::absolute(target);
    LineRewriter work(absolute);
    RewriterBuffer buffer(work);
    std::ostream out(&buffer);
    const CallWalk walk = ExportTrace(traceFile, format, processName, out, host);
    out.flush();
    work.Commit();
    return walk;
  } catch (const VBError& e) {
    throw TraceAnalysisError(CannotWrite(target, e.what()));
  }
}

}  // namespace lumetra
