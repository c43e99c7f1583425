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
      : out_(file, EchoOf(request, procedures), request.sideBySide),
        time_(FormatDate(request.now, "H:MM AM/PM")),
        date_(FormatDate(request.now, "MMMM D, YYYY")),
        project_(request.projectPath) {}

  void SetSection(char flag) { flag_ = flag; }
  void SetTitle(std::string_view title) {
    if (title_ == title) return;
    title_.assign(title);
    newTitle_ = title_ != titleInForce_;
  }
  // The title prefix + name, built in place.
  void SetTitle(std::string_view prefix, std::string_view name) {
    if (title_.size() == prefix.size() + name.size() &&
        title_.compare(0, prefix.size(), prefix) == 0 &&
        title_.compare(prefix.size(), name.size(), name) == 0)
      return;
    title_.assign(prefix).append(name);
    newTitle_ = title_ != titleInForce_;
  }
  void ForceNewPage() { counter_ = 99; }
  int Counter() const { return counter_; }
  bool Started() const { return out_.Opened(); }

  void Line(std::string_view text) {
    bool dropped = false;
    if (counter_ == 0 || counter_ >= 59 || newTitle_) {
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
    if (counter_ > 5) Line("");
  }
  void Close() { out_.Close(); }
  // The work file, also when no line went into it: the report of an earlier run
  // must not stay behind as this run's.
  void EnsureFile() { out_.Open(); }

 private:
  // The request's echo of this report's records, none when it has none.
  static WorkFileWriter::Echo EchoOf(const XrefOutputRequest& request, bool procedures) {
    if (!request.echo) return {};
    return [&echo = request.echo, procedures](char flag, std::string_view line) {
      echo(procedures, flag, line);
    };
  }

  void Put(std::string_view line) {
    line = XrefShownText(line, shown_);
    if (!out_.Opened()) page_ = 1;
    out_.Put(flag_, line);
  }

  WorkFileWriter out_;
  std::string time_, date_, project_;
  char flag_ = '0';
  std::string title_, titleInForce_;
  std::string shown_;      // a line with its file names' blanks restored
  bool newTitle_ = false;  // title_ differs from titleInForce_
  int counter_ = 0;
  int page_ = 0;
};

// The page writer's calls for a run of items, kept to be made on the page writer
// later: the lines of a run (most of the work, every reference's position as
// text) are made on a worker, while the page writer, whose count of lines places
// every heading, takes the runs in order.
class PageScript {
 public:
  void Clear() {
    steps_.clear();
    text_.clear();
  }
  void SetTitle(std::string_view title) { Add(Op::Title, title); }
  void SetTitle(std::string_view prefix, std::string_view name) { Add(Op::Title, prefix, name); }
  void ForceNewPage() { Add(Op::NewPage); }
  void Line(std::string_view text) { Add(Op::Line, text); }
  void Blank() { Add(Op::Blank); }

  void Replay(PageWriter& out) const {
    for (const Step& step : steps_) {
      const std::string_view a(text_.data() + step.at, step.size);
      const std::string_view b(text_.data() + step.at + step.size, step.more);
      switch (step.op) {
        case Op::Title:
          out.SetTitle(a, b);
          break;
        case Op::NewPage:
          out.ForceNewPage();
          break;
        case Op::Line:
          out.Line(a);
          break;
        case Op::Blank:
          out.Blank();
          break;
      }
    }
  }

 private:
  enum class Op : uint8_t { Title, NewPage, Line, Blank };
  struct Step {
    Op op;
    uint32_t at, size, more;
  };
  void Add(Op op, std::string_view a = {}, std::string_view b = {}) {
    steps_.push_back({op, static_cast<uint32_t>(text_.size()), static_cast<uint32_t>(a.size()),
                      static_cast<uint32_t>(b.size())});
    text_.append(a).append(b);
  }
  std::vector<Step> steps_;
  std::string text_;
};

// A reference line: a prefix, then line positions; a line that would not fit its
// record goes on under the same indentation. Out is the page writer or a script.
template <class Out>
class ReferenceLine {
 public:
  explicit ReferenceLine(Out& out) : out_(out) {}
  // The prefix is "   " + field + name.
  void Start(std::string_view field, std::string_view name) {
    Finish();
    line_.assign("   ").append(field).append(name);
    indent_ = std::min(line_.size(), kReportLineRoom / 2);
  }
  void Add(int32_t position) {
    char text[16];
    text[0] = ' ';
    const auto end = std::to_chars(text + 1, text + sizeof text, position).ptr;
    const size_t length = static_cast<size_t>(end - text);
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
  std::string& Text() { return line_; }

 private:
  Out& out_;
  std::string line_;
  size_t indent_ = 0;
};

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
  const size_t second = text.find(' ', first + 1);
  if (second != std::string::npos) text.insert(second, ":");
  return text;
}

// "file: name:", the heading of an item's references.
std::string_view ItemHeading(std::string& into, std::string_view file, std::string_view name) {
  into.assign(file).append(": ").append(name).append(":");
  return into;
}

// The referring files as reference lines show them, one per file of the project.
std::vector<std::string> ReferringFileFields(const XrefTables& tables) {
  std::vector<std::string> fields;
  fields.reserve(tables.files.size());
  for (const std::string& file : tables.files) fields.push_back(ReferringFileField(file));
  return fields;
}

// Cuts items [0, weights' count) into about `parts` runs of equal weight: the
// run boundaries, first 0, last the count.
std::vector<size_t> RunCuts(const std::vector<size_t>& weights, size_t parts) {
  size_t total = 0;
  for (size_t w : weights) total += w;
  std::vector<size_t> cuts{0};
  size_t done = 0;
  for (size_t i = 0; i < weights.size(); ++i) {
    if (done * parts >= total * cuts.size() && i > cuts.back()) cuts.push_back(i);
    done += weights[i];
  }
  if (cuts.back() != weights.size()) cuts.push_back(weights.size());
  return cuts;
}

// make(from, to, out, host) writes items [from, to) through out. Side by side the
// runs are made on workers into scripts (host null: no progress, no cancel) and
// played on the page writer in order; else all items are made here, with host.
// false when make was cancelled.
template <class Make>
bool WriteItems(const std::vector<size_t>& weights, bool sideBySide, PageWriter& out,
                EngineHost& host, Make make) {
  if (!sideBySide) return make(0, weights.size(), out, &host);
  // The two reports are made at once: each takes half the workers.
  const unsigned workers = std::max(1u, WorkerCount() / 2);
  const std::vector<size_t> cuts = RunCuts(weights, 16 * workers);
  ForEachInOrder<PageScript>(
      cuts.size() - 1,
      [&](size_t run, PageScript& script) {
        script.Clear();
        make(cuts[run], cuts[run + 1], script, nullptr);
      },
      [&](size_t, PageScript& script) {
        script.Replay(out);
        host.run.LetEventsRun();
      },
      workers);
  return true;
}

// The full cross reference of procedures [from, to); the procedure before from
// tells whether the first one starts a page of its own.
template <class Out>
bool ProcedureReferences(const XrefTables& tables, const std::vector<std::string>& fields,
                         size_t from, size_t to, Out& out, EngineHost* host) {
  const std::vector<XrefEntry>& procedures = tables.ProcedureTable;
  std::string line;
  bool hadPrevious = from > 0;
  std::string_view previous = hadPrevious ? FileOf(procedures[from - 1].text) : std::string_view();
  bool formFile = hadPrevious && IsFormFile(previous);
  ReferenceLine<Out> collected(out);
  for (size_t i = from; i < to; ++i) {
    const XrefEntry& p = procedures[i];
    const std::string_view file = FileOf(p.text);
    const std::string_view name = NameOf(p.text);
    if (hadPrevious && file != previous) out.ForceNewPage();
    out.SetTitle("Procedures Cross Reference For ", file);
    if (!hadPrevious || file != previous) formFile = IsFormFile(file);
    previous = file;
    hadPrevious = true;
    if (p.references.empty()) {
      if (name.find('_') == std::string_view::npos || p.use != XrefUse::None) {
        out.Blank();
        out.Line(ItemHeading(line, file, name));
        out.Line(line.assign("   ").append(UseText(tables, p)));
      }
    } else {
      out.Blank();
      out.Line(ItemHeading(line, file, name));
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
        if (host) host->run.LetEventsRun();
      }
      collected.Finish();
    }
    if (host && host->run.CancelRequested()) return false;
  }
  return true;
}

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
    if (!any || file != previous) {
      out.Blank();
      out.Line(file);
      previous.assign(file);
      any = true;
    }
    out.Line(line.assign("   ").append(NameOf(p.text)));
  }

  out.SetSection('1');
  std::vector<size_t> weights(procedures.size());
  for (size_t i = 0; i < procedures.size(); ++i) weights[i] = 1 + procedures[i].references.size();
  if (!WriteItems(weights, request.sideBySide, out, host,
                  [&](size_t from, size_t to, auto& into, EngineHost* poll) {
                    return ProcedureReferences(tables, fields, from, to, into, poll);
                  }))
    return false;
  out.Close();
  return true;
}

// The variables report's items: the global, module and procedure declarations,
// one after the other.
class VariableItems {
 public:
  explicit VariableItems(const std::vector<XrefEntry>* const (&tables)[3]) {
    for (size_t t = 0; t < 3; ++t) {
      tables_[t] = tables[t];
      ends_[t] = (t ? ends_[t - 1] : 0) + tables[t]->size();
    }
  }
  size_t size() const { return ends_[2]; }
  const XrefEntry& operator[](size_t i) const {
    size_t t = 0;
    while (i >= ends_[t]) ++t;
    return (*tables_[t])[i - (t ? ends_[t - 1] : 0)];
  }

 private:
  const std::vector<XrefEntry>* tables_[3] = {};
  size_t ends_[3] = {};
};

// What a procedure level declaration's text gives: its file, procedure and
// declaration, and where = file + " " + procedure; false when it has no second
// blank (nothing is written for it).
struct ProcedureLevelText {
  std::string_view file, procedure, declaration, where;
  bool Read(std::string_view text) {
    const size_t first = text.find(' ');
    const size_t second = first == std::string_view::npos ? first : text.find(' ', first + 1);
    if (second == std::string_view::npos) return false;
    file = text.substr(0, first);
    procedure = text.substr(first + 1, second - first - 1);
    declaration = text.substr(second + 1);
    where = text.substr(0, second);
    return true;
  }
};

// The full cross reference of variables, items [from, to); the procedure level
// declaration written last before from tells whether the first one below it
// starts a new procedure.
template <class Out>
bool VariableReferences(const XrefTables& tables, const std::vector<std::string>& fields,
                        const VariableItems& items, size_t from, size_t to, Out& out,
                        EngineHost* host) {
  std::string line;
  std::string_view previousProcedure;
  bool hadProcedure = false;
  for (size_t i = from; i-- > 0 && !hadProcedure;) {
    const XrefEntry& d = items[i];
    if (d.text.empty()) continue;
    const int kind = d.text[0] - '0';
    const std::string_view text = TrimView(std::string_view(d.text).substr(1));
    ProcedureLevelText at;
    if (text.empty() || kind == 1 || kind == 2 || kind == 3 || !at.Read(text)) continue;
    previousProcedure = at.where;
    hadProcedure = true;
  }
  ReferenceLine<Out> collected(out);
  for (size_t i = from; i < to; ++i) {
    const XrefEntry& d = items[i];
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
      ProcedureLevelText at;
      if (!at.Read(text)) continue;
      out.SetTitle("Procedure Level Variables For ", at.file);
      if (!hadProcedure || at.where != previousProcedure) {
        out.Blank();
        out.Line(ItemHeading(line, at.file, at.procedure));
        previousProcedure = at.where;
        hadProcedure = true;
      }
      collected.Start(std::string_view(), at.declaration);
      if (d.references.empty())
        collected.Text().append(" ").append(UseText(tables, d));
      else
        for (const XrefReference& r : d.references) collected.Add(r.line);
      collected.Finish();
    }
    if (host) host->run.LetEventsRun();
  }
  return true;
}

void WriteVariables(const XrefTables& tables, const XrefOutputRequest& request, EngineHost& host) {
  PageWriter out(request.workDirectory / kVariablesWorkFile, request, false);
  const std::vector<XrefEntry>* order[] = {&tables.GlobalDeclarations, &tables.ModuleDeclarations,
                                           &tables.ProcedureDeclarations};
  const std::vector<std::string> fields = ReferringFileFields(tables);
  std::string line;
  out.SetSection('0');
  for (const std::vector<XrefEntry>* table : order) {
    for (const XrefEntry& d : *table) {
      if (!d.references.empty() || d.text.empty() || d.use != XrefUse::None) continue;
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
  if (out.Counter() > 0) out.ForceNewPage();
  const VariableItems items(order);
  std::vector<size_t> weights(items.size());
  for (size_t i = 0; i < items.size(); ++i) weights[i] = 1 + items[i].references.size();
  WriteItems(weights, request.sideBySide, out, host,
             [&](size_t from, size_t to, auto& into, EngineHost* poll) {
               return VariableReferences(tables, fields, items, from, to, into, poll);
             });
  out.EnsureFile();
  out.Close();
}

}  // namespace

std::string ReferringFileField(const std::string& file) {
  std::string field = file + ":";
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
      Quiet() : EngineHost(*this, *this, *this, *this) {}
      MsgAnswer Message(const std::string&, MsgButtons, MsgIcon, SoundType) override {
        return MsgAnswer::OK;
      }
      void FileConcerned(const std::string&) override {}
    } quiet;
    SerialQueue<std::function<void()>> procedures([](std::function<void()>& job) { job(); }, 1);
    std::function<void()> job = [&] { WriteProcedures(tables, request, quiet); };
    procedures.Push(job);
    std::exception_ptr failure;
    try {
      WriteVariables(tables, request, host);
    } catch (...) {
      failure = std::current_exception();
    }
    procedures.Drain();  // throws the procedures report's failure
    if (failure) std::rethrow_exception(failure);
    GaugeMeter(gauges, 2).Force(100);
    return true;
  }
  if (!WriteProcedures(tables, request, host)) return false;
  WriteVariables(tables, request, host);
  GaugeMeter(gauges, 2).Force(100);
  return true;
}

}  // namespace lumetra
