/*
 * Turns one walk over a trace into call counts and times per procedure, then sorts the rows and
 * writes them as text, CSV or JSON. ProfileTrace hands WalkTraceCalls a visitor that adds up the
 * calls as they open and close, and fills in the procedures' names when the walk is over.
 * SortedProcedures returns pointers into that profile, which must stay alive and unchanged until
 * WriteProfile has used them. Run totals and percentages come from the whole profile, so they stay
 * the same when the caller passes fewer rows.
 */
#include "profile/call_profile.h"

#include <algorithm>

#include "platform/saturating.h"
#include "platform/vb_format.h"
#include "platform/vb_value.h"
#include "profile/text_out.h"

namespace lumetra {

namespace {

// Rows are indexed by the walk's procedure number. The vector belongs to the caller, who must keep
// it in place while the visitor lives; also_ may be null and is not owned. Calls are counted on
// entry, times on leaving, when the duration is known.
class ProfileVisitor : public CallVisitor {
 public:
  ProfileVisitor(std::vector<ProcedureProfile>& rows, CallVisitor* also)
      : rows_(rows), also_(also) {}

  void Enter(const CallFrame& frame, const ProcedureInfo& info, size_t depth,
             std::string_view passed) override {
    Row(frame.procedure).calls++;
    if (also_) also_->Enter(frame, info, depth, passed);
  }
  void Resources(long long time, const ResourceSample& sample) override {
    if (also_) also_->Resources(time, sample);
  }
  void Leave(const CallFrame& frame, long long end, CallEnd how) override {
    if (also_) also_->Leave(frame, end, how);
    ProcedureProfile& row = Row(frame.procedure);
    // A call open from 0 to 100 with a callee from 20 to 50 has a duration of 100 and a childTime
    // of 30, so its self time is 70; the callee adds 30 to its own row. If both are the same
    // procedure, total gets 100 once, from the outermost frame, and self gets 70 + 30.
    const long long duration = SaturatingSub(end, frame.start);
    if (frame.outermost) row.totalMs = SaturatingAdd(row.totalMs, duration);
    row.selfMs = SaturatingAdd(row.selfMs, SaturatingSub(duration, frame.childTime));
    if (how != CallEnd::Exit) row.unended++;
  }

 private:
  // Grows the table when a higher procedure number turns up, new rows starting at zero; procedure
  // must not be negative. Growing can move the rows, so the reference is good only until the next
  // call.
  ProcedureProfile& Row(int procedure) {
    if (static_cast<size_t>(procedure) >= rows_.size()) rows_.resize(procedure + 1);
    return rows_[procedure];
  }
  std::vector<ProcedureProfile>& rows_;
  CallVisitor* also_;
};

// Compares without regard to case first, then by the exact bytes, so labels that differ only in
// case still get a fixed order: "MAIN" before "Main".
bool LabelBefore(const ProcedureProfile* a, const ProcedureProfile* b) {
  const std::string ua = UCase(a->procedure.label), ub = UCase(b->procedure.label);
  if (ua != ub) return ua < ub;
  return a->procedure.label < b->procedure.label;
}

// Text that already fills the width comes back uncut, so a very large number pushes its line out
// of column instead of losing digits.
std::string Pad(std::string text, size_t width, bool right) {
  if (text.size() >= width) return text;
  const std::string blanks(width - text.size(), ' ');
  return right ? blanks + text : text + blanks;
}

void WriteText(TextOut& out, const TraceProfile& profile,
               const std::vector<const ProcedureProfile*>& rows, const std::string& title) {
  const CallWalk& walk = profile.walk;
  if (!title.empty()) out << title << '\n';
  out << "Records: " << walk.records << "   Calls: " << walk.calls << "   Run: " << profile.RunMs()
      << " ms in traced calls, " << walk.lastTime << " ms to the last record";
  if (walk.runs > 1) out << "   Runs: " << walk.runs;
  out << "\n\n";

  // 9 is the length of "Procedure". A longer label sets the width, plus one blank: 20 characters
  // give a column of 21.
  size_t width = 9;
  for (const ProcedureProfile* row : rows) width = std::max(width, row->procedure.label.size() + 1);
  out << Pad("Procedure", width, false) << Pad("Calls", 9, true) << Pad("Total ms", 12, true)
      << Pad("Self ms", 12, true) << Pad("Avg ms", 12, true) << Pad("Self %", 8, true) << '\n';
  bool anyUnended = false;
  for (const ProcedureProfile* row : rows) {
    std::string line = Pad(row->procedure.label, width, false) + Pad(IntText(row->calls), 9, true) +
                       Pad(IntText(row->totalMs), 12, true) + Pad(IntText(row->selfMs), 12, true) +
                       Pad(FixedText(row->AverageMs(), 2), 12, true) +
                       Pad(FixedText(profile.SharePercent(*row), 1), 8, true);
    if (row->unended > 0) {
      line += " *";
      anyUnended = true;
    }
    out << line << '\n';
  }
  if (anyUnended)
    out << "\n* Calls without an exit record (the program stopped, or an error left them): "
           "closed with their caller or at the last record's time.\n";
  if (walk.unmatchedExits > 0)
    out << "Exit records without a matching entry, left out: " << walk.unmatchedExits << '\n';
  if (walk.skippedRecords > 0)
    out << "Records neither entry nor exit (blank or damaged), left out: " << walk.skippedRecords
        << '\n';
}

void WriteCsv(TextOut& out, const TraceProfile& profile,
              const std::vector<const ProcedureProfile*>& rows) {
  out << "procedure,name,file,calls,total_ms,self_ms,avg_ms,self_percent,unended_calls\n";
  for (const ProcedureProfile* row : rows) {
    // A label can hold a comma, as in "Main(Mod, One.bas)", so the text columns go through out.Csv
    // while the counts and times are written as they are.
    out.Csv(row->procedure.label) << ',';
    out.Csv(row->procedure.name) << ',';
    out.Csv(row->procedure.file) << ',' << row->calls << ',' << row->totalMs << ',' << row->selfMs
                                 << ',';
    out.Fixed(row->AverageMs(), 2) << ',';
    out.Fixed(profile.SharePercent(*row), 2) << ',' << row->unended << "\n";
  }
}

void WriteJson(TextOut& out, const TraceProfile& profile,
               const std::vector<const ProcedureProfile*>& rows, const std::string& title) {
  const CallWalk& walk = profile.walk;
  out << "{\"title\":";
  out.Json(title) << ",\"started\":";
  // ISO 8601 when the trace's header holds a date and time; its text as written too.
  DateTime started;
  if (ParseDateTimeText(walk.startDateTime, started))
    out.Json(IsoDateTimeText(started));
  else
    out << "null";
  out << ",\"started_text\":";
  out.Json(walk.startDateTime) << ",\"records\":" << walk.records << ",\"calls\":" << walk.calls
                               << ",\"runs\":" << walk.runs << ",\"run_ms\":" << profile.RunMs()
                               << ",\"last_record_ms\":" << walk.lastTime
                               << ",\"unmatched_exits\":" << walk.unmatchedExits
                               << ",\"skipped_records\":" << walk.skippedRecords
                               << ",\"procedures\":[";
  bool first = true;
  for (const ProcedureProfile* row : rows) {
    // The separator goes before a row, not after it, so no comma trails the last one and an empty
    // list still closes as a valid array.
    out << (first ? "\n" : ",\n") << "{\"procedure\":";
    first = false;
    out.Json(row->procedure.label) << ",\"name\":";
    out.Json(row->procedure.name) << ",\"file\":";
    out.Json(row->procedure.file) << ",\"calls\":" << row->calls << ",\"total_ms\":" << row->totalMs
                                  << ",\"self_ms\":" << row->selfMs << ",\"avg_ms\":";
    out.Fixed(row->AverageMs(), 3) << ",\"self_percent\":";
    out.Fixed(profile.SharePercent(*row), 3) << ",\"unended_calls\":" << row->unended << '}';
  }
  out << "\n]}\n";
}

}  // namespace

double TraceProfile::SharePercent(const ProcedureProfile& p) const {
  // The test avoids a division by zero when no time was spent in calls. 250 ms of self time in a
  // run of 1000 ms gives 25.
  return RunMs() > 0 ? 100.0 * static_cast<double>(p.selfMs) / static_cast<double>(RunMs()) : 0.0;
}

TraceProfile ProfileTrace(const std::filesystem::path& traceFile, OperationProgress* progress,
                          CallVisitor* also) {
  TraceProfile profile;
  ProfileVisitor visitor(profile.procedures, also);
  profile.walk = WalkTraceCalls(traceFile, visitor, progress);
  // Rows and walk.procedures share one numbering, so the names can be copied by index; the resize
  // first gives both the same length, which the loop relies on.
  profile.procedures.resize(profile.walk.procedures.size());
  for (size_t i = 0; i < profile.procedures.size(); ++i)
    profile.procedures[i].procedure = profile.walk.procedures[i];
  return profile;
}

// Matches exactly, in lower case only. When false comes back sort keeps its old value, so a caller
// can set a default beforehand.
bool ParseProfileSort(std::string_view text, ProfileSort& sort) {
  const struct {
    const char* name;
    ProfileSort sort;
  } kSorts[] = {{"self", ProfileSort::Self},
                {"total", ProfileSort::Total},
                {"calls", ProfileSort::Calls},
                {"avg", ProfileSort::Average},
                {"name", ProfileSort::Name}};
  for (const auto& s : kSorts)
    if (text == s.name) {
      sort = s.sort;
      return true;
    }
  return false;
}

bool ParseProfileFormat(std::string_view text, ProfileFormat& format) {
  if (text == "text")
    format = ProfileFormat::Text;
  else if (text == "csv")
    format = ProfileFormat::Csv;
  else if (text == "json")
    format = ProfileFormat::Json;
  else
    return false;
  return true;
}

std::vector<const ProcedureProfile*> SortedProcedures(const TraceProfile& profile,
                                                      ProfileSort sort) {
  std::vector<const ProcedureProfile*> rows;
  for (const ProcedureProfile& p : profile.procedures) rows.push_back(&p);
  // Name gives every row the key 0, which makes them all ties and leaves the order to LabelBefore.
  auto key = [sort](const ProcedureProfile* p) -> double {
    switch (sort) {
      case ProfileSort::Self:
        return static_cast<double>(p->selfMs);
      case ProfileSort::Total:
        return static_cast<double>(p->totalMs);
      case ProfileSort::Calls:
        return static_cast<double>(p->calls);
      case ProfileSort::Average:
        return p->AverageMs();
      case ProfileSort::Name:
        return 0;
    }
    return 0;
  };
  // Rows with equal keys and identical labels keep their order of first appearance, because the
  // sort is stable.
  std::stable_sort(rows.begin(), rows.end(),
                   [&](const ProcedureProfile* a, const ProcedureProfile* b) {
                     const double ka = key(a), kb = key(b);
                     if (ka != kb) return ka > kb;
                     return LabelBefore(a, b);
                   });
  return rows;
}

void WriteProfile(std::ostream& stream, const TraceProfile& profile,
                  const std::vector<const ProcedureProfile*>& rows, ProfileFormat format,
                  const std::string& title) {
  TextOut out(stream);
  switch (format) {
    case ProfileFormat::Text:
      WriteText(out, profile, rows, title);
      break;
    case ProfileFormat::Csv:
      WriteCsv(out, profile, rows);
      break;
    case ProfileFormat::Json:
      WriteJson(out, profile, rows, title);
      break;
  }
}

}  // namespace lumetra
