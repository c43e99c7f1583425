// lumetra-bench-gen: large inputs for the benchmarks, the same bytes on every run.
//   lumetra-bench-gen project DIR [FILES] [LINES_PER_FILE]
//       a VB3 project BENCH.MAK with FILES source files (forms and modules) of about
//       LINES_PER_FILE lines each (default 1,000 files of 1,100 lines)
//   lumetra-bench-gen project-vb6 DIR [FILES] [LINES_PER_FILE]
//       the same in VB6 form: BENCH.VBP with forms, modules and classes (.frm,
//       .bas, .cls), VERSION 5.00 headers and attributes, Public/Private/Friend
//       procedures, Property Get, Optional parameters and continued headers
//   lumetra-bench-gen project-real DIR | project-real-vb6 DIR
//       a project of the size real ones have: 300 files of about 500 lines, every
//       fortieth procedure a wide one (30 parameters with long names)
//   lumetra-bench-gen trace FILE [RECORDS [PROCEDURES]]
//       a trace file of RECORDS 600-byte records (default 1,000,000) naming
//       PROCEDURES distinct procedures (default 400)
//   lumetra-bench-gen replace [--durable] DIR
//       the replace floor: every file of DIR replaced by an identical copy through a
//       work file and a rename; --durable writes every work file, flushes them with
//       one syncfs, renames them, then flushes the directory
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
  const int controls = 2 + rnd.Below(6);
  for (int c = 0; c < controls; ++c) {
    const bool button = rnd.Below(2) == 0;
    w.Line(std::string("   Begin ") + (button ? "CommandButton cmd" : "TextBox txt") + "Field" +
           std::to_string(c));
    if (button) w.Line("      Caption         =   \"&Item " + std::to_string(c) + "\"");
    w.Line("      Height          =   375");
    w.Line("      Left            =   " + std::to_string(120 + 240 * c));
    w.Line("      TabIndex        =   " + std::to_string(c));
    w.Line("      Top             =   " + std::to_string(120 + 480 * c));
    w.Line("      Width           =   1215");
    w.Line("   End");
  }
  w.Line("End");
}

void WriteForm6Header(SourceWriter& w, const std::string& name, Random& rnd) {
  w.Line("VERSION 5.00");
  w.Line("Begin VB.Form " + name);
  w.Line("   Caption         =   \"" + name + "\"");
  w.Line("   ClientHeight    =   " + std::to_string(3000 + rnd.Below(3000)));
  w.Line("   ClientWidth     =   " + std::to_string(4000 + rnd.Below(4000)));
  const int controls = 2 + rnd.Below(6);
  for (int c = 0; c < controls; ++c) {
    const bool button = rnd.Below(2) == 0;
    w.Line(std::string("   Begin ") + (button ? "VB.CommandButton cmd" : "VB.TextBox txt") +
           "Field" + std::to_string(c));
    if (button) w.Line("      Caption         =   \"&Item " + std::to_string(c) + "\"");
    w.Line("      Height          =   375");
    w.Line("      TabIndex        =   " + std::to_string(c));
    w.Line("   End");
  }
  w.Line("End");
  w.Line("Attribute VB_Name = \"" + name + "\"");
  w.Line("Attribute VB_GlobalNameSpace = False");
  w.Line("Attribute VB_Creatable = False");
  w.Line("Attribute VB_PredeclaredId = True");
  w.Line("Attribute VB_Exposed = False");
}

void WriteClass6Header(SourceWriter& w, const std::string& name) {
  w.Line("VERSION 1.0 CLASS");
  w.Line("BEGIN");
  w.Line("  MultiUse = -1  'True");
  w.Line("END");
  w.Line("Attribute VB_Name = \"" + name + "\"");
  w.Line("Attribute VB_GlobalNameSpace = False");
  w.Line("Attribute VB_Creatable = True");
  w.Line("Attribute VB_Exposed = False");
}

// What kind of procedure is written: VB3 Sub/Function, or in VB6 also a Property
// Get, with the modifiers VB6 code carries.
struct ProcedureForm {
  bool vb6 = false;
  bool inClass = false;
  bool wideOnes = false;  // every fortieth procedure takes 30 long-named parameters
};

void WriteProcedure(SourceWriter& w, const std::string& file, int index, Random& rnd,
                    ProcedureForm form = {}) {
  const bool property = form.vb6 && rnd.Below(8) == 0;
  const bool function = property || rnd.Below(3) == 0;
  const bool wide = form.wideOnes && !property && index % 40 == 39;
  // A VB3 line has no continuation, so its wide headers stay within 1023 characters.
  const int params = wide ? (form.vb6 ? 30 : 20) : property ? 0 : rnd.Below(6);  // 0..5
  std::string name = (property ? "Value" : function ? "Calc" : "Proc") + Number(index, 3);
  std::string header;
  std::string kind = property ? "Property" : function ? "Function" : "Sub";
  if (form.vb6) {
    const char* modifiers[] = {"Private ", "Public ", "", form.inClass ? "Friend " : "Private "};
    header = modifiers[rnd.Below(4)];
    header += property ? "Property Get " : function ? "Function " : "Sub ";
    header += name + "(";
  } else {
    header = function ? "Function " : (rnd.Below(8) == 0 ? "Static Sub " : "Sub ");
    header += name + " (";
  }
  std::vector<std::string> args;
  for (int p = 0; p < params; ++p) {
    args.push_back((wide ? (form.vb6 ? "WideParameterNumber" : "WideArg") : "Arg") +
                   std::to_string(p));
    if (form.vb6 && (wide ? p % 4 == 3 : p == 3)) {
      // A long header goes on over a second line.
      w.Line(header + ", _");
      header = "        ";
    } else if (p) {
      header += ", ";
    }
    if (form.vb6 && p > 0 && p == params - 1 && rnd.Below(2) == 0)
      header += "Optional ByVal " + args.back() + " As Long = " + std::to_string(rnd.Below(9));
    else
      header += (form.vb6 ? "ByVal " : "") + args.back() + " As " + kTypes[rnd.Below(6)];
  }
  header += ")";
  if (function) header += " As Long";
  w.Line(header);

  w.Line("    Dim I As Integer, J As Integer, Total As Long, Text As String");
  w.Line("    ' Checks \"" + name + "\" in " + file + " - it's generated");
  if (params > 0) w.Line("    If Len(Format$(" + args[0] + ")) = 0 Then Exit " + kind);
  const int blocks = 4 + rnd.Below(8);
  for (int b = 0; b < blocks; ++b) {
    switch (rnd.Below(4)) {
      case 0:
        w.Line("    Select Case Total Mod " + std::to_string(3 + rnd.Below(5)));
        w.Line("        Case 0");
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
        w.Line("    If Total < 0 Then Exit " + kind);
        w.Line("    Text = \"Line \" & Format$(Total, \"#,##0\") ' shown as \"1,234\"");
        break;
      default:
        w.Line("    J = J + 1");
        w.Line("    Do While J < " + std::to_string(2 + rnd.Below(20)));
        w.Line("        J = J * 2");
        w.Line("    Loop");
        w.Line("    Text = Left$(Text & Space$(10), 10)");
        break;
    }
  }
  if (function) w.Line("    " + name + " = Total");
  w.Line("End " + kind);
  w.Line("");
}

int GenerateProject(const fs::path& dir, int files, int linesPerFile, bool wideOnes = false) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  std::ofstream mak(dir / "BENCH.MAK", std::ios::binary);
  long long totalLines = 0;
  for (int f = 0; f < files; ++f) {
    Random rnd(static_cast<uint64_t>(f) + 1);
    const bool form = f % 4 == 1;
    const std::string base = (form ? "FRM" : "MOD") + Number(f, 5);
    const std::string name = base + (form ? ".FRM" : ".BAS");
    mak << name << "\r\n";
    SourceWriter w(dir / name);
    if (form)
      WriteFormHeader(w, "frm" + base, rnd);
    else
      w.Line("' " + name + ": generated module");
    w.Line("Option Explicit");
    w.Line("");
    if (!form && f % 8 == 0) {
      w.Line("Global Counters(1 To 100) As Long");
      w.Line("Global LastText As String");
      w.Line("");
    }
    for (int p = 0; w.Lines() < linesPerFile; ++p)
      WriteProcedure(w, name, p, rnd, ProcedureForm{false, false, wideOnes});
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

int GenerateProjectVB6(const fs::path& dir, int files, int linesPerFile, bool wideOnes = false) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  std::ofstream vbp(dir / "BENCH.VBP", std::ios::binary);
  vbp << "Type=Exe\r\n";
  long long totalLines = 0;
  for (int f = 0; f < files; ++f) {
    Random rnd(static_cast<uint64_t>(f) + 1);
    const int kind = f % 4;  // 1 form, 3 class, else module
    const std::string base = (kind == 1 ? "frm" : kind == 3 ? "cls" : "mod") + Number(f, 5);
    const std::string name = base + (kind == 1 ? ".frm" : kind == 3 ? ".cls" : ".bas");
    if (kind == 1)
      vbp << "Form=" << name << "\r\n";
    else
      vbp << (kind == 3 ? "Class=" : "Module=") << base << "; " << name << "\r\n";
    SourceWriter w(dir / name);
    if (kind == 1)
      WriteForm6Header(w, base, rnd);
    else if (kind == 3)
      WriteClass6Header(w, base);
    else
      w.Line("Attribute VB_Name = \"" + base + "\"");
    w.Line("Option Explicit");
    w.Line("");
    for (int p = 0; w.Lines() < linesPerFile; ++p)
      WriteProcedure(w, name, p, rnd, ProcedureForm{true, kind == 3, wideOnes});
    if (!w.Ok()) {
      std::fprintf(stderr, "cannot write %s\n", (dir / name).c_str());
      return 1;
    }
    totalLines += w.Lines();
  }
  vbp << "Startup=\"Sub Main\"\r\nName=\"Bench\"\r\nCompatibleMode=\"0\"\r\n";
  if (!vbp) {
    std::fprintf(stderr, "cannot write %s\n", (dir / "BENCH.VBP").c_str());
    return 1;
  }
  std::printf("%s: %d files, %lld lines\n", (dir / "BENCH.VBP").c_str(), files, totalLines);
  return 0;
}

int GenerateTrace(const fs::path& file, long long records, int procedures) {
  std::ofstream out(file, std::ios::binary);
  Random rnd(42);
  std::vector<long long> entries(procedures, 0), exits(procedures, 0);
  std::vector<int> previousLine(procedures, 0);
  long long elapsed = 0;
  for (long long r = 1; r <= records; ++r) {
    // Past the default 400, every procedure is named once before the random ones.
    const int slot =
        procedures != 400 && r <= procedures ? static_cast<int>(r - 1) : rnd.Below(procedures);
    const bool entering = rnd.Below(2) == 0;
    (entering ? entries : exits)[slot]++;
    elapsed += rnd.Below(40);
    // The default 400 keep the names of earlier benchmarks' traces.
    const std::string procedure =
        procedures == 400
            ? "Proc" + Number(slot % 100, 3) + "(MOD" + Number(slot / 4 * 4, 5) + ".BAS)"
            : "Proc" + Number(slot, 7) + "(MOD" + Number(slot / 100, 5) + ".BAS)";
    lumetra::TraceRecordData data;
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
               "       lumetra-bench-gen project-vb6 DIR [FILES] [LINES_PER_FILE]\n"
               "       lumetra-bench-gen project-real DIR\n"
               "       lumetra-bench-gen project-real-vb6 DIR\n"
               "       lumetra-bench-gen trace FILE [RECORDS [PROCEDURES]]\n"
               "       lumetra-bench-gen replace [--durable] DIR\n"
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
// beside cp -r, which writes new files and never replaces one. The durable floor
// writes every work file first, flushes them all with one syncfs, then renames
// them and flushes the directory: what a rewrite that is on disk when it says done
// must pay at the least.
bool CopyToWorkFile(const fs::path& from, const fs::path& work, std::vector<char>& buffer) {
  int in = ::open(from.c_str(), O_RDONLY);
  int out = ::open(work.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (in < 0 || out < 0) {
    std::perror(from.c_str());
    return false;
  }
  for (ssize_t n; (n = ::read(in, buffer.data(), buffer.size())) > 0;) {
    if (::write(out, buffer.data(), static_cast<size_t>(n)) != n) {
      std::perror(work.c_str());
      return false;
    }
  }
  ::close(in);
  ::close(out);
  return true;
}

int ReplaceEveryFile(const fs::path& dir, bool durable) {
  std::vector<char> buffer(1 << 20);
  std::error_code ec;
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(dir, ec))
    if (entry.is_regular_file()) files.push_back(entry.path());
  if (ec) {
    std::fprintf(stderr, "%s: %s\n", dir.c_str(), ec.message().c_str());
    return 1;
  }
  auto workFor = [&](size_t i) {
    return durable ? dir / ("BenchWork." + std::to_string(i) + ".$$$") : dir / "TempFile.$$$";
  };
  for (size_t i = 0; i < files.size(); ++i) {
    if (!CopyToWorkFile(files[i], workFor(i), buffer)) return 1;
    if (!durable && std::rename(workFor(i).c_str(), files[i].c_str()) != 0) {
      std::perror(files[i].c_str());
      return 1;
    }
  }
  if (!durable) return 0;
  const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (dirFd < 0 || ::syncfs(dirFd) != 0) {
    std::perror(dir.c_str());
    return 1;
  }
  for (size_t i = 0; i < files.size(); ++i) {
    if (std::rename(workFor(i).c_str(), files[i].c_str()) != 0) {
      std::perror(files[i].c_str());
      return 1;
    }
  }
  if (::fsync(dirFd) != 0) {
    std::perror(dir.c_str());
    return 1;
  }
  ::close(dirFd);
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
    if (files < 1 || lines < 1 || argc > 5) return Usage();
    return GenerateProject(argv[2], static_cast<int>(files), static_cast<int>(lines));
  }
  if (what == "project-vb6") {
    const long long files = Arg(argc, argv, 3, 1000);
    const long long lines = Arg(argc, argv, 4, 1100);
    if (files < 1 || lines < 1 || argc > 5) return Usage();
    return GenerateProjectVB6(argv[2], static_cast<int>(files), static_cast<int>(lines));
  }
  if (what == "trace") {
    const long long records = Arg(argc, argv, 3, 1000000);
    const long long procedures = Arg(argc, argv, 4, 400);
    if (records < 1 || procedures < 1 || procedures > 10000000 || argc > 5) return Usage();
    return GenerateTrace(argv[2], records, static_cast<int>(procedures));
  }
  if (what == "project-real" && argc == 3) return GenerateProject(argv[2], 300, 500, true);
  if (what == "project-real-vb6" && argc == 3) return GenerateProjectVB6(argv[2], 300, 500, true);
  if (what == "replace" && argc == 3) return ReplaceEveryFile(argv[2], false);
  if (what == "replace" && argc == 4 && std::string(argv[2]) == "--durable")
    return ReplaceEveryFile(argv[3], true);
  if (what == "dups" && argc == 3) return GenerateDupsTree(argv[2]);
  return Usage();
}
