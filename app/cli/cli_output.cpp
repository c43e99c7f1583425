/*
 * Sends a command's text to standard output and standard error and keeps one updating progress
 * line out of their way. Text is encoded on its way out while raw bytes pass unchanged; both reach
 * standard output through one writer, which clears the progress line and remembers a short write.
 * The ostream is made on first use and flushed before each of those writes, so the order of the
 * output holds. FinishOut has to come last: it flushes what is still held and turns a remembered
 * failure into its result.
 */
#include "app/cli/cli_output.h"

#include <unistd.h>

#include <chrono>
#include <cstdarg>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

namespace lumetra::cli {

namespace {

struct Stdout {
  OutputEncoding encoding = OutputEncoding::Utf8;
  std::unique_ptr<EncodingStreamBuf> buffer;
  // Declared after the buffer it writes to, so it is destroyed first.
  std::unique_ptr<std::ostream> stream;
  bool failed = false;
};

Stdout& State() {
  static Stdout state;
  return state;
}

// The progress line: when the program started, whether a line is on show.
struct Progress {
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  bool quiet = false;
  bool shown = false;
  int last = -1;
};

Progress& ProgressState() {
  static Progress state;
  return state;
}
// Builds the static during startup; otherwise its clock would start at the first call that needed
// it.
[[maybe_unused]] const bool kProgressClockStarted = (ProgressState(), true);  // at program start

void ClearProgress() {
  Progress& p = ProgressState();
  if (!p.shown) return;
  std::fputs("\r\x1b[K", stderr);
  std::fflush(stderr);
  p.shown = false;
  // Forgetting the percentage lets the same value be drawn again after other output wiped the
  // line.
  p.last = -1;
}

void Write(std::FILE* to, std::string_view bytes) {
  if (bytes.empty()) return;
  ClearProgress();
  if (std::fwrite(bytes.data(), 1, bytes.size(), to) != bytes.size()) State().failed = true;
}

}  // namespace

OutputEncoding OutEncoding() { return State().encoding; }
void SetOutEncoding(OutputEncoding encoding) { State().encoding = encoding; }

void Out(std::string_view text) {
  Stdout& state = State();
  if (state.stream) state.stream->flush();
  Write(stdout, EncodeOutputText(text, state.encoding));
}

namespace {

// printf's formatting of format and args, as a string.
std::string Formatted(const char* format, va_list args) {
  // Measuring uses up args, so the second pass needs its own copy. For "%d%%" with 42 the size is
  // 3: four bytes are allocated, terminator included, then cut back to three.
  va_list again;
  va_copy(again, args);
  const int size = std::vsnprintf(nullptr, 0, format, args);
  std::string text;
  if (size > 0) {
    text.assign(static_cast<size_t>(size) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, again);
    text.resize(static_cast<size_t>(size));
  }
  va_end(again);
  return text;
}

}  // namespace

void Outf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string text = Formatted(format, args);
  va_end(args);
  Out(text);
}

void OutfTo(std::FILE* to, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string text = Formatted(format, args);
  va_end(args);
  if (to == stdout)
    Out(text);
  else
    Err(text);
}

void OutRaw(std::string_view bytes) {
  Stdout& state = State();
  if (state.stream) state.stream->flush();
  Write(stdout, bytes);
}

void SetQuiet(bool quiet) { ProgressState().quiet = quiet; }

void ShowProgress(const char* command, int percent) {
  Progress& p = ProgressState();
  if (p.quiet || percent == p.last || !::isatty(STDERR_FILENO)) return;
  long waitMs = 1000;
  if (const char* set = std::getenv("LUMETRA_PROGRESS_AFTER_MS")) waitMs = std::atol(set);
  const auto ran = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - p.start);
  if (ran.count() < waitMs) return;
  // When both streams are terminals, pending text has to appear before the progress line is drawn.
  if (::isatty(STDOUT_FILENO)) std::fflush(stdout);
  std::fprintf(stderr, "\rlumetra-cli: %s: %d%%\x1b[K", command, percent);
  std::fflush(stderr);
  p.shown = true;
  p.last = percent;
}

void Err(std::string_view text) {
  ClearProgress();
  const std::string out = EncodeOutputText(text, OutputEncoding::Utf8);
  std::fwrite(out.data(), 1, out.size(), stderr);
}

std::ostream& OutStream() {
  Stdout& state = State();
  if (!state.stream) {
    // The encoding is fixed here at the first call, so SetOutEncoding has to come before it.
    state.buffer = std::make_unique<EncodingStreamBuf>(*std::cout.rdbuf(), state.encoding);
    state.stream = std::make_unique<std::ostream>(state.buffer.get());
  }
  return *state.stream;
}

bool FinishOut() {
  ClearProgress();
  Stdout& state = State();
  if (state.buffer) {
    state.stream->flush();
    if (!state.buffer->Finish()) state.failed = true;
  }
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) state.failed = true;
  return !state.failed;
}

}  // namespace lumetra::cli
