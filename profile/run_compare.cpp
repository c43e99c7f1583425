/*
 * Joins two profiles by procedure label, judges each pair and writes the result as an aligned
 * table or as CSV. CompareRuns fills one entry per label from both runs, sets its verdict, then
 * sorts by the size of the change in total time. The verdict, the CSV percentage and the table's
 * change column share TotalChangePercent, and each caller deals with an old total of 0 before
 * relying on it. WriteComparison takes the order and the verdicts as they stand.
 */
#include "profile/run_compare.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

#include "platform/saturating.h"
#include "platform/vb_value.h"
#include "profile/text_out.h"

namespace lumetra {

namespace {

// The order of the tests matters: presence first, since a missing side has zero times that would
// look like a change. The threshold itself still counts as the same: with 10, going from 200 to
// 220 ms is "same" and to 225 ms (12.5 %) is "slower".
Verdict Judge(const ProcedureComparison& c, double threshold) {
  if (!c.inOld) return Verdict::New;
  if (!c.inNew) return Verdict::Gone;
  if (c.newTotal == c.oldTotal) return Verdict::Same;
  // No percentage exists from 0, so a rise is slower whatever the threshold.
  if (c.oldTotal == 0) return c.newTotal > 0 ? Verdict::Slower : Verdict::Same;
  const double change = c.TotalChangePercent();
  if (change > threshold) return Verdict::Slower;
  if (change < -threshold) return Verdict::Faster;
  return Verdict::Same;
}

// Text wider than the column is kept whole and pushes the rest of its row to the right; right
// means the text is aligned right, with the blanks before it.
std::string Pad(const std::string& text, size_t width, bool right = true) {
  if (text.size() >= width) return text;
  const std::string blanks(width - text.size(), ' ');
  return right ? blanks + text : text + blanks;
}

// A negative number brings its own minus sign and zero gets none.
std::string Signed(long long value) { return (value > 0 ? "+" : "") + IntText(value); }

std::string ChangeText(const ProcedureComparison& c) {
  if (!c.inOld || !c.inNew || c.oldTotal == 0) return "-";
  const double change = c.TotalChangePercent();
  return (change > 0 ? "+" : "") + FixedText(change, 1) + "%";
}

}  // namespace

const char* VerdictText(Verdict verdict) {
  switch (verdict) {
    case Verdict::Same:
      return "same";
    case Verdict::Slower:
      return "slower";
    case Verdict::Faster:
      return "faster";
    case Verdict::New:
      return "new";
    case Verdict::Gone:
      return "gone";
  }
  return "";
}

// From 200 to 150 ms gives -25. Both totals become double before the subtraction, so it cannot
// overflow an integer.
double ProcedureComparison::TotalChangePercent() const {
  if (oldTotal == 0) return 0;
  return 100.0 * (static_cast<double>(newTotal) - static_cast<double>(oldTotal)) /
         static_cast<double>(oldTotal);
}

RunComparison CompareRuns(const TraceProfile& oldRun, const TraceProfile& newRun,
                          double thresholdPercent) {
  RunComparison result;
  result.oldRunMs = oldRun.RunMs();
  result.newRunMs = newRun.RunMs();
  result.thresholdPercent = thresholdPercent;
  std::map<std::string, ProcedureComparison> byLabel;
  for (const ProcedureProfile& p : oldRun.procedures) {
    // The lookup creates an entry with zero counts and times for a label not met yet, so a run
    // without the procedure leaves its side at 0. A label repeated within one run overwrites the
    // earlier values.
    ProcedureComparison& c = byLabel[p.procedure.label];
    c.label = p.procedure.label;
    c.name = p.procedure.name;
    c.file = p.procedure.file;
    c.inOld = true;
    c.oldCalls = p.calls;
    c.oldSelf = p.selfMs;
    c.oldTotal = p.totalMs;
  }
  for (const ProcedureProfile& p : newRun.procedures) {
    ProcedureComparison& c = byLabel[p.procedure.label];
    // When both runs have the label, the name and file of the new run win.
    c.label = p.procedure.label;
    c.name = p.procedure.name;
    c.file = p.procedure.file;
    c.inNew = true;
    c.newCalls = p.calls;
    c.newSelf = p.selfMs;
    c.newTotal = p.totalMs;
  }
  for (auto& [label, c] : byLabel) {
    // The verdict needs both sides, so it waits until both loops are done, and it comes before the
    // entry is moved out of the map.
    c.verdict = Judge(c, thresholdPercent);
    result.procedures.push_back(std::move(c));
  }
  std::stable_sort(
      result.procedures.begin(), result.procedures.end(),
      [](const ProcedureComparison& a, const ProcedureComparison& b) {
        // Sorted by distance, not direction: -50 ms comes before +30 ms.
        const double da =
            std::fabs(static_cast<double>(a.newTotal) - static_cast<double>(a.oldTotal));
        const double db =
            std::fabs(static_cast<double>(b.newTotal) - static_cast<double>(b.oldTotal));
        if (da != db) return da > db;
        return a.label < b.label;
      });
  return result;
}

// Only these exact lower-case words are accepted; otherwise format keeps its value.
bool ParseCompareFormat(std::string_view text, CompareFormat& format) {
  if (text == "text")
    format = CompareFormat::Text;
  else if (text == "csv")
    format = CompareFormat::Csv;
  else
    return false;
  return true;
}

void WriteComparison(std::ostream& stream, const RunComparison& comparison, CompareFormat format,
                     const std::string& oldName, const std::string& newName) {
  TextOut out(stream);
  if (format == CompareFormat::Csv) {
    out << "procedure,name,file,old_calls,new_calls,old_self_ms,new_self_ms,self_diff_ms,"
           "old_total_ms,new_total_ms,total_diff_ms,total_change_percent,verdict\n";
    for (const ProcedureComparison& c : comparison.procedures) {
      out.Csv(c.label) << ',';
      out.Csv(c.name) << ',';
      out.Csv(c.file) << ',' << c.oldCalls << ',' << c.newCalls << ',' << c.oldSelf << ','
                      << c.newSelf << ',' << SaturatingSub(c.newSelf, c.oldSelf) << ','
                      << c.oldTotal << ',' << c.newTotal << ','
                      << SaturatingSub(c.newTotal, c.oldTotal) << ',';
      // The field stays empty where a percentage has no meaning, but its comma is still written,
      // so the columns line up.
      if (c.inOld && c.inNew && c.oldTotal != 0) out.Fixed(c.TotalChangePercent(), 2);
      out << ',' << VerdictText(c.verdict) << '\n';
    }
    return;
  }

  out << "Old: " << oldName << "   run " << comparison.oldRunMs << " ms in traced calls\n"
      << "New: " << newName << "   run " << comparison.newRunMs << " ms in traced calls\n"
      << "Threshold: " << FixedText(comparison.thresholdPercent, 1)
      << "% of the old total time\n\n";
  // At least the length of the "Procedure" heading; longer labels widen the column and keep one
  // blank after them.
  size_t width = 9;
  for (const ProcedureComparison& c : comparison.procedures)
    width = std::max(width, c.label.size() + 1);
  out << Pad("Procedure", width, false) << Pad("Calls", 8) << Pad("new", 8) << Pad("Self ms", 10)
      << Pad("new", 10) << Pad("diff", 10) << Pad("Total ms", 10) << Pad("new", 10)
      << Pad("diff", 10) << Pad("change", 9) << "  verdict\n";
  // One slot per Verdict value, indexed by the enumerator: a new verdict needs a larger array.
  int counts[5] = {};
  for (const ProcedureComparison& c : comparison.procedures) {
    counts[static_cast<int>(c.verdict)]++;
    out << Pad(c.label, width, false) << Pad(IntText(c.oldCalls), 8) << Pad(IntText(c.newCalls), 8)
        << Pad(IntText(c.oldSelf), 10) << Pad(IntText(c.newSelf), 10)
        << Pad(Signed(SaturatingSub(c.newSelf, c.oldSelf)), 10) << Pad(IntText(c.oldTotal), 10)
        << Pad(IntText(c.newTotal), 10) << Pad(Signed(SaturatingSub(c.newTotal, c.oldTotal)), 10)
        << Pad(ChangeText(c), 9) << "  " << VerdictText(c.verdict) << '\n';
  }
  out << "\nSlower: " << counts[static_cast<int>(Verdict::Slower)]
      << "   Faster: " << counts[static_cast<int>(Verdict::Faster)]
      << "   New: " << counts[static_cast<int>(Verdict::New)]
      << "   Gone: " << counts[static_cast<int>(Verdict::Gone)]
      << "   Same: " << counts[static_cast<int>(Verdict::Same)] << '\n';
}

}  // namespace lumetra
