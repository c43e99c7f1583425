// lumetra-bench-gen: large inputs for the benchmarks, the same bytes on every run.
//   lumetra-bench-gen project DIR [FILES] [LINES_PER_FILE]
//       a VB3 project BENCH.MAK with FILES source files (forms and modules) of about
//       LINES_PER_FILE lines each (default 1,000 files of 1,100 lines)
//   lumetra-bench-gen trace FILE [RECORDS]
//       a trace file of RECORDS 600-byte records (default 1,000,000)
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "model/trace_record.h"

namespace fs = std::filesystem;

namespace {

// A fixed generator of our own: std:: distributions differ between library versions.
class Random {
 public:
  // The added 1 keeps the state from being zero for seed 0. A zero state would stay zero through
  // every shift and XOR, and each number drawn would be 0.
  explicit Random(uint64_t seed) : state_(seed * 2654435761u + 1) {}
  // One xorshift step, returning bits 11 to 42 of the new state. The shift amounts and their order
  // determine the sequence, so changing them changes every generated file.
  uint32_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return static_cast<uint32_t>(state_ >> 11);
  }
  // Gives 0 to n - 1; n must be positive. Each call advances the state once, so adding, removing
  // or reordering a draw shifts all values drawn after it from the same generator.
  int Below(int n) { return static_cast<int>(Next() % static_cast<uint32_t>(n)); }

 private:
  uint64_t state_;
};

constexpr const char* kTypes[] = {"Integer", "Long", "String", "Single", "Currency", "Variant"};

// Pads with zeros to at least width digits and never cuts: Number(7, 3) is "007", Number(1234, 3)
// is "1234".
std::string Number(int value, int width) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%0*d", width, value);
  return buf;
}

// One generated source file, written with CR LF.
class SourceWriter {
 public:
  // Binary mode keeps the library from translating the line ends that Line writes itself.
  explicit SourceWriter(const fs::path& file) : out_(file, std::ios::binary) {}
  void Line(const std::string& text) {
    out_ << text << "\r\n";
    ++lines_;
  }
  int Lines() const { return lines_; }
  // A stream stays failed once an open or write has failed, so one test after the last line also
  // reports a file that could not be opened.
  bool Ok() const { return static_cast<bool>(out_); }

 private:
  std::ofstream out_;
  int lines_ = 0;
};

void WriteFormHeader(SourceWriter& w, const std::string& name, Random& rnd) {
  w.Line("VERSION 2.00");
  w.Line("Begin Form " + name);
  w.Line("   Caption         =   \"" + name + "\"");
  w.Line("   ClientHeight    =   " + std::to_string(3000 + rnd.Below(3000)));
  w.Line("   ClientWidth     =   " + std::to_string(4000 + rnd.Below(4000)));
  w.Line("   LinkTopic       =   \"" + name + "\"");
  // Two to seven controls.
  const int controls = 2 + rnd.Below(6);
  for (int c = 0; c < controls; ++c) {
    const bool button = rnd.Below(2) == 0;
    w.Line(std::string("   Begin ") + (button ? "CommandButton cmd" : "TextBox txt") +
           "Field" + std::to_string(c));
    if (button) w.Line("      Caption         =   \"&Item " + std::to_string(c) + "\"");
    w.Line("      Height          =   375");
    // Controls step down diagonally by their index: control 2 stands at Left 600 and Top 1080.
    w.Line("      Left            =   " + std::to_string(120 + 240 * c));
    w.Line("      TabIndex        =   " + std::to_string(c));
    w.Line("      Top             =   " + std::to_string(120 + 480 * c));
    w.Line("      Width           =   1215");
    w.Line("   End");
  }
  w.Line("End");
}

void WriteProcedure(SourceWriter& w, const std::string& file, int index, Random& rnd) {
  // About one procedure in three is a Function. The choice decides the name's prefix, the return
  // type and the matching Exit and End statements further down.
  const bool function = rnd.Below(3) == 0;
  const int params = rnd.Below(6);  // 0..5
  std::string name = (function ? "Calc" : "Proc") + Number(index, 3);
  // The draw for Static is made only for a Sub, so a Function uses one number fewer at this point.
  std::string header = function ? "Function " : (rnd.Below(8) == 0 ? "Static Sub " : "Sub ");
  header += name + " (";
  std::vector<std::string> args;
  for (int p = 0; p < params; ++p) {
    args.push_back("Arg" + std::to_string(p));
    header += (p ? ", " : "") + args.back() + " As " + kTypes[rnd.Below(6)];
  }
  header += ")";
  if (function) header += " As Long";
  w.Line(header);

  w.Line("    Dim I As Integer, J As Integer, Total As Long, Text As String");
  // This comment line holds both double quotes and an apostrophe. A reader of the source must take
  // neither as the start of a string or of another comment.
  w.Line("    ' Checks \"" + name + "\" in " + file + " - it's generated");
  // The test names the first argument, so a procedure without parameters does without it.
  if (params > 0)
    w.Line("    If Len(Format$(" + args[0] + ")) = 0 Then Exit " + (function ? "Function" : "Sub"));
  // Four to eleven blocks, each one of four shapes, so procedures differ in length.
  const int blocks = 4 + rnd.Below(8);
  for (int b = 0; b < blocks; ++b) {
    switch (rnd.Below(4)) {
      case 0:
        w.Line("    Select Case Total Mod " + std::to_string(3 + rnd.Below(5)));
        w.Line("        Case 0");
        // The apostrophe and the colon stand inside a string, where they neither start a comment
        // nor separate statements.
        w.Line("            Text = \"zero: don't care\"");
        w.Line("        Case 1, 2");
        w.Line("            Total = Total + " + std::to_string(rnd.Below(100)));
        w.Line("        Case Else");
        w.Line("            Text = Text & \"'\"");
        w.Line("    End Select");
        break;
      case 1:
        w.Line("    For I = 1 To " + std::to_string(1 + rnd.Below(50)));
        w.Line("        Total = Total + I * " + std::to_string(1 + rnd.Below(9)));
        w.Line("        If Total > " + std::to_string(1000 + rnd.Below(9000)) + " Then Exit For");
        w.Line("    Next I");
        break;
      case 2:
        w.Line("    If Total < 0 Then Exit " + std::string(function ? "Function" : "Sub"));
        // Here a real comment follows a string on the same line, and has quotes and a comma of its
        // own.
        w.Line("    Text = \"Line \" & Format$(Total, \"#,##0\") ' shown as \"1,234\"");
        break;
      default:
        // J is raised before the loop because doubling zero would never reach the limit. Starting
        // from 0, J becomes 1 and then doubles until it is no longer below the limit.
        w.Line("    J = J + 1");
        w.Line("    Do While J < " + std::to_string(2 + rnd.Below(20)));
        w.Line("        J = J * 2");
        w.Line("    Loop");
        w.Line("    Text = Left$(Text & Space$(10), 10)");
        break;
    }
  }
  // Visual Basic returns a function's result by assignment to the function's own name.
  if (function) w.Line("    " + name + " = Total");
  w.Line(function ? "End Function" : "End Sub");
  w.Line("");
}

int GenerateProject(const fs::path& dir, int files, int linesPerFile) {
  std::error_code ec;
  // An error is not reported here: if the directory could not be made, the first source file fails
  // to open and Ok() tells of it.
  fs::create_directories(dir, ec);
  std::ofstream mak(dir / "BENCH.MAK", std::ios::binary);
  long long totalLines = 0;
  for (int f = 0; f < files; ++f) {
    // Each file has its own generator, seeded from its index, so for a given line count file 5 is
    // the same whether the project has ten files or a thousand.
    Random rnd(static_cast<uint64_t>(f) + 1);
    // One file in four is a form: 1, 5, 9 and so on. The modules therefore include every index
    // divisible by four, which GenerateTrace counts on for its module names.
    const bool form = f % 4 == 1;
    const std::string base = (form ? "FRM" : "MOD") + Number(f, 5);
    const std::string name = base + (form ? ".FRM" : ".BAS");
    mak << name << "\r\n";
    SourceWriter w(dir / name);
    if (form) WriteFormHeader(w, "frm" + base, rnd);
    else w.Line("' " + name + ": generated module");
    w.Line("Option Explicit");
    w.Line("");
    // Modules 0, 8, 16 and so on also declare globals.
    if (!form && f % 8 == 0) {
      w.Line("Global Counters(1 To 100) As Long");
      w.Line("Global LastText As String");
      w.Line("");
    }
    // The length is tested only between whole procedures, so a file ends at or somewhat past
    // linesPerFile and never in the middle of a procedure.
    for (int p = 0; w.Lines() < linesPerFile; ++p) WriteProcedure(w, name, p, rnd);
    if (!w.Ok()) {
      std::fprintf(stderr, "cannot write %s\n", (dir / name).c_str());
      return 1;
    }
    totalLines += w.Lines();
  }
  mak << "ProjWinSize=152,402,248,215\r\nProjWinShow=2\r\nTitle=\"BENCH\"\r\n";
  if (!mak) {
    std::fprintf(stderr, "cannot write %s\n", (dir / "BENCH.MAK").c_str());
    return 1;
  }
  std::printf("%s: %d files, %lld lines\n", (dir / "BENCH.MAK").c_str(), files, totalLines);
  return 0;
}

int GenerateTrace(const fs::path& file, long long records) {
  std::ofstream out(file, std::ios::binary);
  // The fixed seed makes the trace repeatable. A shorter trace is the beginning of a longer one,
  // as the record count does not enter into the draws.
  Random rnd(42);
  constexpr int kProcedures = 400;
  // Counts and last record number are kept per procedure slot, while elapsed runs across all slots
  // and never falls.
  std::vector<long long> entries(kProcedures, 0), exits(kProcedures, 0);
  std::vector<int> previousLine(kProcedures, 0);
  long long elapsed = 0;
  for (long long r = 1; r <= records; ++r) {
    const int slot = rnd.Below(kProcedures);
    // Entry and exit are drawn independently, so the counts need not balance and an exit can come
    // before the first entry.
    const bool entering = rnd.Below(2) == 0;
    (entering ? entries : exits)[slot]++;
    elapsed += rnd.Below(40);
    // Slot 237 becomes Proc037(MOD00236.BAS): the number is the slot modulo 100, the module the
    // slot rounded down to a multiple of four. Slots sharing a number lie at least 100 apart and
    // so fall in different modules, which keeps all 400 names distinct.
    const std::string procedure =
        "Proc" + Number(slot % 100, 3) + "(MOD" + Number(slot / 4 * 4, 5) + ".BAS)";
    lumetra::TraceRecordData data;
    // Only the first record carries a start time.
    if (r == 1) data.startDateTime = "12/22/2026 9:05:00 AM";
    data.fields = {
        {"LineNumber", std::to_string(r)},
        {"PreviousLine(I)", std::to_string(previousLine[slot])},
        {"ElapsedTime", std::to_string(elapsed)},
        {"CumlativeTime(I)", std::to_string(elapsed / 3)},
        {"Percent(I)", std::to_string(rnd.Below(100))},
        {"TotalTime", std::to_string(elapsed)},
        {"EntryCount(I)", std::to_string(entries[slot])},
        {"ExitCount(I)", std::to_string(exits[slot])},
        {"ProcedureName", procedure},
    };
    // Set after the fields are built, so a record shows where its procedure was last seen, or 0
    // the first time.
    previousLine[slot] = static_cast<int>(r);
    data.gdi = 40 + rnd.Below(50);
    data.user = 40 + rnd.Below(50);
    data.heap = 8000000 + rnd.Below(1000000);
    data.drive = 'C';
    data.diskFree = 500000000LL + rnd.Below(1000000);
    data.forms = 1 + rnd.Below(4);
    data.procedurePart = std::string(entering ? "Enter " : "Exit ") + procedure +
                         "\"Arg0=" + std::to_string(rnd.Below(1000));
    out << lumetra::BuildTraceRecord(data);
  }
  // One test after the loop covers a failed open as well as failed writes, since the stream stays
  // failed.
  if (!out) {
    std::fprintf(stderr, "cannot write %s\n", file.c_str());
    return 1;
  }
  std::printf("%s: %lld records\n", file.c_str(), records);
  return 0;
}

int Usage() {
  std::fprintf(stderr,
               "usage: lumetra-bench-gen project DIR [FILES] [LINES_PER_FILE]\n"
               "       lumetra-bench-gen trace FILE [RECORDS]\n"
               "       lumetra-bench-gen replace DIR\n"
               "       lumetra-bench-gen dups DIR\n");
  return 1;
}

// A missing argument gives the fallback; zero, a negative number or trailing text as in "12x"
// gives -1, which the callers refuse as being below 1.
long long Arg(int argc, char** argv, int i, long long fallback) {
  if (i >= argc) return fallback;
  char* end = nullptr;
  long long v = std::strtoll(argv[i], &end, 10);
  return (end && *end == '\0' && v > 0) ? v : -1;
}

// The least any safe in-place rewrite of a project costs: every file of DIR read and
// replaced by an identical copy through a work file and one rename, with no line
// handling at all. The benchmarks set the rewriters beside this floor as well as
// beside cp -r, which writes new files and never replaces one.
int ReplaceEveryFile(const std::filesystem::path& dir) {
  std::vector<char> buffer(1 << 20);
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    if (!entry.is_regular_file()) continue;
    // The work file lies in the same directory, so the rename stays within one file system and
    // needs no copying.
    const std::filesystem::path work = dir / "TempFile.$$$";
    int in = ::open(entry.path().c_str(), O_RDONLY);
    int out = ::open(work.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0) {
      std::perror(entry.path().c_str());
      return 1;
    }
    for (ssize_t n; (n = ::read(in, buffer.data(), buffer.size())) > 0;) {
      // A write that takes fewer bytes than were read counts as a failure too.
      if (::write(out, buffer.data(), static_cast<size_t>(n)) != n) {
        std::perror(work.c_str());
        return 1;
      }
    }
    ::close(in);
    ::close(out);
    // The rename puts the copy in the original's place in one step and uses up the work name, so
    // the next file creates it afresh.
    if (std::rename(work.c_str(), entry.path().c_str()) != 0) {
      std::perror(entry.path().c_str());
      return 1;
    }
  }
  // ec is set when the directory could not be opened; the loop above then has nothing to visit.
  if (ec) {
    std::fprintf(stderr, "%s: %s\n", dir.c_str(), ec.message().c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int GenerateDupsTree(const std::filesystem::path& dir);  // bench/gen/dups_tree.cpp

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  const std::string what = argv[1];
  if (what == "project") {
    const long long files = Arg(argc, argv, 3, 1000);
    const long long lines = Arg(argc, argv, 4, 1100);
    // Besides bad numbers this refuses surplus arguments: the mode, DIR and two counts make argc
    // at most 5.
    if (files < 1 || lines < 1 || argc > 5) return Usage();
    return GenerateProject(argv[2], static_cast<int>(files), static_cast<int>(lines));
  }
  if (what == "trace") {
    const long long records = Arg(argc, argv, 3, 1000000);
    if (records < 1 || argc > 4) return Usage();
    return GenerateTrace(argv[2], records);
  }
  if (what == "replace" && argc == 3) return ReplaceEveryFile(argv[2]);
  if (what == "dups" && argc == 3) return GenerateDupsTree(argv[2]);
  return Usage();
}
