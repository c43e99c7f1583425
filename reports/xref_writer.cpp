/*
 * Lays the cross-reference tables out as two paged reports, one for procedures and one for
 * variables. Each report sends its lines through a PageWriter, which adds page headings on the way
 * and passes each record to the work file and the optional echo. A ReferenceLine gathers line
 * numbers and wraps them before they get there. Section and title must be set before a line is
 * written, because it is the line that brings out the heading. The reports run in turn or on two
 * threads, each with its own writer, over the same tables and request.
 */
#include "reports/xref_writer.h"

#include <charconv>
#include <exception>
#include <functional>

#include "model/engine_host.h"
#include "platform/parallel.h"
#include "platform/vb_value.h"
#include "reports/report_gauges.h"
#include "reports/xref_work_file.h"

namespace lumetra {

namespace {

constexpr const char* kNoReferences = "** No References **";

// What an item nothing refers to is used by, in place of "** No References **".
std::string UseText(const XrefTables& tables, const XrefEntry& e) {
  // useOf is read as an index into useNames for Implements and Events alone. The default branch
  // takes in XrefUse::None.
  switch (e.use) {
    case XrefUse::Interface:
      return "** Public Interface **";
    case XrefUse::Implements:
      return "** Implements " + tables.useNames[e.useOf] + " **";
    case XrefUse::Events:
      return "** Events Of " + tables.useNames[e.useOf] + " **";
    default:
      return kNoReferences;
  }
}

// Writes report lines through the page rule: a heading when the page is full
// (59 lines), at the file's first line and whenever the title changes.
class PageWriter {
 public:
  PageWriter(const std::filesystem::path& file, const XrefOutputRequest& request, bool procedures)
      : out_(file),
        echo_(request.echo),
        procedures_(procedures),
        time_(FormatDate(request.now, "H:MM AM/PM")),
        date_(FormatDate(request.now, "MMMM D, YYYY")),
        project_(request.projectPath) {}

  void SetSection(char flag) { flag_ = flag; }
  // Only notes the title; the page break waits for the next Line. Comparing with titleInForce_
  // means that a title set and then changed back before a line is written costs no page.
  void SetTitle(std::string_view title) {
    if (title_ == title) return;
    title_.assign(title);
    newTitle_ = title_ != titleInForce_;
  }
  // The title prefix + name, built in place.
  void SetTitle(std::string_view prefix, std::string_view name) {
    // Compares the two parts where they would stand in title_, so that setting the same title
    // again for the next item builds no string.
    if (title_.size() == prefix.size() + name.size() &&
        title_.compare(0, prefix.size(), prefix) == 0 &&
        title_.compare(prefix.size(), name.size(), name) == 0)
      return;
    title_.assign(prefix).append(name);
    newTitle_ = title_ != titleInForce_;
  }
  // Any value of 59 or more would do: the next Line, or a Blank, then starts a page.
  void ForceNewPage() { counter_ = 99; }
  int Counter() const { return counter_; }
  bool Started() const { return out_.Opened(); }

  // Counts the lines on the page, heading included. A heading sets the counter to 5, the first
  // text makes it 6 and the 54th makes it 59, so the line after that opens a new page.
  void Line(std::string_view text) {
    bool dropped = false;
    if (counter_ == 0 || counter_ >= 59 || newTitle_) {
      // At counter 0 nothing has been written yet, so the first page gets no form feed ahead of
      // it.
      if (counter_ > 0) Put("\f");
      ++page_;
      Put("\\=0");
      Put("\\=1" + time_ + "," + project_ + ",Page " + std::to_string(page_));
      Put("\\=2" + title_);
      Put("\\=3" + date_);
      Put("\\=4");
      counter_ = 5;
      titleInForce_ = title_;
      newTitle_ = false;
      // An empty line that brings out a heading is not written itself. The counter goes to 4 and
      // the increment below makes it 5, the state just after a heading. Line("") is thus a way to
      // write a heading alone.
      if (text.empty()) {
        counter_ = 4;
        dropped = true;
      }
    }
    ++counter_;
    if (!dropped) Put(text);
  }
  // A separator, never at the top of a page.
  void Blank() {
    // The counter is 0 before the first page and 5 right after a heading; in both cases no blank
    // line is wanted.
    if (counter_ > 5) Line("");
  }
  void Close() { out_.Close(); }
  // The work file, also when no line went into it: the report of an earlier run
  // must not stay behind as this run's.
  void EnsureFile() { out_.Open(); }

 private:
  void Put(std::string_view line) {
    line = XrefShownText(line, shown_);
    if (!out_.Opened()) page_ = 1;
    out_.Put(flag_, line);
    if (echo_) echo_(procedures_, flag_, line.substr(0, kReportLineRoom));
  }

  WorkFileWriter out_;
  // A reference into the request, which must therefore outlive the writer.
  const std::function<void(bool, char, std::string_view)>& echo_;
  bool procedures_;
  std::string time_, date_, project_;
  char flag_ = '0';
  std::string title_, titleInForce_;
  std::string shown_;      // a line with its file names' blanks restored
  bool newTitle_ = false;  // title_ differs from titleInForce_
  int counter_ = 0;
  int page_ = 0;
};

// A reference line: a prefix, then line positions; a line that would not fit its
// record goes on under the same indentation.
class ReferenceLine {
 public:
  explicit ReferenceLine(PageWriter& out) : out_(out) {}
  // The prefix is "   " + field + name.
  void Start(std::string_view field, std::string_view name) {
    // Writes out the line before it, so groups can be started back to back and only the last one
    // needs a Finish from the caller.
    Finish();
    line_.assign("   ").append(field).append(name);
    // The cap of 127 leaves continuation lines room for numbers even under a very long name.
    indent_ = std::min(line_.size(), kReportLineRoom / 2);
  }
  void Add(int32_t position) {
    // Room for the blank and the longest 32-bit number, "-2147483648", 12 characters together.
    char text[16];
    text[0] = ' ';
    const auto end = std::to_chars(text + 1, text + sizeof text, position).ptr;
    const size_t length = static_cast<size_t>(end - text);
    // With 250 characters in the line, " 12345" would make 256, over the 255 a record can take, so
    // the line is written and the number opens the next one.
    if (line_.size() + length > kReportLineRoom && line_.size() > indent_) {
      out_.Line(line_);
      line_.assign(indent_, ' ');
    }
    line_.append(text, length);
  }
  void Finish() {
    if (!line_.empty()) out_.Line(line_);
    line_.clear();
  }
  // Lets a caller put words where the numbers would go. Text added this way is not wrapped, and it
  // must come after Start, which replaces the line.
  std::string& Text() { return line_; }

 private:
  PageWriter& out_;
  std::string line_;
  size_t indent_ = 0;
};

// The text is a file name, a blank and the rest, so this split needs file names without plain
// blanks; PageWriter::Put has them restored only on output. Without a blank the whole text counts
// as the file and NameOf gives an empty name.
std::string_view FileOf(std::string_view text) {
  const size_t blank = text.find(' ');
  return blank == std::string_view::npos ? text : text.substr(0, blank);
}

std::string_view NameOf(std::string_view text) {
  const size_t blank = text.find(' ');
  return blank == std::string_view::npos ? std::string_view() : text.substr(blank + 1);
}

bool IsFormFile(std::string_view file) { return EndsWith(UCase(file), ".FRM"); }

// Inserts ":" before the text's second blank, when it has one.
std::string ColonBeforeSecondBlank(std::string text) {
  const size_t first = text.find(' ');
  if (first == std::string::npos) return text;
  // "MAIN.FRM Form_Load i" becomes "MAIN.FRM Form_Load: i", while "MAIN.FRM i" has one blank and
  // stays as it is.
  const size_t second = text.find(' ', first + 1);
  if (second != std::string::npos) text.insert(second, ":");
  return text;
}

// "file: name:", the heading of an item's references.
std::string_view ItemHeading(std::string& into, std::string_view file, std::string_view name) {
  into.assign(file).append(": ").append(name).append(":");
  // The view points into the caller's string and holds only until that string changes.
  return into;
}

// The referring files as reference lines show them, one per file of the project.
std::vector<std::string> ReferringFileFields(const XrefTables& tables) {
  // Built once per report and indexed by XrefReferrer::file, so the fields must keep the order of
  // tables.files.
  std::vector<std::string> fields;
  fields.reserve(tables.files.size());
  for (const std::string& file : tables.files) fields.push_back(ReferringFileField(file));
  return fields;
}

// Goes through the table twice, first for the unreferenced procedures and then for all of them.
// Neither pass sorts, so a file gets a single group only if its procedures stand together in the
// table.
bool WriteProcedures(const XrefTables& tables, const XrefOutputRequest& request, EngineHost& host) {
  PageWriter out(request.workDirectory / kProceduresWorkFile, request, true);
  const std::vector<XrefEntry>& procedures = tables.ProcedureTable;
  const std::vector<std::string> fields = ReferringFileFields(tables);
  std::string line;

  out.SetSection('0');
  out.SetTitle("UnReferenced Procedures");
  out.Line("");  // the section's heading, also when it lists nothing
  std::string previous;
  bool any = false;
  for (const XrefEntry& p : procedures) {
    // Event procedures ("Command1_Click") are called by Visual Basic itself, a
    // component's interface by its clients.
    if (!p.references.empty() || p.procedure.find('_') != std::string::npos ||
        p.use != XrefUse::None)
      continue;
    const std::string_view file =
        p.text.find(' ') == std::string::npos ? std::string_view("No Form") : FileOf(p.text);
    // The flag any covers the first item, whose file name could be empty and so equal the initial
    // value of previous.
    if (!any || file != previous) {
      out.Blank();
      out.Line(file);
      previous.assign(file);
      any = true;
    }
    out.Line(line.assign("   ").append(NameOf(p.text)));
  }

  out.SetSection('1');
  bool hadPrevious = false;
  bool formFile = false;
  ReferenceLine collected(out);
  for (const XrefEntry& p : procedures) {
    const std::string_view file = FileOf(p.text);
    const std::string_view name = NameOf(p.text);
    // With the counter at 99 the next Blank brings out the new heading and its own empty line is
    // dropped, so the item heading follows directly.
    if (hadPrevious && file != previous) out.ForceNewPage();
    out.SetTitle("Procedures Cross Reference For ", file);
    if (!hadPrevious || file != previous) formFile = IsFormFile(file);
    previous.assign(file);
    hadPrevious = true;
    if (p.references.empty()) {
      // An unreferenced name with an underscore, such as "Command1_Click", is left out here too
      // unless it has a use to show.
      if (name.find('_') == std::string_view::npos || p.use != XrefUse::None) {
        out.Blank();
        out.Line(ItemHeading(line, file, name));
        out.Line(line.assign("   ").append(UseText(tables, p)));
      }
    } else {
      out.Blank();
      out.Line(ItemHeading(line, file, name));
      // No index is -1, so the first reference opens a line. Only neighbours are compared:
      // references of one referrer must stand together to share a line.
      int64_t last = -1;
      for (const XrefReference& r : p.references) {
        // Grouped by the referring file and procedure: Form_Load of two forms are
        // two lines.
        if (static_cast<int64_t>(r.referrer) != last) {
          const XrefReferrer& from = tables.referrers[r.referrer];
          collected.Start(formFile ? std::string_view() : std::string_view(fields[from.file]),
                          from.procedure);
          last = r.referrer;
        }
        collected.Add(r.line);
        host.run.LetEventsRun();
      }
      collected.Finish();
    }
    // Leaving without Close drops the uncommitted file, as the destructor of WorkFileWriter does
    // with any unclosed one.
    if (host.run.CancelRequested()) return false;
  }
  out.Close();
  return true;
}

void WriteVariables(const XrefTables& tables, const XrefOutputRequest& request, EngineHost& host) {
  PageWriter out(request.workDirectory / kVariablesWorkFile, request, false);
  // The tables are taken in this order in both sections, so globals come first and procedure level
  // variables last.
  const std::vector<XrefEntry>* order[] = {&tables.GlobalDeclarations, &tables.ModuleDeclarations,
                                           &tables.ProcedureDeclarations};
  const std::vector<std::string> fields = ReferringFileFields(tables);
  std::string line;
  out.SetSection('0');
  for (const std::vector<XrefEntry>* table : order) {
    for (const XrefEntry& d : *table) {
      // The test for empty text must come before the next lines, which read its first character
      // and take substr(1).
      if (!d.references.empty() || d.text.empty() || d.use != XrefUse::None) continue;
      // The first character is a digit giving the kind and the rest is the entry: "3MAIN.FRM x" is
      // kind 3 with the text "MAIN.FRM x".
      const int kind = d.text[0] - '0';
      const std::string text = Trim(d.text.substr(1));
      if (text.empty()) continue;
      switch (kind) {
        case 1:
          out.SetTitle("UnReferenced Global Constants");
          line = "Global Const: " + text;
          break;
        case 2:
          out.SetTitle("UnReferenced Global Variables");
          line = "Global: " + text;
          break;
        case 3:
          out.SetTitle("UnReferenced Form Level Variables");
          line = ColonBeforeSecondBlank(text);
          break;
        default:
          out.SetTitle("UnReferenced Procedure Level Variables");
          line = ColonBeforeSecondBlank(text);
          break;
      }
      line.pop_back();  // the key terminator
      out.Line(line);
    }
  }

  // The full cross reference starts on a page of its own.
  out.SetSection('1');
  // Counter 0 means that no unreferenced item was written. Forcing a page then would put a form
  // feed before the first heading.
  if (out.Counter() > 0) out.ForceNewPage();
  ReferenceLine collected(out);
  std::string previousProcedure;
  bool hadProcedure = false;
  for (const std::vector<XrefEntry>* table : order) {
    for (const XrefEntry& d : *table) {
      if (d.text.empty()) continue;
      const int kind = d.text[0] - '0';
      const std::string_view text = TrimView(std::string_view(d.text).substr(1));
      if (text.empty()) continue;
      if (kind == 1 || kind == 2 || kind == 3) {
        if (kind == 3)
          out.SetTitle("Form Level Variables For ", FileOf(text));
        else
          out.SetTitle(kind == 1 ? "Global Constants Cross Reference"
                                 : "Global Variables Cross Reference");
        out.Line(text);
        if (d.references.empty()) {
          out.Line(line.assign("   ").append(UseText(tables, d)));
        } else {
          int64_t last = -1;
          for (const XrefReference& r : d.references) {
            if (static_cast<int64_t>(r.referrer) != last) {
              const XrefReferrer& from = tables.referrers[r.referrer];
              collected.Start(kind == 3 ? std::string_view() : std::string_view(fields[from.file]),
                              from.procedure);
              last = r.referrer;
            }
            collected.Add(r.line);
          }
          collected.Finish();
        }
        out.Blank();
      } else {
        const size_t first = text.find(' ');
        const size_t second = first == std::string_view::npos ? first : text.find(' ', first + 1);
        // A procedure level entry needs a file, a procedure and a declaration, parted by the first
        // two blanks; an entry with fewer parts is passed over.
        if (second == std::string_view::npos) continue;
        const std::string_view file = text.substr(0, first);
        const std::string_view procedure = text.substr(first + 1, second - first - 1);
        const std::string_view declaration = text.substr(second + 1);
        out.SetTitle("Procedure Level Variables For ", file);
        // file + " " + procedure: the text up to its second blank.
        const std::string_view where = text.substr(0, second);
        // One heading serves all variables of a procedure that follow each other. File and
        // procedure are compared together, so Form_Load of another form gets its own.
        if (!hadProcedure || where != previousProcedure) {
          out.Blank();
          out.Line(ItemHeading(line, file, procedure));
          previousProcedure.assign(where);
          hadProcedure = true;
        }
        // Here the declaration is the prefix and the numbers of all its references follow it,
        // without a line for each referrer.
        collected.Start(std::string_view(), declaration);
        if (d.references.empty())
          collected.Text().append(" ").append(UseText(tables, d));
        else
          for (const XrefReference& r : d.references) collected.Add(r.line);
        collected.Finish();
      }
      host.run.LetEventsRun();
    }
  }
  // Close does nothing for a file that was never opened, so an empty report has to be opened
  // first.
  out.EnsureFile();
  out.Close();
}

}  // namespace

std::string ReferringFileField(const std::string& file) {
  std::string field = file + ":";
  // "MAIN.FRM" with its colon is 9 characters and is padded to 14. A 13-character name already
  // makes 14 with the colon, so it gets one blank and ends at 15.
  if (field.size() < 14)
    field.resize(14, ' ');
  else
    field += ' ';
  return field;
}

bool WriteXrefReports(const XrefTables& tables, const XrefOutputRequest& request, EngineHost& host,
                      ReportGauges* gauges) {
  if (request.sideBySide) {
    // Only the main thread talks to the host; the procedures thread is not cancelled.
    struct Quiet : NoProgress, UserMessages, NoVbEnvironment, NoMainWindow, EngineHost {
      // The object plays all four parts that EngineHost asks for and so passes itself four times.
      // Message answers OK at once, so the procedures thread does not wait for a user.
      Quiet() : EngineHost(*this, *this, *this, *this) {}
      MsgAnswer Message(const std::string&, MsgButtons, MsgIcon, SoundType) override {
        return MsgAnswer::OK;
      }
      void FileConcerned(const std::string&) override {}
    } quiet;
    SerialQueue<std::function<void()>> procedures([](std::function<void()>& job) { job(); }, 1);
    // The job refers to locals of this function and to quiet, so the queue must be drained before
    // this block is left.
    std::function<void()> job = [&] { WriteProcedures(tables, request, quiet); };
    procedures.Push(job);
    std::exception_ptr failure;
    try {
      WriteVariables(tables, request, host);
    } catch (...) {
      // Held back so that Drain still runs when the variables report fails. If both reports fail,
      // Drain throws first and the procedures' failure is the one the caller sees.
      failure = std::current_exception();
    }
    procedures.Drain();  // throws the procedures report's failure
    if (failure) std::rethrow_exception(failure);
    GaugeMeter(gauges, 2).Force(100);
    return true;
  }
  // A cancelled procedures report ends the run here, and the variables report is not started.
  if (!WriteProcedures(tables, request, host)) return false;
  WriteVariables(tables, request, host);
  GaugeMeter(gauges, 2).Force(100);
  return true;
}

}  // namespace lumetra
