#include "model/project_scan.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <optional>

#include "model/engine_host.h"
#include "model/loaded_project.h"
#include "model/project_file.h"
#include "model/project_guard.h"
#include "model/project_reading.h"
#include "model/session.h"
#include "model/source_lines.h"
#include "model/vb_dialect.h"
#include "platform/line_file.h"
#include "platform/parallel.h"
#include "platform/profile.h"
#include "platform/safe_rewrite.h"
#include "platform/vb_error.h"
#include "platform/vb_value.h"

namespace lumetra {

namespace {

constexpr const char* kAsciiWarnings = "ASCII Format Warnings";
constexpr const char* kOptionExplicitWarnings = "Option Explicit Warnings";
// Letting events run on every line would cost more than the scan itself.
constexpr unsigned kLinesPerEventPass = 256;

// The length of a regular file (following links), -1 for anything else: whether
// it exists and how long it is in one system call.
long long RegularFileLength(const std::filesystem::path& file) {
  struct stat st;
  if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return static_cast<long long>(st.st_size);
}

int32_t Saturated32(long long value) {
  return static_cast<int32_t>(std::min<long long>(value, std::numeric_limits<int32_t>::max()));
}

int16_t Saturated16(long long value) {
  return static_cast<int16_t>(std::min<long long>(value, std::numeric_limits<int16_t>::max()));
}

// The once-per-file warnings, remembered in the project's LUMTR96.INI under the
// file's name as the project file lists it ("0" = not warned yet).
class WarningMemory {
 public:
  WarningMemory(const std::filesystem::path& ini, bool save) : ini_(ini), save_(save) {}

  bool NotYetWarned(const char* section, const std::string& name) const {
    return Trim(ini_.Get(section, name).value_or("0")) == "0";
  }
  void Remember(const char* section, const std::string& name) {
    ini_.Set(section, name, "-1");  // once per scan even when not saved
    if (save_) ini_.Save();         // at once, as each warning is shown
  }

 private:
  ProfileFile ini_;
  const bool save_;
};

// What one file's scan found, made on a worker thread and taken in file order on
// the calling thread, which shows its warnings, lets events run as often as the
// lines read ask, and adds its counts.
struct FileScan {
  bool binaryForm = false;
  // The first procedure comes before any "Option Explicit": warned about, unless
  // it was already, when the caller reaches the file.
  bool optionExplicitMissing = false;
  size_t linesBeforeWarning = 0;  // lines read up to and with that first header
  size_t lines = 0;               // lines read (up to an error)
  int32_t procedures = 0;
  long long procedureLines = 0;
  long long leadingLines = 0;
  int maxCommas = 0;
  std::exception_ptr error;  // the read failed after `lines` lines
};

// length: the file's length as the first pass found it (a regular file). Uses
// nothing shared, so that it runs on any thread; an error ends the file's scan and
// stays in its result with the counts made so far.
void ScanSourceFile(const SourceEntry& entry, long long length, const ProcedureSyntax& syntax,
                    ScanDepth depth, FileScan& out) {
  out = FileScan{};
  try {
    LineReader reader(entry.path, length);
    if (reader.IsBinaryForm()) {
      // Never rewritten, so nothing in it counts (on later loads as on the first).
      out.binaryForm = true;
      return;
    }
    bool seenOptionExplicit = false;
    bool seenProcedure = false;
    bool inProcedure = false;
    bool inHeader = false;   // a VB5/6 header continued with " _": its commas count too
    bool continued = false;  // the line before ends in " _": this one is no header
    int headerCommas = 0;
    std::string_view raw;  // not used after the next read
    while (reader.NextView(raw)) {
      ++out.lines;
      std::string_view line = raw;
      // Trailing blanks removed (npos + 1 is 0: an all-blank line becomes empty).
      line.remove_suffix(line.size() - (line.find_last_not_of(' ') + 1));
      const bool continuation = continued;
      continued = IsContinued(line);
      // Past the warnings, a line with no comma that neither continues a statement
      // nor is continued can widen no header: a scan for the widest one passes it.
      if (depth == ScanDepth::WidestHeader && seenProcedure && !continuation && !continued &&
          line.find(',') == std::string_view::npos)
        continue;
      // Headers and ends are read as the trace code reads them: indented, numbered
      // or after tabs, a header inside "#If" or an end indented with the body is one.
      const std::string_view reduced = TraceReductionView(line);
      int16_t nameStart = 0;
      const bool header = !continuation && syntax.IsStart(reduced, nameStart);
      if (inProcedure && !header) {
        ++out.procedureLines;
        if (inHeader) {
          headerCommas += static_cast<int>(std::count(line.begin(), line.end(), ','));
          out.maxCommas = std::max(out.maxCommas, headerCommas);
          inHeader = IsContinued(line);
        }
        if (syntax.IsEnd(reduced)) inProcedure = false;
        continue;
      }
      // Indented, as the source formatter writes declarations, it is the same statement.
      const size_t code = line.find_first_not_of(" \t");
      if (!header && code != std::string_view::npos &&
          LineBegins(line.substr(code), "Option Explicit")) {
        seenOptionExplicit = true;
      } else if (header) {
        if (!seenProcedure && !seenOptionExplicit) {
          out.optionExplicitMissing = true;
          out.linesBeforeWarning = out.lines;
        }
        seenProcedure = true;
        inProcedure = true;
        ++out.procedures;
        headerCommas = static_cast<int>(std::count(line.begin(), line.end(), ','));
        out.maxCommas = std::max(out.maxCommas, headerCommas);
        inHeader = syntax.vb56 && IsContinued(line);
        ++out.procedureLines;
      } else if (!seenProcedure && !seenOptionExplicit) {
        ++out.leadingLines;
      }
    }
  } catch (...) {
    out.error = std::current_exception();
  }
}

// Lets events run once for every kLinesPerEventPass lines read of a file, from
// line `from` (lines already passed) to line `to`.
void LetEventsRunForLines(EngineHost& host, size_t from, size_t to) {
  for (size_t passes = to / kLinesPerEventPass - from / kLinesPerEventPass; passes > 0; --passes)
    host.run.LetEventsRun();
}

// On the calling thread, in file order: the file's warnings and event passes, in
// the places its lines gave them, and its procedures. Rethrows the file's error.
void TakeFileScan(const SourceEntry& entry, const FileScan& file, Session& session,
                  EngineHost& host, WarningMemory& warnings) {
  if (file.binaryForm && warnings.NotYetWarned(kAsciiWarnings, entry.name)) {
    host.user.Message("WARNING! " + entry.name +
                          " Was Not Saved In ASCII Format. Lumetra 96 Ignores Forms Not Saved "
                          "In ASCII Format.",
                      MsgButtons::OK, MsgIcon::Exclamation, SoundType::Warning);
    warnings.Remember(kAsciiWarnings, entry.name);
  }
  size_t passed = 0;
  if (file.optionExplicitMissing) {
    LetEventsRunForLines(host, 0, file.linesBeforeWarning);
    passed = file.linesBeforeWarning;
    if (warnings.NotYetWarned(kOptionExplicitWarnings, entry.name)) {
      host.user.Message(OptionExplicitWarning(entry.name), MsgButtons::OK, MsgIcon::Exclamation,
                        SoundType::Question);
      warnings.Remember(kOptionExplicitWarnings, entry.name);
    }
  }
  LetEventsRunForLines(host, passed, file.lines);
  session.scan.ProcedureCount += file.procedures;
  if (file.error) std::rethrow_exception(file.error);
}

}  // namespace

std::string OptionExplicitWarning(const std::string& fileName) {
  return "WARNING!. " + fileName +
         " Does Not Contain An Option Explicit Statement Preceeding The First "
         "Visual Basic Procedure. This May Cause The information Contained In "
         "The Variables Cross Reference Reports To Be Incorrect Or Misleading.";
}

namespace {

// given is the project as the caller loaded it; without it the scan loads it.
bool Scan(Session& session, EngineHost& host, ScanDepth depth, const LoadedProject* given,
          unsigned workers) {
  host.vb.EndRun();
  session.scan = ScanResults{};
  std::optional<LoadedProject> loaded;
  if (!given) {
    try {
      given = &loaded.emplace(LoadProject(session.ProjectFile));
    } catch (const VBError&) {
      // Reported by the read of the entries below.
    }
  }
  // The entries' form stays as the project's selection found it until the entries
  // are read below.
  const bool vb4Entries = session.projectKind.vb4Entries;
  session.projectKind = given ? given->kind : DetectProjectKind(session.ProjectFile);
  session.projectKind.vb4Entries = vb4Entries;
  const ProcedureSyntax syntax = SyntaxFor(session.projectKind);
  host.run.Status("Scanning\r\n" + session.ProjectFile.string());
  // Read under a shared lock, as every reader of the whole project: a rewrite that
  // runs meanwhile (one copying into a hard-linked source in place, say) is never
  // read half done.
  DirectoryLocks reading;
  if (!(given ? LockProjectForReading(*given, reading) : LockProjectForReading(session, reading))) {
    host.user.Message(kAnotherOperationRunning, MsgButtons::OK, MsgIcon::Exclamation,
                      SoundType::Warning);
    return false;
  }

  // First pass: every listed file must exist; their lengths weigh the progress.
  const std::vector<SourceEntry> entries =
      given ? given->Entries() : ReadSourceEntries(session.ProjectFile, session.projectKind);
  std::vector<long long> lengths;
  lengths.reserve(entries.size());
  long long byteTotal = 0;
  std::vector<std::string> missing;
  for (const SourceEntry& entry : entries) {
    const long long length = RegularFileLength(entry.path);
    if (length < 0) missing.push_back(entry.name);
    lengths.push_back(length);
    byteTotal += std::max(length, 0LL);
  }
  if (!missing.empty()) {
    // Every missing file is named; else a FIFO or device among them is.
    const std::string refusal = SourceFilesRefusal(entries);
    host.user.Message(refusal.empty() ? MissingFilesMessage(missing) : refusal, MsgButtons::OK,
                      MsgIcon::Exclamation, SoundType::Warning);
    return false;
  }

  WarningMemory warnings(session.ProjectIni(), session.rememberScanWarnings);
  ProgressMeter meter(host.run);
  int progress = 0;
  int maxCommas = 0;
  ScanResults& scan = session.scan;
  const auto skipped = [&](size_t i) {
    return FindNoCase(entries[i].line, "LUMERR96.BAS") != std::string::npos;
  };
  // The files are read on the workers, a bounded number ahead of this loop, which
  // takes them in project order as the scan of one file after another would.
  // Declared after the lock: the workers are done before it is let go.
  OrderedRuns<FileScan> files(
      [&](size_t i, FileScan& file) {
        if (!skipped(i)) ScanSourceFile(entries[i], lengths[i], syntax, depth, file);
      },
      entries.size(), workers);
  for (size_t i = 0; i < entries.size(); ++i) {
    const FileScan& file = *files.Next();
    if (skipped(i)) continue;
    const SourceEntry& entry = entries[i];
    session.projectKind.vb4Entries = entry.isVB4;
    if (byteTotal > 0) {
      const double share = static_cast<double>(lengths[i]) / byteTotal * 100.0;
      progress = std::clamp(static_cast<int>(std::lround(progress + share)), 0, 100);
      meter.Show(progress);
    }
    TakeFileScan(entry, file, session, host, warnings);
    maxCommas = std::max(maxCommas, file.maxCommas);
    scan.FileNames.push_back(entry.name);
    scan.ProcedureLines.push_back(Saturated32(file.procedureLines));
    scan.LeadingLines.push_back(Saturated32(file.leadingLines));
    scan.TotalProcedureLines += static_cast<int32_t>(file.procedureLines);
    scan.TotalLeadingLines += static_cast<int32_t>(file.leadingLines);
    // Set as the scan goes, so that a scan ended by an error leaves the widest
    // header found so far.
    scan.MaxPassedVariables = Saturated16(maxCommas + 1LL);
    host.run.LetEventsRun();
  }
  scan.MaxPassedVariables = Saturated16(maxCommas + 1LL);
  return true;
}

}  // namespace

bool ScanProject(Session& session, EngineHost& host, ScanDepth depth) {
  return Scan(session, host, depth, nullptr, WorkerCount());
}

bool ScanProject(Session& session, EngineHost& host, const LoadedProject& project,
                 ScanDepth depth) {
  return Scan(session, host, depth, &project, WorkerCount());
}

bool ScanProject(Session& session, EngineHost& host, const LoadedProject& project, ScanDepth depth,
                 unsigned workers) {
  return Scan(session, host, depth, &project, workers);
}

}  // namespace lumetra
